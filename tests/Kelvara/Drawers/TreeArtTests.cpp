// The tree pictures load all together or not at all, and the glow drawn in code is a warm, soft dot.
#include "Kelvara/Drawers/TreeArt.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

const QString fixtures = QStringLiteral(KELVARA_ART_FIXTURES "/trees");

class TreeArtFolder : public ::testing::Test {
protected:
    QTemporaryDir folder;
    int texturesMade = 0;

    // A copy of the complete fixture set, so a case may take a picture away.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const QString& file : QDir(fixtures).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fixtures + '/' + file, folder.filePath(file))) << file.toStdString();
    }

    std::optional<TreeArt> make()
    {
        ArtLoader loader(
            folder.path(), [this](const QImage&) { return static_cast<GpuTextureId>(++texturesMade); });
        return makeArt<TreeArt>(loader);
    }
};

TEST_F(TreeArtFolder, CompleteSetLoadsEveryPictureAndTheGlow)
{
    const std::optional<TreeArt> art = make();
    ASSERT_TRUE(art);
    EXPECT_EQ(texturesMade, TreeArt::pictureNames().size() + 1);
    EXPECT_EQ(art->trees[3].height, 8); // the fixture trees are 4 × 8
    EXPECT_EQ(art->toppers[0].width, 8); // the star topper sets the toppers' scale
    EXPECT_EQ(art->toppers[5].width, 4);
    EXPECT_EQ(art->glow.width, TreeArt::glowSize);
    EXPECT_TRUE(art->star.isValid());
}

TEST_F(TreeArtFolder, AnyMissingPictureLeavesNoArt)
{
    for (const QString& name : TreeArt::pictureNames()) {
        QTemporaryDir spare;
        const QString path = folder.filePath(name + QStringLiteral(".png"));
        const QString kept = spare.filePath(QStringLiteral("kept.png"));
        ASSERT_TRUE(QFile::rename(path, kept));
        EXPECT_FALSE(make()) << name.toStdString();
        ASSERT_TRUE(QFile::rename(kept, path));
    }
    EXPECT_TRUE(make()) << "every picture back";
}

TEST(TreeGlow, IsWarmAndOpaqueInTheMiddleAndClearAtTheEdge)
{
    const QImage glow = TreeArt::drawGlow();
    ASSERT_EQ(glow.size(), QSize(TreeArt::glowSize, TreeArt::glowSize));
    const QColor middle = glow.pixelColor(32, 32);
    EXPECT_NEAR(middle.alphaF(), 0.9, 0.05); // the pixel's centre is half a pixel out
    EXPECT_GT(middle.redF(), middle.blueF());
    // Past the radius and in the corners nothing shows.
    for (const QPoint corner : { QPoint(0, 0), QPoint(63, 63), QPoint(0, 32), QPoint(63, 32) })
        EXPECT_LT(glow.pixelColor(corner).alphaF(), 0.02) << corner.x() << "," << corner.y();
    // Soft: a third of the way out the glow has faded to about the second stop.
    EXPECT_NEAR(glow.pixelColor(32 + 11, 32).alphaF(), 0.35, 0.06);
}

} // namespace
} // namespace kelvara::app
