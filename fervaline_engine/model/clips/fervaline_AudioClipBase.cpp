#include "fervaline_AudioClipBase.h"
#include "../tracks/fervaline_AudioTrack.h"

namespace fervaline_engine
{

static juce::ValueTree getOrCreateLoopInfoNode (juce::ValueTree& clipState)
{
    return clipState.getOrCreateChildWithName (IDs::LOOPINFO, nullptr);
}

AudioClipBase::AudioClipBase (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id, Type type)
    : Clip (v, t, id, type),
      loopInfo (getOrCreateLoopInfoNode (state), getUndoManager(), true)
{
    mute.referTo (state, IDs::mute, getUndoManager(), false);
    autoTempo.referTo (state, IDs::autoTempo, getUndoManager(), false);
}

AudioClipBase::~AudioClipBase() = default;

bool AudioClipBase::isSuitableForTrack (const Track& t) const
{
    return dynamic_cast<const AudioTrack*> (&t) != nullptr;
}

void AudioClipBase::setMuted (bool b)
{
    if (mute.get() != b)
        mute = b;
}

void AudioClipBase::setAutoTempo (bool b)
{
    if (autoTempo.get() != b)
        autoTempo = b;
}

} // namespace fervaline_engine
