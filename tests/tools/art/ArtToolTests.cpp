/*
 * Checks the art library on small SVGs written to a scratch folder: marks and sizes read from a
 * file, descriptions, rendered images, the packed atlas and the errors for unusable files. The
 * fixture turns SVG text into a loaded picture, which the tests then hand to describeSet, render
 * or packAtlas with a set looked up by name. Expected numbers follow from the viewBox and the
 * factor of the set, so changing a set's factor changes them too.
 */
#include "tools/art/ArtOutputs.hpp"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara::art;

namespace {

// A picture keeps its path and render opens that file again, so the scratch folder has to outlive
// the pictures made from it. As a member it lasts for the whole test and is removed with its
// contents afterwards.
class ArtTool : public ::testing::Test {
protected:
    // Writes `svg` as <set>/<name>.svg in a scratch folder and reads it back.
    ArtPicture picture(const QString& set, const QString& name, const QByteArray& svg)
    {
        // An existing set folder is fine here, so a test may write many pictures into one set.
        QDir(folder_.path()).mkpath(set);
        const QString path
            = folder_.path() + QLatin1Char('/') + set + QLatin1Char('/') + name + QStringLiteral(".svg");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(svg);
        // Closing flushes the text; loadArtPicture opens the path on its own and would otherwise
        // find it incomplete.
        file.close();
        QString error;
        auto loaded = loadArtPicture(path, error);
        EXPECT_TRUE(loaded.has_value()) << error.toStdString();
        // A failed load is recorded but does not stop the test, which goes on with an empty
        // picture without marks.
        return loaded ? *loaded : ArtPicture {};
    }

    QTemporaryDir folder_;
};

// A mark inside transformed groups, and one on the top level.
const QByteArray markedSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 40">
  <rect x="0" y="0" width="50" height="40" fill="#C62F3E"/>
  <g transform="translate(10 4)"><g transform="scale(2)">
    <rect id="mark-content" x="1" y="2" width="10" height="8" fill="none" stroke="none"/>
  </g></g>
  <circle id="mark-arm-pivot" cx="30" cy="12" r="2" fill="none" stroke="none"/>
</svg>)svg";

TEST_F(ArtTool, MarksAreReadThroughTheirGroupsTransforms)
{
    const ArtPicture p = picture(QStringLiteral("snowman"), QStringLiteral("ball-1"), markedSvg);
    ASSERT_EQ(p.marks.size(), 2U);
    // Marks are looked up without the "mark-" that their ids carry in the SVG.
    const Mark* content = p.mark(QStringLiteral("content"));
    ASSERT_NE(content, nullptr);
    // The inner group scales first, then the outer one moves: x is 1 * 2 + 10 = 12 and y is 2 * 2
    // + 4 = 8. The size is only scaled, from 10 x 8 to 20 x 16.
    EXPECT_DOUBLE_EQ(content->box.x(), 12.0);
    EXPECT_DOUBLE_EQ(content->box.y(), 8.0);
    EXPECT_DOUBLE_EQ(content->box.width(), 20.0);
    EXPECT_DOUBLE_EQ(content->box.height(), 16.0);
    EXPECT_TRUE(p.mark(QStringLiteral("arm-pivot"))->round);
}

TEST_F(ArtTool, DescriptionsAreInTheSetsUnit)
{
    // Snowman descriptions are in picture pixels (2 per point), Santa's in the drawing's units.
    const ArtPicture ball = picture(QStringLiteral("snowman"), QStringLiteral("ball-1"), markedSvg);
    const QJsonObject snowman = describeSet(artSet(QStringLiteral("snowman")), { ball });
    const QJsonObject entry = snowman.value(QStringLiteral("ball-1")).toObject();
    // At factor 2 the 50 x 40 viewBox gives 100 x 80, the 20 x 16 content box 40 x 32, and the
    // pivot at (30, 12) lands on (60, 24).
    EXPECT_EQ(entry.value(QStringLiteral("width")).toDouble(), 100.0);
    EXPECT_EQ(entry.value(QStringLiteral("height")).toDouble(), 80.0);
    EXPECT_EQ(entry.value(QStringLiteral("contentWidth")).toDouble(), 40.0);
    EXPECT_EQ(entry.value(QStringLiteral("contentHeight")).toDouble(), 32.0);
    EXPECT_EQ(entry.value(QStringLiteral("armPivotX")).toDouble(), 60.0);
    EXPECT_EQ(entry.value(QStringLiteral("armPivotY")).toDouble(), 24.0);

    // The same drawing in the other set keeps the viewBox's own numbers, whatever size its picture
    // is rendered at.
    const ArtPicture sleigh = picture(QStringLiteral("santa"), QStringLiteral("sleigh"), markedSvg);
    const QJsonObject santa = describeSet(artSet(QStringLiteral("santa")), { sleigh });
    const QJsonObject sleighEntry = santa.value(QStringLiteral("sleigh")).toObject();
    EXPECT_EQ(sleighEntry.value(QStringLiteral("width")).toDouble(), 50.0);
    EXPECT_EQ(sleighEntry.value(QStringLiteral("armPivotX")).toDouble(), 30.0);
    EXPECT_EQ(sleighEntry.value(QStringLiteral("armPivotY")).toDouble(), 12.0);
}

TEST_F(ArtTool, PicturesAreRenderedAtTheirSetsFactor)
{
    const QByteArray square = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 200">
      <rect x="0" y="0" width="200" height="200" fill="#F2C14E"/></svg>)svg";
    const ArtPicture body = picture(QStringLiteral("plough"), QStringLiteral("body"), square);
    const QImage image = body.render(pictureFactor(artSet(QStringLiteral("plough")), body.name));
    // 400 x 200 becomes 80 x 40, a factor of 0.2, while puff-big below comes out at 100 x 50, a
    // factor of 0.25: the factor depends on the picture's name as well as on the set.
    ASSERT_EQ(image.size(), QSize(80, 40));
    // The filled square covers the left half, pixels 0 to 39 across, so x = 10 is inside it and x
    // = 70 is not.
    EXPECT_EQ(qAlpha(image.pixel(10, 20)), 255);
    EXPECT_EQ(qAlpha(image.pixel(70, 20)), 0) << "straight alpha, transparent where nothing is drawn";
    const ArtPicture puff = picture(QStringLiteral("plough"), QStringLiteral("puff-big"), square);
    EXPECT_EQ(puff.render(pictureFactor(artSet(QStringLiteral("plough")), puff.name)).size(), QSize(100, 50));
}

TEST_F(ArtTool, AtlasCellsKeepGuttersOnEightPixelSteps)
{
    std::vector<ArtPicture> leaves;
    // Widths of 21 to 50 units become 42 to 100 pixels, too many for one row of 1024, so the
    // packer has to wrap: 15 leaves in the first row, 10 in the second and 5 in the third.
    for (int i = 0; i < 30; ++i) {
        const QByteArray svg
            = QStringLiteral(R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %1 40">
          <rect x="0" y="0" width="%1" height="40" fill="#C8412B"/></svg>)svg")
                  .arg(21 + i)
                  .toUtf8();
        leaves.push_back(picture(QStringLiteral("foliage"), QStringLiteral("leaf-%1").arg(i), svg));
    }
    const Atlas atlas = packAtlas(artSet(QStringLiteral("foliage")), leaves);
    const int width = atlas.description.value(QStringLiteral("width")).toInt();
    const int height = atlas.description.value(QStringLiteral("height")).toInt();
    ASSERT_EQ(atlas.image.size(), QSize(width, height));
    const QJsonObject items = atlas.description.value(QStringLiteral("items")).toObject();
    ASSERT_EQ(items.size(), 30);

    std::vector<QRect> cells;
    for (auto it = items.begin(); it != items.end(); ++it) {
        const QJsonArray cell = it.value().toArray();
        const QRect rect(cell[0].toInt(), cell[1].toInt(), cell[2].toInt(), cell[3].toInt());
        EXPECT_EQ(rect.x() % 8, 0);
        EXPECT_EQ(rect.y() % 8, 0);
        EXPECT_EQ(rect.height(), 80);
        // Shrinking the atlas by 8 on each side checks the gutter along its outer edge.
        EXPECT_TRUE(QRect(8, 8, width - 16, height - 16).contains(rect)) << it.key().toStdString();
        // An opaque centre shows that the pixels were copied to the place the description gives.
        EXPECT_EQ(qAlpha(atlas.image.pixel(rect.center())), 255);
        // Growing one cell by 8 must not reach another, so gaps are at least 8 pixels. Comparing
        // with the earlier cells alone covers each pair once.
        for (const QRect& other : cells)
            EXPECT_FALSE(rect.adjusted(-8, -8, 8, 8).intersects(other)) << it.key().toStdString();
        cells.push_back(rect);
    }
    EXPECT_EQ(qAlpha(atlas.image.pixel(4, 4)), 0);
}

TEST_F(ArtTool, ABrokenSvgIsAnErrorNotACrash)
{
    const QString path = folder_.path() + QStringLiteral("/broken.svg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text breaks off inside an attribute value, so the XML itself is malformed.
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10");
    file.close();
    QString error;
    EXPECT_FALSE(loadArtPicture(path, error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // The error still holds the message of the broken file at this point, so only the missing
    // result is tested.
    EXPECT_FALSE(loadArtPicture(folder_.path() + QStringLiteral("/missing.svg"), error).has_value());
}

} // namespace
