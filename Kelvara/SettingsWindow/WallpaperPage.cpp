/*
 * Builds the settings page where a user picks a picture for one weather effect, sets it on the
 * desktop and puts the old one back. The page keeps no copy of the chosen picture: it reads it
 * from the settings, and signals from the settings and the wallpaper manager lead into refresh,
 * which works out the texts and button states again. A change of the shown effect goes through
 * rebuildPicture, which replaces the picture section's rows and ends in refresh. The constructor
 * creates the widgets before it makes the first rebuild, because both functions use those pointers
 * unchecked.
 */
#include "Kelvara/SettingsWindow/WallpaperPage.hpp"

#include "Kelvara/Kit/BusySpinner.hpp"
#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/ProminentButton.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Kit/ValueText.hpp"
#include "Kelvara/SettingsWindow/EffectBanner.hpp"
#include "Kelvara/SettingsWindow/PageRows.hpp"
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"
#include "Kelvara/SettingsWindow/SettingsPages.hpp"
#include "Kelvara/SettingsWindow/SettingsView.hpp"
#include "Kelvara/SettingsWindow/WallpaperGrid.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Kelvara/Wallpapers/WallpaperManager.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

using C = NamedColour;

constexpr int gridColumns = 3;
// Space above and below the grid; its left and right sides get none.
constexpr int gridPadding = 6;

// Shared by both footers that describe what the button does, so the promise reads the same with or
// without a download.
QString keptSentence()
{
    return QStringLiteral("Your own wallpaper is kept so you can put it back.");
}

} // namespace

QString drawnWallpaperText(WeatherEffect effect)
{
    return QStringLiteral("A picture drawn to match ") + effectTitle(effect).toLower()
        + QStringLiteral(", made at your screen's exact size.");
}

QString wallpaperFooterText(
    const std::optional<QString>& note, const std::optional<PaintedWallpaper>& pending)
{
    if (note)
        return *note;
    // No lock-screen sentence: desktops here keep their own lock-screen picture.
    if (pending)
        return QStringLiteral("Downloads this picture once (about %1 MB), then sets it on every display. ")
                   .arg(pending->megabytes())
            + keptSentence();
    return QStringLiteral("Sets it on every display, for this desktop. ") + keptSentence();
}

void WallpaperPage::build(FormPage& form, SettingsView& view, EffectBanner& banner)
{
    // A null manager means pictures cannot be set here. Then no page object is made and nothing is
    // connected; the form gets one explaining line instead.
    if (WallpaperManager* manager = view.models().wallpaper) {
        // The constructor makes the form the QObject parent, so the form deletes the page and no
        // pointer needs keeping here.
        new WallpaperPage(form, view.models().settings, *manager, banner);
        return;
    }
    banner.setSubtitle(QStringLiteral("Not available on this desktop"));
    FormSection* section = form.addSection();
    QLabel* line = secondaryLabel(QStringLiteral("Wallpapers are unavailable on this desktop: Kelvara cannot "
                                                 "set its pictures here. The weather still falls over "
                                                 "your own wallpaper."),
        textFont(TextStyle::body), true);
    line->setObjectName(QStringLiteral("wallpapersUnavailable"));
    section->addRow(line);
}

WallpaperPage::WallpaperPage(
    FormPage& form, Settings& settings, WallpaperManager& wallpaper, EffectBanner& banner)
    : QObject(&form)
    , settings_(settings)
    , wallpaper_(wallpaper)
    , banner_(banner)
{
    setObjectName(QStringLiteral("wallpaperPage"));

    picker_ = new QComboBox;
    picker_->setObjectName(QStringLiteral("wallpaperFor"));
    picker_->setFont(textFont(TextStyle::body));
    const QColor symbolColour = picker_->palette().color(QPalette::ButtonText);
    // Each entry carries the effect's raw value as its data. The handler below and rebuildPicture
    // go by that value, not by the row number, so the order of the entries is free to change.
    for (WeatherEffect effect : offeredEffects)
        picker_->addItem(SymbolIcon::icon(pageSymbol(pageForEffect(effect)), symbolColour),
            effectTitle(effect), modelText(rawValue(effect)));
    form.addSection()->addRow(new SettingRow(QStringLiteral("Wallpaper for"),
        QStringLiteral("Each effect has its own matching pictures"), QStringLiteral("photo.on.rectangle"),
        namedColour(C::mint), picker_));
    // The picker only chooses which pictures this page shows; the running effect stays.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<WeatherEffect> effect
            = weatherEffectFromRawValue(picker_->itemData(index).toString().toStdString()))
            showEffect(*effect);
    });

    picture_ = form.addSection(QStringLiteral("Pick a painting"));

    // The footer starts as an empty text, which refresh fills.
    actions_ = form.addSection(std::nullopt, QString());
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    set_ = prominentButton(QStringLiteral("Set wallpaper"), QStringLiteral("checkmark.rectangle"), buttons);
    set_->setObjectName(QStringLiteral("setWallpaper"));
    restore_ = new QPushButton(QStringLiteral("Restore my wallpaper"), buttons);
    restore_->setObjectName(QStringLiteral("restoreWallpaper"));
    restore_->setFont(textFont(TextStyle::body));
    restore_->setFixedHeight(set_->height());
    spinner_ = new BusySpinner(BusySpinner::Size::regular, buttons);
    row->addWidget(set_);
    row->addWidget(restore_);
    row->addStretch(1);
    row->addWidget(spinner_);
    actions_->addRow(buttons);
    actions_->footerLabel()->setObjectName(QStringLiteral("wallpaperFooter"));
    connect(set_, &QPushButton::clicked, this, &WallpaperPage::setWallpaper);
    connect(restore_, &QPushButton::clicked, this, &WallpaperPage::restore);

    connect(&settings, &Settings::effectChanged, this, [this] {
        if (!effect_)
            showEffect(settings_.effect());
    });
    // The banner and the footer name the choice of whichever effect is shown.
    for (WeatherEffect effect : offeredEffects)
        if (const std::optional<SettingKey> choice = SettingsKeys::pictureKey(effect))
            connect(&settings, Settings::changedSignal(*choice), this, &WallpaperPage::refresh);
    connect(&wallpaper, &WallpaperManager::workingChanged, this, &WallpaperPage::refresh);
    connect(&wallpaper, &WallpaperManager::canRestoreChanged, this, &WallpaperPage::refresh);
    connect(&wallpaper, &WallpaperManager::noteChanged, this, &WallpaperPage::refresh);
    connect(&wallpaper, &WallpaperManager::downloadsChanged, this, &WallpaperPage::refresh);
    rebuildPicture();
}

WeatherEffect WallpaperPage::shownEffect() const
{
    return effect_.value_or(settings_.effect());
}

// Decides two things that must agree: whether the page shows the grid or the drawn picture's line,
// and whether the button sets a catalogue painting or a drawn one.
bool WallpaperPage::hasPaintings() const
{
    return !WallpaperGrid::offered(shownEffect(), wallpaper_).empty();
}

std::optional<PaintedWallpaper> WallpaperPage::chosenPainting() const
{
    const std::optional<QString> id = settings_.wallpaper(shownEffect());
    // No stored id, an empty one and one the catalogue does not know all end as "nothing chosen".
    // A found entry is returned as a copy, so callers hold no pointer into the catalogue.
    if (!id || id->isEmpty())
        return std::nullopt;
    const PaintedWallpaper* painting = PaintedWallpapers::wallpaper(id->toStdString());
    return painting ? std::optional<PaintedWallpaper>(*painting) : std::nullopt;
}

std::optional<PaintedWallpaper> WallpaperPage::pendingDownload() const
{
    // A stored choice alone is not enough: with no paintings offered, setWallpaper draws a picture
    // instead, and the footer must not announce a download.
    if (!hasPaintings())
        return std::nullopt;
    std::optional<PaintedWallpaper> chosen = chosenPainting();
    if (!chosen || !wallpaper_.needsDownload(*chosen))
        return std::nullopt;
    return chosen;
}

bool WallpaperPage::offersDecember() const
{
    const PaintedWallpaper* painting = PaintedWallpapers::wallpaper(decemberPainting);
    // isBundled asks for a file name, so a temporary entry with just the December id filled in is
    // made to get it from fileName().
    return painting && painting->decemberID
        && wallpaper_.isBundled(QString::fromStdString(
            PaintedWallpaper { *painting->decemberID, {}, {}, {}, false, {}, {} }.fileName()));
}

void WallpaperPage::setWallpaper()
{
    if (!hasPaintings()) {
        wallpaper_.usePainted(shownEffect());
        return;
    }
    // With paintings on offer but none chosen, the click changes nothing. The December setting is
    // read at the click and handed over with the painting.
    if (const std::optional<PaintedWallpaper> chosen = chosenPainting())
        wallpaper_.useCatalogue(*chosen, settings_.santaInDecember());
}

void WallpaperPage::restore()
{
    wallpaper_.restore();
}

void WallpaperPage::showEffect(WeatherEffect effect)
{
    // A failure told about the effect shown before is no longer about this one.
    if (effect != shownEffect())
        wallpaper_.clearNote();
    // Stored after the comparison above, because shownEffect reads effect_ and would otherwise
    // always equal the new one.
    effect_ = effect;
    rebuildPicture();
}

void WallpaperPage::rebuildPicture()
{
    const WeatherEffect effect = shownEffect();
    // Searches for the same text form the constructor stored. For an effect that is not in the
    // list findData gives -1, which leaves the picker without a selection.
    picker_->setCurrentIndex(picker_->findData(modelText(rawValue(effect))));
    banner_.setEffect(effect);
    // The old grid or line and the December switch go together, so nothing of the previous effect
    // stays when the new rows are added.
    picture_->clearRows();
    const bool paintings = hasPaintings();
    picture_->headerLabel()->setText(
        paintings ? QStringLiteral("Pick a painting") : QStringLiteral("Drawn wallpaper"));
    if (paintings) {
        auto* padded = new QWidget;
        auto* column = new QVBoxLayout(padded);
        column->setContentsMargins(0, gridPadding, 0, gridPadding);
        column->addWidget(new WallpaperGrid(effect, gridColumns, settings_, wallpaper_));
        picture_->addRow(padded);
    } else {
        QLabel* line = secondaryLabel(drawnWallpaperText(effect), textFont(TextStyle::body), true);
        line->setObjectName(QStringLiteral("drawnWallpaper"));
        picture_->addRow(line);
    }
    // Added after the grid, so it stands below the pictures, and only when the December picture is
    // there to be used.
    if (effect == WeatherEffect::snow && offersDecember())
        addSwitchRow(*picture_, settings_,
            { SettingKey::santaInDecember, QStringLiteral("Santa in December"), std::nullopt, QString(),
                C::red });
    refresh();
}

// Changes texts and states but no rows, so it can answer every connected signal without disturbing
// the grid.
void WallpaperPage::refresh()
{
    banner_.setSubtitle(wallpaperBannerSubtitle(settings_, shownEffect(), hasPaintings()));
    const bool working = wallpaper_.isWorking();
    set_->setEnabled(!working);
    // Both buttons are locked while the manager works, so no second job can be started from here;
    // this one also needs something to put back.
    restore_->setEnabled(!working && wallpaper_.canRestore());
    spinner_->setVisible(working);
    actions_->footerLabel()->setText(wallpaperFooterText(wallpaper_.note(), pendingDownload()));
}

} // namespace kelvara::app
