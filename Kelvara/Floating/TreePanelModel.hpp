#pragma once
// What the tree panel shows of one tree, and the edits its view sends. Each property tells its own
// change, and only when its value really changes.

#include "Engine/Christmas/ChristmasTree.hpp"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace kelvara::app {

namespace TreePanelChange {
struct Size {
    ChristmasTree::Size size;
};
struct Height {
    double height;
};
struct BehindDock {
    bool behind;
};
struct Topper {
    std::optional<ChristmasTree::Topper> topper; // none: no topper
};
struct Toggle {
    ChristmasTree::Ornaments option;
};
struct Surprise { };
struct Remove { };
struct Close { };
} // namespace TreePanelChange

using TreePanelEdit = std::variant<TreePanelChange::Size, TreePanelChange::Height,
    TreePanelChange::BehindDock, TreePanelChange::Topper, TreePanelChange::Toggle, TreePanelChange::Surprise,
    TreePanelChange::Remove, TreePanelChange::Close>;

class TreePanelModel final : public QObject {
    Q_OBJECT
public:
    explicit TreePanelModel(QObject* parent = nullptr);

    std::optional<std::uint32_t> treeID() const { return treeID_; }
    double height() const { return height_; }
    bool atDock() const { return atDock_; }
    bool behindDock() const { return behindDock_; }
    std::optional<ChristmasTree::Topper> topper() const { return topper_; }
    ChristmasTree::Ornaments ornaments() const { return ornaments_; }

    void setTreeID(std::optional<std::uint32_t> id);
    void setHeight(double height);
    void setAtDock(bool atDock);
    void setBehindDock(bool behind);
    void setTopper(std::optional<ChristmasTree::Topper> topper);
    void setOrnaments(ChristmasTree::Ornaments ornaments);

    // Where the view sends the user's edits; does nothing until the controller sets it.
    std::function<void(const TreePanelEdit&)> apply = [](const TreePanelEdit&) {};

signals:
    void treeIDChanged();
    void heightChanged();
    void atDockChanged();
    void behindDockChanged();
    void topperChanged();
    void ornamentsChanged();

private:
    std::optional<std::uint32_t> treeID_;
    double height_ = ChristmasTree::addedHeight;
    bool atDock_ = false;
    bool behindDock_ = false;
    std::optional<ChristmasTree::Topper> topper_;
    ChristmasTree::Ornaments ornaments_;
};

} // namespace kelvara::app
