#include "OutputConnectorComponent.h"
#include "sidebar/PresetDrags.h"
#include "ui/plugins/FilterDragSource.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/plugins/fervaline_FreezePointFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

OutputConnectorComponent::OutputConnectorComponent (Edit& e, Track& t, int index)
    : FilterConnectorComponent (e, &t), insertIndex (index)
{
}

bool OutputConnectorComponent::canAcceptFilter (AudioFilter* f)
{
    return track->canContainPlugin (f);
}

bool OutputConnectorComponent::isInterestedInDragSource (const SourceDetails& details)
{
    auto* source = FilterDragSource::fromDescription (details.description);
    const bool takesTracksPlugins = dynamic_cast<AudioTrack*> (track) != nullptr || dynamic_cast<FolderTrack*> (track) != nullptr;

    if (source == nullptr)
        return takesTracksPlugins && slotTakesDrop() && isPresetDragOfKind (details.description, PresetKind::plugins);

    // A freeze point goes anywhere on a track, but a copy of one only where there is none yet.
    if (auto carried = source->getFilter (edit, 0, false); dynamic_cast<FreezePointFilter*> (carried.get()) != nullptr)
        return ! (source->isCopying() && hasFreezePoint (*track));

    return slotTakesDrop() && takesTracksPlugins;
}

bool OutputConnectorComponent::hasFreezePoint (const Track& t)
{
    for (auto* f : t.getPluginList().getFilters())
        if (f->getPluginType() == FreezePointFilter::getPluginName())
            return true;

    return false;
}

bool OutputConnectorComponent::slotTakesDrop() const
{
    auto* atSlot = track->getPluginList().getFilters()[insertIndex];

    if (atSlot == nullptr)
        return true;

    // Frozen plug-ins take nothing in front of them; in front of the freeze point itself only
    // while the track is not frozen on its own.
    if (dynamic_cast<FreezePointFilter*> (atSlot) != nullptr)
        if (auto* audioTrack = dynamic_cast<AudioTrack*> (track))
            return ! audioTrack->isFrozen (Track::individualFreeze);

    return ! atSlot->isFrozen();
}

void OutputConnectorComponent::insertFilter (const AudioFilter::Ptr& filter, bool selectAfterwards)
{
    if (filter == nullptr)
        return;

    // A moved freeze point unfreezes the track it leaves; the keeper freezes the new one.
    auto keeper = FreezePointFilter::createFreezeStateKeeper (filter.get());

    auto& list = track->getPluginList();
    const bool full = list.size() >= list.getMaximumNumFilters();

    if (full || ! track->canContainPlugin (filter.get()))
    {
        ApplicationServices::get().showBubbleMessageAt (TRANS ("Can't insert that type of filter here!"), this, {}, 0);
        return;
    }

    auto* windowSelection = SelectionManager::findSelectionManager (this);
    const bool select = selectAfterwards || (windowSelection != nullptr && windowSelection->isSelected (filter.get()));

    // The list takes the plug-in out of wherever it is in the same step, counting the index in
    // the chain as it is now; a plug-in it refuses stays where it was.
    list.insertFilterAndSelect (filter, insertIndex, select ? windowSelection : nullptr);

    checkForSynthWarnings();
    edit.startUndoTransactionTimer();

    if (keeper != nullptr)
        keeper->restoreFreezeState();
}

//==============================================================================
bool OutputConnectorComponent::isSynthesizer (const AudioFilter& f)
{
    return f.takesMidiInput() && ! f.takesAudioInput();
}

juce::String OutputConnectorComponent::getSynthWarning (const juce::Array<bool>& chain, bool isAudioTrack,
                                                        bool outputsToWaveDevice)
{
    int synths = 0, before = 0;

    // From the last to the first: what is counted after the last synthesizer met lies before it.
    for (int i = chain.size(); --i >= 0;)
    {
        if (chain.getUnchecked (i))
        {
            ++synths;
            before = 0;
        }
        else
        {
            ++before;
        }
    }

    if (synths != 1 || ! isAudioTrack)
        return {};

    if (! outputsToWaveDevice)
        return TRANS ("This track contains a synthesizer but doesn't output to a wave device, so the synth may not be audible");

    if (before > 0)
        return TRANS ("This track contains a synthesizer after some other filters - these filters may not have any effect on the sound");

    return {};
}

void OutputConnectorComponent::checkForSynthWarnings()
{
    auto* audioTrack = dynamic_cast<AudioTrack*> (track);

    if (audioTrack == nullptr)
        return;

    const bool toWave = audioTrack->getOutput().reachesAudioDevice();
    juce::Array<bool> synths;

    for (auto* f : track->getPluginList().getFilters())
        synths.add (isSynthesizer (*f));

    auto warning = getSynthWarning (synths, true, toWave);

    if (warning.isNotEmpty())
        ApplicationServices::get().showBubbleMessageAt (warning, this, {}, 0);
}
