#pragma once
// The welcome window: the page's picture across the top, the page below it and the footer. Page
// changes slide the new page in from the trailing edge over a cross-fade of the pictures (a 0.2-s
// cross-fade of both with reduced motion). Return presses the page's main button. However the window
// closes, `onDone` runs once. Main thread only.

#include "Kelvara/Onboarding/OnboardingPages.hpp"

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace kelvara::platform {
class MotionPreference;
}

namespace kelvara::app {

class OnboardingFooter;
class OnboardingModel;

class OnboardingWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentHeight = 300;

    struct Services {
        OnboardingPageServices pages;
        const platform::MotionPreference* motion = nullptr;
        std::function<void()> openApplications;
        std::function<void()> quit;
    };

    // Takes the model as its child.
    OnboardingWindow(OnboardingModel* model, Services services, QWidget* parent = nullptr);
    ~OnboardingWindow() override;

    // Run once when the window closes, whatever closes it; a move that reopens the program clears it.
    std::function<void()> onDone;
    // Run after the last page's button has finished the walk; closes the window unless replaced.
    std::function<void()> onStart;

    OnboardingModel& model() { return *model_; }
    OnboardingFooter& footer() { return *footer_; }
    QWidget* stage() const { return stage_; }
    QWidget* page() const { return page_; }
    bool isChanging() const { return change_.state() == QAbstractAnimation::Running; }
    // Ends a running page change at once (tests, screenshots).
    void settle();

    // The last page finishes and starts the snow; any other page moves on.
    void primaryAction();
    // What Return does on the page showing.
    void pressReturn();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Curtain;
    void showPage(bool animate);
    bool reducesMotion() const;

    OnboardingModel* model_;
    Services services_;
    QWidget* stage_ = nullptr;
    QWidget* pageArea_;
    QWidget* page_ = nullptr;
    OnboardingFooter* footer_;
    // The page change: pictures of what left and of the new page, painted over the live ones by the
    // curtain until it ends.
    QVariantAnimation change_;
    QWidget* curtain_;
    QPixmap oldStage_;
    QPixmap oldPage_;
    QPixmap newPage_;
};

} // namespace kelvara::app
