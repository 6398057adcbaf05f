#include "Kelvara/Panel/PanelView.hpp"

#include "Engine/Christmas/ChristmasSeason.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Panel/PanelMainPage.hpp"
#include "Kelvara/Panel/PanelPlacement.hpp"
#include "Kelvara/Panel/PanelScroll.hpp"
#include "Kelvara/Panel/PanelSlide.hpp"
#include "Kelvara/Panel/PanelSubPages.hpp"
#include "Kelvara/SettingsWindow/PageRows.hpp"
#include "Kelvara/State/OptionKeyWatcher.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace kelvara::app {

namespace {

constexpr int subPageSpacing = 10;
constexpr double cornerRadius = 10;

} // namespace

QString panelPageTitle(PanelPage page)
{
    switch (page) {
    case PanelPage::fox:
        return QStringLiteral("The fox");
    case PanelPage::santa:
        return QStringLiteral("Santa & gifts");
    case PanelPage::snowmen:
        return QStringLiteral("Snowmen & play");
    }
    return {};
}

bool santaMayCome(const PanelInputs& inputs)
{
    if (inputs.settings.santaAnyTime())
        return true;
    const double now
        = inputs.now ? inputs.now() : static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return ChristmasSeason::isSeason(now, Calendar {});
}

GiftKind nextGift(const PanelInputs& inputs)
{
    return inputs.giftRotation ? inputs.giftRotation() : GiftKind::letter;
}

PanelView::PanelView(PanelInputs inputs, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("trayPanel"));
    setAccessibleName(QStringLiteral("Kelvara"));
    setFixedWidth(columnWidth);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSizeConstraint(QLayout::SetFixedSize);
    // What the pages show follows these; anything else a page reads it follows itself. Only what
    // changes the main page's blocks rebuilds it; everything else is updated where it shows, so the
    // control in use (a name being typed, a slider held) is never taken away.
    for (const SettingKey key : { SettingKey::isOn, SettingKey::effect, SettingKey::auroraSnow })
        connect(&inputs_.settings, Settings::changedSignal(key), this, [this] { changed(true); });
    for (const SettingKey key : { SettingKey::piling, SettingKey::playWithSnow, SettingKey::foxStays,
             SettingKey::visitorMinutes, SettingKey::santaAnyTime, SettingKey::snowmenBuilt })
        connect(&inputs_.settings, Settings::changedSignal(key), this, [this] { changed(false); });
    connect(&inputs_.playState, &PlayState::fullScreenPausedChanged, this, [this] { changed(true); });
    for (const auto signal :
        { &PlayState::ploughDrivingChanged, &PlayState::slingshotOutChanged, &PlayState::playMessageChanged })
        connect(&inputs_.playState, signal, this, [this] { changed(false); });
    // Any change of the application's focus means the window system has had its say on the last closing.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { lastFocusOutPending_ = false; });
    rebuild();
}

void PanelView::onRefresh(std::function<void()> refresher)
{
    refreshers_.push_back(std::move(refresher));
}

void PanelView::changed(bool reshapesMainPage)
{
    if (reshapesMainPage && !page_) {
        scheduleRebuild();
        return;
    }
    for (const auto& refresher : refreshers_)
        refresher();
}

PanelView::~PanelView() = default;

void PanelView::setPage(std::optional<PanelPage> page)
{
    if (page == page_)
        return;
    // Shown pages slide; a hidden panel just changes.
    const QPixmap before = isVisible() && content_ ? content_->grab() : QPixmap();
    page_ = page;
    rebuild();
    if (!before.isNull()) {
        column_->activate();
        const QPixmap after = content_->grab();
        const bool reduce = inputs_.reduceMotion && inputs_.reduceMotion();
        new PageSlide(*this, rect().adjusted(padding, padding, -padding, -padding), before, after,
            page ? PageSlide::Direction::forward : PageSlide::Direction::back, reduce);
    }
    emit pageChanged();
}

void PanelView::openAt(const QPoint& place)
{
    openAt(Placer { [place](const QSize&) { return place; }, {} });
}

void PanelView::openAt(Placer placer)
{
    if (inputs_.modifierKeys && inputs_.debugOptions) {
        if (!optionKey_)
            optionKey_ = std::make_unique<OptionKeyWatcher>(*inputs_.modifierKeys);
        else
            optionKey_->refresh();
        debugShown_ = optionKey_->isHeld();
    }
    placer_ = std::move(placer);
    rebuild();
    if (placer_.place)
        move(placer_.place(size()));
    // Closed a moment ago, the panel still holds the application's focus: the window system's notice that
    // the last closing let go of the keyboard is yet to come, and must not close this opening.
    lastFocusOutPending_
        = !isVisible() && windowHandle() != nullptr && QGuiApplication::focusWindow() == windowHandle();
    show();
    raise();
    activateWindow();
}

int PanelView::maxHeight() const
{
    if (placer_.maxHeight)
        return placer_.maxHeight();
    const QScreen* on = isVisible() ? screen() : QGuiApplication::primaryScreen();
    return on != nullptr ? on->availableGeometry().height() - 2 * panelEdgeMargin : QWIDGETSIZE_MAX;
}

void PanelView::fit()
{
    auto* scroll = content_ ? content_->findChild<PanelScroll*>() : nullptr;
    if (scroll == nullptr || fitting_)
        return;
    fitting_ = true;
    // The rest of the panel at its own height, the middle given what is left.
    const int shown = std::min(scroll->sizeHint().height(), scroll->maximumHeight());
    const int others = column_->sizeHint().height() - shown;
    const int room = maxHeight() - others;
    const int cap = scroll->contentHeight() <= room ? QWIDGETSIZE_MAX
                                                    : std::max(room, scroll->minimumSizeHint().height());
    if (scroll->maximumHeight() != cap) {
        scroll->setMaximumHeight(cap);
        content_->layout()->activate();
        column_->activate();
    }
    fitting_ = false;
}

void PanelView::place()
{
    if (isVisible() && placer_.place)
        move(placer_.place(size()));
}

bool PanelView::scrollByKey(int key)
{
    auto* scroll = content_ ? content_->findChild<PanelScroll*>() : nullptr;
    if (scroll == nullptr)
        return false;
    static constexpr std::pair<int, QAbstractSlider::SliderAction> actions[] {
        { Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd },
        { Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub },
        { Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd },
        { Qt::Key_Up, QAbstractSlider::SliderSingleStepSub },
        { Qt::Key_Home, QAbstractSlider::SliderToMinimum },
        { Qt::Key_End, QAbstractSlider::SliderToMaximum },
    };
    for (const auto& [code, action] : actions) {
        if (code == key) {
            scroll->verticalScrollBar()->triggerAction(action);
            return true;
        }
    }
    return false;
}

void PanelView::closePanel()
{
    if (isVisible())
        hide();
}

// A page is rebuilt after the event that changed it, never inside it: the switch or cell that was
// clicked must outlive its own signal.
void PanelView::scheduleRebuild()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (rebuildPending_)
            rebuild();
    });
}

void PanelView::rebuild()
{
    rebuildPending_ = false;
    refreshers_.clear();
    // The control in use keeps the keyboard in the new page (the switch just clicked, say).
    QWidget* focused = focusWidget();
    const QString focusName
        = content_ && focused && content_->isAncestorOf(focused) ? focused->objectName() : QString();
    if (content_) {
        column_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = page_ ? buildSubPage(*page_) : buildMainPage(*this);
    content_->setFixedWidth(columnWidth - 2 * padding);
    column_->addWidget(content_);
    // Shown now, not on the layout's deferred show: a hidden page would size the window to its padding.
    content_->show();
    if (!focusName.isEmpty())
        if (auto* again = content_->findChild<QWidget*>(focusName))
            again->setFocus();
    fit();
    adjustSize();
    place();
}

QWidget* PanelView::buildSubPage(PanelPage page)
{
    auto* pageWidget = new QWidget(this);
    auto* stack = new QVBoxLayout(pageWidget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(subPageSpacing);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 2, 0);
    header->setSpacing(6);
    auto* back = new QToolButton(pageWidget);
    back->setObjectName(QStringLiteral("back"));
    back->setAutoRaise(true);
    back->setFixedSize(26, 26);
    back->setIcon(SymbolIcon::icon(QStringLiteral("chevron.left"), secondaryText(palette())));
    // A faint circle behind the chevron: the primary ink at 7 %.
    QColor circle = palette().color(QPalette::WindowText);
    circle.setAlphaF(0.07F);
    back->setStyleSheet(
        QStringLiteral("QToolButton#back { background-color: %1; border: none; border-radius: 13px; }")
            .arg(circle.name(QColor::HexArgb)));
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    connect(back, &QToolButton::clicked, this, [this] { setPage(std::nullopt); });
    auto* title = new QLabel(panelPageTitle(page), pageWidget);
    title->setFont(pixelFont(15, QFont::Bold));
    header->addWidget(back);
    header->addWidget(title);
    header->addStretch(1);
    stack->addLayout(header);
    stack->addWidget(new PanelScroll(buildSubPageBody(*this, page, nullptr), pageWidget));
    return pageWidget;
}

void PanelView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (page_)
            setPage(std::nullopt);
        else
            closePanel();
        event->accept();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && scrollByKey(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PanelView::event(QEvent* event)
{
    // Focus gone to another window: the panel closes as it does for an outside click.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        closePanel();
    // A page that grew or shrank (a message, a slide, the debug section) is fitted before the layout
    // sizes the window for it.
    if (event->type() == QEvent::LayoutRequest)
        fit();
    return QWidget::event(event);
}

void PanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void PanelView::closeEvent(QCloseEvent* event)
{
    // Qt closes every popup when the application loses the focus. On X11 the notice for the last closing
    // may come late, after a quick reopening (a slow machine, the debug section to build): that stale
    // loss is refused, while an outside click or a real loss of focus still closes the panel.
    if (lastFocusOutPending_ && QGuiApplication::applicationState() != Qt::ApplicationActive) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void PanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!open_) {
        open_ = true;
        emit openChanged(true);
    }
}

void PanelView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (open_) {
        open_ = false;
        emit openChanged(false);
    }
    setPage(std::nullopt);
}

void PanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, palette().window());
    painter.setPen(QPen(quaternaryText(palette()), 1));
    painter.drawPath(shape);
}

} // namespace kelvara::app
