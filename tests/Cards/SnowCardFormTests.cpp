/*
 * Checks that the card form and its model stay in step in both directions. What is typed or pasted
 * is trimmed to one line and a length limit, stored in the model and shown again in the field,
 * while changes made on the model appear in the fields and pickers. The three single-line fields
 * share one parameterised test; the message, the ideas menu and the tiles have their own. The
 * tests drive real widgets with key presses and clicks and then read both sides.
 */
#include "Kelvara/Cards/SnowCardForm.hpp"

#include "Engine/Texts/SantaStock.hpp"

#include <QButtonGroup>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// The form works on the model, so the model is declared first and outlives it. The form has no
// parent widget and belongs to the fixture.
struct FormFixture : ::testing::Test {
    SnowCardModel model { QStringLiteral("Ana"), QStringLiteral("w3-village"), false, true };
    SnowCardForm form { model, nullptr };
};

// Describes one field by pointers to its getters on the form and on the model, so the same test
// body runs for each; limit is the number of characters kept.
struct LineCase {
    const char* name;
    QLineEdit* (SnowCardForm::*field)() const;
    const QString& (SnowCardModel::*value)() const;
    int limit;
};

class FormLines : public FormFixture, public ::testing::WithParamInterface<LineCase> { };

TEST_P(FormLines, TypingPastTheLimitKeepsTheFirstCharactersAndBreaksBecomeSpaces)
{
    const LineCase& line = GetParam();
    QLineEdit* field = (form.*line.field)();
    // The sender's field starts out as "Ana", so it is emptied to give all fields the same start.
    field->clear();
    // A paste far past the limit keeps the start.
    field->setText(QString(line.limit + 16, QLatin1Char('x')));
    EXPECT_EQ(field->text(), QString(line.limit, QLatin1Char('x')));
    EXPECT_EQ((model.*line.value)(), QString(line.limit, QLatin1Char('x')));
    // One more typed character at the end is dropped.
    QTest::keyClick(field, Qt::Key_End);
    // The field is already full, so the y has no place and the text must stay all x.
    QTest::keyClicks(field, QStringLiteral("y"));
    EXPECT_EQ((model.*line.value)(), QString(line.limit, QLatin1Char('x')));
    // A pasted line break becomes one space; edges stay.
    field->setText(QStringLiteral(" Bo\r\nLi "));
    // The two characters \\r\\n count as one break and give one space. The outer spaces stay, so a
    // user can type a space before the next word.
    EXPECT_EQ((model.*line.value)(), QStringLiteral(" Bo Li "));
    EXPECT_EQ(field->text(), QStringLiteral(" Bo Li "));
}

INSTANTIATE_TEST_SUITE_P(Fields, FormLines,
    ::testing::Values(LineCase { "to", &SnowCardForm::toField, &SnowCardModel::to, 24 },
        LineCase { "from", &SnowCardForm::fromField, &SnowCardModel::from, 24 },
        LineCase { "email", &SnowCardForm::emailField, &SnowCardModel::emailTo, 600 }),
    [](const ::testing::TestParamInfo<LineCase>& each) { return std::string(each.param.name); });

TEST_F(FormFixture, TheMessageIsOneLineOfAtMost120Characters)
{
    QPlainTextEdit* field = form.messageField();
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        { QStringLiteral("Warm\r\nwishes"), QStringLiteral("Warm wishes") },
        { QStringLiteral("Warm\nwishes\n"), QStringLiteral("Warm wishes ") },
        { QString(130, QLatin1Char('m')), QString(120, QLatin1Char('m')) },
    };
    for (const auto& each : cases) {
        // Sets the text as a paste would. The model and the field are both read back, because the
        // form has to put the corrected text into the field as well. The break at the end of the
        // second case becomes a space and is not dropped.
        field->setPlainText(each.typed);
        EXPECT_EQ(model.message(), each.kept) << each.typed.toStdString();
        EXPECT_EQ(field->toPlainText(), each.kept);
    }
    // Pressing Enter in the field gives a space, not a second line.
    field->setPlainText(QStringLiteral("Hi"));
    field->moveCursor(QTextCursor::End);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("you"));
    EXPECT_EQ(model.message(), QStringLiteral("Hi you"));
}

TEST_F(FormFixture, ChangesMadeElsewhereShowInTheFieldsAndTheFirstShowChangesNothing)
{
    EXPECT_EQ(form.fromField()->text(), QStringLiteral("Ana"));
    SnowCardModel full(QString(24, QLatin1Char('z')), QString(), false, true);
    // The spy is attached before the second form is built, so a change signalled during its
    // construction would be counted. The name is exactly 24 long, at the limit, and must pass
    // through untouched.
    QSignalSpy changes(&full, &SnowCardModel::fromChanged);
    const SnowCardForm other(full, nullptr);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(other.fromField()->text(), QString(24, QLatin1Char('z')));

    // Now the other direction: the model changes and the fields must follow.
    model.setTo(QStringLiteral("Bo"));
    model.setMessage(QStringLiteral("Snow!"));
    EXPECT_EQ(form.toField()->text(), QStringLiteral("Bo"));
    EXPECT_EQ(form.messageField()->toPlainText(), QStringLiteral("Snow!"));
}

TEST_F(FormFixture, TheIdeasMenuHoldsSantasGroupsAndAnIdeaReplacesTheMessage)
{
    const auto& groups = SantaStock::cardIdeas();
    ASSERT_FALSE(groups.empty());
    form.messageField()->setPlainText(QStringLiteral("typed"));
    // The menu is filled when it is about to open; sending the signal by hand does that without a
    // popup on the screen.
    emit form.ideasMenu()->aboutToShow();
    const QList<QAction*> items = form.ideasMenu()->actions();
    // This has to stop the test on a mismatch, since the loop uses the index of a group to reach
    // into the items.
    ASSERT_EQ(static_cast<std::size_t>(items.size()), groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(items[static_cast<int>(i)]->text().toStdString(), groups[i].name);
        ASSERT_NE(items[static_cast<int>(i)]->menu(), nullptr);
        EXPECT_EQ(static_cast<std::size_t>(items[static_cast<int>(i)]->menu()->actions().size()),
            groups[i].ideas.size());
    }
    QAction* last = items.back()->menu()->actions().back();
    last->trigger();
    // An idea passes through the same limit as typed text, so only its first 120 characters are
    // expected.
    const QString expected = QString::fromStdString(groups.back().ideas.back()).left(120);
    EXPECT_EQ(model.message(), expected);
    EXPECT_EQ(form.messageField()->toPlainText(), expected);
    // Built again each time it opens, without growing.
    emit form.ideasMenu()->aboutToShow();
    EXPECT_EQ(static_cast<std::size_t>(form.ideasMenu()->actions().size()), groups.size());
}

TEST_F(FormFixture, TilesAndPickersSetTheModelAndFollowIt)
{
    QSignalSpy designs(&model, &SnowCardModel::designChanged);
    form.tile(SnowCardDesign::windowSnow)->click();
    EXPECT_EQ(designs.count(), 0); // the selected tile changes nothing
    form.tile(SnowCardDesign::nightSky)->click();
    EXPECT_EQ(model.design(), SnowCardDesign::nightSky);
    EXPECT_TRUE(form.tile(SnowCardDesign::nightSky)->selected());
    EXPECT_FALSE(form.tile(SnowCardDesign::windowSnow)->selected());
    EXPECT_EQ(form.tile(SnowCardDesign::kraft)->toolTip(), QStringLiteral("Kraft & Twine"));

    // The buttons' ids are the enum values, so a picker's id can be cast to a size or kind and
    // back.
    form.sizePicker()->button(static_cast<int>(SnowCardSize::story))->click();
    EXPECT_EQ(model.size(), SnowCardSize::story);
    form.kindPicker()->button(static_cast<int>(SnowCardKind::moving))->click();
    EXPECT_EQ(model.kind(), SnowCardKind::moving);
    // The picker must also follow a change that did not come from a click on it.
    model.setSize(SnowCardSize::square);
    EXPECT_EQ(form.sizePicker()->checkedId(), static_cast<int>(SnowCardSize::square));
}

} // namespace
} // namespace kelvara::app
