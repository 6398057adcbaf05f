#pragma once
// The tree panel beside a clicked tree: opens it, turns the view's edits into edits of the tree in that
// screen's world and reads the tree back into the model, and closes it when the tree can no longer be
// edited. The model outlives the panel.

#include "Kelvara/Floating/QuoteCardController.hpp"
#include "Kelvara/Floating/TreePanelModel.hpp"

#include <QObject>

#include <cstdint>
#include <memory>

namespace kelvara::platform {
class ClickMonitor;
}

namespace kelvara::app {

class OutsideClicks;
class ScreenOverlay;
class TreePanelView;
class TreePanelWindow;

class TreePanelController final : public QObject {
    Q_OBJECT
public:
    explicit TreePanelController(platform::ClickMonitor* clicks, QObject* parent = nullptr);
    ~TreePanelController() override;

    // Opens the panel for the tree of the view's world, beside the tree's box (y up); no panel when the
    // world has no such tree.
    void show(
        std::uint32_t treeID, ScreenOverlay& view, const kelvara::Rect& treeBox, const PanelScreen& screen);
    void hide();
    // Closes the panel when its tree can no longer be edited, else brings the model up to date.
    void refresh();
    void apply(const TreePanelEdit& edit);
    // Reads the tree into the model; false when there is none to read.
    bool sync();
    // The view is going: the panel goes with it, and nothing reaches its world any more.
    void forget(const ScreenOverlay& view);

    TreePanelModel& model() { return model_; }
    TreePanelWindow* panel() const { return panel_.get(); }
    const ScreenOverlay* view() const { return view_; }

private:
    // The panel's size for its content: the fixed width and the content's height at that width.
    static PanelSize fittingSize(const TreePanelView& content);

    platform::ClickMonitor* clicks_;
    TreePanelModel model_;
    ScreenOverlay* view_ = nullptr;
    std::unique_ptr<TreePanelWindow> panel_;
    std::unique_ptr<OutsideClicks> monitors_;
};

} // namespace kelvara::app
