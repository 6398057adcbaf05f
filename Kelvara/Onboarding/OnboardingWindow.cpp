/*
 * Builds the page shown by the model out of two widgets, a stage and a page body, and replaces
 * both when the model's index changes. The model drives everything: a button or Return changes it,
 * its signal reaches showPage(), and that destroys the old widgets, creates new ones and, if the
 * window is visible, starts an animation. During the animation the new widgets are already in
 * place, while a curtain on top paints still pictures of the change. settle() is the common end of
 * both paths: it hides the curtain and frees the pictures.
 */
#include "Kelvara/Onboarding/OnboardingWindow.hpp"

#include "Kelvara/Kit/ProminentButton.hpp"
#include "Kelvara/Kit/Spring.hpp"
#include "Kelvara/Onboarding/OnboardingFooter.hpp"
#include "Kelvara/Onboarding/OnboardingModel.hpp"
#include "Kelvara/Onboarding/OnboardingPictures.hpp"
#include "Platform/MotionPreference.hpp"

#include <QCloseEvent>
#include <QEasingCurve>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

// The pages' spring: response 0.45 s, damping 0.85.
constexpr double springResponse = 0.45;
constexpr double springDamping = 0.85;

// QEasingCurve takes a plain function pointer here, so the spring's numbers come from file
// constants instead of a capture.
qreal pageSpring(qreal progress)
{
    return springProgress(progress, springResponse, springDamping);
}

QWidget* makeStage(OnboardingModel& model, const OnboardingWindow::Services& services, QWidget* parent)
{
    Settings& settings = model.settings();
    switch (model.page()) {
    case OnboardingPage::install:
        return new InstallStage(settings, services.motion, parent);
    case OnboardingPage::hello:
        return new WelcomeStage(settings, true, false, parent);
    case OnboardingPage::yours:
        return new WelcomeStage(settings, false, true, parent);
    case OnboardingPage::wallpaper:
        return new WallpaperStage(model, services.pages.thumbnail, parent);
    case OnboardingPage::ready:
        break;
    }
    // The picture shows the tray where the page's words say it is.
    const bool atBottom = services.pages.trayAtBottom && services.pages.trayAtBottom().value_or(false);
    // Without a callback, or when it gives no answer, atBottom is false and the panel is drawn at
    // the top.
    return new MenuBarPicture(settings, services.motion, atBottom, parent);
}

} // namespace

// Lies over the stage and the page while they change: the old picture fades out over the new live
// one; the old page fades out while the new one comes in.
class OnboardingWindow::Curtain final : public QWidget {
public:
    explicit Curtain(OnboardingWindow& window)
        : QWidget(&window)
        , window_(window)
    {
        // Clicks pass through to the new widgets underneath, which are live from the first frame.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The value may leave 0 to 1 if the spring overshoots, so opacities are clamped. The slide
        // is not: above 1 it turns negative and the page passes its place slightly before
        // returning.
        const double p = window_.change_.currentValue().toDouble();
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(std::clamp(1 - p, 0.0, 1.0));
        painter.drawPixmap(0, 0, window_.oldStage_);
        const QRect page(window_.pageArea_->mapTo(&window_, QPoint()), window_.pageArea_->size());
        painter.setOpacity(1);
        // Hides the live new page, which would otherwise show at its final place beneath its own
        // sliding picture. The stage gets no such fill, because there the live one is meant to
        // show through the fading picture.
        painter.fillRect(page, palette().window());
        painter.setOpacity(std::clamp(1 - p, 0.0, 1.0));
        painter.drawPixmap(page.topLeft(), window_.oldPage_);
        painter.setOpacity(std::clamp(p, 0.0, 1.0));
        // The page area is 600 - 28 - 28 = 544 px wide, so at p = 0.25 the new page stands 408 px
        // to the right.
        const double slide = window_.reducesMotion() ? 0 : (1 - p) * page.width();
        painter.drawPixmap(QPointF(page.left() + slide, page.top()), window_.newPage_);
    }

private:
    OnboardingWindow& window_;
};

OnboardingWindow::OnboardingWindow(OnboardingModel* model, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , model_(model)
    , services_(std::move(services))
    , pageArea_(new QWidget(this))
    , footer_(new OnboardingFooter(
          *model, { [this] { primaryAction(); }, services_.openApplications, services_.quit }, this))
    , curtain_(new Curtain(*this))
{
    model_->setParent(this);
    setObjectName(QStringLiteral("onboarding"));
    setWindowTitle(tr("Welcome to Kelvara"));
    setFixedSize(onboardingWidth, onboardingStageHeight + contentHeight);
    // The guarded pointer makes a copy of this callback harmless once the window is gone.
    onStart = [self = QPointer(this)] {
        if (self)
            self->close();
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* stageHost = new QWidget(this);
    stageHost->setFixedSize(onboardingWidth, onboardingStageHeight);
    // showPage() finds the host by this name, so the two strings must match.
    stageHost->setObjectName(QStringLiteral("stageHost"));
    column->addWidget(stageHost);
    auto* content = new QWidget(this);
    content->setFixedHeight(contentHeight);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(28, 20, 28, 22);
    contentColumn->setSpacing(14);
    pageArea_->setParent(content);
    auto* pageColumn = new QVBoxLayout(pageArea_);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(12);
    contentColumn->addWidget(pageArea_, 1);
    footer_->setParent(content);
    contentColumn->addWidget(footer_);
    column->addWidget(content);

    change_.setStartValue(0.0);
    change_.setEndValue(1.0);
    connect(&change_, &QVariantAnimation::valueChanged, curtain_, [this] { curtain_->update(); });
    connect(&change_, &QVariantAnimation::finished, this, [this] { settle(); });

    for (const auto key : { Qt::Key_Return, Qt::Key_Enter })
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
            &OnboardingWindow::pressReturn);
    connect(model_, &OnboardingModel::indexChanged, this, [this] { showPage(true); });
    showPage(false);
}

OnboardingWindow::~OnboardingWindow()
{
    change_.stop();
}

bool OnboardingWindow::reducesMotion() const
{
    return services_.motion && services_.motion->reduceMotion();
}

void OnboardingWindow::showPage(bool animate)
{
    // The constructor's call has no old widgets to picture, so it goes straight to settle().
    animate = animate && isVisible() && stage_ && page_;
    if (animate) {
        // Must come before the deletes below. It pictures the widgets themselves, not the curtain,
        // so a change begun during another starts from the whole previous page.
        oldStage_ = stage_->grab();
        oldPage_ = page_->grab();
    }
    auto* stageHost = findChild<QWidget*>(QStringLiteral("stageHost"));
    delete stage_;
    stage_ = makeStage(*model_, services_, stageHost);
    stage_->show();
    delete page_;
    page_ = makeOnboardingPage(*model_, services_.pages, pageArea_);
    pageArea_->layout()->addWidget(page_);
    page_->show();
    if (!animate) {
        settle();
        return;
    }
    // Lays the new page out now; otherwise the picture could be taken before it has its final
    // size.
    pageArea_->layout()->activate();
    newPage_ = page_->grab();
    curtain_->setGeometry(rect());
    // Stopping part way does not emit finished, so settle() does not run and the pictures just
    // taken survive.
    change_.stop();
    if (reducesMotion()) {
        change_.setEasingCurve(QEasingCurve::InOutQuad);
        change_.setDuration(200);
    } else {
        QEasingCurve spring;
        spring.setCustomType(pageSpring);
        change_.setEasingCurve(spring);
        change_.setDuration(static_cast<int>(springSeconds(springResponse, springDamping) * 1000));
    }
    // The curtain was created before the stage host and the content, so it starts out below them.
    curtain_->raise();
    curtain_->show();
    change_.start();
}

void OnboardingWindow::settle()
{
    change_.stop();
    curtain_->hide();
    oldStage_ = {};
    oldPage_ = {};
    newPage_ = {};
}

void OnboardingWindow::primaryAction()
{
    if (!model_->isLastPage()) {
        model_->next();
        return;
    }
    // Finishing comes before onStart, whose default closes the window and thereby runs onDone.
    model_->finish();
    if (onStart)
        onStart();
}

void OnboardingWindow::pressReturn()
{
    if (model_->page() != OnboardingPage::install) {
        // Going through the button means a disabled one ignores Return too.
        footer_->primaryButton().click();
        return;
    }
    // On the install page Return moves, and quits once the move has failed; a move under way
    // ignores it.
    if (model_->moveFailure()) {
        footer_->quitButton().click();
        return;
    }
    if (!model_->moving())
        model_->startMove();
}

void OnboardingWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Emptying onDone before the call keeps a second close, even one made from inside the
    // callback, from running it again.
    if (auto done = std::exchange(onDone, {}))
        done();
}

} // namespace kelvara::app
