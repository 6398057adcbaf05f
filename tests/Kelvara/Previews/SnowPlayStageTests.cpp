/*
 * Checks the Snow Play stage on two levels. The StageModel and SnowDrift tests call plain
 * functions that turn facts, a size and a picture lookup into layers, frames and text, with no
 * widget involved. The SnowPlayStageTest fixture then builds the real widget on test settings and
 * a temporary folder of red pictures, and checks that a changed setting reaches its layers,
 * animations and pixels. Which pictures exist matters in both: allPictures answers for each name,
 * while the fixture leaves some files out on purpose.
 */
#include "Kelvara/Previews/CharacterArt.hpp"
#include "Kelvara/Previews/EffectPreview.hpp"
#include "Kelvara/Previews/PreviewBackgrounds.hpp"
#include "Kelvara/Previews/SnowDrift.hpp"
#include "Kelvara/Previews/SnowPlayStage.hpp"
#include "tests/Kelvara/State/SettingsFixture.hpp"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <set>

namespace kelvara::app::testing {

namespace {

// Every picture is twice as tall as wide, except the sleigh team's, which are wide.
QSizeF allPictures(const QString& name, bool)
{
    // Frames get their width from these ratios: a snowman 92 px tall comes out 46 px wide. The
    // second argument makes no difference here.
    if (name == QLatin1String("reindeer") || name == QLatin1String("santa"))
        return { 100, 50 };
    return { 50, 100 };
}

// A set drops order and repeats, so comparisons made through it check which parts are present, not
// how they are stacked.
std::set<StagePart> parts(const std::vector<StageLayer>& layers)
{
    std::set<StagePart> found;
    for (const StageLayer& layer : layers)
        found.insert(layer.part);
    return found;
}

// Null means the part is not on the stage, which is how tests check for absence.
const StageLayer* find(const std::vector<StageLayer>& layers, StagePart part)
{
    for (const StageLayer& layer : layers)
        if (layer.part == part)
            return &layer;
    return nullptr;
}

} // namespace

TEST(StageModel, LayersFollowTheCompanionsSwitchedOn)
{
    using P = StagePart;
    struct Case {
        StageFacts facts;
        std::set<StagePart> expected;
    };
    const auto facts
        = [](bool santa, bool anyTime, bool season, bool bells, int snowmen, bool foxStays, int minutes) {
              StageFacts f;
              f.santaVisits = santa;
              f.santaAnyTime = anyTime;
              f.inSeason = season;
              f.bellsShow = bells;
              f.snowmenBuilt = snowmen;
              f.foxStays = foxStays;
              f.visitorMinutes = minutes;
              return f;
          };
    // Santa needs santaVisits and, besides it, either anyTime or the season; the fourth case has
    // both of those and still no Santa. The fox appears when it stays, even with 0 visitor
    // minutes, or when the minutes are above zero. The drift and the tree are there in each case.
    for (const Case& c : {
             Case { facts(true, true, false, true, 0, true, 5),
                 { P::santaGroup, P::bells, P::drift, P::snowman0, P::tree, P::fox } },
             Case { facts(true, false, false, false, 1, false, 0), { P::drift, P::snowman0, P::tree } },
             Case { facts(true, false, true, false, 2, false, 2),
                 { P::santaGroup, P::drift, P::snowman0, P::snowman1, P::tree, P::fox } },
             Case { facts(false, true, true, true, 3, false, 10),
                 { P::bells, P::drift, P::snowman0, P::snowman1, P::snowman2, P::tree, P::fox } },
             Case { facts(true, true, false, false, 9, true, 0),
                 { P::santaGroup, P::drift, P::snowman0, P::snowman1, P::snowman2, P::tree, P::fox } },
         }) {
        // The first snowman is there even with none built, and nine built still give just three.
        const auto layers = stageLayers(c.facts, QSizeF(600, stageHeight), allPictures);
        EXPECT_EQ(parts(layers), c.expected) << stageSummary(c.facts).toStdString();
    }
}

TEST(StageModel, SnowmenStandOnOneBaselineTallestFirstFaintUntilOneIsBuilt)
{
    StageFacts facts;
    facts.snowmenBuilt = 0;
    auto layers = stageLayers(facts, QSizeF(600, stageHeight), allPictures);
    const StageLayer* hint = find(layers, StagePart::snowman0);
    ASSERT_NE(hint, nullptr);
    EXPECT_DOUBLE_EQ(hint->opacity, 0.35);
    // The picture's ratio makes 92 px of height 46 px wide. The bottom edge lies at stageHeight -
    // 104 + 92, which is 12 px above the stage's own.
    EXPECT_EQ(hint->frame, QRectF(22, stageHeight - 104, 46, 92));

    // More than the stage can hold, so all three places are filled.
    facts.snowmenBuilt = 7;
    layers = stageLayers(facts, QSizeF(600, stageHeight), allPictures);
    // The assignment above replaced the layers, so each part is looked up again.
    const StageLayer* first = find(layers, StagePart::snowman0);
    const StageLayer* second = find(layers, StagePart::snowman1);
    const StageLayer* third = find(layers, StagePart::snowman2);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->opacity, 1.0);
    EXPECT_EQ(second->frame.height(), 80);
    EXPECT_EQ(third->frame.height(), 70);
    // Neighbours stand 4 px apart, measured from the frame before. Heights differ, so equal
    // bottoms are what keeps them on one baseline.
    EXPECT_EQ(second->frame.left(), first->frame.right() + 4);
    EXPECT_EQ(third->frame.bottom(), first->frame.bottom());
}

TEST(StageModel, TheFoxSitsWhenItStaysAndTrotsWhenItVisits)
{
    StageFacts facts;
    facts.foxStays = true;
    const auto sitting = find(stageLayers(facts, QSizeF(600, stageHeight), allPictures), StagePart::fox);
    ASSERT_NE(sitting, nullptr);
    EXPECT_EQ(sitting->picture, QStringLiteral("fox-pose-sit"));
    EXPECT_EQ(sitting->frame, QRectF(0.72 * 600, stageHeight - 92, 35, 70));
    facts.foxStays = false;
    const auto trotting = find(stageLayers(facts, QSizeF(600, stageHeight), allPictures), StagePart::fox);
    ASSERT_NE(trotting, nullptr);
    EXPECT_EQ(trotting->picture, QStringLiteral("fox-pose-trot"));
    EXPECT_EQ(trotting->entrance, Entrance::fromTrailing);

    // Without its picture the fox is left out, though the summary still names it.
    const PictureSize noFox = [](const QString& name, bool stagePicture) {
        // A default QSizeF is invalid and tells the stage that there is no such picture; other
        // names keep their usual size.
        return name.startsWith(QLatin1String("fox")) ? QSizeF() : allPictures(name, stagePicture);
    };
    facts.foxStays = true;
    EXPECT_EQ(find(stageLayers(facts, QSizeF(600, stageHeight), noFox), StagePart::fox), nullptr);
    // The summary is worked from the facts alone and never sees the picture lookup.
    EXPECT_TRUE(stageSummary(facts).startsWith(QStringLiteral("The fox lives here")));
}

TEST(StageModel, SantasTeamOverlapsOnOneBaselineAroundItsPlace)
{
    StageFacts facts;
    const StageLayer* group
        = find(stageLayers(facts, QSizeF(600, stageHeight), allPictures), StagePart::santaGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->frame.center(), QPointF(0.76 * 600, 0.36 * stageHeight));
    const SantaGroupFrames frames = santaGroupFrames(group->frame, allPictures);
    EXPECT_EQ(frames.reindeer.height(), 46);
    EXPECT_EQ(frames.santa.height(), 66);
    EXPECT_EQ(frames.reindeer.bottom(), frames.santa.bottom());
    EXPECT_EQ(frames.santa.left(), frames.reindeer.right() - 6);
}

TEST(StageModel, SummaryReadsFoxSantaAndSnowmen)
{
    struct Case {
        bool foxStays;
        int minutes;
        bool santa;
        bool anyTime;
        bool season;
        int built;
        const char* summary;
    };
    // Staying wins over visiting, and 0 minutes without staying reads as no fox. Santa switched on
    // but neither in season nor allowed at any time gives the date instead, and switched off he is
    // gone whatever the other two say. The count of snowmen is the real one, 7 here, though the
    // stage shows at most three; only 1 takes the singular.
    for (const Case& c : {
             Case { false, 5, true, false, true, 3, "The fox visits · Santa visits · 3 snowmen built" },
             Case {
                 true, 0, true, false, false, 1, "The fox lives here · Santa from 1 Dec · 1 snowman built" },
             Case { false, 0, false, true, true, 0, "No fox · No Santa · 0 snowmen built" },
             Case { false, 10, true, true, false, 7, "The fox visits · Santa visits · 7 snowmen built" },
         }) {
        StageFacts facts;
        facts.foxStays = c.foxStays;
        facts.visitorMinutes = c.minutes;
        facts.santaVisits = c.santa;
        facts.santaAnyTime = c.anyTime;
        facts.inSeason = c.season;
        facts.snowmenBuilt = c.built;
        // The expected texts contain a middle dot, which is not ASCII, so they must be read as
        // UTF-8.
        EXPECT_EQ(stageSummary(facts), QString::fromUtf8(c.summary));
        EXPECT_EQ(stageAccessibleName(facts), QStringLiteral("Snow Play. ") + QString::fromUtf8(c.summary));
    }
}

TEST(SnowDrift, WavesAboutTwelvePixelsBelowTheTop)
{
    const QRectF rect(0, 190, 600, 40);
    // The bottom of the rect is 190 + 40 = 230. Point 0 is the bottom left corner, point 1 lies on
    // the left edge 14 px below the top, points 2 to 42 are the 41 points of the wave, and the
    // last is the bottom right corner, which closes the shape.
    const SnowDriftOutline outline = snowDriftOutline(rect);
    EXPECT_EQ(outline.front(), QPointF(0, 230));
    EXPECT_EQ(outline[1], QPointF(0, 204));
    EXPECT_EQ(outline.back(), QPointF(600, 230));
    EXPECT_EQ(outline[2], QPointF(0, 202));
    EXPECT_NEAR(outline[42].x(), 600, 1e-9);
    // The wave swings 9 px either way around 202, so from 193 to 211, and stays inside the rect.
    for (std::size_t i = 2; i < 43; ++i) {
        ASSERT_GE(outline[i].y(), 190 + 12 - 9 - 1e-9);
        ASSERT_LE(outline[i].y(), 190 + 12 + 9 + 1e-9);
    }
}

class SnowPlayStageTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        start();
        ASSERT_TRUE(art.isValid());
        // There is no stage-bells and no fox-pose-trot here. Tests below rely on that: the bells
        // fall back to their icon, and a fox that only visits has no picture to show. Adding
        // either file would change their results.
        for (const char* name : { "stage-reindeer", "stage-santa", "icon-bells", "stage-snowman",
                 "stage-tree", "fox-pose-sit" }) {
            QImage picture(40, 80, QImage::Format_ARGB32_Premultiplied);
            // Plain red is easy to tell from sky and snow when a test reads pixels.
            picture.fill(Qt::red);
            ASSERT_TRUE(picture.save(art.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
        }
        CharacterArt::setFolder(art.path());
        // Both callbacks come back empty-handed, so no wallpaper or drawn scene gets into the
        // pictures.
        store = std::make_unique<PreviewBackgrounds>([](const QString&) { return std::nullopt; },
            [](WeatherEffect, const std::optional<QString>&) { return QImage(); });
    }
    // The folder is set for the whole process, not for one stage, so it is taken back before art
    // is destroyed and deletes the directory.
    void TearDown() override { CharacterArt::setFolder(QString()); }

    QTemporaryDir art;
    std::unique_ptr<PreviewBackgrounds> store;
};

TEST_F(SnowPlayStageTest, ASwitchSpringsItsCharacterInAndOut)
{
    SnowPlayStage stage(*settings, nullptr, store.get());
    stage.setSeasonSource([] { return false; });
    stage.resize(600, 230);
    // Reads the layers anew at each call, so an expectation sees the effect of the setting changed
    // just before it.
    auto has = [&](StagePart part) { return parts(stage.layers()).count(part) > 0; };
    EXPECT_TRUE(has(StagePart::bells)) << "the stage picture is missing, the icon stands in";
    EXPECT_TRUE(has(StagePart::fox));
    // Nothing is called on the stage and no events are processed before the check, so layers()
    // must follow the settings at once, without waiting for an animation to end.
    settings->setBellsShow(false);
    EXPECT_FALSE(has(StagePart::bells));
    settings->setFoxStays(false);
    EXPECT_FALSE(has(StagePart::fox)) << "no trotting picture";
    // The season source still says no, so without the any-time switch Santa has to go; a new
    // source alone brings him back below.
    settings->setSantaAnyTime(false);
    EXPECT_FALSE(has(StagePart::santaGroup));
    stage.setSeasonSource([] { return true; });
    EXPECT_TRUE(has(StagePart::santaGroup));
    settings->setSnowmenBuilt(2);
    EXPECT_TRUE(has(StagePart::snowman1));
    // The text still says that the fox visits, although its layer is gone for want of a picture.
    EXPECT_EQ(
        stage.accessibleName(), QStringLiteral("Snow Play. The fox visits · Santa visits · 2 snowmen built"));
}

// With reduced motion a character fades in place in 0.2 s (no slide, no overshoot) and the sleigh
// stands still; otherwise it springs and the sleigh bobs.
TEST_F(SnowPlayStageTest, ReducedMotionFadesInsteadOfSpringingAndStopsTheBob)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced" : "full motion");
        motion.reduce = reduced;
        // Bells must be off before the stage is built, so that switching them on later is a change
        // that starts an animation. The first pass leaves them on, which is why this is done in
        // both.
        settings->setBellsShow(false);
        SnowPlayStage stage(*settings, nullptr, store.get(), &motion);
        stage.setSeasonSource([] { return true; });
        stage.resize(600, 230);
        stage.show();
        stage.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&stage, 10000));
        // The clock has to run first; otherwise bobbing() could be false just because the stage is
        // not active yet, and the reduced case would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stage.preview().clock().running(); }, 10000));
        EXPECT_EQ(stage.bobbing(), !reduced);

        settings->setBellsShow(true);
        const auto springs = stage.findChildren<QVariantAnimation*>();
        ASSERT_FALSE(springs.empty());
        // Qt keeps children in the order they were added, so the animation just started for the
        // bells is the last one.
        const QVariantAnimation* bells = springs.back();
        // Comparing with reduced checks both ways: 200 ms and this curve with reduced motion, and
        // neither of them without it.
        EXPECT_EQ(bells->duration() == 200, reduced);
        EXPECT_EQ(bells->easingCurve().type() == QEasingCurve::InOutQuad, reduced);

        if (reduced) {
            // Half way through the fade the bells already stand in their place, half seen.
            QVariantAnimation* fade = springs.back();
            // Paused so that the time stays at 100 of 200 ms while the stage is grabbed; InOutQuad
            // is at one half there.
            fade->pause();
            fade->setCurrentTime(100);
            const StageLayer* layer = find(stage.layers(), StagePart::bells);
            ASSERT_NE(layer, nullptr);
            const QPoint middle = layer->frame.center().toPoint();
            const QColor seen = stage.grab().toImage().pixelColor(middle);
            // The picture is pure red, so even half opaque it lifts red above blue. The margin of
            // 40 leaves room for the sky that shows through.
            EXPECT_GT(seen.red(), seen.blue() + 40);
        }
    }
}

TEST_F(SnowPlayStageTest, PaintsTheCharactersOverTheSnow)
{
    SnowPlayStage stage(*settings, nullptr, store.get());
    stage.setSeasonSource([] { return true; });
    stage.resize(600, 230);
    stage.settle();
    const QImage shot = stage.grab().toImage();
    // The tree stands at 47 % of the width, 150 px above the bottom, drawn in its (red) picture.
    const QColor tree = shot.pixelColor(static_cast<int>(0.47 * 600) + 20, 230 - 150 + 64);
    EXPECT_GT(tree.red(), 200);
    EXPECT_LT(tree.green(), 60);
    // Below the characters lies the drift: near white.
    const QColor drift = shot.pixelColor(560, 226);
    EXPECT_GT(qGray(drift.rgb()), 200);
}

} // namespace kelvara::app::testing
