// The envelope intro drawn at chosen moments: the envelope rising in, the flap cross-fading, the card
// growing out of it, everything gone from 1.95 s on; missing pictures leave their layer out. In the
// editor the intro ends by a click or by its own timer, and not at all with motion reduced.
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/EnvelopeIntro.hpp"
#include "Kelvara/Cards/SnowCardEditor.hpp"
#include "tests/Cards/CardTestPictures.hpp"

#include <QTest>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

using testing::meanColor;
using testing::solidPicture;

TEST(EnvelopeIntroMoments, FollowTheTimeline)
{
    const struct {
        double t;
        double drop, envelope, flap;
        bool card;
        double cardWidth, cardOffset, opacity;
    } moments[] = {
        { 0, 220, 0, 0, false, 120, 40, 1 }, // invisible, 220 points low
        { 0.25, 55, 1, 0, false, 120, 40, 1 }, // opaque, still 55 points low
        { 0.5, 0, 1, 0, false, 120, 40, 1 }, // at rest
        { 0.7, 0, 1, 0.5, false, 120, 40, 1 }, // the flap half open
        { 0.9, 0, 1, 1, false, 120, 40, 1 }, // open, the card not out yet
        { 1.6, 260, 0, 1, true, 200, -20, 1 }, // the card out at 200 points, the envelope gone
        { 1.775, 260, 0, 1, true, 200, -20, 0.5 }, // fading out
        { 1.95, 260, 0, 1, true, 200, -20, 0 },
        { 30, 260, 0, 1, true, 200, -20, 0 },
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.t);
        const EnvelopeIntroFrame f = envelopeIntroAt(m.t);
        EXPECT_NEAR(f.envelopeDrop, m.drop, 1e-9);
        EXPECT_NEAR(f.envelopeOpacity, m.envelope, 1e-9);
        EXPECT_NEAR(f.flap, m.flap, 1e-9);
        EXPECT_EQ(f.cardShown, m.card);
        EXPECT_NEAR(f.cardWidth, m.cardWidth, 1e-9);
        EXPECT_NEAR(f.cardOffset, m.cardOffset, 1e-9);
        EXPECT_NEAR(f.opacity, m.opacity, 1e-9);
    }
    // Half way out the card is already opaque, and the clock running backwards shows nothing.
    EXPECT_DOUBLE_EQ(envelopeIntroAt(1.25).cardOpacity, 1);
    EXPECT_DOUBLE_EQ(envelopeIntroAt(-1).envelopeOpacity, 0);
}

class EnvelopePaint : public ::testing::Test {
protected:
    EnvelopePaint()
    {
        art.closed = solidPicture(600, 400, Qt::red); // shown 300 x 200
        art.open = solidPicture(580, 400, Qt::blue); // shown 290 x 200
        art.card = solidPicture(200, 200, Qt::green);
    }
    QImage at(double t, const EnvelopeArt& pictures) const
    {
        QImage image(548, 748, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintEnvelopeIntro(painter, QRectF(0, 0, 548, 748), envelopeIntroAt(t), pictures);
        return image;
    }
    QImage at(double t) const { return at(t, art); }
    static bool blank(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return false;
        return true;
    }
    EnvelopeArt art;
};

TEST_F(EnvelopePaint, DrawsEachPhaseWhereItBelongs)
{
    EXPECT_TRUE(blank(at(0)));
    // At rest the closed envelope fills 300 x 200 around the centre (274, 374).
    const QImage rest = at(0.5);
    EXPECT_EQ(meanColor(rest, QRect(130, 280, 288, 188)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(rest.pixel(120, 374)), 0) << "300 points wide, not wider";
    // Open: the open picture, 10 points narrower and 30 points higher.
    const QImage open = at(0.9);
    EXPECT_EQ(meanColor(open, QRect(132, 250, 284, 188)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(open.pixel(274, 460)), 0) << "lifted 30 points";
    // Out: a 200-point card 20 points above the centre, the envelope gone.
    const QImage out = at(1.6);
    EXPECT_EQ(meanColor(out, QRect(184, 264, 180, 180)), QColor(Qt::green));
    EXPECT_EQ(qAlpha(out.pixel(274, 374 + 130)), 0);
    EXPECT_TRUE(blank(at(1.95)));
}

TEST_F(EnvelopePaint, MissingPicturesLeaveTheirLayerOut)
{
    EnvelopeArt cardOnly;
    cardOnly.card = art.card;
    EXPECT_TRUE(blank(at(0.5, cardOnly)));
    EXPECT_EQ(meanColor(at(1.6, cardOnly), QRect(184, 264, 180, 180)), QColor(Qt::green));
    EXPECT_TRUE(blank(at(1.6, EnvelopeArt {})));
}

struct IntroEditor : ::testing::Test {
    CardPictures pictures { QStringLiteral(KELVARA_BUILD_RESOURCES) };
    double now = 0;
    CardClock clock = [this] { return now; };
};

TEST_F(IntroEditor, TheIntroReadsTheClockFromTheCardsOpeningAndAClickEndsIt)
{
    SnowCardModel model(QStringLiteral("Ana"), QStringLiteral("w3-village"), true, false);
    SnowCardEditor editor(model, pictures, nullptr, clock);
    ASSERT_EQ(editor.currentPhase(), editor.intro());
    ASSERT_FALSE(editor.intro()->art().closed.isNull()) << "the program's envelope pictures";
    ASSERT_FALSE(editor.intro()->art().card.isNull());
    now = static_cast<double>(model.opened().toMSecsSinceEpoch()) / 1000.0 - 978307200 + 0.75;
    EXPECT_NEAR(editor.intro()->elapsed(), 0.75, 1e-6);

    editor.resize(548, 748);
    editor.show();
    EXPECT_TRUE(editor.introTimerRuns());
    EXPECT_TRUE(editor.intro()->ticking());
    QTest::mouseClick(editor.intro(), Qt::LeftButton, {}, QPoint(274, 374));
    EXPECT_TRUE(model.introDone());
    EXPECT_EQ(editor.currentPhase(), editor.sheet());
    EXPECT_FALSE(editor.introTimerRuns()) << "the timer ending later changes nothing";
    EXPECT_FALSE(editor.intro()->ticking());
}

TEST_F(IntroEditor, TheIntroEndsByItselfAndNeverRunsWithMotionReduced)
{
    SnowCardModel moving(QStringLiteral("Ana"), QStringLiteral("w3-village"), true, false);
    SnowCardEditor editor(moving, pictures, nullptr, clock);
    editor.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return moving.introDone(); }, 10'000));
    EXPECT_EQ(editor.currentPhase(), editor.sheet());

    SnowCardModel still(QStringLiteral("Ana"), QStringLiteral("w3-village"), true, true);
    SnowCardEditor reduced(still, pictures, nullptr, clock);
    EXPECT_EQ(reduced.currentPhase(), reduced.sheet());
    reduced.show();
    EXPECT_FALSE(reduced.introTimerRuns());
    EXPECT_EQ(reduced.intro(), nullptr);
}

} // namespace
} // namespace kelvara::app
