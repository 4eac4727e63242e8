/*
 * Holds the notes or sysex events picked in one clip as raw pointers and applies edits to them
 * with the clip's undo manager. Changes to the lists are announced to listeners and to the host,
 * which can call back into selectedStateChanged and empty both lists. A static list of live
 * selections lets eventRemovedFromList take an event out wherever it is held, which has to happen
 * before the event is deleted.
 */
#include "fervaline_SelectedMidiEvents.h"
#include "fervaline_MidiList.h"
#include "../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

namespace
{
    // Every live selection, so that a list can take its deleted events out of them.
    juce::Array<SelectedMidiEvents*>& getLiveSelections()
    {
        static juce::Array<SelectedMidiEvents*> selections;
        return selections;
    }

    // An event matches by address, by sharing the same state node, or by having been copied from a
    // selected node, so an event of a derived list counts as selected when its source is. The
    // isValid test keeps an event without a source from matching through two invalid trees, which
    // compare equal.
    template <typename EventType>
    bool countsAsSelected (const juce::Array<EventType*>& selected, const EventType* e)
    {
        if (e == nullptr)
            return false;

        for (auto* s : selected)
            if (s == e || s->state == e->state || (e->sourceState.isValid() && s->state == e->sourceState))
                return true;

        return false;
    }
}

SelectedMidiEvents::SelectedMidiEvents (MidiClipContext& c, MidiSelectionHost& h)
    : clip (c), host (h)
{
    JUCE_ASSERT_MESSAGE_THREAD
    getLiveSelections().add (this);
}

SelectedMidiEvents::~SelectedMidiEvents()
{
    // Listeners and managers must still see a whole selection.
    notifyListenersOfDeletion();
    getLiveSelections().removeFirstMatchingValue (this);
    host.selectionDeleted (*this);
}

juce::String SelectedMidiEvents::getDescription() const
{
    return TRANS ("MIDI Events");
}

//==============================================================================
bool SelectedMidiEvents::isNoteSelected (const MidiNote* note) const
{
    // Being in the list is not enough: a selection that no manager holds reports nothing as
    // selected, while containsNote looks at the list alone.
    return note != nullptr && host.isHeldByAnyManager (*this) && containsNote (note);
}

bool SelectedMidiEvents::isSysexSelected (const MidiSysexEvent* event) const
{
    return event != nullptr && host.isHeldByAnyManager (*this) && containsSysex (event);
}

bool SelectedMidiEvents::containsNote (const MidiNote* note) const
{
    return countsAsSelected (selectedNotes, note);
}

bool SelectedMidiEvents::containsSysex (const MidiSysexEvent* event) const
{
    return countsAsSelected (selectedSysexes, event);
}

void SelectedMidiEvents::markChangedAndNotify()
{
    markChanged();
    host.selectionMarkedChanged (*this);
    sendChangeMessage();
}

void SelectedMidiEvents::deselectEverywhereIfEmpty()
{
    if (selectedNotes.isEmpty() && selectedSysexes.isEmpty())
        host.deselectFromAllManagers (*this);
}

void SelectedMidiEvents::addSelectedEvent (MidiNote* note, bool addToSelection)
{
    if (! addToSelection)
        selectedNotes.clearQuick();

    if (note != nullptr && ! containsNote (note))
        selectedNotes.add (note);

    markChangedAndNotify();

    // The list is empty here after a call with a null note and addToSelection false. Deselecting a
    // held selection comes back through selectedStateChanged (false), which clears the sysex list
    // too.
    if (selectedNotes.isEmpty())
        host.deselectFromAllManagers (*this);

    // Notes and sysex events are not kept selected together, so picking a note drops the sysex
    // events. The notification above went out before this, hence the second one through the
    // holding manager.
    if (! selectedSysexes.isEmpty())
    {
        selectedSysexes.clearQuick();
        host.holdingManagerChanged (*this);
    }
}

void SelectedMidiEvents::addSelectedSysex (MidiSysexEvent* event, bool addToSelection)
{
    if (! addToSelection)
        selectedSysexes.clearQuick();

    if (event != nullptr && ! containsSysex (event))
        selectedSysexes.add (event);

    if (selectedSysexes.isEmpty())
        host.deselectFromAllManagers (*this);

    markChangedAndNotify();

    if (! selectedNotes.isEmpty())
    {
        selectedNotes.clearQuick();
        host.holdingManagerChanged (*this);
    }
}

void SelectedMidiEvents::setSelectedNotes (MidiSelectionHost::Manager& manager,
                                           const juce::Array<MidiNote*>& notes, bool addToSelection)
{
    // Adding skips nulls and notes that already count as selected, but notifies even if nothing
    // was new. Replacing notifies only when the array differs in content or order from the current
    // one, and it keeps duplicates.
    if (addToSelection)
    {
        for (auto* n : notes)
            if (n != nullptr && ! containsNote (n))
                selectedNotes.add (n);

        markChangedAndNotify();
    }
    else if (notes != selectedNotes)
    {
        selectedNotes = notes;
        selectedNotes.removeAllInstancesOf (nullptr);
        markChangedAndNotify();
    }

    if (! selectedSysexes.isEmpty())
    {
        selectedSysexes.clearQuick();
        host.deselectFromAllManagers (*this);
    }

    if (! selectedNotes.isEmpty())
        manager.selectOnly (*this);
    else
        host.deselectFromAllManagers (*this);
}

void SelectedMidiEvents::deselectNote (MidiNote* note)
{
    // Removal goes by address alone, unlike containsNote, so a derived copy of a selected note
    // removes nothing. All instances go, since a replaced list may hold a note twice.
    selectedNotes.removeAllInstancesOf (note);
    markChangedAndNotify();
    deselectEverywhereIfEmpty();
}

void SelectedMidiEvents::deselectSysex (MidiSysexEvent* event)
{
    selectedSysexes.removeAllInstancesOf (event);
    markChangedAndNotify();
    deselectEverywhereIfEmpty();
}

void SelectedMidiEvents::selectedStateChanged (bool isSelected)
{
    // An empty selection must not stay selected. Testing isSelected also ends the recursion,
    // because the deselection calls this method again with false.
    if (selectedNotes.isEmpty() && selectedSysexes.isEmpty() && isSelected)
        host.deselectFromAllManagers (*this);

    if (! isSelected)
    {
        selectedNotes.clearQuick();
        selectedSysexes.clearQuick();
        markChangedAndNotify();
    }
}

void SelectedMidiEvents::eventRemovedFromList (MidiNote& note)
{
    // The loop runs over a copy, since deselectNote calls out to the host, and a callback that
    // creates or deletes a selection would change the live array. Selections without the note are
    // passed over and send no notification.
    for (auto* s : juce::Array<SelectedMidiEvents*> (getLiveSelections()))
        if (s->selectedNotes.contains (&note))
            s->deselectNote (&note);
}

void SelectedMidiEvents::eventRemovedFromList (MidiSysexEvent& event)
{
    for (auto* s : juce::Array<SelectedMidiEvents*> (getLiveSelections()))
        if (s->selectedSysexes.contains (&event))
            s->deselectSysex (&event);
}

juce::Range<double> SelectedMidiEvents::getSelectedTimeRange() const
{
    if (selectedNotes.isEmpty())
        return {};

    // The union starts from the first note's range, because an empty range lies at 0 and would
    // pull the start there: notes at 4 to 5 and 7 to 8 give 4 to 8, not 0 to 8. Sysex events are
    // not counted.
    auto range = selectedNotes.getFirst()->getEditTimeRange (clip);

    for (auto* n : selectedNotes)
        range = range.getUnionWith (n->getEditTimeRange (clip));

    return range;
}

//==============================================================================
void SelectedMidiEvents::moveEvents (double deltaTime, double deltaLength, int deltaPitch)
{
    FERVALINE_CRASH_TRACER
    auto* um = clip.getUndoManager();
    auto notes = selectedNotes;

    for (auto* n : notes)
    {
        n->setNoteNumber (n->getNoteNumber() + deltaPitch, um);

        auto range = n->getEditTimeRange (clip);
        auto newStartTime = range.getStart() + deltaTime;
        // Shortening stops at zero: a note of 0.5 with a deltaLength of -0.8 gets length 0. Start
        // and end are then converted to beats separately, so the length in beats follows the tempo
        // at the new position.
        auto newLengthTime = juce::jmax (0.0, range.getLength() + deltaLength);
        auto newStartBeat = clip.timeToBeatPosition (newStartTime);
        auto newEndBeat = clip.timeToBeatPosition (newStartTime + newLengthTime);

        n->setStartAndLength (newStartBeat, newEndBeat - newStartBeat, um);
    }

    // A sysex event has no length or pitch, so only deltaTime applies. It moves from its quantised
    // playback time, and a target before beat 0 lands on 0.
    for (auto* s : selectedSysexes)
        s->setBeatPosition (juce::jmax (0.0, clip.timeToBeatPosition (s->getPlaybackTime (clip) + deltaTime)), um);

    clip.restartUndoTransactionTimer();
}

void SelectedMidiEvents::nudge (const GridRounder& grid, int leftRight, int upDown)
{
    FERVALINE_CRASH_TRACER
    auto* um = clip.getUndoManager();

    if (upDown != 0)
        for (auto* n : selectedNotes)
            n->setNoteNumber (n->getNoteNumber() + upDown, um);

    if (leftRight != 0 && ! selectedNotes.isEmpty())
    {
        // The first note in the list, which need not be the earliest, sets the step. The 0.01
        // offset takes a note already on a grid line off it, so that rounding can reach the
        // neighbouring line.
        auto t = selectedNotes.getFirst()->getPlaybackTime (clip);
        auto rounded = leftRight > 0 ? grid.roundTimeToGrid (t + 0.01, 0.9999999999)
                                     : grid.roundTimeToGrid (t - 0.01, 0.0);

        auto& converter = clip.getTimeConverter();
        auto delta = converter.timeToBeats (rounded) - converter.timeToBeats (t);

        // The same delta goes to each note, which keeps their spacing: if the first goes from beat
        // 3.9 to 4, one at 6.5 goes to 6.6 and is not itself rounded.
        for (auto* n : selectedNotes)
            n->setStartAndLength (n->getStartBeat() + delta, n->getLengthBeats(), um);
    }
}

void SelectedMidiEvents::setColourOfSelectedNotes (int colourIndex)
{
    // The index wraps at 256, so 257 is stored as colour 1.
    for (auto* n : selectedNotes)
        n->setColour (colourIndex % 256, clip.getUndoManager());
}

void SelectedMidiEvents::setVelocityOfSelectedNotes (int velocity)
{
    for (auto* n : selectedNotes)
        n->setVelocity (velocity, clip.getUndoManager());
}

void SelectedMidiEvents::setLengthOfSelectedNotes (double lengthInBeats)
{
    // Setting the length also rewrites the start, so a note that began before beat 0 moves to 0.
    for (auto* n : selectedNotes)
        n->setStartAndLength (juce::jmax (0.0, n->getStartBeat()), lengthInBeats, clip.getUndoManager());
}

} // namespace fervaline_engine
