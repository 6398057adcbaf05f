// Following screen and workspace changes: a moment after each, the chosen wallpaper goes back on the
// weather screens where it belongs, never over a picture the user has chosen since.

#include "Kelvara/Wallpapers/WallpaperManager.hpp"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kelvara::app {

namespace {

// A run looks at most this many cycles; a request that arrives during the last one starts a new run.
constexpr int cyclesPerRun = 5;
constexpr double workspaceDelay = 0.6; // s
constexpr double displayDelays[] = { 2, 4 }; // s, the second counted from the first pass

// A display's own answer, else the one shared by all displays.
bool showsFullScreen(const FullScreenSpaces& spaces, std::uint32_t display)
{
    if (const auto entry = spaces.byDisplay.find(display); entry != spaces.byDisplay.end())
        return entry->second;
    return spaces.shared.value_or(false);
}

} // namespace

std::vector<std::string> WallpaperManager::displayKeys() const
{
    std::vector<std::string> keys;
    for (const platform::ScreenInfo& screen : screens_.screens())
        keys.push_back(screen.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

void WallpaperManager::setFullScreenSpaces(std::function<std::optional<FullScreenSpaces>()> spaces)
{
    fullScreenSpaces_ = std::move(spaces);
}

void WallpaperManager::start(platform::Scheduler& scheduler, platform::SessionNotices& notices)
{
    if (scheduler_)
        return;
    scheduler_ = &scheduler;
    notices_ = &notices;
    layout_ = displayKeys();
    screenWatch_ = screens_.watch([this] { screensChanged(); });
    workspaceWatch_
        = notices.watch(platform::SessionNotice::activeWorkspaceDidChange, [this] { follow(false); });
    follow(false);
}

void WallpaperManager::screensChanged()
{
    std::vector<std::string> keys = displayKeys();
    // New geometry on the same screens counts like a workspace switch.
    const bool changed = keys != layout_;
    layout_ = std::move(keys);
    follow(changed);
}

void WallpaperManager::follow(bool displaysChanged)
{
    if (!scheduler_ || !loadChosen())
        return;
    if (displaysChanged)
        ++displayChanges_;
    if (following_) {
        followAgain_ = true;
        return;
    }
    following_ = true;
    followCycles_ = 0;
    beginFollowCycle();
}

void WallpaperManager::beginFollowCycle()
{
    followAgain_ = false;
    ++followCycles_;
    cycleChanges_ = displayChanges_;
    if (cycleChanges_ == displayChangesDone_) {
        cycleReason_ = WallpaperMemory::FollowReason::spaceChanged;
        cycleDelays_ = { workspaceDelay };
    } else {
        cycleReason_ = WallpaperMemory::FollowReason::displaysChanged;
        cycleDelays_.assign(std::begin(displayDelays), std::end(displayDelays));
    }
    std::reverse(cycleDelays_.begin(), cycleDelays_.end()); // taken from the back
    const double delay = cycleDelays_.back();
    cycleDelays_.pop_back();
    followTimer_ = scheduler_->startOneShot(delay, [this] { followPass(); });
}

void WallpaperManager::followPass()
{
    followTimer_ = 0;
    followStep(cycleReason_);
    if (!cycleDelays_.empty()) {
        const double delay = cycleDelays_.back();
        cycleDelays_.pop_back();
        followTimer_ = scheduler_->startOneShot(delay, [this] { followPass(); });
        return;
    }
    // Changes counted during the cycle make the next one a display cycle.
    displayChangesDone_ = cycleChanges_;
    if (!followAgain_) {
        following_ = false;
        return;
    }
    // A request that came during the last allowed cycle is not dropped: it starts the next run.
    if (followCycles_ >= cyclesPerRun)
        followCycles_ = 0;
    beginFollowCycle();
}

void WallpaperManager::followStep(WallpaperMemory::FollowReason reason)
{
    const std::optional<ChosenWallpaper> chosen = loadChosen();
    if (!chosen || working_)
        return;
    const std::string folder = QDir::cleanPath(places_.folder).toStdString();
    const SavedWallpapers saved = loadSaved();
    Screens targets = weatherScreens_();
    targets.erase(std::remove_if(targets.begin(), targets.end(),
                      [this](const platform::ScreenInfo& screen) { return !isAttached(screen); }),
        targets.end());
    const std::optional<FullScreenSpaces> spaces
        = fullScreenSpaces_ ? fullScreenSpaces_() : std::optional<FullScreenSpaces>();

    std::vector<WallpaperMemory::Shown> shown;
    shown.reserve(targets.size());
    for (const platform::ScreenInfo& screen : targets) {
        WallpaperMemory::Shown record;
        record.current = desktop_.picture(screen.key);
        if (const auto entry = saved.find(screen.key); entry != saved.end())
            record.saved = entry->second.path;
        record.known = std::find(chosen->displays.begin(), chosen->displays.end(), screen.key)
            != chosen->displays.end();
        shown.push_back(std::move(record));
    }
    const bool userChanged = WallpaperMemory::userChangedAny(shown, folder);

    Screens toSet;
    std::vector<QSize> sizes;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const platform::ScreenInfo& screen = targets[i];
        if (spaces && showsFullScreen(*spaces, screen.displayNumber))
            continue; // covered: a later pass sees it
        std::string target;
        if (chosen->path) {
            target = *chosen->path;
        } else if (chosen->effect) {
            const QSize size = pixelSize(screen);
            target = QDir(places_.folder)
                         .filePath(QString::fromStdString(WallpaperMemory::renderFileName(
                             *chosen->effect, size.width(), size.height(), 1)))
                         .toStdString();
        } else {
            continue;
        }
        if (WallpaperMemory::shouldApply(shown[i], target, reason, userChanged, folder))
            toSet.push_back(screen);
    }
    if (toSet.empty())
        return;

    if (!chosen->path) {
        const std::optional<WeatherEffect> effect = weatherEffectFromRawValue(*chosen->effect);
        if (!effect)
            return;
        paintAndApply(*effect, toSet, [this, chosen, toSet](Pictures pictures) {
            // A choice made while painting wins: these pictures are not set.
            if (loadChosen() == chosen)
                apply(pictures, toSet, std::nullopt);
        });
        return;
    }
    if (!QFileInfo::exists(QString::fromStdString(*chosen->path)))
        return;
    apply(Pictures(toSet.size(), QString::fromStdString(*chosen->path)), toSet, std::nullopt);
}

} // namespace kelvara::app
