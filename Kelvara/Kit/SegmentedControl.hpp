#pragma once
// A row of segments of which at most one is selected; it may show none. The selection is set by hand
// (no exclusive group), and a click on the selected segment still reports.

#include <QWidget>

#include <optional>
#include <vector>

class QToolButton;

namespace kelvara::app {

class SegmentedControl final : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(buttons_.size()); }
    QToolButton& segment(int index) { return *buttons_.at(static_cast<std::size_t>(index)); }
    std::optional<int> selected() const { return selected_; }
    // Shows the selection without reporting it; none or an index out of range clears it.
    void setSelected(std::optional<int> index);

signals:
    // The user clicked a segment (also the one already selected).
    void activated(int index);

private:
    std::vector<QToolButton*> buttons_;
    std::optional<int> selected_;
};

} // namespace kelvara::app
