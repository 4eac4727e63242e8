/*
 * Notices when a freeze point changes place in its track's plug-in list and has the track's
 * individual freeze made again. The position check compares the present index with the one stored
 * last. A keeper made before a move remembers the old track and whether it was frozen; restored
 * after the move, it may request a freeze for the new track and then runs the same position check.
 */
#include "fervaline_FreezePointFilter.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/tracks/fervaline_AudioTrack.h"
#include "../utilities/fervaline_GlobalFunctions.h"
#include "../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

FreezePointFilter::FreezePointFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
}

FreezePointFilter::~FreezePointFilter() = default;

juce::ValueTree FreezePointFilter::createState()
{
    juce::ValueTree v (IDs::FILTER);
    v.setProperty (IDs::type, getPluginName(), nullptr);
    return v;
}

AudioTrack* FreezePointFilter::findOwningAudioTrack() const
{
    // Only a plug-in of the track's own chain counts: a clip's chain is found through its track too.
    if (getOwnerClip() != nullptr)
        return nullptr;

    return dynamic_cast<AudioTrack*> (findOwningTrack());
}

void FreezePointFilter::updateFreezePoint()
{
    auto* track = findOwningAudioTrack();

    if (track == nullptr)
        return;

    ownerTrackID = track->itemID;
    const auto index = track->getPluginList().getFilters().indexOf (this);

    if (index == lastIndex)
        return;

    // An index of -1 means no position has been recorded yet, so the first check just stores one.
    // A later move from 2 to 4 on an individually frozen track gets past this test.
    if (lastIndex != -1 && track->isFrozen (Track::individualFreeze) && ! edit.isLoading())
    {
        {
            // The guard covers just the unfreezing; its scope ends before the new freeze is
            // requested.
            const AudioTrack::ScopedFreezePointUpdate guard (*track);
            track->setFrozen (false, Track::individualFreeze);
        }

        track->markChanged();
        track->requestIndividualFreeze();
    }

    lastIndex = index;
}

//==============================================================================
FreezePointFilter::FreezeStateKeeper::FreezeStateKeeper (FreezePointFilter& f)
    : freezePoint (&f)
{
    if (auto* track = f.findOwningAudioTrack())
    {
        ownerTrackID = track->itemID;
        wasFrozen = track->isFrozen (Track::individualFreeze);
    }
}

std::unique_ptr<FreezePointFilter::FreezeStateKeeper> FreezePointFilter::createFreezeStateKeeper (AudioFilter* f)
{
    if (auto* fp = dynamic_cast<FreezePointFilter*> (f))
        return std::make_unique<FreezeStateKeeper> (*fp);

    return {};
}

void FreezePointFilter::FreezeStateKeeper::restoreFreezeState()
{
    // A freeze point that came from an unfrozen track brings no freeze with it.
    if (! wasFrozen && ownerTrackID.isValid())
        return;

    // A move within one track fails the ID comparison and is left to the index check below, which
    // refreezes by itself.
    if (auto* track = freezePoint->findOwningAudioTrack())
        if (! track->isFrozen (Track::anyFreeze) && track->itemID != ownerTrackID
             && (bool) GlobalFunctions::getUserSetting (SettingKeys::autoFreeze))
            track->requestIndividualFreeze();

    freezePoint->updateFreezePoint();
}

} // namespace fervaline_engine
