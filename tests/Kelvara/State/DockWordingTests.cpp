// Texts name the dock only on a desktop that has one: the same sentence reads both ways, as the desktop's
// latest reading says.

#include "Kelvara/Panel/PanelPlayBox.hpp"
#include "Kelvara/SettingsWindow/SettingsPages.hpp"
#include "Kelvara/State/DockWording.hpp"

#include <gtest/gtest.h>

namespace kelvara::app {

namespace {

// Sets the answer for one test and leaves no question behind.
struct DockAnswer {
    explicit DockAnswer(bool shown)
    {
        setDockShownQuery([shown] { return shown; });
    }
    ~DockAnswer() { setDockShownQuery({}); }
};

} // namespace

TEST(DockWording, NoQuestionSetMeansNoDock)
{
    EXPECT_FALSE(dockShown());
    EXPECT_EQ(dockText(QStringLiteral("with"), QStringLiteral("without")), QStringLiteral("without"));
}

TEST(DockWording, TheTextsFollowTheDesktop)
{
    PlayFlags flags;
    flags.isOn = true;
    flags.piling = true;
    flags.playWithSnow = true;
    for (const bool shown : { true, false }) {
        SCOPED_TRACE(shown ? "with a dock" : "without a dock");
        const DockAnswer answer(shown);
        const QStringList texts { effectBannerSubtitle(WeatherEffect::snow),
            effectBannerSubtitle(WeatherEffect::rain), effectBannerSubtitle(WeatherEffect::leaves),
            playTileLook(PlayTile::slingshot, flags).tooltip, playTileLook(PlayTile::plough, flags).tooltip };
        for (const QString& text : texts) {
            EXPECT_EQ(text.contains(QStringLiteral("dock")), shown) << text.toStdString();
            if (!shown) {
                EXPECT_FALSE(text.contains(QStringLiteral("panel"))) << text.toStdString();
            }
        }
        EXPECT_TRUE(
            effectBannerSubtitle(WeatherEffect::snow)
                .contains(shown ? QStringLiteral("the dock") : QStringLiteral("bottom of the screen")));
    }
}

} // namespace kelvara::app
