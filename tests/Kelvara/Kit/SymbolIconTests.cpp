// The symbol provider over a symbol folder of the test's own: the table, filled and outline glyphs,
// unknown names, missing glyphs and tinting.

#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvara::app::testing {

namespace {

// A square that fills the whole glyph, so its pixels show which file was drawn.
const char* squareGlyph
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
<rect x="0" y="0" width="24" height="24" fill="currentColor"/></svg>)";
const char* dotGlyph = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
<rect x="10" y="10" width="4" height="4" fill="currentColor"/></svg>)";
const char* ringGlyph = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
<circle cx="12" cy="12" r="9" fill="none" stroke="currentColor" stroke-width="2"/></svg>)";

class SymbolIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("outline"));
        QDir(folder.path()).mkpath(QStringLiteral("filled"));
        write(QStringLiteral("symbols.tsv"),
            "# name\ttabler\nleaf(.fill)\tleaf\nsnowflake\tsnowflake\n"
            "circle(.fill)\tcircle\nbroken row without a tab\n");
        write(QStringLiteral("outline/leaf.svg"), dotGlyph);
        write(QStringLiteral("filled/leaf.svg"), squareGlyph);
        write(QStringLiteral("outline/circle.svg"), ringGlyph);
        SymbolIcon::setFolder(folder.path());
    }
    void TearDown() override { SymbolIcon::setFolder(SymbolIcon::defaultFolder()); }

    void write(const QString& name, const char* text)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir folder;
};

int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

} // namespace

TEST_F(SymbolIconTest, NamesResolveThroughTheTable)
{
    struct Case {
        const char* name;
        const char* file; // relative to the folder; empty: nothing to draw
    };
    const Case cases[] = {
        { "leaf", "outline/leaf.svg" }, { "leaf.fill", "filled/leaf.svg" },
        { "circle.fill", "outline/circle.svg" }, // no filled glyph: the outline one
        { "no.such.symbol", "outline/circle.svg" }, // unknown names draw a circle
        { "snowflake", "" }, // in the table, but its glyph is missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString expected = *c.file ? folder.filePath(QString::fromLatin1(c.file)) : QString();
        EXPECT_EQ(SymbolIcon::glyphFile(QString::fromLatin1(c.name)), expected);
        EXPECT_EQ(SymbolIcon::available(QString::fromLatin1(c.name)), *c.file != '\0');
    }
}

TEST_F(SymbolIconTest, DrawsTheGlyphTintedAtTheAskedSizeAndRatio)
{
    const QImage filled = SymbolIcon::image(QStringLiteral("leaf.fill"), 16, QColor(255, 0, 0), 2);
    EXPECT_EQ(filled.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(filled.devicePixelRatio(), 2);
    EXPECT_EQ(QColor(filled.pixel(16, 16)), QColor(255, 0, 0));
    EXPECT_EQ(opaquePixels(filled), 32 * 32);

    const QImage outline = SymbolIcon::image(QStringLiteral("leaf"), 16, QColor(0, 0, 255));
    EXPECT_LT(opaquePixels(outline), 16) << "the outline glyph is the small dot";
    EXPECT_EQ(QColor(outline.pixel(8, 8)), QColor(0, 0, 255));
}

TEST_F(SymbolIconTest, AMissingGlyphOrAMissingFolderDrawsAPlainCircleAndNeverFails)
{
    const QImage missing = SymbolIcon::image(QStringLiteral("snowflake"), 24, Qt::black);
    EXPECT_GT(opaquePixels(missing), 20) << "a plain circle";
    EXPECT_EQ(qAlpha(missing.pixel(12, 12)), 0) << "a ring, not a disc";

    SymbolIcon::setFolder(folder.filePath(QStringLiteral("nowhere")));
    EXPECT_FALSE(SymbolIcon::available(QStringLiteral("leaf")));
    const QImage nothing = SymbolIcon::image(QStringLiteral("leaf"), 24, Qt::black);
    EXPECT_EQ(nothing.size(), QSize(24, 24));
    EXPECT_GT(opaquePixels(nothing), 20);
    EXPECT_FALSE(SymbolIcon::icon(QStringLiteral("leaf"), Qt::black).isNull());
}

TEST_F(SymbolIconTest, SmallOutlineGlyphsGetAHeavierStroke)
{
    // The ring drawn at 12 px and at 24 px, compared at the same scale: the small one is bolder.
    const QImage small = SymbolIcon::image(QStringLiteral("circle"), 12, Qt::black, 2);
    const QImage large = SymbolIcon::image(QStringLiteral("circle"), 24, Qt::black, 1);
    EXPECT_GT(opaquePixels(small), opaquePixels(large));
}

} // namespace kelvara::app::testing
