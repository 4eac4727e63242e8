#include "fervaline_WaveAudioClip.h"

namespace fervaline_engine
{

WaveAudioClip::WaveAudioClip (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id)
    : AudioClipBase (v, t, id, Type::wave)
{
}

WaveAudioClip::~WaveAudioClip()
{
    notifyListenersOfDeletion();
}

juce::String WaveAudioClip::getDescription()
{
    return TRANS ("Audio Clip") + " - \"" + getName() + "\"";
}

} // namespace fervaline_engine
