// The kit's painted and composed widgets on the offscreen platform: texts, sizes and states.

#include "Kelvara/Kit/BusySpinner.hpp"
#include "Kelvara/Kit/DoubleSlider.hpp"
#include "Kelvara/Kit/FaceTile.hpp"
#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/ShowEffectPill.hpp"
#include "Kelvara/Kit/SliderRows.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Kit/TipCard.hpp"
#include "Kelvara/Kit/ValueText.hpp"
#include "tests/Kelvara/State/SettingsFixture.hpp"

#include <QAccessible>
#include <QLabel>
#include <QPainter>

#include <cstdlib>

namespace kelvara::app::testing {

// The two texts treat small values differently. A percentage is always rounded, so 0.049 reads 5%
// and 0.125, which is 12.5, reads 13%. Wind is calm below a strength of 0.05 either way, a bound
// that itself already counts as wind, and shows its direction by the arrow instead of a minus
// sign.
TEST(ValueText, PercentAndWindRoundHalvesAwayFromZero)
{
    struct Case {
        double value;
        const char* percent;
        const char* wind;
    };
    const Case cases[] = {
        { 0, "0%", "Calm" },
        { 0.1, "10%", "→ 10%" },
        { 0.125, "13%", "→ 13%" },
        { 0.35, "35%", "→ 35%" },
        { 1, "100%", "→ 100%" },
        { 0.049, "5%", "Calm" },
        { -0.049, "-5%", "Calm" },
        { 0.05, "5%", "→ 5%" },
        { -0.05, "-5%", "← 5%" },
        { -0.8, "-80%", "← 80%" },
        { -0.125, "-13%", "← 13%" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(percentText(c.value), QString::fromUtf8(c.percent));
        EXPECT_EQ(windText(c.value), QString::fromUtf8(c.wind));
    }
    // Every ordered comparison with NaN is false, so a plain test for a small value wouldn't catch
    // it.
    EXPECT_EQ(windText(std::nan("")), "Calm") << "never a garbage number";
}

// A slider reaching past the clamp would offer values the setting can't hold. The last check names
// the lower ends outright, 0.3 for aurora and 0.1 for the rest, so moving the slider and the clamp
// together still shows up.
TEST(ValueText, StrengthSlidersSpanTheirSettingsClamps)
{
    for (WeatherEffect effect : allWeatherEffects) {
        SCOPED_TRACE(std::string(rawValue(effect)));
        const StrengthSetting strength = strengthSetting(effect);
        const std::optional<SettingsKeys::Range> clamp = SettingsKeys::range(strength.key);
        ASSERT_TRUE(clamp.has_value());
        EXPECT_DOUBLE_EQ(strength.low, clamp->low);
        EXPECT_DOUBLE_EQ(strength.high, clamp->high);
        EXPECT_DOUBLE_EQ(strength.low, effect == WeatherEffect::aurora ? 0.3 : 0.1);
    }
}

TEST(SettingLabelWidget, ShowsTextsAsPlainTextAndWrapsALongSubtitle)
{
    // By default a QLabel guesses the format and would take this title for rich text, showing a
    // bold word in place of the tags. Without a subtitle there is no second label at all, so
    // callers must check for null.
    SettingLabel bare(QStringLiteral("<b>Santa</b>"), std::nullopt, QStringLiteral("gift.fill"), Qt::red);
    EXPECT_EQ(bare.titleLabel().textFormat(), Qt::PlainText);
    EXPECT_EQ(bare.subtitleLabel(), nullptr);

    const QString longText = QStringLiteral("A subtitle long enough to need several lines in a narrow row, "
                                            "so the row grows rather than cutting it off");
    SettingLabel label(QStringLiteral("Title"), longText, QStringLiteral("snowflake"), Qt::blue);
    ASSERT_NE(label.subtitleLabel(), nullptr);
    EXPECT_EQ(label.subtitleLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label.subtitleLabel()->wordWrap());
    EXPECT_GT(label.heightForWidth(220), label.heightForWidth(2000)) << "a narrow row grows taller";
}

// With growing on, the symbols at the two ends are 9 and 15 wide to suggest less and more;
// otherwise both are 11. The value column keeps its 52 pixels in either case, so the slider
// doesn't shift as the text changes length.
TEST(SliderRowWidgets, SymbolSizesFollowGrowingAndTheValueColumnIsFixed)
{
    for (bool growing : { true, false }) {
        SCOPED_TRACE(growing);
        SettingsSlider row(
            new SettingLabel(QStringLiteral("Amount"), std::nullopt, QStringLiteral("snowflake"), Qt::blue),
            0.1, 1, { QStringLiteral("cloud.snow"), QStringLiteral("cloud.snow.fill"), growing },
            percentText);
        EXPECT_EQ(row.lowSymbol().width(), growing ? 9 : 11);
        EXPECT_EQ(row.highSymbol().width(), growing ? 15 : 11);
        EXPECT_EQ(row.valueLabel().width(), 52);
        EXPECT_GE(row.slider().minimumWidth(), 150);
        row.slider().setDoubleValue(0.55);
        EXPECT_EQ(row.valueLabel().text(), "55%") << "the text follows the value";
    }
    // The range runs from −1 to 1 here and the formatter is windText, so a value left of the
    // middle comes out as an arrow and a positive percentage.
    SliderRow compact(QStringLiteral("wind"), QStringLiteral("Wind"), -1, 1, windText);
    compact.slider().setDoubleValue(-0.8);
    EXPECT_EQ(compact.valueLabel().text(), QStringLiteral("← 80%"));
}

TEST(TipCardWidget, KeepsItsMinimumHeightInANarrowColumn)
{
    TipCard card(
        QStringLiteral("lightbulb.fill"), Qt::yellow, QStringLiteral("Tip"), QStringLiteral("Short."));
    // Asks for a height of 10 on purpose: the card has to hold at least 128 against it.
    card.resize(160, 10);
    card.show();
    EXPECT_GE(card.height(), 128);
    EXPECT_EQ(card.textLabel().textFormat(), Qt::PlainText);
}

// Turning follows visibility: a spinner that has been built but not shown stands still, and hiding
// it stops it again.
TEST(BusySpinnerWidget, TurnsOnlyWhileShown)
{
    BusySpinner spinner;
    EXPECT_EQ(spinner.size(), QSize(16, 16));
    EXPECT_EQ(BusySpinner(BusySpinner::Size::mini).size(), QSize(10, 10));
    EXPECT_FALSE(spinner.isTurning());
    spinner.show();
    EXPECT_TRUE(spinner.isTurning());
    spinner.hide();
    EXPECT_FALSE(spinner.isTurning());
}

// The off track shows on a light form and on the dark banner alike, not the knob alone.
TEST(SwitchWidget, TheOffTrackShowsOnLightAndDarkGrounds)
{
    SwitchButton control(ControlSize::large);
    control.resize(control.sizeHint());
    for (const QColor ground : { QColor(Qt::white), QColor(0x14, 0x16, 0x22) }) {
        SCOPED_TRACE(ground.name().toStdString());
        QImage image(control.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(ground);
        // Leaves out DrawWindowBackground, which render would otherwise include, so the ground
        // filled in above stays visible behind the control.
        control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Between the knob (at the left while off) and the track's right end.
        const QColor track = image.pixelColor(image.width() - 8, image.height() / 2);
        // Both colours are reduced to grey before they are compared. White is 255 and the dark
        // ground 23, so the track must be no lighter than 215 on the first and no darker than 63
        // on the second.
        const int apart = std::abs(qGray(track.rgb()) - qGray(ground.rgb()));
        EXPECT_GE(apart, 40) << track.name().toStdString();
    }
}

// A new section counts no rows although it already has a header and a footer. Adding a row raises
// its own count and leaves the page with a single section.
TEST(FormWidgets, ASectionShowsItsCardOnlyOnceItHasRows)
{
    FormPage page;
    FormSection* section = page.addSection(QStringLiteral("Header"), QStringLiteral("Footer text"));
    ASSERT_NE(section->headerLabel(), nullptr);
    EXPECT_EQ(section->footerLabel()->text(), "Footer text");
    EXPECT_EQ(section->rowCount(), 0);
    section->addRow(new SettingRow(QStringLiteral("Row"), std::nullopt, QStringLiteral("gearshape"), Qt::gray,
        new QLabel(QStringLiteral("control"))));
    EXPECT_EQ(section->rowCount(), 1);
    EXPECT_EQ(page.sections().size(), 1);
}

class ShowEffectPillTest : public SettingsFixture { };

// Walks one pill through three states: effect chosen but weather off, showing after a click, and
// on offer again once another effect is set. Showing needs both the matching effect and the
// weather switched on.
TEST_F(ShowEffectPillTest, OffersTheEffectUntilItShowsAndThenSaysSo)
{
    Settings& store = start();
    store.setEffect(WeatherEffect::leaves);
    store.setIsOn(false);
    ShowEffectPill pill(WeatherEffect::leaves, store);
    EXPECT_FALSE(pill.isShowingNow()) << "the effect is chosen but the weather is off";
    EXPECT_EQ(pill.text(), "Show Autumn");
    EXPECT_EQ(pill.toolTip(), "Switch to autumn now");
    EXPECT_TRUE(pill.isEnabled());

    // The spy starts after the setup above, so it counts only what the click causes. The effect is
    // already leaves, and the click must switch the weather on without announcing a change of
    // effect.
    const auto effectChanges = spyOn(store, SettingKey::effect);
    pill.click();
    EXPECT_TRUE(store.isOn());
    EXPECT_EQ(store.effect(), WeatherEffect::leaves);
    EXPECT_EQ(effectChanges->count(), 0) << "the effect stays as it was";
    EXPECT_TRUE(pill.isShowingNow());
    EXPECT_EQ(pill.text(), "Showing now");
    // A label, not a button: not greyed out, but no focus, no press, and text to assistive tools.
    EXPECT_TRUE(pill.isEnabled());
    EXPECT_EQ(pill.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(pill.testAttribute(Qt::WA_TransparentForMouseEvents));
    // The same interface is asked again after the effect changes below, so the role has to follow
    // the pill's state instead of being fixed when it is first queried.
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&pill);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->role(), QAccessible::StaticText);
    EXPECT_TRUE(told->actionInterface()->actionNames().isEmpty());

    store.setEffect(WeatherEffect::rain); // another page's pill, or the tray
    EXPECT_EQ(pill.text(), "Show Autumn");
    EXPECT_EQ(told->role(), QAccessible::Button);
    EXPECT_EQ(pill.focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(pill.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Switching on first would briefly show whichever effect was set before. The two signals write
// into one list, so the order is checked and not just the final state.
TEST_F(ShowEffectPillTest, PressingItSetsTheEffectBeforeSwitchingOn)
{
    Settings& store = start();
    store.setIsOn(false);
    ShowEffectPill pill(WeatherEffect::rain, store);
    std::vector<std::string> order;
    QObject::connect(&store, &Settings::effectChanged, [&] { order.push_back("effect"); });
    QObject::connect(&store, &Settings::isOnChanged, [&] { order.push_back("isOn"); });
    pill.click();
    EXPECT_EQ(order, (std::vector<std::string> { "effect", "isOn" }));
}

} // namespace kelvara::app::testing

namespace kelvara::app::testing {

// The face tile: white eyes and outline on the tinted tile, tile colour inside the dome.
TEST(FaceTile, ShowsTheAwakeFaceInWhiteOnTheTintedTile)
{
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing it is what gives the corner check at the end
    // its meaning.
    image.fill(Qt::transparent);
    const QColor cyan(0x32, 0xAD, 0xE6);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        FaceTile::paint(painter, QRectF(0, 0, 80, 80), cyan);
    }
    // Unit-square points of the mark to tile pixels, as the tile places it.
    const double side = 80 * 0.72;
    const auto at = [&](double ux, double uy) {
        return QPoint(qRound(40 - side / 2 + ux * side), qRound(40 - side * 0.52 + uy * side));
    };
    // The bound of 235 leaves room for edge smoothing. The cyan tile can't pass for white, as its
    // red is only 50.
    const auto isWhite = [](QColor c) { return c.red() > 235 && c.green() > 235 && c.blue() > 235; };
    EXPECT_TRUE(isWhite(image.pixelColor(at(0.38, 0.53)))) << "left eye";
    EXPECT_TRUE(isWhite(image.pixelColor(at(0.62, 0.53)))) << "right eye";
    EXPECT_TRUE(isWhite(image.pixelColor(at(0.5, 0.2)))) << "top of the dome";
    const QColor inside = image.pixelColor(at(0.5, 0.72));
    EXPECT_FALSE(isWhite(inside));
    EXPECT_GT(inside.blue(), inside.red()) << "the tile's cyan shows inside the dome";
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "rounded corner stays clear";
}

} // namespace kelvara::app::testing
