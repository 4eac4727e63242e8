#include "fervaline_AudioTrack.h"
#include "fervaline_FolderTrack.h"
#include "../edit/fervaline_Edit.h"

namespace fervaline_engine
{

AudioTrack::AudioTrack (Edit& e, const juce::ValueTree& v)
    : ClipTrack (e, v, audioTrackKind, 50.0, 13.0, 2000.0)
{
    muted.referTo (state, IDs::mute, nullptr, false);
    soloed.referTo (state, IDs::solo, nullptr, false);
    soloIsolated.referTo (state, IDs::soloIsolate, nullptr, false);
    frozen.referTo (state, IDs::frozen, nullptr, false);
    frozenIndividually.referTo (state, IDs::frozenIndividually, nullptr, false);
}

AudioTrack::~AudioTrack()
{
    notifyListenersOfDeletion();
}

juce::String AudioTrack::getName()
{
    auto n = Track::getName();

    if (n.isEmpty())
        return TRANS ("Track") + " " + juce::String (getAudioTrackNumber());

    return n;
}

juce::String AudioTrack::getDescription()
{
    return TRANS ("Track") + " - \"" + getName() + "\"";
}

bool AudioTrack::isMuted (bool includeParents) const
{
    return isSetHereOrInParentFolder (muted.get(), includeParents, &Track::isMuted);
}

bool AudioTrack::isSolo (bool includeParents) const
{
    return isSetHereOrInParentFolder (soloed.get(), includeParents, &Track::isSolo);
}

bool AudioTrack::isSoloIsolate (bool includeParents) const
{
    return isSetHereOrInParentFolder (soloIsolated.get(), includeParents, &Track::isSoloIsolate);
}

void AudioTrack::setMute (bool b)           { if (muted.get() != b) muted = b; }
void AudioTrack::setSolo (bool b)           { if (soloed.get() != b) soloed = b; }
void AudioTrack::setSoloIsolate (bool b)    { if (soloIsolated.get() != b) soloIsolated = b; }

bool AudioTrack::isFrozen (int freezeType) const
{
    switch (freezeType)
    {
        case groupFreeze:       return frozen.get();
        case individualFreeze:  return frozenIndividually.get();
        default:                return frozen.get() || frozenIndividually.get();
    }
}

void AudioTrack::setFrozen (bool b, int freezeType)
{
    if (freezeType == groupFreeze || freezeType == anyFreeze)
        if (frozen.get() != b)
            frozen = b;

    if (freezeType == individualFreeze || freezeType == anyFreeze)
        if (frozenIndividually.get() != b)
            frozenIndividually = b;
}

int AudioTrack::getAudioTrackNumber() const
{
    int n = 0, result = 0;

    edit.forEachTrack ([&] (Track& t)
    {
        if (dynamic_cast<AudioTrack*> (&t) != nullptr)
        {
            ++n;

            if (&t == this)
            {
                result = n;
                return false;
            }
        }

        return true;
    });

    return result;
}

} // namespace fervaline_engine
