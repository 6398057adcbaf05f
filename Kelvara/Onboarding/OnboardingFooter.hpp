#pragma once
// The welcome window's bottom row: page dots on the left; on the right Back and the page's primary
// button, or, on the install page after a failed move, the way out by hand. It keeps no state.

#include <QWidget>

#include <functional>

class QPushButton;

namespace kelvara::app {

class OnboardingModel;

// A walk opened by a move shows the install step it already took as one more dot, the first.
int shownPosition(const OnboardingModel& model);
int shownCount(const OnboardingModel& model);
// "Start snowing" on the last page, "Use this wallpaper" or "Not now" on the wallpaper page, else
// "Continue".
QString primaryTitle(const OnboardingModel& model);

class PageDots final : public QWidget {
    Q_OBJECT
public:
    explicit PageDots(const OnboardingModel& model, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const OnboardingModel& model_;
};

class OnboardingFooter final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> primary;
        std::function<void()> openApplications;
        std::function<void()> quit;
    };

    OnboardingFooter(OnboardingModel& model, Actions actions, QWidget* parent = nullptr);

    PageDots& dots() { return *dots_; }
    QPushButton& backButton() { return *back_; }
    QPushButton& primaryButton() { return *primary_; }
    QPushButton& notNowButton() { return *notNow_; }
    QPushButton& openApplicationsButton() { return *openApplications_; }
    QPushButton& quitButton() { return *quit_; }
    // The page's buttons agree with the model again.
    void refresh();

private:
    OnboardingModel& model_;
    PageDots* dots_;
    QPushButton* back_;
    QPushButton* primary_;
    QPushButton* notNow_;
    QPushButton* openApplications_;
    QPushButton* quit_;
};

} // namespace kelvara::app
