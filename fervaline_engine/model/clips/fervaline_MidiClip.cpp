#include "fervaline_MidiClip.h"
#include "fervaline_TempoSequenceBeatConverter.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../edit/fervaline_Edit.h"
#include "../../midi/fervaline_MidiList.h"

namespace fervaline_engine
{

MidiClip::MidiClip (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id)
    : Clip (v, t, id, Type::midi)
{
    mute.referTo (state, IDs::mute, getUndoManager(), false);
}

MidiClip::~MidiClip()
{
    notifyListenersOfDeletion();
    currentTakeList.reset();
}

juce::String MidiClip::getDescription()
{
    return TRANS ("MIDI Clip") + " - \"" + getName() + "\"";
}

bool MidiClip::isSuitableForTrack (const Track& t) const
{
    return dynamic_cast<const AudioTrack*> (&t) != nullptr;
}

void MidiClip::setMuted (bool b)
{
    if (mute.get() != b)
        mute = b;
}

MidiList& MidiClip::getCurrentTakeList()
{
    auto sequence = state.getChildWithName (IDs::MIDISEQUENCE);

    if (! sequence.isValid())
    {
        sequence = MidiList::createDefaultState();
        state.appendChild (sequence, getUndoManager());
    }

    if (currentTakeList == nullptr || currentTakeList->state != sequence)
    {
        currentTakeList = std::make_unique<MidiList> (sequence, getUndoManager());
        currentTakeList->initialise (getUndoManager());
    }

    return *currentTakeList;
}

void MidiClip::moveStartKeepingEvents (double newStart)
{
    auto& tempo = edit.getTempoSequence();
    auto oldContentStart = getStart() - getOffset();

    setStart (newStart, true, false);

    // The offset cannot go below 0: what it could not take up, the events' beats take.
    auto newContentStart = getStart() - getOffset();
    auto deltaBeats = tempo.timeToBeats (oldContentStart) - tempo.timeToBeats (newContentStart);

    if (deltaBeats != 0.0)
        getCurrentTakeList().moveAllBeatPositions (deltaBeats, getUndoManager());
}

void MidiClip::mergeInMidiSequence (const juce::MidiMessageSequence& sequence, bool keepChannels)
{
    auto& list = getCurrentTakeList();
    TempoSequenceBeatConverter converter (edit.getTempoSequence());
    auto contentStart = getStart() - getOffset();

    if (keepChannels)
    {
        list.importMidiSequenceKeepingChannels (sequence, &converter, getUndoManager(), contentStart);
        return;
    }

    juce::MidiMessageSequence onListChannel (sequence);

    for (auto* e : onListChannel)
        if (e->message.getChannel() > 0)
            e->message.setChannel (list.getMidiChannel());

    onListChannel.updateMatchedPairs();
    list.importMidiSequence (onListChannel, &converter, getUndoManager(), contentStart);
}

} // namespace fervaline_engine
