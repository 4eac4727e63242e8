#include "fervaline_EditClip.h"

namespace fervaline_engine
{

EditClip::EditClip (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id)
    : AudioClipBase (v, t, id, Type::edit)
{
    proxyAllowed = false;
}

EditClip::~EditClip()
{
    notifyListenersOfDeletion();
}

juce::String EditClip::getDescription()
{
    return TRANS ("Edit Clip") + " - \"" + getName() + "\"";
}

} // namespace fervaline_engine
