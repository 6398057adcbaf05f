// The character pictures: the cache keeps only pictures found, a stage falls back to the icon, names
// map both ways, and a tile without a picture still draws its tint.

#include "Kelvara/Previews/CharacterArt.hpp"
#include "Kelvara/Previews/CharacterTile.hpp"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvara::app::testing {

// gtest builds a new fixture for each test, so each starts with its own empty folder and sees just
// the pictures it paints there.
class CharacterArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(art.isValid());
        CharacterArt::setFolder(art.path());
    }
    // The folder is static state that outlives the test, while the temporary one is deleted with
    // the fixture. The fox is red in the first test and blue in the last, so in a single process a
    // picture cached under one folder must not be served under the next.
    void TearDown() override { CharacterArt::setFolder(QString()); }

    // An ASSERT in a helper leaves just the helper: after a failed save the calling test is marked
    // failed but runs on.
    void paint(const char* name, const QColor& colour)
    {
        QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path(name)));
    }
    QString path(const char* name) const
    {
        return art.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    }

    QTemporaryDir art;
};

TEST_F(CharacterArtTest, APictureFoundIsReadOnceAndAMissingOneIsLookedForAgain)
{
    EXPECT_TRUE(CharacterArt::icon(CharacterName::fox).isNull());
    paint("icon-fox", Qt::red);
    const QImage found = CharacterArt::icon(CharacterName::fox);
    ASSERT_FALSE(found.isNull()) << "a miss is not remembered: the picture installed since is found";
    EXPECT_EQ(QColor(found.pixel(5, 5)), QColor(Qt::red));

    // Served from memory now: neither a changed nor a removed file changes what is shown.
    paint("icon-fox", Qt::blue);
    EXPECT_EQ(QColor(CharacterArt::icon(CharacterName::fox).pixel(5, 5)), QColor(Qt::red));
    ASSERT_TRUE(QFile::remove(path("icon-fox")));
    EXPECT_FALSE(CharacterArt::icon(CharacterName::fox).isNull());
}

TEST_F(CharacterArtTest, AnUnreadablePictureGivesNoneWithoutBeingKept)
{
    QFile broken(path("icon-tree"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    // QFile buffers what is written, so the file is closed before the picture is read.
    broken.close();
    EXPECT_TRUE(CharacterArt::icon(CharacterName::tree).isNull());
    ASSERT_TRUE(QFile::remove(path("icon-tree")));
    paint("icon-tree", Qt::green);
    EXPECT_FALSE(CharacterArt::icon(CharacterName::tree).isNull());
}

TEST_F(CharacterArtTest, AStageFallsBackToTheIcon)
{
    // Three cases: plough has an icon alone and shows it as its stage, santa has both and must
    // prefer the stage (red, not blue), gift has neither and gives a null picture.
    paint("icon-plough", Qt::yellow);
    paint("stage-santa", Qt::red);
    paint("icon-santa", Qt::blue);
    EXPECT_EQ(QColor(CharacterArt::stage(CharacterName::plough).pixel(1, 1)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(CharacterArt::stage(CharacterName::santa).pixel(1, 1)), QColor(Qt::red));
    EXPECT_TRUE(CharacterArt::stage(CharacterName::gift).isNull());
}

TEST(CharacterNames, RawNamesRoundTrip)
{
    for (const char* raw :
        { "fox", "snowman", "santa", "tree", "slingshot", "plough", "bells", "reindeer", "gift" }) {
        const auto name = characterNamed(QString::fromLatin1(raw));
        ASSERT_TRUE(name.has_value()) << raw;
        EXPECT_EQ(characterRawName(*name), QString::fromLatin1(raw));
    }
    // The lookup is case-sensitive: "fox" is a name, "Fox" is not.
    EXPECT_FALSE(characterNamed(QStringLiteral("Fox")).has_value());
    EXPECT_FALSE(characterNamed(QString()).has_value());
}

TEST_F(CharacterArtTest, ATileWithoutAPictureShowsItsTintAndOneWithAPictureShowsIt)
{
    paint("icon-fox", Qt::blue);
    const auto tile = [](CharacterName name) {
        QImage canvas(36, 36, QImage::Format_ARGB32_Premultiplied);
        // Starting transparent lets the alpha of a pixel tell whether the tile drew there at all.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        CharacterTile::paint(painter, QRectF(0, 0, 36, 36), name, Qt::red, 1.0);
        return canvas;
    };
    const QImage empty = tile(CharacterName::gift);
    EXPECT_GT(qAlpha(empty.pixel(18, 18)), 0) << "the tinted background";
    // 0.28 of 36 is a radius of about 10 px, which leaves the corner pixel outside the arc and
    // untouched.
    EXPECT_EQ(qAlpha(empty.pixel(0, 0)), 0) << "rounded corners (radius 0.28 of the side)";
    // Comparing channels instead of the exact colour lets the red tint be drawn at partial
    // opacity.
    EXPECT_EQ(qRed(empty.pixel(18, 18)) > qBlue(empty.pixel(18, 18)), true);
    const QImage fox = tile(CharacterName::fox);
    EXPECT_EQ(QColor(fox.pixel(18, 18)), QColor(Qt::blue)) << "the picture inside its inset";
    // A tenth of 36 is 3.6 px, so row 1 lies on the tile but above the picture, and row 18 is well
    // inside it.
    EXPECT_NE(QColor(fox.pixel(18, 1)), QColor(Qt::blue)) << "inset by a tenth of the side";
}

} // namespace kelvara::app::testing
