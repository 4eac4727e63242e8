#include "fervaline_StepClip.h"
#include "../tracks/fervaline_AudioTrack.h"

namespace fervaline_engine
{

StepClip::StepClip (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id)
    : Clip (v, t, id, Type::step)
{
    mute.referTo (state, IDs::mute, getUndoManager(), false);
}

StepClip::~StepClip()
{
    notifyListenersOfDeletion();
}

juce::String StepClip::getDescription()
{
    return TRANS ("Step Clip") + " - \"" + getName() + "\"";
}

bool StepClip::isSuitableForTrack (const Track& t) const
{
    return dynamic_cast<const AudioTrack*> (&t) != nullptr;
}

void StepClip::setMuted (bool b)
{
    if (mute.get() != b)
        mute = b;
}

} // namespace fervaline_engine
