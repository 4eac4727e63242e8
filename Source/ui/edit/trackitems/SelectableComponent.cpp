/*
 * Keeps a component's selected state in line with a selection manager and turns clicks into
 * selection changes. It listens to both the object and the manager; a click updates isSelected at
 * once, while wasSelected waits for the manager's change message.
 */
#include "SelectableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

SelectableComponent::SelectableComponent (Selectable* s, SelectionManager& sm)
    : selectable (s), selectionManager (sm)
{
    isSelected = wasSelected = isSelectedInManager();

    if (selectable != nullptr)
        selectable->addSelectableListener (this);

    selectionManager.addChangeListener (this);
}

SelectableComponent::~SelectableComponent()
{
    selectionManager.removeChangeListener (this);

    // The object may have gone before this component, so the pointer is checked before it is used.
    if (Selectable::isSelectableValid (selectable))
        selectable->removeSelectableListener (this);
}

bool SelectableComponent::isSelectedInManager() const
{
    return selectable != nullptr && selectionManager.isSelected (selectable);
}

void SelectableComponent::userPressedMouse (const juce::MouseEvent& e)
{
    // A forgotten object: a plain click still clears the selection, as it would for a live one.
    if (selectable == nullptr)
    {
        if (! e.mods.isCtrlDown() && ! e.mods.isShiftDown())
        {
            isSelected = false;
            selectionManager.deselectAll();
        }

        return;
    }

    if (e.mods.isCtrlDown() && selectionManager.isSelected (selectable))
    {
        isSelected = false;
        SelectionManager::deselectFromAllManagers (selectable);
        return;
    }

    if (! e.mods.isCtrlDown() && ! e.mods.isShiftDown())
    {
        isSelected = false;
        selectionManager.deselectAll();
    }

    selectionManager.addToSelection (selectable);
    // wasSelected keeps its old value here, so the manager's message still finds a difference and
    // calls selectionStatusChanged.
    isSelected = isSelectedInManager();
}

void SelectableComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const bool now = isSelectedInManager();

    if (now != wasSelected)
    {
        isSelected = wasSelected = now;
        selectionStatusChanged();
    }
}

void SelectableComponent::selectableObjectChanged (Selectable*)
{
    objectChanged();
}

void SelectableComponent::selectableObjectAboutToBeDeleted (Selectable* s)
{
    // From here on isSelectedInManager returns false, so the next manager message reports a
    // selected object as deselected.
    if (s == selectable)
        selectable = nullptr;
}
