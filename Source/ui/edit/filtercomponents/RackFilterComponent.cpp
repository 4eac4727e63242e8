#include "RackFilterComponent.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

RackFilterComponent::RackFilterComponent (RackFilter& rack, SelectionManager& sm)
    : TextOnlyFilterComponent (rack, sm, &rackFilterBackground, 0.12f, true)
{
}

RackFilterComponent::~RackFilterComponent() = default;

RackFilter* RackFilterComponent::getRack() const
{
    return dynamic_cast<RackFilter*> (getFilter());
}

void RackFilterComponent::showContextMenu (juce::PopupMenu& menu)
{
    TextOnlyFilterComponent::showContextMenu (menu);

    auto* rack = getRack();

    if (rack == nullptr)
        return;

    addSeparatorIfNeeded (menu);

    menu.addItem (replaceWithPluginsItem, TRANS ("Replace rack with plugins"));

    juce::PopupMenu inside;
    const auto filters = rack->getFiltersInRack();

    for (int i = 0; i < juce::jmin (filters.size(), maxSelectablePlugins); ++i)
        inside.addItem (selectPluginBaseID + i, filters.getUnchecked (i)->getName());

    menu.addSubMenu (TRANS ("Select one of the plugins in this rack"), inside, true);
}

void RackFilterComponent::performMenuItem (int itemID)
{
    if (itemID == replaceWithPluginsItem)
    {
        if (auto* rack = getRack())
            rack->replaceWithPlugins (&getSelectionManager());
    }
    else if (itemID >= selectPluginBaseID && itemID < selectPluginBaseID + maxSelectablePlugins)
    {
        selectPluginInRack (itemID - selectPluginBaseID);
    }
    else
    {
        TextOnlyFilterComponent::performMenuItem (itemID);
    }
}

void RackFilterComponent::selectPluginInRack (int index)
{
    auto* rack = getRack();

    // The rack may have lost plug-ins while the menu was open.
    auto* chosen = rack != nullptr ? rack->getFiltersInRack()[index] : nullptr;

    if (chosen == nullptr)
        return;

    // Lets the window state's own timer open the plug-in's window again.
    if (auto* hosted = dynamic_cast<VSTPlugin*> (chosen))
        hosted->getWindowState().closedByUser = false;

    getSelectionManager().selectOnly (chosen);
}

void RackFilterComponent::userPressedMouse (const juce::MouseEvent& e)
{
    TextOnlyFilterComponent::userPressedMouse (e);

    if (auto* rack = getRack(); rack != nullptr && isSelectedInManager())
        if (auto* type = rack->getRackType(); type != nullptr && type->windowState != nullptr)
            type->windowState->toggleWindowForClick (e.getNumberOfClicks(), e.eventTime.toMilliseconds());
}
