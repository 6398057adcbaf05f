// The fox, Santa and snowmen pages: their card texts, the buttons' enabling and commands, the name
// field's cut to whole characters, the fox visit picker, the page slide and the full-screen pause note.

#include "Kelvara/Kit/NameField.hpp"
#include "Kelvara/Panel/PanelSlide.hpp"
#include "Kelvara/Panel/PanelSubPages.hpp"
#include "tests/Kelvara/Panel/PanelFixture.hpp"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara::app::testing {

// Calls the text helpers directly, then drives the sub-pages of a real panel. A test sets up
// settings, play state, date or pointer display before makePanel(), switches page with setPage(),
// and reads the widgets back by object name. Clicks are judged by what reaches the settings or the
// recorded list of commands. After a setting changes on a shown page, settle() runs before the
// widgets are looked up again, so that no old text or pointer is read.
TEST(SubPageTexts, CardTitles)
{
    EXPECT_EQ(foxCardText(true).title, "Lives on your screen");
    EXPECT_EQ(foxCardText(false).title, "Visits now and then");
    EXPECT_EQ(foxCardText(false).subtitle, "It comes by to knock over a snowman left alone.");
    EXPECT_EQ(santaCardTitle(false, GiftKind::wish), "Comes 1 December – 6 January");
    EXPECT_EQ(santaCardTitle(true, GiftKind::letter), "Next gift: Letter");
    EXPECT_EQ(santaCardTitle(true, GiftKind::card), "Next gift: Card");
    EXPECT_EQ(snowmenCardTitle(0), "0 snowmen built");
    EXPECT_EQ(snowmenCardTitle(1), "1 snowman built");
    EXPECT_EQ(snowmenCardTitle(2), "2 snowmen built");
    EXPECT_EQ(snowmenCardTitle(12), "12 snowmen built");
}

// The limit counts characters as a reader sees them, not QChars, so a joined emoji or a letter
// with its accent is kept whole or dropped whole. Spaces at either end count as typed and are not
// trimmed.
TEST(SubPageTexts, NamesAreCutToWholeCharacters)
{
    // Each of the three emoji takes two QChars and the two joiners one each, so one family is 8
    // QChars and the thirty that are kept make 240. A cut by QString length would stop inside the
    // fourth family.
    const QString family = QStringLiteral("👨‍👩‍👧"); // one character of five code points
    const QString accented = QStringLiteral("e\u0301"); // e and a combining acute: one character
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        { QString(45, QLatin1Char('a')), QString(30, QLatin1Char('a')) },
        { QString(30, QLatin1Char('b')), QString(30, QLatin1Char('b')) },
        { QString(), QString() },
        { QStringLiteral("  Ann  "), QStringLiteral("  Ann  ") },
        { family.repeated(31), family.repeated(30) },
        { accented.repeated(30) + QStringLiteral("x"), accented.repeated(30) },
        { QString(29, QLatin1Char('c')) + family + family, QString(29, QLatin1Char('c')) + family },
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstGraphemes(c.typed, santaNameLength), c.kept) << c.typed.toStdString();
}

// The season includes both of its end days: 1 December and 6 January offer a gift, while 7 January
// does not. The any-time setting lifts the limit, as the two rows for 15 November show.
TEST_F(PanelViewTest, SantaCardFollowsTheSeasonAndTheGiftRotation)
{
    settings->setSantaAnyTime(false);
    settings->setIsOn(true);
    gift = GiftKind::wish;
    const struct {
        double date;
        bool anyTime;
        const char* title;
    } cases[] = {
        { day(2026, 11, 15), false, "Comes 1 December – 6 January" },
        { day(2026, 11, 15), true, "Next gift: Wish" },
        { day(2026, 12, 1), false, "Next gift: Wish" },
        { day(2027, 1, 6), false, "Next gift: Wish" },
        { day(2027, 1, 7), false, "Comes 1 December – 6 January" },
    };
    makePanel();
    for (const auto& c : cases) {
        today = c.date;
        settings->setSantaAnyTime(c.anyTime);
        // Each case leaves the page and enters it again, so the card is read after a fresh entry
        // with that case's date.
        panel->setPage(std::nullopt);
        panel->setPage(PanelPage::santa);
        settle();
        SCOPED_TRACE(c.title);
        EXPECT_EQ(find<QLabel>("cardTitle")->text(), QString::fromUtf8(c.title));
        // The title decides the expected state: a "Next gift" title goes with an enabled button,
        // the "Comes" title with a disabled one.
        EXPECT_EQ(find<QPushButton>("sendSanta")->isEnabled(), QString::fromUtf8(c.title).startsWith("Next"));
    }
}

TEST_F(PanelViewTest, SubPageButtonsNeedTheWeatherAndSnowAndReachTheirCommands)
{
    const struct {
        PanelPage page;
        const char* button;
        // Santa's button needs only the weather on; the other three also need snow that piles up.
        bool needsPiling;
    } buttons[] = {
        { PanelPage::fox, "sendFox", true },
        { PanelPage::santa, "sendSanta", false },
        { PanelPage::snowmen, "sendSnowmen", true },
        { PanelPage::snowmen, "addTree", true },
    };
    // Keeps the date out of this test: outside the season sendSanta would be disabled whatever the
    // other settings are.
    settings->setSantaAnyTime(true);
    makePanel();
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        for (const auto& [on, piling] : { std::pair { false, true }, { true, false }, { true, true } }) {
            settings->setIsOn(on);
            settings->setPiling(piling);
            panel->setPage(b.page);
            settle();
            auto* button = find<QPushButton>(b.button);
            ASSERT_NE(button, nullptr);
            // With the weather on and piling off, sendFox is expected to be disabled (true &&
            // (false || false)) but sendSanta enabled (true && (false || true)).
            EXPECT_EQ(button->isEnabled(), on && (piling || !b.needsPiling)) << on << piling;
            sent.clear();
            // click() does nothing on a disabled button, so the same click also proves that a
            // disabled button sends no command.
            button->click();
            EXPECT_EQ(sent.size(), button->isEnabled() ? 1u : 0u);
            if (!sent.empty()) {
                // Each button's object name is also the name of the command it records, so one
                // string serves for both the lookup and this check.
                EXPECT_EQ(sent.front(), b.button);
            }
            panel->setPage(std::nullopt);
        }
    }
}

TEST_F(PanelViewTest, TheFoxPageFollowsItsSettings)
{
    settings->setFoxStays(true);
    settings->setVisitorMinutes(5);
    makePanel();
    panel->setPage(PanelPage::fox);
    auto* visits = find<QComboBox>("visitorMinutes");
    EXPECT_EQ(visits->currentText(), "After 5 min");
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the next line emits it by hand. Index 0 is the entry that stores 0 minutes and
    // reads "Never".
    visits->setCurrentIndex(0);
    emit visits->activated(0); // the user's choice
    EXPECT_EQ(settings->visitorMinutes(), 0);

    EXPECT_EQ(find<QLabel>("cardTitle")->text(), "Lives on your screen");
    settings->setFoxStays(false);
    settle();
    EXPECT_EQ(find<QLabel>("cardTitle")->text(), "Visits now and then");
    // The box is looked up again rather than read through visits, since the page may have replaced
    // its widgets when the fox setting changed.
    EXPECT_EQ(find<QComboBox>("visitorMinutes")->currentText(), "Never");
}

TEST_F(PanelViewTest, PastingALongNameKeepsThirtyCharacters)
{
    makePanel();
    open();
    panel->setPage(PanelPage::santa);
    auto* field = find<QLineEdit>("santaName");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), "friend");
    field->setFocus();
    // The paste is 45 characters long. The cut at thirty falls among the letters, so none of the
    // emoji at the end survive.
    const QString pasted = QString(40, QLatin1Char('n')) + QStringLiteral("😀😀😀😀😀");
    QApplication::clipboard()->setText(pasted);
    QTest::keySequence(field, QKeySequence::Paste);
    // The stored name and the visible text must be cut alike; otherwise the field would show a
    // name the settings don't hold.
    EXPECT_EQ(settings->santaName(), QString(30, QLatin1Char('n')));
    EXPECT_EQ(field->text(), QString(30, QLatin1Char('n')));

    // The field is full at this point, so it is emptied first. The second paste has five
    // characters, the emoji being one of them, and must arrive unchanged.
    field->clear();
    QApplication::clipboard()->setText(QStringLiteral("Zoë 😀"));
    QTest::keySequence(field, QKeySequence::Paste);
    EXPECT_EQ(settings->santaName(), QStringLiteral("Zoë 😀"));
}

TEST_F(PanelViewTest, AShownPageSlidesInOrCrossFadesUnderReducedMotion)
{
    makePanel();
    open();
    // The order of the passes matters: the first goes from the main page to the snowmen page, the
    // second goes back under reduced motion. Both are real changes of page, so both have a slide
    // to look at.
    for (const bool reduced : { false, true }) {
        reduceMotion = reduced;
        panel->setPage(reduced ? std::nullopt : std::optional(PanelPage::snowmen));
        auto* slide = panel->findChild<PageSlide*>("pageSlide");
        ASSERT_NE(slide, nullptr);
        EXPECT_EQ(slide->crossFade(), reduced);
        // The slide removes itself once played, so the test waits until the lookup finds none. The
        // slide pointer must not be used after this wait.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return panel->findChild<PageSlide*>("pageSlide") == nullptr; }, 5000))
            << "the live page shows once the slide has played";
    }
    panel->closePanel();
    panel->setPage(PanelPage::fox);
    EXPECT_EQ(panel->findChild<PageSlide*>("pageSlide"), nullptr) << "a hidden panel just changes page";
}

TEST_F(PanelViewTest, ThePauseNoteShowsForTheScreenUnderThePointer)
{
    settings->setIsOn(true);
    settings->setEffect(WeatherEffect::snow);
    // Only display 2 is paused, so with the pointer on display 1 the panel has nothing to explain.
    playState.setFullScreenPaused({ 2 });
    pointerDisplay = 1;
    makePanel();
    EXPECT_EQ(find<QWidget>("pauseNote"), nullptr);

    pointerDisplay = 2;
    // Moving the pointer's display is a plain assignment in the test, so the main page is left and
    // entered again before the note is looked for.
    panel->setPage(PanelPage::fox);
    panel->setPage(std::nullopt);
    auto* note = find<QWidget>("pauseNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(
        note->accessibleName(), "Paused while an app is full screen. Snow comes back when you leave it.");

    // The note names snow, but for rain it falls back to "It", so the text has to follow a change
    // of effect on a shown page.
    settings->setEffect(WeatherEffect::rain);
    settle();
    EXPECT_EQ(find<QWidget>("pauseNote")->accessibleName(),
        "Paused while an app is full screen. It comes back when you leave it.");
    pointerDisplay = std::nullopt;
    settings->setIsOn(false);
    settle();
    EXPECT_EQ(find<QWidget>("pauseNote"), nullptr);
}

} // namespace kelvara::app::testing
