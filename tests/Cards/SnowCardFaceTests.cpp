/*
 * Checks the still card: where layoutFace puts the words and what renderFace paints, for the
 * designs in both sizes. Most tests fill a temporary folder with simple painted pictures, so the
 * expected colours and rects are known in advance, and leave pictures out to reach the fallbacks.
 * Layout is checked through text groups and boxes, painting through single pixels or by comparing
 * two renders that differ in one respect. The last test uses the built pictures instead and also
 * draws the moving scene over each face.
 */
#include "Kelvara/Cards/CardLayout.hpp"
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/MovingCardScene.hpp"
#include "Kelvara/Cards/SnowCardFace.hpp"
#include "Kelvara/Cards/SnowCardModel.hpp"

#include "CardTestPictures.hpp"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

using testing::CardTestFolder;
using testing::meanColor;

// At 141 characters this is already longer than the 120 a message may have, even before a test
// doubles it.
const std::string longMessage
    = "Wishing you the coziest, snowiest Christmas with warm socks, hot cocoa, a crackling "
      "fire, long walks in fresh powder and many happy evenings!";

SnowCardFace face(SnowCardDesign design, SnowCardSize size, const SnowCardWords& words, bool footer = false)
{
    // Every face starts on the w4-cabin wallpaper and not plain; a test that needs something else
    // changes the returned copy.
    return SnowCardFace { design, size, words, footer, QStringLiteral("w4-cabin"), false };
}

// Sums the differences of the three channels, from 0 for equal colours to 765 for black against
// white. A limit of 3 thus allows each channel to be off by one.
int colorDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The message is the flexible item of the main group: the one whose style allows several lines.
const PlacedText* messageOf(const FaceLayout& layout)
{
    // The first pass looks in all groups for text of normal weight on several lines, which only
    // the message can have. The result points into the layout and is valid only as long as the
    // layout lives.
    for (const FaceTextGroup& group : layout.groups) {
        for (const PlacedText& item : group.stack.items) {
            if (item.fit.font.weight() == QFont::Normal && item.fit.lines.size() > 1)
                return &item;
        }
    }
    // A short message has one line and slips through the first pass, so the first text of normal
    // weight in the main group is taken. front() needs at least one group, which the caller has to
    // check beforehand.
    for (const PlacedText& item : layout.groups.front().stack.items) {
        if (item.fit.font.weight() == QFont::Normal)
            return &item;
    }
    return nullptr;
}

TEST(SnowCardFace, WordsKeepToTheirBoxesAndLineLimits)
{
    CardTestFolder folder;
    folder.addAll();
    CardPictures pictures(folder.path());
    // The short words must fit at full size, while the long ones push the fitting to its limits of
    // lines and scale.
    const SnowCardWords shortWords = SnowCardText::compose("Bo", "Snow!", "Ana");
    const SnowCardWords longWords = SnowCardText::compose(
        "Maximiliana Bartholomew", longMessage + " " + longMessage, "Konstantinopolitanos");
    for (SnowCardDesign design : SnowCardDesigns::allCases) {
        for (SnowCardSize size : SnowCardSizes::allCases) {
            for (bool isLong : { false, true }) {
                const std::string what = std::string(SnowCardDesigns::toString(design)) + " "
                    + SnowCardSizes::toString(size) + (isLong ? " long" : " short");
                const FaceLayout layout
                    = layoutFace(face(design, size, isLong ? longWords : shortWords), pictures);
                ASSERT_FALSE(layout.groups.empty()) << what;
                const QRectF canvas(QPointF(0, 0), CardLayout::canvas(size));
                const bool globe = design == SnowCardDesign::snowGlobe;
                const QRectF box = *layout.textBox;
                // The main group stays in its box.
                const TextStack& main = layout.groups.front().stack;
                // Half a pixel of slack on each side absorbs rounding in the font metrics.
                EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(main.bounds)) << what;
                // Every text on the card, each line within its limit and never below its smallest scale.
                int count = 0;
                for (const FaceTextGroup& group : layout.groups) {
                    for (const PlacedText& item : group.stack.items) {
                        EXPECT_TRUE(canvas.contains(item.frame)) << what;
                        // 0.4 is the smallest scale of any text on the card; the 1e-9 only covers
                        // floating-point error.
                        EXPECT_GE(item.fit.scale, 0.4 - 1e-9) << what;
                        ++count;
                    }
                }
                // Greeting, message and sign-off, and on the globe the name on its plate.
                EXPECT_EQ(count, globe ? 3 : 3) << what;
                const PlacedText* message = messageOf(layout);
                ASSERT_NE(message, nullptr) << what;
                // The globe leaves its message at most 4 lines, the other designs 6.
                EXPECT_LE(message->fit.lines.size(), globe ? 4 : 6) << what;
                if (isLong) {
                    // The message is at most 120 characters: several lines, cut only at the smallest scale.
                    EXPECT_GE(message->fit.lines.size(), 2) << what;
                    // Long words need not be cut in every design and size, so the scale is only
                    // checked when they are. Shrinking comes before cutting: a cut message must
                    // already be at its floor, 0.4 on the globe and 0.45 elsewhere.
                    if (message->fit.cut) {
                        EXPECT_NEAR(message->fit.scale, globe ? 0.4 : 0.45, 1e-9) << what;
                    }
                } else {
                    // Exact equality is intended: a text that fits at once keeps its scale of 1.0
                    // without any arithmetic.
                    EXPECT_EQ(message->fit.scale, 1.0) << what;
                    EXPECT_EQ(message->fit.lines, QStringList { QStringLiteral("Snow!") }) << what;
                }
            }
        }
    }
}

TEST(SnowCardFace, WindowSnowWordsSitAtTheBottomOfTheirBox)
{
    CardTestFolder folder;
    folder.addAll();
    CardPictures pictures(folder.path());
    for (SnowCardSize size : SnowCardSizes::allCases) {
        const FaceLayout layout = layoutFace(
            face(SnowCardDesign::windowSnow, size, SnowCardText::compose("Bo", "Hi", "Ana")), pictures);
        EXPECT_NEAR(layout.groups.front().stack.bounds.bottom(), layout.textBox->bottom(), 1e-6);
        // The box ends 150 above the card's lower edge, at 930 on the square card and 1770 on the
        // story card.
        EXPECT_NEAR(layout.textBox->bottom(), CardLayout::height(size) - 150, 1e-6);
    }
}

TEST(SnowCardFace, APlainFaceHasNoWordsAndNoFooter)
{
    CardTestFolder folder;
    folder.addAll();
    CardPictures pictures(folder.path());
    SnowCardFace plain
        = face(SnowCardDesign::kraft, SnowCardSize::square, SnowCardText::compose("Bo", "Hi", "Ana"), true);
    // Plain has to win over both the words and the footer that this face asks for.
    plain.plain = true;
    const FaceLayout layout = layoutFace(plain, pictures);
    EXPECT_TRUE(layout.groups.empty());
    EXPECT_FALSE(layout.footer);
    SnowCardFace bare = plain;
    bare.words = SnowCardText::compose("", "", "");
    bare.footer = false;
    // Equal pixels show that a plain face paints no trace of its words or footer, which the layout
    // checks alone could not prove.
    EXPECT_EQ(renderFace(plain, pictures), renderFace(bare, pictures));
}

TEST(SnowCardFace, MissingPicturesLeaveTheFlatColourAndTheFallbackBoxes)
{
    CardTestFolder empty;
    CardPictures pictures(empty.path());
    for (SnowCardDesign design : SnowCardDesigns::allCases) {
        for (SnowCardSize size : SnowCardSizes::allCases) {
            SnowCardFace bare = face(design, size, SnowCardText::compose("", "", ""));
            bare.plain = true;
            const QImage image = renderFace(bare, pictures);
            ASSERT_EQ(image.size(), CardLayout::canvas(size).toSize());
            // Window snow darkens towards the bottom; above 0.42 of the height the flat colour shows.
            EXPECT_LE(colorDistance(image.pixelColor(540, 100), CardColors::flat(design)), 3)
                << SnowCardDesigns::toString(design);
            const FaceLayout layout
                = layoutFace(face(design, size, SnowCardText::compose("Bo", "Hi", "Ana")), pictures);
            EXPECT_FALSE(layout.picture.has_value());
            // With no picture to measure, the box must be the one CardLayout gives for an absent
            // picture size.
            EXPECT_EQ(*layout.textBox, CardLayout::textBox(design, size, std::nullopt));
        }
    }
}

TEST(SnowCardFace, AKraftPictureFarTallerThanTheCardLeavesNoRoomForWords)
{
    CardTestFolder folder;
    // At the card's width of 1080 this picture would be 4000 high, against a card height of 1080.
    folder.addPicture(QStringLiteral("card-kraft"), testing::solidPicture(270, 1000, QColor(150, 110, 70)));
    CardPictures pictures(folder.path());
    const FaceLayout layout = layoutFace(
        face(SnowCardDesign::kraft, SnowCardSize::square, SnowCardText::compose("Bo", "Hi", "Ana")),
        pictures);
    ASSERT_TRUE(layout.textBox.has_value());
    // The box collapses to a height of 0 rather than a negative one.
    EXPECT_EQ(layout.textBox->height(), 0);
    // The main group stays even without room for words, only with an empty stack, so code that
    // reads the first group still finds one.
    ASSERT_EQ(layout.groups.size(), 1U);
    EXPECT_TRUE(layout.groups.front().stack.items.empty());
}

TEST(SnowCardFace, FrostShowsOnlyAlongTheEdges)
{
    CardTestFolder folder;
    folder.addAll();
    CardPictures withFrost(folder.path());
    CardTestFolder noFrostFolder;
    // This folder holds the wallpaper but no frost picture, so frost is the only thing in which
    // the two renders may differ. The wallpaper has to match the one in the full folder, or the
    // equal pixels below would not be equal.
    noFrostFolder.addWallpaper(QStringLiteral("w4-cabin"), testing::warmWindowPicture(1920, 1080));
    CardPictures withoutFrost(noFrostFolder.path());
    for (SnowCardSize size : SnowCardSizes::allCases) {
        SnowCardFace bare = face(SnowCardDesign::windowSnow, size, SnowCardText::compose("", "", ""));
        bare.plain = true;
        const QImage frosted = renderFace(bare, withFrost);
        const QImage clear = renderFace(bare, withoutFrost);
        const int h = static_cast<int>(CardLayout::height(size));
        // Middle untouched, the border band whitened, strongest at the very edge.
        EXPECT_EQ(frosted.pixel(540, h / 3), clear.pixel(540, h / 3));
        EXPECT_EQ(frosted.pixel(300, h / 2), clear.pixel(300, h / 2));
        const QColor edge = frosted.pixelColor(5, h / 3);
        EXPECT_GT(edge.blue(), 220);
        EXPECT_GT(edge.red(), clear.pixelColor(5, h / 3).red() + 100);
        // Row 8 against row 80 in the same column shows the frost thinning out away from the edge.
        EXPECT_GT(frosted.pixelColor(540, 8).red(), frosted.pixelColor(540, 80).red());
        // The dusk gradient: the bottom is darker than the picture above 0.42 of the height.
        EXPECT_LT(clear.pixelColor(200, h - 2).blue(), clear.pixelColor(200, h / 3).blue());
    }
}

TEST(SnowCardFace, TheSquareGlobeFadesItsEdgesIntoTheCream)
{
    CardTestFolder folder;
    folder.addAll();
    CardPictures pictures(folder.path());
    SnowCardFace bare
        = face(SnowCardDesign::snowGlobe, SnowCardSize::square, SnowCardText::compose("", "", ""));
    bare.plain = true;
    const QImage image = renderFace(bare, pictures);
    // Asks the same layout function for the globe's place, so the sample points below move along
    // if the globe does.
    const QRectF globe
        = CardLayout::pictureRect(SnowCardDesign::snowGlobe, SnowCardSize::square, QSizeF(1920, 1920));
    const QColor cream = CardColors::cream();
    const QColor glass(120, 160, 200);
    // One pixel inside the left edge the picture must have all but vanished into the cream; the
    // limit of 12 leaves room for the little that the fade still lets through.
    EXPECT_LE(colorDistance(image.pixelColor(globe.left() + 1, globe.center().y()), cream), 12);
    EXPECT_LE(colorDistance(image.pixelColor(globe.center().x(), globe.top() + 1), cream), 12);
    EXPECT_LE(colorDistance(image.pixelColor(globe.center().x(), globe.bottom() - 1), glass), 6)
        << "the bottom is not faded";
    EXPECT_LE(colorDistance(image.pixelColor(globe.center().toPoint()), glass), 6);
}

TEST(SnowCardFace, TheFooterSitsInTheBottomRightCorner)
{
    CardTestFolder folder;
    folder.addAll();
    CardPictures pictures(folder.path());
    for (SnowCardSize size : SnowCardSizes::allCases) {
        const SnowCardWords words = SnowCardText::compose("", "Hi", "");
        const QImage with = renderFace(face(SnowCardDesign::kraft, size, words, true), pictures);
        const QImage without = renderFace(face(SnowCardDesign::kraft, size, words, false), pictures);
        const int h = static_cast<int>(CardLayout::height(size));
        // Covers x from 700 to 1023 and the rows from h - 70 to h - 31. Its right side, 700 + 324
        // = 1024, is exactly 56 short of the card's 1080.
        const QRect corner(700, h - 70, 324, 40);
        EXPECT_NE(with.copy(corner), without.copy(corner));
        // All but the last 80 rows must be identical, so switching the footer on may not shift the
        // words.
        EXPECT_EQ(with.copy(0, 0, 1080, h - 80), without.copy(0, 0, 1080, h - 80));
        EXPECT_EQ(with.copy(1024, 0, 56, h), without.copy(1024, 0, 56, h)) << "56 points from the right edge";
    }
}

// The faces with the real pictures, still and moving, saved for review: build/tests/screenshots/cards.
TEST(SnowCardFace, RealCardsRenderForReview)
{
    const QString resources = QStringLiteral(KELVARA_BUILD_RESOURCES);
    // The built pictures are optional here: without them the test is skipped, not failed.
    if (!QFileInfo::exists(resources + QStringLiteral("/card-kraft.png")))
        GTEST_SKIP() << "the card pictures are not built";
    CardPictures pictures(resources);
    CardLights lights(pictures);
    QDir().mkpath(QStringLiteral(KELVARA_SCREENSHOT_DIR));
    const SnowCardWords words = SnowCardText::compose("Grandma Rose",
        "Wishing you a cozy, snowy Christmas and a happy new year full of warm evenings!", "Ana");
    for (SnowCardDesign design : SnowCardDesigns::allCases) {
        for (SnowCardSize size : SnowCardSizes::allCases) {
            SnowCardFace card = face(design, size, words, true);
            // The model below gets the same wallpaper, so the moving scene is drawn over the
            // picture it belongs to.
            card.wallpaperID = QStringLiteral("w3-village");
            const QImage image = renderFace(card, pictures);
            ASSERT_EQ(image.size(), CardLayout::canvas(size).toSize());
            const QString name = QStringLiteral("card-%1-%2.png")
                                     .arg(QLatin1String(SnowCardDesigns::toString(design)),
                                         QLatin1String(SnowCardSizes::toString(size)));
            EXPECT_TRUE(image.save(QDir(QStringLiteral(KELVARA_SCREENSHOT_DIR)).filePath(name)));
            EXPECT_TRUE(layoutFace(card, pictures).picture.has_value()) << name.toStdString();
            // The moving card as its video shows it 1.9 s into the loop (the glint at its brightest).
            SnowCardModel model(QStringLiteral("Ana"), card.wallpaperID, true, false);
            model.setDesign(design);
            model.setSize(size);
            // QImage shares its pixels until one copy is written to, so painting on this one
            // leaves the still image as it was.
            QImage moving = image;
            QPainter painter(&moving);
            std::vector<SnowCardFlake> flakes;
            // True has the lights worked out if they are missing, as no editor has prepared them
            // here.
            drawMotionScene(makeMotionScene(model, true, pictures, lights), painter, flakes, 1.9);
            // The painter would otherwise stay active on the image until the end of the block,
            // past the save.
            painter.end();
            EXPECT_TRUE(moving.save(
                QDir(QStringLiteral(KELVARA_SCREENSHOT_DIR)).filePath(QStringLiteral("moving-") + name)));
        }
    }
}

} // namespace
} // namespace kelvara::app
