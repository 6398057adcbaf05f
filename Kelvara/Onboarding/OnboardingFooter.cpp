/*
 * Draws the bottom row of the welcome and keeps it in step with the model. Free functions derive
 * dot positions and the primary text from the model alone; the dots paint from them, and the
 * footer's refresh() decides which buttons show. Model signals lead back to that refresh, while
 * clicks go either straight to the model or to an action the caller gave.
 */
#include "Kelvara/Onboarding/OnboardingFooter.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/ProminentButton.hpp"
#include "Kelvara/Onboarding/OnboardingModel.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace kelvara::app {

namespace {

constexpr double dotSize = 7;
constexpr double dotSpacing = 7;
constexpr int largeControlHeight = 32;

} // namespace

int shownPosition(const OnboardingModel& model)
{
    // After a move, index 0 shows as position 1, since dot 0 stands for the install step; three
    // pages then make four dots.
    return model.index() + (model.movedIn() ? 1 : 0);
}

int shownCount(const OnboardingModel& model)
{
    return static_cast<int>(model.pages().size()) + (model.movedIn() ? 1 : 0);
}

QString primaryTitle(const OnboardingModel& model)
{
    if (model.page() == OnboardingPage::ready)
        return QStringLiteral("Start snowing");
    if (model.page() == OnboardingPage::wallpaper)
        return model.pickedWallpaper() ? QStringLiteral("Use this wallpaper") : QStringLiteral("Not now");
    return QStringLiteral("Continue");
}

// ---- Page dots

PageDots::PageDots(const OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    // Fixed both ways makes sizeHint() the exact size, so the stretch in the footer's row takes
    // the spare width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

QSize PageDots::sizeHint() const
{
    const int count = shownCount(model_);
    // There is one gap fewer than dots: four dots need 4 * 7 + 3 * 7 + 1 = 50 px across and 7 + 1
    // = 8 px down.
    return { static_cast<int>(count * dotSize + (count - 1) * dotSpacing) + 1,
        static_cast<int>(dotSize) + 1 };
}

void PageDots::refresh()
{
    // The dots carry no text, so this name is what a screen reader can tell of the position; it
    // counts from 1.
    setAccessibleName(tr("Page %1 of %2").arg(shownPosition(model_) + 1).arg(shownCount(model_)));
    updateGeometry();
    update();
}

void PageDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor accent = palette().color(QPalette::Highlight);
    // For the step the move took. The shown position is at least 1 after a move, so dot 0 is never
    // the current one then.
    QColor taken = accent;
    taken.setAlphaF(0.35);
    QColor other = palette().color(QPalette::WindowText);
    other.setAlphaF(0.18);
    const double top = (height() - dotSize) / 2;
    for (int i = 0; i < shownCount(model_); ++i) {
        // Pages passed look like those to come; only the install step a move took is marked.
        if (i == shownPosition(model_))
            painter.setBrush(accent);
        else if (i == 0 && model_.movedIn())
            painter.setBrush(taken);
        else
            painter.setBrush(other);
        painter.drawEllipse(QRectF(i * (dotSize + dotSpacing), top, dotSize, dotSize));
    }
}

// ---- Footer

OnboardingFooter::OnboardingFooter(OnboardingModel& model, Actions actions, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , dots_(new PageDots(model, this))
    , back_(new QPushButton(tr("Back"), this))
    , primary_(prominentButton(QString(), QString(), this))
    , notNow_(new QPushButton(tr("Not now"), this))
    , openApplications_(new QPushButton(tr("Open Applications"), this))
    , quit_(prominentButton(tr("Quit"), QString(), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(dots_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The main buttons are at least 120 px wide.
    for (QPushButton* button : { primary_, quit_ })
        button->setMinimumWidth(120);
    for (QPushButton* button : { notNow_, openApplications_, back_ }) {
        button->setFixedHeight(largeControlHeight);
        button->setFont(textFont(TextStyle::body));
    }
    showAsLink(*notNow_);
    notNow_->setToolTip(tr("Kelvara runs from here this time and asks again next time"));
    row->addWidget(notNow_);
    row->addSpacing(6);
    row->addWidget(openApplications_);
    row->addWidget(quit_);
    row->addWidget(back_);
    row->addWidget(primary_);

    connect(back_, &QPushButton::clicked, &model_, &OnboardingModel::back);
    // The action is copied into the lambda and so outlives the constructor's argument; an empty
    // one makes the click do nothing.
    connect(primary_, &QPushButton::clicked, this, [primary = actions.primary] {
        if (primary)
            primary();
    });
    // This link shows only on the install page, which comes first, so next() leads to hello
    // without a move.
    connect(notNow_, &QPushButton::clicked, &model_, &OnboardingModel::next);
    connect(openApplications_, &QPushButton::clicked, this, [open = actions.openApplications] {
        if (open)
            open();
    });
    connect(quit_, &QPushButton::clicked, this, [quit = actions.quit] {
        if (quit)
            quit();
    });
    // The page and the failure decide which buttons show; the pick changes only the primary
    // button's text.
    for (auto changed : { &OnboardingModel::indexChanged, &OnboardingModel::pickedWallpaperChanged,
             &OnboardingModel::moveFailureChanged })
        connect(&model_, changed, this, &OnboardingFooter::refresh);
    // The model signals only changes, so the starting state has to be applied here.
    refresh();
}

void OnboardingFooter::refresh()
{
    dots_->refresh();
    const bool install = model_.page() == OnboardingPage::install;
    // Before a failure the install page carries its own buttons.
    const bool wayOut = install && model_.moveFailure().has_value();
    // Until a move fails, the install page hides all the footer's buttons, as the lines below also
    // hide Back and the primary one there.
    notNow_->setVisible(wayOut);
    openApplications_->setVisible(wayOut);
    quit_->setVisible(wayOut);
    // After a skipped install page, hello has index 1, so Back is offered there and leads to the
    // install page again.
    back_->setVisible(!install && model_.index() > 0);
    primary_->setVisible(!install);
    primary_->setText(primaryTitle(model_));
    primary_->setAccessibleName(primary_->text());
}

} // namespace kelvara::app
