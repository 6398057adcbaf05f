#include "Kelvara/Panel/PanelScroll.hpp"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace kelvara::app {

namespace {

constexpr int leastHeight = 60; // the middle never shrinks below a few rows

// A thin rounded thumb in the panel's text colour, faint, on no track and without arrow buttons, so the
// bar sits lightly at the panel's edge as the rest of the panel does.
QString thinBarStyle(const QPalette& palette)
{
    const QColor thumb = palette.color(QPalette::WindowText);
    const auto rgba = [](const QColor& colour, double alpha) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(static_cast<int>(alpha * 255));
    };
    return QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 28px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed "
        "{ background: %2; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical "
        "{ height: 0; border: none; background: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(rgba(thumb, 0.3), rgba(thumb, 0.5));
}

} // namespace

PanelScroll::PanelScroll(QWidget* content, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("panelScroll"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The page's own background shows through: no sunken well.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setWidget(content);
    verticalScrollBar()->setStyleSheet(thinBarStyle(palette()));
}

int PanelScroll::contentHeight() const
{
    const QWidget* content = widget();
    if (content == nullptr)
        return 0;
    const int width = viewport()->width() > 0 ? viewport()->width() : content->width();
    const int forWidth = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
    return forWidth > 0 ? forWidth : content->sizeHint().height();
}

QSize PanelScroll::sizeHint() const
{
    // Not QScrollArea's own hint, which stops at a couple of dozen lines.
    const QWidget* content = widget();
    return { content != nullptr ? content->sizeHint().width() : 0, contentHeight() };
}

bool PanelScroll::eventFilter(QObject* watched, QEvent* event)
{
    // What it holds grew or shrank: the page around it lays itself out again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize PanelScroll::minimumSizeHint() const
{
    return { 0, std::min(leastHeight, contentHeight()) };
}

} // namespace kelvara::app
