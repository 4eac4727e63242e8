#include "fervaline_MidiClip.h"
#include "../tracks/fervaline_AudioTrack.h"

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

} // namespace fervaline_engine
