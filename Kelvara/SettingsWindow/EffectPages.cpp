/*
 * Fills a settings page with the sections and rows that belong to one weather effect.
 * addEffectSections() picks the effect's branch, which appends to the given FormPage; rain,
 * petals, leaves and fireflies share addWeatherPage(), while the others have a builder of their
 * own. Rows are described by small specs that tie a setting key to its texts, symbol and colour,
 * and the row helpers connect them to the Settings object. Command buttons take their action from
 * the view's models, either at the click or while the page is built. The two text functions at the
 * end format slider values.
 */
#include "Kelvara/SettingsWindow/EffectPages.hpp"

#include "Kelvara/Commands/AppShortcuts.hpp"
#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/TipCard.hpp"
#include "Kelvara/Kit/ValueText.hpp"
#include "Kelvara/SettingsWindow/PageRows.hpp"
#include "Kelvara/SettingsWindow/SettingsView.hpp"
#include "Kelvara/SettingsWindow/ShortcutRecorder.hpp"
#include "Kelvara/State/DockWording.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QHBoxLayout>
#include <QPushButton>

#include <cmath>
#include <cstdio>

namespace kelvara::app {

namespace {

using C = NamedColour;
using K = SettingKey;

// Symbol pairs for the two ends of a slider, shared by the rows that count things and by the wind
// row.
const SliderSymbols fewToMany { QStringLiteral("minus"), QStringLiteral("plus") };
const SliderSymbols leftToRight { QStringLiteral("arrow.left"), QStringLiteral("arrow.right") };

// Snow, rain, petals and leaves all edit the one K::wind setting, so moving the slider on one page
// changes the wind of the other three. The subtitle is the one part that differs, and it names the
// other effects: one that starts using the wind needs adding to those texts too.
SliderSpec windSlider(const QString& subtitle)
{
    return { K::wind, QStringLiteral("Wind"), subtitle, QStringLiteral("wind"), C::cyan, leftToRight,
        windText };
}

// A command button that first brings the weather (and the page's effect, when given) on screen.
QPushButton* effectActionButton(SettingsView& view, const QString& text, const QString& symbol,
    std::optional<WeatherEffect> effect, std::function<void()> AppActions::*command)
{
    QPushButton* button = actionButton(text, symbol);
    // The action is looked up at the click through the member pointer, so one assigned after the
    // page was built is still found. The view is captured by reference; as it is also the
    // connection's context, the connection ends with it and the lambda cannot run on a destroyed
    // view.
    QObject::connect(button, &QPushButton::clicked, &view, [&view, effect, command] {
        const std::function<void()>& action = view.models().actions.*command;
        view.runEffectAction(effect, action);
    });
    return button;
}

// Returns the button so that the caller can go on to set it up, as the meteor shower and the surge
// do with their tooltips.
QPushButton* addEffectAction(FormSection& section, SettingsView& view, const QString& text,
    const QString& symbol, std::optional<WeatherEffect> effect, std::function<void()> AppActions::*command)
{
    QPushButton* button = effectActionButton(view, text, symbol, effect, command);
    section.addRow(button);
    return button;
}

void addSnowPage(FormPage& form, SettingsView& view)
{
    Settings& settings = view.models().settings;
    PlayState& play = view.models().playState;

    FormSection* snowfall = form.addSection(QStringLiteral("Snowfall"));
    addSliderRow(*snowfall, settings,
        { K::amount, QStringLiteral("Amount"), QStringLiteral("How many flakes fall"),
            QStringLiteral("snowflake"), C::blue,
            { QStringLiteral("snowflake"), QStringLiteral("snowflake"), true }, percentText });
    // The array's order is the order in which the rows are added, between the Amount and Speed
    // sliders.
    const SwitchSpec switches[] = {
        { K::heavySnow, QStringLiteral("Heavy snow"), QStringLiteral("Bigger flakes and twice as many"),
            QStringLiteral("cloud.snow.fill"), C::indigo },
        { K::blizzard, QStringLiteral("Blizzard"),
            QStringLiteral(
                "Heavy snow flying sideways in strong gusts, with fog over the wallpaper (never over "
                "your windows)"),
            QStringLiteral("wind.snow"), C::cyan },
    };
    for (const SwitchSpec& spec : switches)
        addSwitchRow(*snowfall, settings, spec);
    addSliderRow(*snowfall, settings,
        { K::speed, QStringLiteral("Speed"), QStringLiteral("How fast the flakes fall"),
            QStringLiteral("gauge.with.dots.needle.67percent"), C::teal,
            { QStringLiteral("tortoise.fill"), QStringLiteral("hare.fill") }, speedText });
    addSliderRow(*snowfall, settings,
        windSlider(QStringLiteral("Blows the snow sideways · also moves rain, petals and leaves")));

    FormSection* piles = form.addSection(QStringLiteral("Piles"),
        QStringLiteral("Resize a window and the snow slides off its ends; drag it fast and the snow flies."));
    addSwitchRow(*piles, settings,
        { K::piling, QStringLiteral("Snow piles up"),
            dockText(QStringLiteral("Settles on window tops, the dock and the bottom of the screen"),
                QStringLiteral("Settles on window tops and the bottom of the screen")),
            QStringLiteral("square.stack.3d.down.forward.fill"), C::blue });
    SettingsSlider* height = addSliderRow(*piles, settings,
        { K::pileHeight, QStringLiteral("Pile height"),
            dockText(
                QStringLiteral(
                    "How deep it gets on the dock and the bottom of the screen; window tops stop at 30 pt. "
                    "A bigger screen holds up to 1.5× more"),
                QStringLiteral("How deep it gets at the bottom of the screen; window tops stop at 30 pt. "
                               "A bigger screen holds up to 1.5× more")),
            QStringLiteral("ruler.fill"), C::gray,
            { QStringLiteral("arrow.down.to.line"), QStringLiteral("arrow.up.to.line") }, pileHeightText });
    // Pile height depends on the piling switch above it, so its slider is tied to that key.
    enableWhile(*height, settings, K::piling);

    FormSection* clear = form.addSection(QStringLiteral("Clear up"));
    // Both buttons share one form row, so they sit in a plain widget. It is also the context of
    // the play state connection below, which ties that connection's life to the row's.
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    // A new layout brings the style's own margins; zero keeps the buttons flush with the edges of
    // their row.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QPushButton* plough
        = actionButton(QStringLiteral("Send snowplough"), QStringLiteral("car.side.fill"), buttons);
    // The object name gives findChild() a fixed handle, which the text cannot be: update() below
    // changes it while the plough drives.
    plough->setObjectName(QStringLiteral("sendPlough"));
    QPushButton* clearAll
        = actionButton(QStringLiteral("Clear all snow"), QStringLiteral("sparkles"), buttons);
    clearAll->setObjectName(QStringLiteral("clearSnow"));
    row->addWidget(plough);
    row->addWidget(clearAll);
    clear->addRow(buttons);
    const AppActions& actions = view.models().actions;
    // Unlike effectActionButton(), this copies the command while the page is built, so the actions
    // have to be filled in before then. The check is needed because calling an empty std::function
    // throws. The click goes straight to the command, without runEffectAction(), so it does not
    // bring the weather on screen first.
    QObject::connect(plough, &QPushButton::clicked, plough, [command = actions.sendPlough] {
        if (command)
            command();
    });
    QObject::connect(clearAll, &QPushButton::clicked, clearAll, [command = actions.clearSnow] {
        if (command)
            command();
    });
    // The plough greys out while it drives; neither command switches the weather on by itself.
    auto update = [plough, clearAll, &settings, &play] {
        const bool ready = settings.isOn() && settings.piling();
        plough->setEnabled(ready && !play.ploughDriving());
        plough->setText(play.ploughDriving() ? QStringLiteral("Snowplough on its way…")
                                             : QStringLiteral("Send snowplough"));
        clearAll->setEnabled(ready);
    };
    followSettings(*buttons, settings, { K::isOn, K::piling }, update);
    // The driving state lives in PlayState and not in a setting, so followSettings() cannot report
    // it and it needs a connection of its own.
    QObject::connect(&play, &PlayState::ploughDrivingChanged, buttons, update);
}

void addFireworksPage(FormPage& form, SettingsView& view)
{
    Settings& settings = view.models().settings;
    FormSection* show = form.addSection(QStringLiteral("Show"),
        QStringLiteral("With the show off, fireworks go up only when you launch them."));
    addSwitchRow(*show, settings,
        { K::fireworksShow, QStringLiteral("Fireworks show"), QStringLiteral("Shells go up by themselves"),
            QStringLiteral("sparkles"), C::purple });
    SettingsSlider* shells = addSliderRow(*show, settings,
        { K::fireworksAmount, QStringLiteral("Shells"), QStringLiteral("How often the show launches"),
            QStringLiteral("burst.fill"), C::pink,
            { QStringLiteral("tortoise.fill"), QStringLiteral("hare.fill") }, percentText });
    // Only the shells slider is tied to the show's switch. The New Year switch below has a key of
    // its own and is not tied to it, so it can be set with the show off.
    enableWhile(*shells, settings, K::fireworksShow);
    addSwitchRow(*show, settings,
        { K::newYearShow, QStringLiteral("New Year show"),
            QStringLiteral("A 60-second show at midnight on 1 January"),
            QStringLiteral("calendar.badge.clock"), C::red });

    FormSection* own = form.addSection(QStringLiteral("Launch your own"));
    addSwitchRow(*own, settings,
        { K::clickToLaunch, QStringLiteral("Click the desktop to launch"),
            QStringLiteral("A shell bursts where you click"), QStringLiteral("cursorarrow.click.2"),
            C::blue });
    // The hotkey belongs to the shortcuts model, not to Settings, so it has its own kind of row.
    addShortcutRow(*own, view.models().shortcuts, AppShortcuts::launchFirework,
        QStringLiteral("Launch hotkey"), QStringLiteral("Launch one from any app"));
    // No effect is passed here, unlike for the meteor shower and the aurora surge, so the click
    // does not ask for a switch to Fireworks.
    addEffectAction(*own, view, QStringLiteral("Launch a firework"), QStringLiteral("arrow.up.circle.fill"),
        std::nullopt, &AppActions::launchFirework);
}

// One section of a strength slider, maybe the shared wind, maybe a switch, with a footer.
void addWeatherPage(FormPage& form, SettingsView& view, const SliderSpec& strength,
    const std::optional<QString>& windSubtitle, const std::optional<QString>& footer)
{
    Settings& settings = view.models().settings;
    // The section has no title, and a footer of nullopt leaves that out too. It must stay the last
    // one added, because the rain page fetches it again from the end of the form to append a row.
    FormSection* section = form.addSection(std::nullopt, footer);
    addSliderRow(*section, settings, strength);
    // No subtitle means no wind row, as for the fireflies.
    if (windSubtitle)
        addSliderRow(*section, settings, windSlider(*windSubtitle));
}

void addStarfallPage(FormPage& form, SettingsView& view)
{
    Settings& settings = view.models().settings;
    FormSection* sky = form.addSection();
    addSliderRow(*sky, settings,
        { K::starfallAmount, QStringLiteral("Meteors"), QStringLiteral("How often one falls"),
            QStringLiteral("moon.stars.fill"), C::indigo, fewToMany, percentText });
    addSwitchRow(*sky, settings,
        { K::starfallStars, QStringLiteral("Twinkling stars"),
            QStringLiteral("Over the desktop, never over your windows"), QStringLiteral("star.fill"),
            C::yellow });
    FormSection* own = form.addSection(QStringLiteral("Call your own"));
    addSwitchRow(*own, settings,
        { K::clickForMeteor, QStringLiteral("Click to call a meteor"),
            QStringLiteral("Click the empty desktop and one streaks through"),
            QStringLiteral("cursorarrow.click.2"), C::blue });
    // Passing the effect makes the click ask for Starfall before the shower runs, which is the
    // switch the tooltip tells the user about.
    QPushButton* shower = addEffectAction(*own, view, QStringLiteral("Meteor shower"),
        QStringLiteral("moon.stars.fill"), WeatherEffect::starfall, &AppActions::meteorShower);
    shower->setToolTip(QStringLiteral("Switches to Starfall if it is not showing"));
}

void addAuroraPage(FormPage& form, SettingsView& view)
{
    Settings& settings = view.models().settings;
    FormSection* lights = form.addSection();
    addSliderRow(*lights, settings,
        { K::auroraBrightness, QStringLiteral("Brightness"),
            QStringLiteral("From faint glow to vivid curtains"), QStringLiteral("sun.max.fill"), C::teal,
            { QStringLiteral("sun.min"), QStringLiteral("sun.max.fill") }, percentText });
    const SwitchSpec switches[] = {
        { K::auroraNightSky, QStringLiteral("Night sky"),
            QStringLiteral("Darkens the top of your wallpaper so the lights show on any picture"),
            QStringLiteral("moon.fill"), C::indigo },
        { K::auroraSnow, QStringLiteral("Light snow"),
            QStringLiteral("A gentle snowfall in front of the lights"), QStringLiteral("snowflake"),
            C::blue },
    };
    for (const SwitchSpec& spec : switches)
        addSwitchRow(*lights, settings, spec);
    // A section of its own, so that the footer about surges stands under the Surge button and not
    // under the switches.
    FormSection* surge = form.addSection(
        std::nullopt, QStringLiteral("Every half minute or so the lights surge brighter by themselves."));
    // Like the meteor shower, this names its effect, so a click from another effect asks for
    // Aurora first.
    QPushButton* button = addEffectAction(*surge, view, QStringLiteral("Surge"), QStringLiteral("bolt.fill"),
        WeatherEffect::aurora, &AppActions::auroraSurge);
    button->setToolTip(QStringLiteral("Switches to Aurora if it is not showing"));
}

} // namespace

// printf's rounding, not Qt's: a value half way between two tenths goes to the even one (1.25 is 1.2×).
QString speedText(double value)
{
    // snprintf() cuts off what does not fit and still ends the text with a zero, so a huge value
    // cannot run past the buffer. The tie rule goes by the stored binary value: 0.75 is an exact
    // tie and gives 0.8, while 1.35 is stored slightly above the half way point and gives 1.4.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.1f", value);
    return QString::fromLatin1(digits) + QStringLiteral("×");
}

QString pileHeightText(double value)
{
    // std::round() takes halves away from zero, unlike speedText(): 12.5 shows as 13 pt. The cast
    // to an integer makes QString print plain digits, with no decimals or exponent.
    return QString::number(static_cast<long long>(std::round(value))) + QStringLiteral(" pt");
}

void addEffectSections(FormPage& form, WeatherEffect effect, SettingsView& view)
{
    // Without a default branch, compilers that check enum switches can point out an effect that
    // has no page yet. A value outside the list adds nothing to the form.
    switch (effect) {
    case WeatherEffect::snow:
        addSnowPage(form, view);
        return;
    case WeatherEffect::fireworks:
        addFireworksPage(form, view);
        return;
    // The braces are required: the branch declares a variable, and C++ does not allow a jump to a
    // later case past its initialisation.
    case WeatherEffect::rain: {
        addWeatherPage(form, view,
            { K::rainAmount, QStringLiteral("Rain"), QStringLiteral("From drizzle to downpour"),
                QStringLiteral("cloud.rain.fill"), C::indigo,
                { QStringLiteral("cloud.drizzle"), QStringLiteral("cloud.heavyrain") }, percentText },
            QStringLiteral("Slants the rain · also moves snow, petals and leaves"),
            QStringLiteral("Lightning starts off when Reduce Motion is on."));
        // Takes the section that addWeatherPage() has just added, so that Lightning stands under
        // the rain and wind sliders and above the footer that mentions it. This relies on that
        // call coming first and adding one section; a second one there would move the switch into
        // it.
        FormSection* section = form.sections().back();
        addSwitchRow(*section, view.models().settings,
            { K::lightning, QStringLiteral("Lightning"), QStringLiteral("A distant flash now and then"),
                QStringLiteral("cloud.bolt.fill"), C::yellow });
        return;
    }
    case WeatherEffect::sakura:
        addWeatherPage(form, view,
            { K::sakuraAmount, QStringLiteral("Petals"), QStringLiteral("A few, or a blizzard of blossom"),
                QStringLiteral("camera.macro"), C::pink, fewToMany, percentText },
            QStringLiteral("Carries the petals · also moves snow, rain and leaves"),
            QStringLiteral("Fling a window and its petals fly off."));
        return;
    case WeatherEffect::leaves:
        addWeatherPage(form, view,
            { K::leavesAmount, QStringLiteral("Leaves"), QStringLiteral("How many fall"),
                QStringLiteral("leaf.fill"), C::orange, fewToMany, percentText },
            QStringLiteral("Sweeps them along · also moves snow, rain and petals"),
            QStringLiteral("Sweep the pointer through fallen leaves to kick them up."));
        return;
    case WeatherEffect::fireflies: {
        // Neither wind nor footer: the section holds the strength slider alone.
        addWeatherPage(form, view,
            { K::firefliesAmount, QStringLiteral("Fireflies"), QStringLiteral("How many glow at once"),
                QStringLiteral("sparkle"), C::green, fewToMany, percentText },
            std::nullopt, std::nullopt);
        FormSection* tryThis = form.addSection(QStringLiteral("Try this"));
        // The card is plain advice with no setting behind it, so it goes in through addRow() and
        // not through a settings row helper.
        tryThis->addRow(new TipCard(QStringLiteral("cursorarrow.rays"), namedColour(C::green),
            QStringLiteral("Rest your pointer"),
            QStringLiteral(
                "Keep the pointer still for a moment: the fireflies gather round it, then slowly start "
                "flashing together.")));
        return;
    }
    case WeatherEffect::starfall:
        addStarfallPage(form, view);
        return;
    case WeatherEffect::aurora:
        addAuroraPage(form, view);
        return;
    }
}

} // namespace kelvara::app
