#include "fervaline_FolderTrack.h"
#include "../edit/fervaline_Edit.h"
#include "../../plugins/fervaline_AudioFilter.h"

namespace fervaline_engine
{

FolderTrack::FolderTrack (Edit& e, const juce::ValueTree& v)
    : Track (e, v, folderTrackKind, 50.0, 13.0, 2000.0)
{
    muted.referTo (state, IDs::mute, nullptr, false);
    soloed.referTo (state, IDs::solo, nullptr, false);
    soloIsolated.referTo (state, IDs::soloIsolate, nullptr, false);
}

FolderTrack::~FolderTrack()
{
    notifyListenersOfDeletion();
}

juce::String FolderTrack::getName()
{
    auto n = Track::getName();
    return n.isNotEmpty() ? n : TRANS ("Folder");
}

juce::String FolderTrack::getDescription()
{
    return (containsProcessingPlugins() ? TRANS ("Submix") : TRANS ("Folder")) + " - \"" + getName() + "\"";
}

bool FolderTrack::isMuted (bool includeParents) const
{
    return isSetHereOrInParentFolder (muted.get(), includeParents, &Track::isMuted);
}

bool FolderTrack::isSolo (bool includeParents) const
{
    return isSetHereOrInParentFolder (soloed.get(), includeParents, &Track::isSolo);
}

bool FolderTrack::isSoloIsolate (bool includeParents) const
{
    return isSetHereOrInParentFolder (soloIsolated.get(), includeParents, &Track::isSoloIsolate);
}

void FolderTrack::setMute (bool b)          { if (muted.get() != b) muted = b; }
void FolderTrack::setSolo (bool b)          { if (soloed.get() != b) soloed = b; }
void FolderTrack::setSoloIsolate (bool b)   { if (soloIsolated.get() != b) soloIsolated = b; }

bool FolderTrack::containsProcessingPlugins() const
{
    juce::Array<AudioFilter*> plugins;
    getAllPlugins (plugins);

    for (auto* p : plugins)
    {
        auto t = p->getPluginType();

        if (t != "vca" && t != "text")
            return true;
    }

    return false;
}

void FolderTrack::invalidateCollectionClips()
{
    for (auto* f = this; f != nullptr; f = f->getParentFolderTrack())
        f->collectionClipsInvalid = true;
}

} // namespace fervaline_engine
