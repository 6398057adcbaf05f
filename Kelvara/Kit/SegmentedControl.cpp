/*
 * Lays out one checkable button per title and keeps track of the selected one. A click first goes
 * through setSelected and is then reported with activated, so a listener already finds the new
 * selection in place.
 */
#include "Kelvara/Kit/SegmentedControl.hpp"

#include <QHBoxLayout>
#include <QToolButton>

namespace kelvara::app {

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const QString& title : titles) {
        auto* button = new QToolButton(this);
        button->setText(title);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setMinimumHeight(24);
        // Taken before the button is added, so it equals the button's place in buttons_: 0 for the
        // first.
        const int index = static_cast<int>(buttons_.size());
        connect(button, &QToolButton::clicked, this, [this, index] {
            // The click has already toggled the button, which unchecks a segment that was
            // selected; this checks it again.
            setSelected(index);
            emit activated(index);
        });
        row->addWidget(button);
        buttons_.push_back(button);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedControl::setSelected(std::optional<int> index)
{
    // With three segments, −1 and 3 both end as no selection.
    if (index && (*index < 0 || *index >= count()))
        index.reset();
    selected_ = index;
    for (int i = 0; i < count(); ++i)
        buttons_[static_cast<std::size_t>(i)]->setChecked(index && *index == i);
}

} // namespace kelvara::app
