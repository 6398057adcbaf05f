#include "Kelvara/Panel/PanelScroll.hpp"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace kelvara::app {

namespace {

constexpr int leastHeight = 60; // the middle never shrinks below a few rows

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
