/*
 * Checks that an effect preview animates just while it is shown, in the active window and not
 * paused, that a pause holds its moment, and that a changed setting reaches the next picture. The
 * fixture starts the settings, supplies a background store that finds nothing, and has the
 * preview's clock read the time from a member the tests move by hand. Pictures are grabbed from
 * the widget and compared.
 */
#include "Kelvara/Previews/EffectPreview.hpp"
#include "Kelvara/Previews/PreviewBackgrounds.hpp"
#include "tests/Kelvara/State/SettingsFixture.hpp"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <memory>

namespace kelvara::app::testing {

namespace {

class EffectPreviewTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        start();
        // Backgrounds that never arrive: every frame stands on the evening gradient.
        store = std::make_unique<PreviewBackgrounds>([](const QString&) { return std::nullopt; },
            [](WeatherEffect, const std::optional<QString>&) { return QImage(); });
    }

    // The preview is given a raw pointer to the store, and its clock a lambda that reads this
    // fixture, so it must not outlive either. Kept as a local of the test body, it is destroyed
    // first.
    std::unique_ptr<EffectPreview> shownPreview(WeatherEffect effect)
    {
        auto preview = std::make_unique<EffectPreview>(effect, *settings, false, false, nullptr, store.get());
        preview->clock().setSource([this] { return now; });
        preview->resize(330, 95);
        preview->show();
        preview->activateWindow();
        // EXPECT, since an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(preview.get(), 10000));
        return preview;
    }

    double now = 500;
    std::unique_ptr<PreviewBackgrounds> store;
};

} // namespace

TEST_F(EffectPreviewTest, RunsOnlyWhileShownActiveAndNotPaused)
{
    auto preview = shownPreview(WeatherEffect::snow);
    // The start is waited for because window activation arrives through the event loop. Pausing,
    // resuming and hiding act within the call, so they are checked straight after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->clock().running(); }, 10000));
    preview->setPaused(true);
    EXPECT_FALSE(preview->clock().running());
    preview->setPaused(false);
    EXPECT_TRUE(preview->clock().running());
    preview->hide();
    EXPECT_FALSE(preview->clock().running());
}

TEST_F(EffectPreviewTest, StopsWhenItsWindowIsNoLongerActive)
{
    auto preview = shownPreview(WeatherEffect::rain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->clock().running(); }, 10000));
    // The preview stays visible behind this second window, so losing activation is the one thing
    // that can stop its clock.
    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->clock().running(); }, 10000));
}

TEST_F(EffectPreviewTest, APausedPreviewDrawsNothingNew)
{
    auto preview = shownPreview(WeatherEffect::snow);
    // Pausing before the clock has read 500 would hold some other moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->clock().now() == 500; }, 10000));
    preview->setPaused(true);
    const QImage still = preview->grab().toImage();
    now = 507.5;
    // Repaints while paused show the same moment.
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->grab().toImage(), still);
    EXPECT_EQ(preview->clock().now(), 500);

    // Back from the pause the picture jumps to the present, not to where it stopped.
    preview->setPaused(false);
    EXPECT_EQ(preview->clock().now(), 507.5);
    EXPECT_NE(preview->grab().toImage(), still);
}

TEST_F(EffectPreviewTest, FollowsASettingOnTheNextFrame)
{
    auto preview = shownPreview(WeatherEffect::fireworks);
    // Held at one moment, the two pictures can differ through the setting alone. It also shows
    // that a paused preview still redraws with new settings.
    preview->setPaused(true);
    const QImage show = preview->grab().toImage();
    settings->setFireworksShow(false);
    const QImage quiet = preview->grab().toImage();
    EXPECT_NE(quiet, show);
    // With the show off only the background is left: the evening gradient, dark blue at the top.
    const QColor top = quiet.pixelColor(quiet.width() / 2, 1);
    EXPECT_NEAR(top.redF(), 0.1, 0.03);
    EXPECT_NEAR(top.blueF(), 0.3, 0.03);
}

TEST_F(EffectPreviewTest, IsHiddenFromScreenReaders)
{
    auto preview = shownPreview(WeatherEffect::aurora);
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(preview.get());
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->state().invisible);
    EXPECT_FALSE(seen->state().focusable);
    EXPECT_EQ(seen->role(), QAccessible::NoRole);
    EXPECT_TRUE(seen->text(QAccessible::Name).isEmpty());
}

} // namespace kelvara::app::testing
