#pragma once

#include "fervaline_MidiSelectionHost.h"

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class SelectionManager;

//==============================================================================
/**
    The MIDI-event selections' view of the real selection managers: a selection is held when
    some SelectionManager holds it as a Selectable, and is deselected from all of them at once.
    Its change and deletion notices reach the managers through the Selectable itself.

    Holds no state, so one instance can serve every MIDI editor; owned by the editors' owner.
    Message thread only.
*/
class SelectionManagerMidiHost  : public MidiSelectionHost
{
public:
    SelectionManagerMidiHost() = default;

    bool isHeldByAnyManager (const SelectedMidiEvents&) const override;
    void deselectFromAllManagers (SelectedMidiEvents&) override;
    void holdingManagerChanged (SelectedMidiEvents&) override;

    /** Other events are another selection for the manager's listeners (the properties pane
        rebuilds its rows for them): the holding manager counts a change. */
    void selectionMarkedChanged (SelectedMidiEvents&) override;

    //==============================================================================
    /** One SelectionManager as `SelectedMidiEvents::setSelectedNotes` selects into it. Refers to
        the manager, which must outlive it. */
    class ManagerRef  : public MidiSelectionHost::Manager
    {
    public:
        explicit ManagerRef (SelectionManager& m) noexcept  : manager (m) {}

        void selectOnly (SelectedMidiEvents&) override;

    private:
        SelectionManager& manager;

        JUCE_DECLARE_NON_COPYABLE (ManagerRef)
    };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectionManagerMidiHost)
};

} // namespace fervaline_engine
