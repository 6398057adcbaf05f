/*
 * Holds the state of the welcome walk and carries out its choices. The constructor works out the
 * paintings and the page list once, and the index then moves within that list. Leaving the
 * wallpaper page applies the pick, or leaves it waiting while the manager is busy. The snow level
 * goes straight into the settings, whereas the open-at-login choice is held until finish(). A move
 * runs one turn later through the scheduler, and its outcome comes back by callback.
 */
#include "Kelvara/Onboarding/OnboardingModel.hpp"

#include "Kelvara/Commands/LoginItem.hpp"
#include "Kelvara/SettingsWindow/WallpaperGrid.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/Scheduler.hpp"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace kelvara::app {

namespace {

// Hands the painting to the manager; true when it took it (it copies or downloads it now).
bool usePainting(WallpaperManager& manager, Settings& settings, const PaintedWallpaper& painting)
{
    // The setting is written first and stays written even when the manager starts no work and the
    // result is false.
    settings.setSnowWallpaper(QString::fromStdString(painting.id));
    manager.useCatalogue(painting, settings.santaInDecember());
    return manager.isWorking();
}

// Runs `then` on the first turn after the manager's work has ended (and not begun again).
void whenFree(WallpaperManager& manager, std::function<void()> then)
{
    // The slot must drop its own connection, but the handle exists only once connect() has
    // returned, so the two share it through this pointer.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        &manager, &WallpaperManager::workingChanged, &manager, [&manager, then, connection](bool working) {
            if (working)
                return;
            // Dropped before the deferred turn, so that another end of work in between cannot run
            // `then` twice.
            QObject::disconnect(*connection);
            // Not inside the manager's own step, which may still be finishing.
            QTimer::singleShot(0, &manager, [&manager, then] {
                // New work may have begun since the signal; the wait then starts over with a fresh
                // connection.
                if (manager.isWorking())
                    whenFree(manager, then);
                else
                    then();
            });
        });
}

} // namespace

std::vector<OnboardingPage> onboardingPages(bool inGoodPlace, bool wallpaperAvailable)
{
    std::vector<OnboardingPage> pages;
    if (!inGoodPlace)
        pages.push_back(OnboardingPage::install);
    pages.push_back(OnboardingPage::hello);
    pages.push_back(OnboardingPage::yours);
    if (wallpaperAvailable)
        pages.push_back(OnboardingPage::wallpaper);
    pages.push_back(OnboardingPage::ready);
    return pages;
}

std::vector<PaintedWallpaper> onboardingPaintings(const WallpaperManager* wallpaper)
{
    if (wallpaper == nullptr)
        return {};
    std::vector<PaintedWallpaper> offered = WallpaperGrid::offered(WeatherEffect::snow, *wallpaper);
    // A painting this copy neither has nor can download could only fail to be set: it is not offered.
    const std::vector<PaintedWallpaper> settable = wallpaper->catalogue();
    std::erase_if(offered, [&settable](const PaintedWallpaper& painting) {
        return std::none_of(settable.begin(), settable.end(),
            [&painting](const PaintedWallpaper& entry) { return entry.id == painting.id; });
    });
    return offered;
}

// Members are initialised in the order the header declares them, and some build on earlier ones:
// leftover_ and pages_ need inGoodPlace_, and pages_ also needs paintings_. Keep that order when
// adding or moving members. Until setMove() is called, the move command answers at once with the
// default failure.
OnboardingModel::OnboardingModel(Settings& settings, LoginItem& loginItem, WallpaperManager* wallpaper,
    Place place, platform::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , loginItem_(loginItem)
    , wallpaper_(wallpaper)
    , scheduler_(scheduler)
    , inGoodPlace_(place.verdict.isFine())
    , movedIn_(place.movedIn)
    , leftover_(inGoodPlace_ ? AppLocation::Leftover::leave : place.leftover)
    , looksForUpdates_(place.looksForUpdates)
    , paintings_(onboardingPaintings(wallpaper))
    , pages_(onboardingPages(inGoodPlace_, !paintings_.empty()))
    , openAtLogin_(inGoodPlace_ || loginItem.isOnOrPending())
    , move_([](std::function<void(MoveOutcome)> done) {
        done(MoveOutcome::failed(QString::fromLatin1(defaultMoveFailure)));
    })
{
    // The level is derived from these three settings, so a change to one of them, also from
    // outside the walk, is passed on as a change of level.
    for (auto changed : { &Settings::amountChanged, &Settings::heavySnowChanged, &Settings::blizzardChanged })
        connect(&settings_, changed, this, &OnboardingModel::snowLevelChanged);
}

void OnboardingModel::setIndex(int index)
{
    // An unchanged value emits nothing, here and in the setters below; next() on the last page is
    // therefore silent.
    if (index == index_)
        return;
    index_ = index;
    emit indexChanged();
}

void OnboardingModel::setOpenAtLogin(bool on)
{
    if (on == openAtLogin_)
        return;
    openAtLogin_ = on;
    emit openAtLoginChanged();
}

void OnboardingModel::setSawYours(bool saw)
{
    if (saw == sawYours_)
        return;
    sawYours_ = saw;
    emit sawYoursChanged();
}

void OnboardingModel::setPickedWallpaper(const std::optional<QString>& id)
{
    if (id == pickedWallpaper_)
        return;
    pickedWallpaper_ = id;
    emit pickedWallpaperChanged();
}

void OnboardingModel::setWallpaperSet(bool set)
{
    if (set == wallpaperSet_)
        return;
    wallpaperSet_ = set;
    emit wallpaperSetChanged();
}

void OnboardingModel::setMoving(bool moving)
{
    if (moving == moving_)
        return;
    moving_ = moving;
    emit movingChanged();
}

void OnboardingModel::setMoveFailure(const std::optional<QString>& failure)
{
    if (failure == moveFailure_)
        return;
    moveFailure_ = failure;
    emit moveFailureChanged();
}

void OnboardingModel::setMove(MoveCommand move)
{
    move_ = std::move(move);
}

QuickPresets::SnowLevel OnboardingModel::snowLevel() const
{
    return QuickPresets::currentLevel(settings_.heavySnow(), settings_.blizzard(), settings_.amount())
        .value_or(QuickPresets::SnowLevel::snow);
}

void OnboardingModel::setSnowLevel(QuickPresets::SnowLevel level)
{
    const QuickPresets::SnowSettings values = QuickPresets::settings(level);
    settings_.setAmount(values.amount);
    settings_.setHeavySnow(values.heavySnow);
    settings_.setBlizzard(values.blizzard);
}

const PaintedWallpaper* OnboardingModel::shownPainting() const
{
    if (pickedWallpaper_)
        if (const PaintedWallpaper* picked = PaintedWallpapers::wallpaper(pickedWallpaper_->toStdString()))
            return picked;
    // The pointer leads into paintings_, which is filled only in the constructor, so it stays
    // valid as long as the model.
    return paintings_.empty() ? nullptr : &paintings_.front();
}

void OnboardingModel::next()
{
    if (page() == OnboardingPage::yours)
        setSawYours(true);
    // Applied before the index moves, because page() names the page being left only until then.
    if (page() == OnboardingPage::wallpaper)
        applyWallpaper();
    // With four pages the last index is 3, and min(3 + 1, 4 - 1) stays at 3.
    setIndex(std::min(index_ + 1, static_cast<int>(pages_.size()) - 1));
    // page() now names the page arrived at; reaching it is enough for finish() to apply the login
    // choice.
    if (page() == OnboardingPage::yours)
        setSawYours(true);
}

void OnboardingModel::back()
{
    setIndex(std::max(index_ - 1, 0));
}

void OnboardingModel::finish()
{
    // Without a pick, or once one is set, applyWallpaper() returns at once, so a repeated call
    // does no harm.
    if (page() == OnboardingPage::wallpaper)
        applyWallpaper();
    // A choice the user never saw, or could not make here, is never applied.
    if (!sawYours_ || !inGoodPlace_)
        return;
    // Compared first, so an item that is already on or pending is not asked to turn on again.
    if (loginItem_.isOnOrPending() != openAtLogin_)
        loginItem_.setEnabled(openAtLogin_);
}

void OnboardingModel::applyWallpaper()
{
    // wallpaperSet_ never goes back to false, so once a painting is taken, a later pick in the
    // same walk is not applied.
    if (!pickedWallpaper_ || wallpaperSet_ || wallpaper_ == nullptr)
        return;
    const PaintedWallpaper* painting = PaintedWallpapers::wallpaper(pickedWallpaper_->toStdString());
    if (painting == nullptr)
        return;
    // A busy manager ignores a new picture: the pick waits for it.
    if (wallpaper_->isWorking()) {
        waitForManager();
        return;
    }
    // It took the picture when it started copying or downloading it; a missing picture leaves a note.
    if (usePainting(*wallpaper_, settings_, *painting))
        setWallpaperSet(true);
}

// The latest pick goes in once the manager is free, also when the walk has closed by then.
void OnboardingModel::waitForManager()
{
    // A wait is already running: only the id it holds is replaced, so one wait serves several
    // picks and the last one wins.
    if (waitingPick_) {
        *waitingPick_ = *pickedWallpaper_;
        return;
    }
    waitingPick_ = std::make_shared<QString>(*pickedWallpaper_);
    // The wait is tied to the manager and ends with it. The settings are held by plain pointer and
    // must live as long as the wait; the model is held weakly and may go earlier.
    whenFree(*wallpaper_,
        [self = QPointer(this), manager = wallpaper_, settings = &settings_, pick = waitingPick_] {
            if (self) {
                // Cleared first: should the pick have to wait again, waitForManager() must start a
                // new wait and not just update this spent one.
                self->waitingPick_.reset();
                // Uses the pick as it stands now, which may differ from the id that waited or be
                // gone.
                self->applyWallpaper();
                return;
            }
            // The model is gone, so the id kept by the wait is used; whenFree() has just found the
            // manager free.
            if (const PaintedWallpaper* painting = PaintedWallpapers::wallpaper(pick->toStdString()))
                usePainting(*manager, *settings, *painting);
        });
}

void OnboardingModel::startMove()
{
    if (moving_)
        return;
    setMoving(true);
    // Clearing the old failure makes a second one with the same text count as a change, so its
    // signal is sent again.
    setMoveFailure(std::nullopt);
    scheduler_.startOneShot(0, [self = QPointer(this)] {
        if (!self)
            return;
        // The command may answer at once, as the default does, or later, so the callback checks
        // again that the model still exists.
        self->move_([self](MoveOutcome outcome) {
            // When the moved copy opens, this one quits: nothing changes here.
            if (!self || outcome.opening())
                return;
            // Reached only when no copy is opening. Otherwise moving_ stays true, and startMove()
            // goes on ignoring further calls.
            self->setMoveFailure(outcome.failure);
            self->setMoving(false);
        });
    });
}

} // namespace kelvara::app
