/*
 * Puts together the panel's main page: a header, a scrolling middle part and a footer, each made
 * by its own builder from the view's inputs. The effect and the on state are read while building
 * and decide which rows exist; nothing here adds or removes rows later, so a different set of rows
 * needs a newly built page. Clicks write to the settings or run callbacks from the inputs. Several
 * callbacks are optional and are tested before the call. Most connections use the view as context,
 * so they end when it is destroyed.
 */
#include "Kelvara/Panel/PanelMainPage.hpp"

#include "Kelvara/Kit/DoubleSlider.hpp"
#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Kit/MenuLook.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SettingsBinding.hpp"
#include "Kelvara/Kit/SliderRows.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Kit/ValueText.hpp"
#include "Kelvara/Panel/PanelBlocks.hpp"
#include "Kelvara/Panel/PanelDebug.hpp"
#include "Kelvara/Panel/PanelEffects.hpp"
#include "Kelvara/Panel/PanelMenuButton.hpp"
#include "Kelvara/Panel/PanelPickers.hpp"
#include "Kelvara/Panel/PanelPlayBox.hpp"
#include "Kelvara/Panel/PanelScroll.hpp"
#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/SettingsWindow/PageRows.hpp"
#include "Kelvara/SettingsWindow/SettingsNavigation.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

// Shared by the outer column and the scrolling part, so the gaps match across the border between
// them.
constexpr int pageSpacing = 8;

QPixmap headerIcon(bool on, qreal ratio)
{
    QPixmap icon = KelvaraIcon::pixmap(36, ratio);
    if (on)
        return icon;
    // Asleep: grey and faded.
    QImage grey = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    // ARGB32 keeps colour and alpha apart, so a pixel can be greyed without regard to its alpha.
    // The alpha drops to seven tenths in whole numbers: 255 becomes 178, and transparent pixels
    // stay at 0.
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]) * 7 / 10);
        }
    }
    QPixmap result = QPixmap::fromImage(grey);
    // Gives the grey copy the ratio of the original, so the icon takes the same room in the header
    // whether the weather is on or off.
    result.setDevicePixelRatio(icon.devicePixelRatio());
    return result;
}

QWidget* buildHeader(PanelView& view, QWidget* parent)
{
    PanelInputs& in = view.inputs();
    const bool on = in.settings.isOn();
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("panelIcon"));
    icon->setPixmap(headerIcon(on, view.devicePixelRatioF()));
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new QLabel(QStringLiteral("Kelvara"), header);
    title->setFont(pixelFont(15, QFont::Bold));
    // An unset callback and an empty text are treated alike: the subtitle leaves the hotkey out
    // and the tooltip suggests setting one.
    const QString hotkey = in.hotkeyText ? in.hotkeyText() : QString();
    auto* subtitle
        = new QLabel(panelSubtitle(on, panelFacts(in.settings.effect()).statusWord, hotkey), header);
    subtitle->setObjectName(QStringLiteral("panelSubtitle"));
    // Plain text keeps QLabel from reading the status word or the hotkey as markup.
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setFont(textFont(TextStyle::caption));
    setTextColour(*subtitle, secondaryText(view.palette()));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts);
    // The stretch takes up the spare width and so pushes the switch to the right edge.
    row->addStretch(1);

    auto* toggle = new SwitchButton(ControlSize::regular, header);
    toggle->setObjectName(QStringLiteral("panelSwitch"));
    toggle->setAccessibleName(QStringLiteral("On"));
    const QString keys = hotkey.isEmpty() ? QStringLiteral("set a hotkey in Settings") : hotkey;
    toggle->setToolTip(QStringLiteral("Turn Kelvara on or off (%1)").arg(keys).toHtmlEscaped());
    bindSwitch(*toggle, in.settings, SettingKey::isOn);
    row->addWidget(toggle);
    return header;
}

QWidget* buildEffectGrid(PanelView& view, QWidget* parent)
{
    Settings& settings = view.inputs().settings;
    auto* box = new PanelBox(parent);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int index = 0;
    for (const WeatherEffect effect : offeredEffects) {
        // The current effect is marked even while the weather is off, so the grid shows what
        // turning it on would bring.
        auto* cell = new EffectCell(effect, effect == settings.effect(), settings.isOn(), box);
        // Listens to clicked(), which setChecked() does not emit, so marking a cell from code
        // leaves the settings alone. The effect is stored before the weather is turned on, so that
        // whoever reacts to the switch already finds the new choice.
        QObject::connect(cell, &QAbstractButton::clicked, &view, [&settings, effect] {
            settings.setEffect(effect);
            if (!settings.isOn())
                settings.setIsOn(true);
        });
        // Three cells to a row: the fifth one, index 4, goes to row 1, column 1.
        grid->addWidget(cell, index / 3, index % 3);
        ++index;
    }
    // Equal stretch shares the spare width evenly, which matters because a cell's own width hint
    // is just 10 px.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    box->rows().addLayout(grid);
    return box;
}

QWidget* buildStrengthBox(PanelView& view, QWidget* parent)
{
    PanelInputs& in = view.inputs();
    const WeatherEffect effect = in.settings.effect();
    const PanelEffectFacts& facts = panelFacts(effect);
    auto* box = new PanelBox(parent);
    if (effect == WeatherEffect::snow)
        box->rows().addWidget(snowLevelRow(in.settings, box));
    // A setting without a range of its own gets a slider from 0.1 to 1.
    const auto span = SettingsKeys::range(facts.strength).value_or(SettingsKeys::Range { 0.1, 1 });
    auto* strength
        = new SliderRow(facts.strengthSymbol, facts.strengthTitle, span.low, span.high, percentText, box);
    strength->setObjectName(QStringLiteral("strength"));
    bindSlider(strength->slider(), in.settings, facts.strength);
    if (effect == WeatherEffect::fireworks)
        enableWhile(*strength, in.settings, SettingKey::fireworksShow);
    box->rows().addWidget(strength);
    // For the effect marked withAuroraSnow, auroraSnow() is read once here; switching it later
    // does not add the row to a page already built.
    if (facts.wind == WindRow::shown || (facts.wind == WindRow::withAuroraSnow && in.settings.auroraSnow()))
        box->rows().addWidget(windRow(in.settings, box));
    // The title also guards the member pointer: table rows without a title have a null `command`,
    // which must not be applied to the actions below.
    if (!facts.action.title.isEmpty()) {
        auto* button = actionButton(facts.action.title, facts.action.symbol, box);
        button->setObjectName(QStringLiteral("effectCommand"));
        // Copies the callback itself, so the button keeps the one set at build time. It may be
        // empty, hence the test at the click.
        const auto command = in.actions.*(facts.action.command);
        QObject::connect(button, &QPushButton::clicked, &view, [command] {
            if (command)
                command();
        });
        box->rows().addWidget(button);
    }
    return box;
}

// Gives a tool button the footer's common look. A caller that needs a subclass passes a ready
// button, and `parent` then just supplies the palette, so it must not be null in either case.
QToolButton* footerButton(
    const QString& text, const QString& symbol, QWidget* parent, QToolButton* button = nullptr)
{
    if (button == nullptr)
        button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(SymbolIcon::icon(symbol, secondaryText(parent->palette())));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(textFont(TextStyle::body));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Opens the settings window (on `page` when given) after the panel has closed.
void openSettingsFromPanel(PanelView& view, std::optional<SettingsPage> page)
{
    PanelInputs& in = view.inputs();
    // The page is chosen first, so it is already set when the window opens. Without a page the
    // navigation stays where it was. `in` is still read after closePanel(), so closing must leave
    // the inputs in place.
    if (page)
        in.navigation.setPage(*page);
    view.closePanel();
    if (in.openSettings)
        in.openSettings();
}

QWidget* buildFooter(PanelView& view, QWidget* parent)
{
    PanelInputs& in = view.inputs();
    auto* footer = new QWidget(parent);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(6, 2, 6, 0);
    row->setSpacing(14);

    auto* settingsButton = footerButton(QStringLiteral("Settings"), QStringLiteral("gearshape"), footer);
    settingsButton->setObjectName(QStringLiteral("panelSettings"));
    settingsButton->setToolTip(QStringLiteral("Every option: effects, snow play, wallpapers and more"));
    // Has to come after footerButton(), because setText() replaces a button's shortcut with the
    // one from its text, or clears it when the text has no ampersand.
    settingsButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    QObject::connect(
        settingsButton, &QToolButton::clicked, &view, [&view] { openSettingsFromPanel(view, std::nullopt); });
    row->addWidget(settingsButton);

    QToolButton* more = footerButton(
        QStringLiteral("More"), QStringLiteral("ellipsis.circle"), footer, new PanelMenuButton(footer));
    more->setObjectName(QStringLiteral("panelMore"));
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("panelMoreMenu"));
    giveMenuLook(*menu);
    QObject::connect(menu->addAction(QStringLiteral("Wallpaper…")), &QAction::triggered, &view,
        [&view] { openSettingsFromPanel(view, SettingsPage::wallpaper); });
    QObject::connect(menu->addAction(QStringLiteral("Snow Play settings…")), &QAction::triggered, &view,
        [&view] { openSettingsFromPanel(view, SettingsPage::snowPlay); });
    // Copied into the lambda, so the click does not depend on the inputs once the panel has
    // closed. The panel closes even when no callback is set.
    const auto checkForUpdates = in.actions.checkForUpdates;
    QObject::connect(menu->addAction(QStringLiteral("Check for Updates…")), &QAction::triggered, &view,
        [&view, checkForUpdates] {
            view.closePanel();
            if (checkForUpdates)
                checkForUpdates();
        });
    // The entry exists just on a page built for snow. Its enabled state follows piling(), set here
    // once and then again whenever the view runs its refresh callbacks.
    if (in.settings.effect() == WeatherEffect::snow) {
        menu->addSeparator();
        QAction* clear = menu->addAction(QStringLiteral("Clear all snow"));
        clear->setEnabled(in.settings.piling());
        // The callback keeps a bare pointer to the action, which belongs to the menu, so it must
        // not run after this page has been deleted.
        view.onRefresh([clear, &in] { clear->setEnabled(in.settings.piling()); });
        const auto clearSnow = in.actions.clearSnow;
        QObject::connect(clear, &QAction::triggered, &view, [clearSnow] {
            if (clearSnow)
                clearSnow();
        });
    }
    more->setMenu(menu);
    row->addWidget(more);
    row->addStretch(1);

    auto* quit = footerButton(QStringLiteral("Quit"), QStringLiteral("power"), footer);
    quit->setObjectName(QStringLiteral("panelQuit"));
    quit->setToolTip(QStringLiteral("Quit Kelvara (Ctrl+Q)"));
    // The tooltip above spells out the same keys, so change the two together.
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    const auto quitApp = in.quit;
    QObject::connect(quit, &QToolButton::clicked, &view, [quitApp] {
        if (quitApp)
            quitApp();
    });
    row->addWidget(quit);
    return footer;
}

bool fullScreenPausedHere(const PanelInputs& in)
{
    // An unset callback and a missing display both count as not paused. With display A alone in
    // the paused set, the answer is true when pointerDisplay() gives A and false when it gives B.
    const auto display = in.pointerDisplay ? in.pointerDisplay() : std::nullopt;
    return display && in.playState.fullScreenPaused().count(*display) > 0;
}

QWidget* buildPauseNote(WeatherEffect effect, QWidget* parent)
{
    auto* box = new PanelBox(parent);
    box->setObjectName(QStringLiteral("pauseNote"));
    const QString text = effect == WeatherEffect::snow
        ? QStringLiteral("Paused while an app is full screen. Snow comes back when you leave it.")
        : QStringLiteral("Paused while an app is full screen. It comes back when you leave it.");
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* icon = new QLabel(box);
    icon->setPixmap(
        SymbolIcon::icon(QStringLiteral("pause.circle.fill"), secondaryText(box->palette())).pixmap(14, 14));
    // Aligned to the top, so the icon stays beside the first line when the text takes up several.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(secondaryLabel(text, textFont(TextStyle::callout), true, box), 1);
    box->rows().addLayout(row);
    box->setAccessibleName(text);
    return box;
}

} // namespace

// Joins the state and the hotkey with a middle dot: on, "Snowing" and "Ctrl+K" give "Snowing ·
// Ctrl+K", while off without a hotkey gives plain "Off". The status word is ignored while off.
QString panelSubtitle(bool on, const QString& statusWord, const QString& hotkey)
{
    const QString word = on ? statusWord : QStringLiteral("Off");
    return hotkey.isEmpty() ? word : word + QStringLiteral(" \u00B7 ") + hotkey;
}

QWidget* buildMainPage(PanelView& view)
{
    PanelInputs& in = view.inputs();
    const bool on = in.settings.isOn();
    auto* page = new QWidget(&view);
    page->setObjectName(QStringLiteral("panelMainPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pageSpacing);
    column->addWidget(buildHeader(view, page));

    // The header and the footer always show; what lies between scrolls on a short screen.
    auto* middle = new QWidget;
    middle->setObjectName(QStringLiteral("panelMiddle"));
    auto* rows = new QVBoxLayout(middle);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(pageSpacing);
    auto* banner = new PanelBanner(in.settings.effect(), on, in.settings, middle);
    // The picture moves when the weather is on and the panel is open; if either is missing it
    // stands still. The connection repeats the test at each opening and closing with the on state
    // of that moment, and has the banner as context, so it ends with the banner.
    banner->setPaused(!(on && view.isOpen()));
    QObject::connect(&view, &PanelView::openChanged, banner,
        [banner, &in](bool open) { banner->setPaused(!(open && in.settings.isOn())); });
    rows->addWidget(banner);
    if (on && fullScreenPausedHere(in))
        rows->addWidget(buildPauseNote(in.settings.effect(), middle));

    // Shown while off as well, since clicking a cell is one way to turn the weather on. The
    // strength box and the play items need it on, and the play items also need snow.
    rows->addWidget(buildEffectGrid(view, middle));
    if (on)
        rows->addWidget(buildStrengthBox(view, middle));
    if (on && in.settings.effect() == WeatherEffect::snow)
        addPlayItems(view, middle, *rows);
    // debugOptions is dereferenced without a test, so debugShown() must be true just when that
    // pointer is set.
    if (view.debugShown())
        rows->addWidget(buildDebugBox(*in.debugOptions, middle));
    // `middle` was created without a parent and is complete by now; the scroll area receives it
    // and takes its place between header and footer.
    column->addWidget(new PanelScroll(middle, page));
    column->addWidget(buildFooter(view, page));
    return page;
}

} // namespace kelvara::app
