/*
 * Forwards questions and commands about a MIDI-event selection to SelectionManager: the static
 * calls look across the managers, while ManagerRef acts on the one manager it was given. A change
 * of content is passed on as a change of the holding manager, and goes unannounced here when no
 * manager holds the selection.
 */
#include "fervaline_SelectionManagerMidiHost.h"
#include "fervaline_SelectedMidiEvents.h"
#include "../selection/fervaline_SelectionManager.h"

namespace fervaline_engine
{

bool SelectionManagerMidiHost::isHeldByAnyManager (const SelectedMidiEvents& s) const
{
    // The managers' lookups take non-const pointers but only compare them.
    return SelectionManager::findManagerHolding (const_cast<SelectedMidiEvents*> (&s)) != nullptr;
}

void SelectionManagerMidiHost::deselectFromAllManagers (SelectedMidiEvents& s)
{
    SelectionManager::deselectFromAllManagers (&s);
}

void SelectionManagerMidiHost::holdingManagerChanged (SelectedMidiEvents& s)
{
    if (auto* manager = SelectionManager::findManagerHolding (&s))
        manager->changed();
}

void SelectionManagerMidiHost::selectionMarkedChanged (SelectedMidiEvents& s)
{
    holdingManagerChanged (s);
}

void SelectionManagerMidiHost::ManagerRef::selectOnly (SelectedMidiEvents& s)
{
    manager.selectOnly (&s);
}

} // namespace fervaline_engine
