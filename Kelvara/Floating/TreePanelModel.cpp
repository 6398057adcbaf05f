/*
 * Keeps the tree state the panel displays. The setters share one template that compares, stores
 * and then emits the property's own signal, so writing back an equal value ends there and cannot
 * set off a round of updates.
 */
#include "Kelvara/Floating/TreePanelModel.hpp"

namespace kelvara::app {

namespace {

template <typename Value, typename Signal>
void update(TreePanelModel& model, Value& field, const Value& value, Signal changed)
{
    if (field == value)
        return;
    // Stored before the signal, so a slot that reads the getter already sees the new value.
    field = value;
    emit(model.*changed)();
}

} // namespace

TreePanelModel::TreePanelModel(QObject* parent)
    : QObject(parent)
{
}

void TreePanelModel::setTreeID(std::optional<std::uint32_t> id)
{
    update(*this, treeID_, id, &TreePanelModel::treeIDChanged);
}

void TreePanelModel::setHeight(double height)
{
    update(*this, height_, height, &TreePanelModel::heightChanged);
}

void TreePanelModel::setAtDock(bool atDock)
{
    update(*this, atDock_, atDock, &TreePanelModel::atDockChanged);
}

void TreePanelModel::setBehindDock(bool behind)
{
    update(*this, behindDock_, behind, &TreePanelModel::behindDockChanged);
}

void TreePanelModel::setTopper(std::optional<ChristmasTree::Topper> topper)
{
    update(*this, topper_, topper, &TreePanelModel::topperChanged);
}

void TreePanelModel::setOrnaments(ChristmasTree::Ornaments ornaments)
{
    update(*this, ornaments_, ornaments, &TreePanelModel::ornamentsChanged);
}

} // namespace kelvara::app
