// The editor sheet on the offscreen platform: the preview follows the card at its scale, the badge marks
// moving cards, the buttons reach the model's actions, and a video in the making locks all but Cancel and
// Close. The sheet is saved as a picture to look at.
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/SnowCardEditor.hpp"
#include "Kelvara/Cards/SnowCardForm.hpp"
#include "Kelvara/Cards/StatusLine.hpp"

#include <QDir>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace kelvara::app {
namespace {

// The editor is built from the other two, so it must stay declared last: members are constructed
// in this order and destroyed in reverse. Each test gets a fresh fixture.
struct EditorFixture : ::testing::Test {
    CardPictures pictures { QStringLiteral(KELVARA_BUILD_RESOURCES) };
    SnowCardModel model { QStringLiteral("Ana"), QStringLiteral("w3-village"), true, true };
    SnowCardEditor editor { model, pictures };
};

TEST(SnowCardPreviewScale, SquareFillsTheWidthAndStoryTheHeight)
{
    // The scales are 228 / 1080, about 0.2111, and 405 / 1920, about 0.2109. At its scale a story
    // card is about 227.8 wide, so it still fits the 228 of the square.
    EXPECT_DOUBLE_EQ(SnowCardPreview::scaleFor(SnowCardSize::square) * 1080, 228);
    EXPECT_DOUBLE_EQ(SnowCardPreview::scaleFor(SnowCardSize::story) * 1920, 405);
}

TEST_F(EditorFixture, ThePreviewFollowsTheWordsTheSizeAndTheKind)
{
    // Held as a value, so it keeps the old pixels for the comparison after the preview has drawn
    // the new name.
    const QImage before = editor.preview()->picture();
    EXPECT_EQ(before.size(), QSize(228, 228));
    editor.form()->toField()->setText(QStringLiteral("Bo"));
    EXPECT_NE(editor.preview()->picture(), before);
    EXPECT_EQ(editor.preview()->accessibleName(), QStringLiteral("Merry Christmas!"));

    model.setSize(SnowCardSize::story);
    EXPECT_EQ(editor.preview()->picture().height(), 405);
    // The badge depends on the kind alone; the change to story size must not bring it up.
    EXPECT_FALSE(editor.preview()->showsBadge());
    model.setKind(SnowCardKind::moving);
    EXPECT_TRUE(editor.preview()->showsBadge());
}

TEST_F(EditorFixture, EachButtonReachesItsActionAndAVideoLocksAllButCancelAndClose)
{
    // Reading a missing key gives 0, so a button that never reached its action fails the count
    // below instead of throwing.
    std::map<QString, int> pressed;
    for (const char* name : { "copy", "save", "share", "email", "close" }) {
        const QString key = QString::fromLatin1(name);
        ASSERT_NE(editor.button(key), nullptr) << name;
    }
    // The actions are set after the fixture has built the editor, so a button has to look its
    // action up when clicked. Copying the actions at construction would break this.
    model.copy = [&] { ++pressed[QStringLiteral("copy")]; };
    model.save = [&] { ++pressed[QStringLiteral("save")]; };
    model.share = [&] { ++pressed[QStringLiteral("share")]; };
    model.email = [&] { ++pressed[QStringLiteral("email")]; };
    model.close = [&] { ++pressed[QStringLiteral("close")]; };
    model.cancelVideo = [&] { ++pressed[QStringLiteral("cancel")]; };
    for (const char* name : { "copy", "save", "share", "email", "close" })
        editor.button(QString::fromLatin1(name))->click();
    for (const char* name : { "copy", "save", "share", "email", "close" })
        EXPECT_EQ(pressed[QString::fromLatin1(name)], 1) << name;
    EXPECT_EQ(editor.button(QStringLiteral("share"))->text(), QStringLiteral("Show in folder"));
    // The model is told which widget a share starts from, and that has to be the Share button
    // itself.
    EXPECT_EQ(model.shareAnchor(), editor.button(QStringLiteral("share")));

    model.setExporting(true);
    EXPECT_FALSE(editor.form()->isEnabled());
    for (const char* name : { "copy", "save", "share", "email" })
        EXPECT_FALSE(editor.button(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(editor.button(QStringLiteral("close"))->isEnabled());
    // A disabled button ignores click(), so the count of 1 also shows that Cancel is enabled
    // during the export.
    editor.button(QStringLiteral("cancel"))->click();
    EXPECT_EQ(pressed[QStringLiteral("cancel")], 1);
    model.setExporting(false);
    EXPECT_TRUE(editor.form()->isEnabled());

    model.setStatus(QStringLiteral("Saved."));
    EXPECT_EQ(editor.statusLine()->text(), QStringLiteral("Saved."));
}

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve for one channel from 0 to 1: dark values are divided, the rest
        // follow the power curve. The luminance needs linear light, so the weights may only be
        // applied afterwards.
        const auto channel
            = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger over the smaller makes the order of the arguments irrelevant. White on
    // black gives 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The status line's text, laid over the cream sheet, reads at 4.5:1 or better.
TEST_F(EditorFixture, TheStatusLineIsReadableOnTheSheet)
{
    const StatusLine& line = *editor.statusLine();
    const QColor sheet = line.palette().color(QPalette::Window);
    const QColor text = line.textColour();
    const double a = text.alphaF();
    // The text colour may be translucent, so it is blended with the sheet first; contrast()
    // ignores alpha. At alpha 0.6, a channel of 0 over a sheet channel of 1 is seen as 0.4.
    const QColor seen = QColor::fromRgbF(static_cast<float>(text.redF() * a + sheet.redF() * (1 - a)),
        static_cast<float>(text.greenF() * a + sheet.greenF() * (1 - a)),
        static_cast<float>(text.blueF() * a + sheet.blueF() * (1 - a)));
    EXPECT_GE(contrast(seen, sheet), 4.5)
        << "text " << seen.name().toStdString() << " on " << sheet.name().toStdString();
}

// A change of size grows the card over 0.25 s, easing in and out, from where it was to where it rests.
TEST_F(EditorFixture, ThePreviewAnimatesAChangeOfSize)
{
    editor.resize(548, 748);
    editor.show();
    SnowCardPreview& preview = *editor.preview();
    const QRectF square = preview.cardRect();
    EXPECT_EQ(square.size(), QSizeF(228, 228));
    model.setSize(SnowCardSize::story);
    const QVariantAnimation& resizing = preview.resizing();
    EXPECT_EQ(resizing.state(), QAbstractAnimation::Running);
    EXPECT_EQ(resizing.duration(), 250);
    EXPECT_EQ(resizing.easingCurve().type(), QEasingCurve::InOutQuad);
    // Read before the event loop has run again, so the card is still near its old 228; the limit
    // of 300 leaves room for a first step.
    EXPECT_LT(preview.cardRect().height(), 300) << "it starts from the square";
    // qWaitFor keeps the event loop running, which the animation needs to advance. The 5000 ms are
    // an upper limit, not a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return resizing.state() == QAbstractAnimation::Stopped; }, 5000));
    EXPECT_NEAR(preview.cardRect().height(), 405, 0.5);
    // Widgets sit on whole pixels, so the motion layer takes the smallest integer rect that
    // encloses the card's fractional one.
    EXPECT_EQ(preview.motion()->geometry(), preview.cardRect().toAlignedRect());
}

// A status fades in and out over 0.2 s; a long one shrinks to 75 % and then ends in an ellipsis, on
// one line inside the sheet.
TEST_F(EditorFixture, TheStatusFadesAndALongOneStaysOnOneLine)
{
    editor.resize(548, 748);
    editor.show();
    StatusLine& line = *editor.statusLine();
    model.setStatus(QStringLiteral("Saved."));
    EXPECT_EQ(line.fade().duration(), 200);
    EXPECT_EQ(line.fade().easingCurve().type(), QEasingCurve::OutQuad);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.opacity() >= 1; }, 5000));
    EXPECT_EQ(line.shownText(), QStringLiteral("Saved."));
    QFont large = editor.font();
    // A font set on the window normally passes down to its children, so this shows that the status
    // line keeps its own size.
    large.setPixelSize(20);
    editor.setFont(large);
    EXPECT_EQ(line.font().pixelSize(), 12) << "the callout size, whatever the window's font";
    EXPECT_EQ(line.shownFont().pixelSize(), line.font().pixelSize());

    const QString slightlyLong
        = QStringLiteral("Saved to Pictures as Snow card for Grandma Rose 2026-12-17.png");
    const double wide = QFontMetricsF(line.font()).horizontalAdvance(slightlyLong);
    // 85 % of the full width lies between full size and the 75 % floor, so shrinking alone can
    // make the text fit. From 12 pixels, 10 pixels is about 83 %.
    line.setFixedWidth(static_cast<int>(wide * 0.85));
    model.setStatus(slightlyLong);
    EXPECT_EQ(line.shownText(), slightlyLong) << "shrunk, not cut";
    EXPECT_LT(line.shownFont().pixelSize(), line.font().pixelSize());
    EXPECT_LE(QFontMetricsF(line.shownFont()).horizontalAdvance(line.shownText()), line.width());

    const QString veryLong = slightlyLong + slightlyLong + slightlyLong;
    model.setStatus(veryLong);
    // Three times the text would need about 28 % of the full size, far below the floor. The font
    // therefore stops at 0.75 * 12 = 9 pixels and the rest is cut.
    EXPECT_EQ(line.shownFont().pixelSize(), static_cast<int>(0.75 * line.font().pixelSize()));
    EXPECT_TRUE(line.shownText().endsWith(QChar(0x2026))) << line.shownText().toStdString();
    EXPECT_LE(QFontMetricsF(line.shownFont()).horizontalAdvance(line.shownText()), line.width());
    EXPECT_LE(line.height(), 2 * QFontMetricsF(line.font()).height()) << "one line";

    model.setStatus(std::nullopt);
    // The old text stays while it fades out and is cleared at the end, so an empty text marks the
    // end of the fade.
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.text().isEmpty(); }, 5000));
    EXPECT_LE(line.opacity(), 0);
}

TEST_F(EditorFixture, SavesTheSheetToLookAt)
{
    model.setTo(QStringLiteral("Bo"));
    model.setMessage(QStringLiteral("Warm wishes from the snowy hills!"));
    model.setKind(SnowCardKind::moving);
    // A long status, shrunk and cut on its one line.
    model.setStatus(QStringLiteral("Saved to Pictures as \u201cSnow card for Bo, 17 December 2026.mp4\u201d "
                                   "\u2014 open the folder to find it."));
    editor.resize(548, 748);
    // The fade has to finish before the grab, or the saved picture would show a half-transparent
    // status.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.statusLine()->opacity() >= 1; }, 5000));
    const QImage sheet = editor.grab().toImage();
    ASSERT_FALSE(sheet.isNull());
    // The paper shows in the middle of the sheet.
    const QColor paper = sheet.pixelColor(274, 625);
    // The tolerance of 0.01 is about two and a half steps of an 8-bit channel, enough for rounding
    // but not for another colour.
    EXPECT_NEAR(paper.redF(), 0.99, 0.01);
    EXPECT_NEAR(paper.greenF(), 0.97, 0.01);
    EXPECT_NEAR(paper.blueF(), 0.92, 0.01);
    QDir().mkpath(QStringLiteral(KELVARA_SCREENSHOT_DIR));
    EXPECT_TRUE(sheet.save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/snow-card-editor.png")));

    // While the video is made the status line gives way to its progress and Cancel.
    model.setExporting(true);
    model.setProgress(0.4);
    EXPECT_TRUE(
        editor.grab().toImage().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/snow-card-editor-video.png")));
}

} // namespace
} // namespace kelvara::app
