// The kept wishes under the Snow Play page's keep switch: hidden while there are none, newest first,
// read again when the page comes back on screen or the switch changes, and deleted through the diary
// only after the user confirms.

#include "Kelvara/SettingsWindow/KeptWishes.hpp"
#include "Kelvara/State/SantaDiary.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace kelvara::app::testing {

namespace {

// Upper limit in milliseconds for each wait. The waits return as soon as their condition holds, so
// the large value costs time only when a test is about to fail.
constexpr int kDeadlineMs = 30000;

// Puts wishes straight into the stored defaults and reads the block back through its widgets.
// keep() tells the block nothing, so a test that calls it after the block is built must trigger a
// new read itself: by reload(), by showing the window again or by changing the keep switch.
class KeptWishesTest : public SettingsWindowTest {
protected:
    // Stores the diary's list as Santa's diary writes it, newest first.
    void keep(const std::vector<std::pair<std::string, std::string>>& wishes)
    {
        // The size is 1 while only the opening bracket is there, so the first entry gets no comma
        // and later ones do; no wishes give "[]". Texts go in without escaping, so they must hold
        // no quote or backslash.
        std::string json = "[";
        for (const auto& [day, text] : wishes)
            json += std::string(json.size() > 1 ? "," : "") + R"({"day":")" + day + R"(","text":")" + text
                + "\"}";
        defaults.setObject(SantaDiary::savedWishesKey, json + "]");
    }

    KeptWishes* openSnowPlay()
    {
        // A test that needs the models earlier may have called start() already; a second call here
        // would replace what it set up.
        if (!settings)
            start();
        SettingsWindow& shown = openWindow();
        // The page is chosen before the lookup, since pageWidget() is the current page. The result
        // is null if that page has no block, which is why each test asserts it first.
        navigation->setPage(SettingsPage::snowPlay);
        shown.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown, kDeadlineMs));
        return shown.view().pageWidget()->findChild<KeptWishes*>();
    }

    static QStringList texts(KeptWishes& block, const char* name)
    {
        QStringList found;
        for (QLabel* label : block.list().findChildren<QLabel*>(QString::fromLatin1(name)))
            found.append(label->text());
        return found;
    }
};

} // namespace

TEST_F(KeptWishesTest, NothingShowsWithoutKeptWishes)
{
    KeptWishes* block = openSnowPlay();
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->isVisible());
    // Stores an empty list, which is a different case from the missing key checked just above.
    keep({});
    block->reload();
    EXPECT_FALSE(block->isVisible());
    defaults.setObject(SantaDiary::savedWishesKey, std::string("not a list"));
    block->reload();
    EXPECT_FALSE(block->isVisible()) << "an unreadable list reads as none";
}

TEST_F(KeptWishesTest, ListsTheWishesNewestFirstBehindAClosedDisclosure)
{
    keep({ { "2026-12-16", "A sled" }, { "2026-12-10", "<b>Snow</b> for everyone" },
        { "2026-12-01", "A fox" } });
    KeptWishes* block = openSnowPlay();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->isVisible());
    EXPECT_EQ(block->disclosure().text(), QStringLiteral("Your wishes (3)"));
    EXPECT_FALSE(block->list().isVisible()) << "closed when first shown";
    // isVisible() is true only when all parents are visible too, so this check needs the window
    // that openSnowPlay() has put on screen.
    block->disclosure().click();
    EXPECT_TRUE(block->list().isVisible());
    EXPECT_EQ(texts(*block, "wishText"),
        (QStringList {
            QStringLiteral("A sled"), QStringLiteral("<b>Snow</b> for everyone"), QStringLiteral("A fox") }));
    EXPECT_EQ(texts(*block, "wishDay").first(), QStringLiteral("2026-12-16"));
    // A label's default format guesses from the text and would show the second wish in bold, with
    // its tags gone.
    for (QLabel* label : block->list().findChildren<QLabel*>(QStringLiteral("wishText")))
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(KeptWishesTest, ReadsTheDiaryAgainWhenShownOrWhenTheKeepSwitchChanges)
{
    keep({ { "2026-12-01", "First" } });
    KeptWishes* block = openSnowPlay();
    ASSERT_NE(block, nullptr);
    keep({ { "2026-12-02", "Second" }, { "2026-12-01", "First" } });
    EXPECT_EQ(block->wishes().size(), 1U) << "a copy, taken when built";

    // The page comes back on screen: the window closed and opened again.
    window->hide();
    // The same window is hidden and shown, not rebuilt, so the block pointer stays good.
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return block->wishes().size() == 2; }, kDeadlineMs));
    EXPECT_EQ(block->disclosure().text(), QStringLiteral("Your wishes (2)"));

    keep({ { "2026-12-03", "Third" }, { "2026-12-02", "Second" }, { "2026-12-01", "First" } });
    // Flipping the value makes it a real change whatever the default is, and the two flips
    // together cover both directions. Nothing waits here, so the block must read again before
    // setKeepWishes() returns.
    settings->setKeepWishes(!settings->keepWishes());
    EXPECT_EQ(block->wishes().size(), 3U);
    settings->setKeepWishes(!settings->keepWishes());
    EXPECT_EQ(SantaDiary::savedWishes(defaults).size(), 3U) << "switching keeping off deletes nothing";
}

TEST_F(KeptWishesTest, DeleteAllAsksFirstAndForgetsOnlyTheKeptWishes)
{
    keep({ { "2026-12-16", "A sled" }, { "2026-12-10", "Snow" } });
    // A second diary entry that must outlive the deletion; it is checked at the end.
    defaults.setObject(SantaDiary::wishDayKey, std::string("2026-12-16"));
    KeptWishes* block = openSnowPlay();
    ASSERT_NE(block, nullptr);
    block->disclosure().click();

    // Cancelled: everything stays.
    block->deleteAllButton().click();
    // The click returns with the question still open, so the box must not be run by a blocking
    // exec(), which would hang the test here.
    QMessageBox* box = block->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Delete all your kept wishes?"));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->button(QMessageBox::Cancel)->click();
    // The block must have let go of the first box, or the second round below could pick up the old
    // one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return block->confirmation() == nullptr; }, kDeadlineMs));
    EXPECT_EQ(SantaDiary::savedWishes(defaults).size(), 2U);
    EXPECT_TRUE(block->isVisible());

    // Confirmed: the kept wishes go, and the block with them; the rest of the diary stays.
    block->deleteAllButton().click();
    box = block->confirmation();
    ASSERT_NE(box, nullptr);
    auto* remove = box->findChild<QPushButton*>(QStringLiteral("confirmDeleteAll"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(box->buttonRole(remove), QMessageBox::DestructiveRole);
    remove->click();
    // The key itself is gone, not merely set to an empty list.
    EXPECT_FALSE(defaults.storedObject(SantaDiary::savedWishesKey).has_value());
    EXPECT_TRUE(defaults.storedObject(SantaDiary::wishDayKey).has_value());
    EXPECT_FALSE(block->isVisible());
}

} // namespace kelvara::app::testing
