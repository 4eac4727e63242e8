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
    fadeIn.referTo (state, IDs::fadeIn, getUndoManager(), 0.0);
    fadeOut.referTo (state, IDs::fadeOut, getUndoManager(), 0.0);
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

void AudioClipBase::setFadeIn (double seconds)
{
    seconds = seconds > 0.0 ? seconds : 0.0;

    if (fadeIn.get() != seconds)
        fadeIn = seconds;
}

void AudioClipBase::setFadeOut (double seconds)
{
    seconds = seconds > 0.0 ? seconds : 0.0;

    if (fadeOut.get() != seconds)
        fadeOut = seconds;
}

static double getFittedFade (double fade, double otherFade, double length)
{
    fade = juce::jmax (0.0, fade);
    auto total = fade + juce::jmax (0.0, otherFade);

    if (total > length && total > 0.0)
        return fade * juce::jmax (0.0, length) / total;

    return fade;
}

double AudioClipBase::getFadeIn() const     { return getFittedFade (fadeIn.get(), fadeOut.get(), getLength()); }
double AudioClipBase::getFadeOut() const    { return getFittedFade (fadeOut.get(), fadeIn.get(), getLength()); }

} // namespace fervaline_engine
