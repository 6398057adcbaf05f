// The snow-card panel on a real X server, photographed for a person to look at: the envelope intro at a
// few moments, then the editor with square and story cards, as pictures and as moving cards, in several
// designs. The clock is set by hand, so each photograph shows a known moment.
#include "Kelvara/Cards/EnvelopeIntro.hpp"
#include "Kelvara/Cards/SnowCardEditor.hpp"
#include "Kelvara/Floating/SnowCardController.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Desktop/WindowPhotograph.hpp"

#include <QDir>
#include <QGraphicsEffect>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvara::app::testing {

namespace {

QImage photograph(QWidget& window, const QString& name, const std::function<bool(const QImage&)>& drawn)
{
    return photographWindow(window, QStringLiteral(KELVARA_SCREENSHOT_DIR), name, drawn);
}

bool differs(const QImage& shot, QPoint a, QPoint b)
{
    return shot.pixel(a) != shot.pixel(b);
}

class SnowCardScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveDisplay)
            GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshots";
        controller.setEditorFactory([this](SnowCardModel& model, CardPictures& pictures) {
            auto* editor = new SnowCardEditor(model, pictures, nullptr, [this] { return now; });
            editor_ = editor;
            return editor;
        });
        controller.show(QStringLiteral("Ada"), QStringLiteral("w3-village"), true,
            kelvara::Rect { 0, 0, 1280, 1024 }, nullptr);
        opened = static_cast<double>(controller.model()->opened().toMSecsSinceEpoch()) / 1000.0 - 978307200;
        now = opened;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.panel(), 10000));
    }
    void TearDown() override { controller.close(); }

    SnowCardController controller { nullptr, nullptr };
    SnowCardEditor* editor_ = nullptr;
    double opened = 0;
    double now = 0;
};

} // namespace

TEST_F(SnowCardScreenshotTest, TheEnvelopeIntroAtItsMoments)
{
    const struct {
        double t;
        const char* name;
    } moments[] = {
        { 0.25, "snow-card-intro-rising.png" },
        { 0.7, "snow-card-intro-flap.png" },
        { 1.25, "snow-card-intro-card-out.png" },
        { 1.6, "snow-card-intro-card-up.png" },
    };
    QImage previous;
    for (const auto& moment : moments) {
        now = opened + moment.t;
        // Something is drawn in the middle, and it moved since the last moment.
        previous = photograph(*controller.panel(), QString::fromLatin1(moment.name), [&](const QImage& shot) {
            return differs(shot, QPoint(274, 400), QPoint(20, 20)) && shot != previous;
        });
    }
    ASSERT_NE(editor_, nullptr);
    EXPECT_EQ(editor_->currentPhase(), editor_->intro());
}

TEST_F(SnowCardScreenshotTest, TheEditorWithEachSizeAndKind)
{
    SnowCardModel& model = *controller.model();
    model.setIntroDone(true);
    model.setTo(QStringLiteral("Bo"));
    model.setMessage(QStringLiteral("Warm wishes from the snowy hills!"));
    now = opened + 4.2;
    // The sheet has faded in.
    ASSERT_NE(editor_, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor_->sheet()->graphicsEffect() == nullptr; }, 10000));
    const struct {
        SnowCardDesign design;
        SnowCardSize size;
        SnowCardKind kind;
        const char* name;
    } cards[] = {
        { SnowCardDesign::windowSnow, SnowCardSize::square, SnowCardKind::picture,
            "snow-card-square-picture.png" },
        { SnowCardDesign::windowSnow, SnowCardSize::story, SnowCardKind::moving,
            "snow-card-story-moving.png" },
        { SnowCardDesign::nightSky, SnowCardSize::square, SnowCardKind::moving,
            "snow-card-square-moving.png" },
        { SnowCardDesign::kraft, SnowCardSize::story, SnowCardKind::picture, "snow-card-story-picture.png" },
        { SnowCardDesign::snowGlobe, SnowCardSize::square, SnowCardKind::moving,
            "snow-card-globe-moving.png" },
    };
    for (const auto& card : cards) {
        model.setDesign(card.design);
        model.setSize(card.size);
        model.setKind(card.kind);
        // The paper at the foot of the sheet, the card in the preview.
        photograph(*controller.panel(), QString::fromLatin1(card.name), [](const QImage& shot) {
            return QColor(shot.pixel(274, 690)).lightness() > 200
                && differs(shot, QPoint(150, 300), QPoint(274, 690));
        });
    }
}

} // namespace kelvara::app::testing
