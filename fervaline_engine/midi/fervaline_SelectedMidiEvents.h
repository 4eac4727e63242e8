#pragma once

#include "fervaline_MidiSelectionHost.h"
#include "fervaline_MidiClipContext.h"
#include "../selection/fervaline_Selectable.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

class MidiNote;
class MidiControllerEvent;
class MidiSysexEvent;

//==============================================================================
/**
    The selected notes or system-exclusive events of one MIDI clip in the MIDI editors (never
    both kinds at once), and the operations that change all of them at once through the clip's
    undo manager.

    An event also counts as selected when the event its source link points to is, so the notes
    of a clip's looped copy follow the selection of the notes they were copied from. Events
    deleted from their list leave every live selection by themselves.

    It is a Selectable, so the selection managers hold it and hear its changes (markChanged)
    and its deletion; the editors also listen to it as a change broadcaster.

    Owned by the editor that made it; holds no event. Message thread only.
*/
class SelectedMidiEvents  : public juce::ChangeBroadcaster,
                            public Selectable
{
public:
    SelectedMidiEvents (MidiClipContext& clip, MidiSelectionHost&);
    ~SelectedMidiEvents() override;

    /** The translated "MIDI Events". */
    juce::String getDescription() const;
    juce::String getDescription() override          { return std::as_const (*this).getDescription(); }

    MidiClipContext& getClip() const noexcept       { return clip; }

    //==============================================================================
    /** True when a manager holds this selection and the note counts as selected. */
    bool isNoteSelected (const MidiNote*) const;
    bool isSysexSelected (const MidiSysexEvent*) const;

    /** Membership alone, without asking the managers. */
    bool containsNote (const MidiNote*) const;
    bool containsSysex (const MidiSysexEvent*) const;

    const juce::Array<MidiNote*>& getSelectedNotes() const noexcept         { return selectedNotes; }
    const juce::Array<MidiSysexEvent*>& getSelectedSysexes() const noexcept { return selectedSysexes; }

    /** Selects a note (alone, unless adding); clears any selected sysex events. */
    void addSelectedEvent (MidiNote*, bool addToSelection);

    /** Selects a sysex event (alone, unless adding); clears any selected notes. */
    void addSelectedSysex (MidiSysexEvent*, bool addToSelection);

    /** Sets or extends the selected notes and makes the manager select this selection. */
    void setSelectedNotes (MidiSelectionHost::Manager&, const juce::Array<MidiNote*>&, bool addToSelection);

    void deselectNote (MidiNote*);
    void deselectSysex (MidiSysexEvent*);

    /** The union of the selected notes' Edit-time ranges; empty at 0 without notes. */
    juce::Range<double> getSelectedTimeRange() const;

    //==============================================================================
    /** Moves the selected notes by a time and a pitch and lengthens them by a time; moves the
        selected sysex events by the time. One undo step per drag. */
    void moveEvents (double deltaTime, double deltaLength, int deltaPitch);

    /** The editors' snap grid: rounds an Edit time to the grid, up with a bias near 1, down with 0. */
    class GridRounder
    {
    public:
        virtual ~GridRounder() = default;
        virtual double roundTimeToGrid (double editTime, double bias) const = 0;
    };

    /** Moves the selected notes one grid step left or right and up or down in pitch. */
    void nudge (const GridRounder&, int leftRight, int upDown);

    void setColourOfSelectedNotes (int colourIndex);
    void setVelocityOfSelectedNotes (int velocity);
    void setLengthOfSelectedNotes (double lengthInBeats);

    //==============================================================================
    /** Called by the selection managers when this selection is selected or deselected. */
    void selectedStateChanged (bool isSelected) override;

    /** Takes an event that left its list out of every live selection. */
    static void eventRemovedFromList (MidiNote&);
    static void eventRemovedFromList (MidiSysexEvent&);
    static void eventRemovedFromList (MidiControllerEvent&) {}

private:
    //==============================================================================
    MidiClipContext& clip;
    MidiSelectionHost& host;
    juce::Array<MidiNote*> selectedNotes;
    juce::Array<MidiSysexEvent*> selectedSysexes;

    void markChangedAndNotify();
    void deselectEverywhereIfEmpty();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectedMidiEvents)
};

} // namespace fervaline_engine
