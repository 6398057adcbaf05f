#pragma once
// A walk through the welcome on fakes: settings in memory, a scriptable login item and a wallpaper
// manager over a fake desktop picture with a temporary resource folder.

#include "Kelvara/Commands/LoginItem.hpp"
#include "Kelvara/Onboarding/OnboardingModel.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/Fakes/FakeLoginItemService.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "tests/Kelvara/Wallpapers/WallpaperFixture.hpp"

#include <memory>

namespace kelvara::app::testing {

class OnboardingTest : public test::WallpaperFixture {
protected:
    using Page = OnboardingPage;
    using Place = OnboardingModel::Place;

    static Place fine()
    {
        return Place { AppLocation::Verdict::fine(), false, AppLocation::Leftover::leave };
    }
    static Place inDownloads(AppLocation::Leftover leftover = AppLocation::Leftover::trash)
    {
        return Place { AppLocation::Verdict::move(AppLocation::Reason::downloads), false, leftover };
    }

    enum class Wallpapers { offered, none };

    // Offered: six snow paintings are bundled, w1 to w5 and w9 (the first five show as tiles).
    OnboardingModel& makeModel(Place place = fine(), Wallpapers wallpapers = Wallpapers::offered)
    {
        bundleSix(wallpapers);
        model = std::make_unique<OnboardingModel>(settings, loginItem(),
            wallpapers == Wallpapers::offered ? &manager() : nullptr, place, scheduler);
        return *model;
    }

    void bundleSix(Wallpapers wallpapers)
    {
        screens.list = { screen("A") };
        if (wallpapers == Wallpapers::none)
            return;
        for (const char* id :
            { "w1-rooftop", "w2-market", "w3-village", "w4-cabin", "w5-forest", "w9-sledding" })
            bundle(QString::fromLatin1(id) + QStringLiteral(".png"));
    }

    LoginItem& loginItem()
    {
        if (!loginItem_)
            loginItem_ = std::make_unique<LoginItem>(loginService);
        return *loginItem_;
    }

    // Forward to the page, or fail.
    void walkTo(Page page)
    {
        for (std::size_t i = 0; i < model->pages().size() && model->page() != page; ++i)
            model->next();
        ASSERT_EQ(model->page(), page);
    }

    platform::FakeMotionPreference motion;
    Settings settings { defaults, motion };
    platform::FakeLoginItemService loginService;
    platform::FakeScheduler scheduler;
    std::unique_ptr<OnboardingModel> model;

private:
    std::unique_ptr<LoginItem> loginItem_;
};

} // namespace kelvara::app::testing
