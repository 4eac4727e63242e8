#include "fervaline_WaveAudioClip.h"
#include "../edit/fervaline_Edit.h"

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

double WaveAudioClip::getSourceLength() const
{
    return AudioFile (edit.findSourceFileForItem (getSourceID())).getLengthInSeconds();
}

juce::int64 WaveAudioClip::getHash() const
{
    return AudioFile (edit.findSourceFileForItem (getSourceID())).getHash();
}

} // namespace fervaline_engine
