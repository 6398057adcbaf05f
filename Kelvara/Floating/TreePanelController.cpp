/*
 * Runs the small panel that edits one tree in an overlay's world. Showing it binds the model to a
 * tree id, copies the tree's values into the model and places the window beside the tree. Edits
 * travel back through the model's apply callback into the world, after which the values are copied
 * again, so the panel shows what the world holds rather than what was asked for. The overlay is
 * kept as a plain pointer, so forget() must be called before it is destroyed.
 */
#include "Kelvara/Floating/TreePanelController.hpp"

#include "Engine/Christmas/TreeState.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Floating/OutsideClicks.hpp"
#include "Kelvara/Floating/TreePanelView.hpp"
#include "Kelvara/Floating/TreePanelWindow.hpp"
#include "Kelvara/Overlay/ScreenOverlay.hpp"

#include <QPointer>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

// The pointer leads into the world's own list of trees, so look the tree up again by id after an
// edit instead of keeping it.
const ChristmasTree* findTree(Simulation& world, std::uint32_t id)
{
    const std::optional<std::size_t> index = treeIndex(world, id);
    return index ? &world.treeState.trees[*index] : nullptr;
}

// Joins several lambdas into one object whose call operator is chosen by argument type, for
// std::visit. A change type that no lambda accepts is a compile error.
template <class... Cases> struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases> Overloaded(Cases...) -> Overloaded<Cases...>;

} // namespace

TreePanelController::TreePanelController(platform::ClickMonitor* clicks, QObject* parent)
    : QObject(parent)
    , clicks_(clicks)
{
}

TreePanelController::~TreePanelController()
{
    // Going through hide() leaves the window to deleteLater, where panel_'s own destructor would
    // delete it on the spot, perhaps during one of its events.
    hide();
}

PanelSize TreePanelController::fittingSize(const TreePanelView& content)
{
    const int height = content.heightForWidth(TreePanelView::panelWidth);
    // heightForWidth() gives -1 when the content has no width-dependent height; the size hint's
    // height is used then.
    return { double(TreePanelView::panelWidth), double(height > 0 ? height : content.sizeHint().height()) };
}

void TreePanelController::show(
    std::uint32_t treeID, ScreenOverlay& view, const kelvara::Rect& treeBox, const PanelScreen& screen)
{
    // Any open panel is closed before the model is bound to the new tree.
    hide();
    view_ = &view;
    model_.setTreeID(treeID);
    model_.apply = [self = QPointer(this)](const TreePanelEdit& edit) {
        if (self)
            self->apply(edit);
    };
    // If the tree no longer exists, no window is built.
    if (!sync())
        return;

    auto panel = std::make_unique<TreePanelWindow>();
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new TreePanelView(model_);
    layout->addWidget(content);
    const PanelSize size = fittingSize(*content);
    panel->present(FloatingPlacement::treePanelOrigin(screen.visibleFrame, size, treeBox), size, screen.flip,
        TreePanelView::cornerRadius);
    // The dock section comes and goes while the panel is open (the tree is dragged onto or off the
    // dock): the panel takes the content's new height, placed by the same rule. Connected after the
    // view, so the section has already been shown or hidden.
    connect(&model_, &TreePanelModel::atDockChanged, panel.get(), [this, content, treeBox, screen] {
        const PanelSize fitted = fittingSize(*content);
        // The fitted height is a double and the window's an int, so it is rounded first; an equal
        // height leaves the window alone.
        if (panel_ && std::lround(fitted.height) != panel_->height())
            panel_->present(FloatingPlacement::treePanelOrigin(screen.visibleFrame, fitted, treeBox), fitted,
                screen.flip, TreePanelView::cornerRadius);
    });
    panel_ = std::move(panel);
    // This needs *panel_, so it comes after the move above.
    monitors_ = std::make_unique<OutsideClicks>(clicks_, *panel_, [self = QPointer(this)] {
        if (self)
            self->hide();
    });
}

void TreePanelController::hide()
{
    // The click watcher refers to the panel, so it goes first. With panel_ empty the rest is
    // skipped, which makes repeated calls harmless.
    monitors_.reset();
    if (!panel_)
        return;
    // An edit from a button inside the panel may close it: the window goes after that event.
    TreePanelWindow* panel = panel_.release();
    panel->hide();
    panel->deleteLater();
}

void TreePanelController::forget(const ScreenOverlay& view)
{
    // Another overlay going away must not close a panel that belongs to this one.
    if (view_ != &view)
        return;
    hide();
    view_ = nullptr;
}

void TreePanelController::refresh()
{
    if (!panel_)
        return;
    const std::optional<std::uint32_t> id = model_.treeID();
    // The panel closes once its tree can no longer be edited in place: the snow play is melting,
    // or the tree is gone, hidden or not standing.
    if (view_ == nullptr || view_->world().snowPlayMelts || !id) {
        hide();
        return;
    }
    const ChristmasTree* tree = findTree(view_->world(), *id);
    if (tree == nullptr || tree->state != ChristmasTree::State::standing || tree->hidden) {
        hide();
        return;
    }
    sync();
}

// Returns false, with the model untouched, when there is no overlay, no id or no such tree.
bool TreePanelController::sync()
{
    const std::optional<std::uint32_t> id = model_.treeID();
    if (view_ == nullptr || !id)
        return false;
    const ChristmasTree* tree = findTree(view_->world(), *id);
    if (tree == nullptr)
        return false;
    model_.setHeight(tree->height);
    // A change here can emit atDockChanged, which resizes an open panel.
    model_.setAtDock(tree->state == ChristmasTree::State::standing && tree->surfaceID == dockWindowID);
    model_.setBehindDock(tree->behindDock);
    model_.setTopper(tree->topper);
    model_.setOrnaments(tree->ornaments);
    return true;
}

void TreePanelController::apply(const TreePanelEdit& edit)
{
    const std::optional<std::uint32_t> treeID = model_.treeID();
    if (view_ == nullptr || !treeID)
        return;
    Simulation& world = view_->world();
    const std::uint32_t id = *treeID;
    std::visit(Overloaded {
                   [&](const TreePanelChange::Size& change) {
                       // Each editTree call fills in one of the four optional values and leaves
                       // the others empty.
                       editTree(world, id, change.size, std::nullopt, std::nullopt, std::nullopt);
                       sync();
                   },
                   [&](const TreePanelChange::Height& change) {
                       editTree(world, id, std::nullopt, change.height, std::nullopt, std::nullopt);
                       sync();
                   },
                   [&](const TreePanelChange::BehindDock& change) {
                       setTreeBehindDock(world, id, change.behind);
                       sync();
                   },
                   [&](const TreePanelChange::Topper& change) {
                       editTree(world, id, std::nullopt, std::nullopt, change.topper, std::nullopt);
                       sync();
                   },
                   [&](const TreePanelChange::Toggle& change) {
                       const ChristmasTree* tree = findTree(world, id);
                       if (tree == nullptr)
                           return;
                       // The set is changed on a copy and handed over whole: with a star option
                       // absent, the first toggle adds it and the second removes it.
                       ChristmasTree::Ornaments ornaments = tree->ornaments;
                       if (!ornaments.contains(change.option))
                           ornaments.insert(change.option);
                       else
                           ornaments.remove(change.option);
                       editTree(world, id, std::nullopt, std::nullopt, std::nullopt, ornaments);
                       sync();
                   },
                   [&](const TreePanelChange::Surprise&) {
                       shuffleTreeDecorations(world, id);
                       sync();
                   },
                   [&](const TreePanelChange::Remove&) {
                       removeTree(world, id);
                       // The tree has gone, so the panel closes instead of syncing.
                       hide();
                   },
                   [&](const TreePanelChange::Close&) { hide(); },
               },
        edit);
}

} // namespace kelvara::app
