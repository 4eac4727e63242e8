#pragma once

namespace fervaline_engine
{

class SelectedMidiEvents;

//==============================================================================
/**
    The selection managers, as a MIDI-event selection sees them: who holds it, how it is
    selected and deselected, and how a holder is told of a change.

    The application's selection system implements this for the MIDI editors (a SelectionManager
    holding the selection as a Selectable); tests implement it with a plain flag. Message
    thread only.
*/
class MidiSelectionHost
{
public:
    virtual ~MidiSelectionHost() = default;

    /** One selection manager, as `SelectedMidiEvents::setSelectedNotes` selects into it. */
    class Manager
    {
    public:
        virtual ~Manager() = default;

        /** Makes the selection this manager's only selected object. */
        virtual void selectOnly (SelectedMidiEvents&) = 0;
    };

    /** True when some selection manager holds the selection. */
    virtual bool isHeldByAnyManager (const SelectedMidiEvents&) const = 0;

    /** Deselects it from every manager (the manager calls selectedStateChanged (false)). */
    virtual void deselectFromAllManagers (SelectedMidiEvents&) = 0;

    /** The manager holding the selection, if any, counts a change and sends its change message. */
    virtual void holdingManagerChanged (SelectedMidiEvents&) = 0;

    /** Told after the selection changed; it has already marked itself changed as a Selectable. */
    virtual void selectionMarkedChanged (SelectedMidiEvents&) {}

    /** The selection is being deleted; the selection managers have already dropped it. */
    virtual void selectionDeleted (SelectedMidiEvents&) {}
};

} // namespace fervaline_engine
