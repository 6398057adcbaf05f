// The Snow Play page's rows: each switch and the fox-visit picker write their own setting and follow it,
// the name field keeps 30 whole characters, the snowmen count follows the store, and Restore Defaults
// leaves the count alone.

#include "Kelvara/Kit/SwitchButton.hpp"
#include "tests/Kelvara/SettingsWindow/PageProbe.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBoundaryFinder>

namespace kelvara::app::testing {

namespace {

// Types the text one user-perceived character at a time, as a keyboard or an input method sends it.
void type(QLineEdit& field, const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const QString character = text.mid(start, finder.position() - start);
        start = finder.position();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(&field, &press);
    }
}

class SnowPlayPageTest : public SettingsWindowTest {
protected:
    SettingsView& openSnowPlay()
    {
        start();
        SettingsView& view = openWindow().view();
        navigation->setPage(SettingsPage::snowPlay);
        return view;
    }
};

} // namespace

TEST_F(SnowPlayPageTest, EverySwitchWritesItsOwnSettingAndFollowsIt)
{
    const std::pair<const char*, SettingKey> rows[] = {
        { "Play with snow", SettingKey::playWithSnow },
        { "Snowmen build themselves", SettingKey::selfBuildSnowmen },
        { "Fox stays", SettingKey::foxStays },
        { "Santa visits", SettingKey::santaVisits },
        { "Jingle bells", SettingKey::bellsShow },
        { "Keep a copy of my wishes on this computer", SettingKey::keepWishes },
        { "Show Kelvara on cards", SettingKey::cardFooter },
        { "Any time of year", SettingKey::santaAnyTime },
    };
    SettingsView& view = openSnowPlay();
    for (const auto& [name, key] : rows) {
        SCOPED_TRACE(name);
        SwitchButton* control = controlNamed<SwitchButton>(view, QString::fromUtf8(name));
        ASSERT_NE(control, nullptr);
        const bool before = settings->value(key) == platform::DefaultsValue(true);
        EXPECT_EQ(control->isChecked(), before);
        control->click();
        EXPECT_EQ(settings->value(key), platform::DefaultsValue(!before));
        EXPECT_EQ(defaults.storedObject(SettingsKeys::name(key)), platform::DefaultsValue(!before))
            << "stored at once";
        // Changed elsewhere (the tray panel binds the same settings), the switch follows.
        settings->setValue(key, platform::DefaultsValue(before));
        EXPECT_EQ(control->isChecked(), before);
    }
}

TEST_F(SnowPlayPageTest, TheFoxVisitPickerOffersFourValues)
{
    SettingsView& view = openSnowPlay();
    auto* picker = controlNamed<QComboBox>(view, QStringLiteral("Fox visits"));
    ASSERT_NE(picker, nullptr);
    const std::pair<const char*, int> choices[]
        = { { "Never", 0 }, { "After 2 minutes", 2 }, { "After 5 minutes", 5 }, { "After 10 minutes", 10 } };
    ASSERT_EQ(picker->count(), 4);
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(picker->itemText(index), QString::fromUtf8(choices[index].first));
        picker->setCurrentIndex(index);
        emit picker->activated(index);
        EXPECT_EQ(settings->visitorMinutes(), choices[index].second);
    }
    // A value the store does not accept reads back as 5, and the picker shows that.
    defaults.setObject("visitorMinutes", platform::DefaultsValue(std::int64_t { 7 }));
    settings->reloadSetting(QStringLiteral("visitorMinutes"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("After 5 minutes"));
    // The picker stays usable with the fox living on the screen.
    settings->setFoxStays(true);
    EXPECT_TRUE(picker->isEnabled());
}

TEST_F(SnowPlayPageTest, TheNameKeepsThirtyWholeCharacters)
{
    const QString accented = QStringLiteral("a\u0301\u0323"); // a with two combining marks: one character
    const QString family = QStringLiteral("👩‍👩‍👧‍👦");
    struct Case {
        const char* name;
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        { "thirty-one letters", QString(31, QLatin1Char('z')), QString(30, QLatin1Char('z')) },
        { "exactly thirty", QString(30, QLatin1Char('y')), QString(30, QLatin1Char('y')) },
        { "combining marks", accented.repeated(31), accented.repeated(30) },
        { "emoji sequences", family.repeated(32), family.repeated(30) },
        { "emptied", QString(), QString() },
    };
    SettingsView& view = openSnowPlay();
    auto* field = view.pageWidget()->findChild<QLineEdit*>(QStringLiteral("santaName"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("friend"));
    EXPECT_EQ(field->maxLength(), 32767) << "never cut by UTF-16 units";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->selectAll();
        if (c.typed.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            type(*field, c.typed);
        EXPECT_EQ(settings->santaName(), c.kept);
        EXPECT_EQ(field->text(), c.kept);
    }
    // A name set elsewhere shows here; one too long is cut in the store as well.
    settings->setSantaName(QStringLiteral("Zoë"));
    EXPECT_EQ(field->text(), QStringLiteral("Zoë"));
    settings->setSantaName(family.repeated(31));
    EXPECT_EQ(settings->santaName(), family.repeated(30));
    EXPECT_EQ(field->text(), family.repeated(30));
}

TEST_F(SnowPlayPageTest, TheSnowmenCountFollowsAndRestoreDefaultsKeepsIt)
{
    SettingsView& view = openSnowPlay();
    auto* count = view.pageWidget()->findChild<QLabel*>(QStringLiteral("snowmenBuilt"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("0"));
    settings->addSnowmenBuilt(3);
    EXPECT_EQ(count->text(), QStringLiteral("3"));

    settings->setPlayWithSnow(false);
    settings->setVisitorMinutes(0);
    settings->setSantaName(QStringLiteral("Ann"));
    auto* restore = view.pageWidget()->findChild<QPushButton*>(QStringLiteral("restoreDefaults"));
    ASSERT_NE(restore, nullptr);
    restore->click();
    EXPECT_TRUE(settings->playWithSnow());
    EXPECT_EQ(settings->visitorMinutes(), 5);
    EXPECT_EQ(settings->santaName(), QString());
    EXPECT_EQ(settings->snowmenBuilt(), 3);
    EXPECT_EQ(count->text(), QStringLiteral("3"));
}

} // namespace kelvara::app::testing
