// A track's own freeze (AudioTrack's freeze members): where the freeze point goes, how the
// freeze file is rendered and played, and how the freeze follows its freeze point.

#include "fervaline_AudioTrack.h"
#include "fervaline_TrackOutput.h"
#include "fervaline_PluginStage.h"
#include "../edit/fervaline_Edit.h"
#include "../export/fervaline_Renderer.h"
#include "../export/fervaline_RendererParameters.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../playback/fervaline_EditPlaybackContext.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../playback/audionodes/fervaline_PlayHeadAudioNode.h"
#include "../../playback/audionodes/fervaline_SidechainSendAudioNode.h"
#include "../../playback/audionodes/fervaline_TrackMutingAudioNode.h"
#include "../../playback/audionodes/fervaline_WaveAudioNode.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../playback/devices/fervaline_InputDeviceInstance.h"
#include "../../plugins/fervaline_FreezePointFilter.h"
#include "../../plugins/fervaline_ScopedPluginDisabler.h"
#include "../../plugins/fervaline_SoloSnapshot.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_ValueTreeAllEventListener.h"

namespace fervaline_engine
{

//==============================================================================
/** Unfreezes the track once its freeze point has gone, and runs the freezes that were asked
    for, each at the next message-thread turn. */
class AudioTrack::FreezeUpdater  : private ValueTreeAllEventListener,
                                   private juce::AsyncUpdater
{
public:
    // JUCE ties a listener to the ValueTree object it was added to, so the updater keeps its own
    // handle to the track's node and adds and removes itself through that same object.
    explicit FreezeUpdater (AudioTrack& t)
        : track (t), listened (t.state)
    {
        listened.addListener (this);
    }

    ~FreezeUpdater() override
    {
        listened.removeListener (this);
        // The listener goes first, so no tree change can trigger a new callback after the pending
        // one is cancelled.
        cancelPendingUpdate();
    }

    void requestFreeze()
    {
        // Requests and tree changes share one async callback and are told apart by their flags, so
        // several requests before the callback lead to one freeze.
        freezeRequested = true;
        triggerAsyncUpdate();
    }

private:
    AudioTrack& track;
    juce::ValueTree listened;
    bool freezeRequested = false, treeChanged = false;

    void valueTreeChanged() override
    {
        // Only a note is taken here. The look at the chain waits for the callback, so a freeze
        // point taken out and put back within one operation counts as still there.
        treeChanged = true;
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        // The flag is cleared before the work, so a request made during the freeze counts as a new
        // one. A request that meets a group-frozen track is dropped, not kept for later.
        if (std::exchange (freezeRequested, false))
            if (! track.isFrozen (groupFreeze))
                track.setFrozen (true, individualFreeze);

        // Tested after the freeze request, because freezing puts in a missing freeze point and the
        // track would otherwise be judged without it.
        if (std::exchange (treeChanged, false))
            if (track.isFrozen (individualFreeze) && ! track.hasFreezePointPlugin())
                track.setFrozen (false, individualFreeze);
    }

    JUCE_DECLARE_NON_COPYABLE (FreezeUpdater)
};

// FreezeUpdater is only declared in the header. Deleting it here, where the class is complete,
// lets the unique_ptr member be used from other source files.
void AudioTrack::FreezeUpdaterDeleter::operator() (FreezeUpdater* u) const   { delete u; }

void AudioTrack::startFreezeUpdater()
{
    freezeUpdater.reset (new FreezeUpdater (*this));
}

void AudioTrack::freezeStateChanged (bool frozenNow)
{
    if (frozenNow)
        freezeTrack();
    else
        unfreezeTrack();
}

void AudioTrack::requestIndividualFreeze()
{
    // Until startFreezeUpdater has run there is nothing to hold the request, and it is ignored.
    if (freezeUpdater != nullptr)
        freezeUpdater->requestFreeze();
}

void AudioTrack::invalidateFreeze()
{
    // Routing refuses loops; the bound keeps a damaged file from walking forever.
    int stepsLeft = 1000;

    for (auto* t = this; t != nullptr && --stepsLeft >= 0; t = t->getOutput().getDestinationTrack())
    {
        // Both states are read before either is changed, so undoing the track's own freeze cannot
        // affect the decision about the group freeze.
        const bool own = t->isFrozen (individualFreeze), group = t->isFrozen (groupFreeze);

        // The starting track may be unfrozen and the walk still goes on. With A into B into C, an
        // unfrozen B ends it, and C keeps its freeze.
        if (t != this && ! own && ! group)
            break;

        if (own)    t->setFrozen (false, individualFreeze);
        if (group)  t->setFrozen (false, groupFreeze);
    }
}

//==============================================================================
juce::File AudioTrack::getFreezeFile() const
{
    return edit.getTempDirectory (true).getChildFile ("trackFreeze_" + itemID.toFileNameString() + ".freeze");
}

int AudioTrack::getDefaultFreezePointIndex() const
{
    const int setting = GlobalFunctions::getUserSetting (SettingKeys::freezePoint);

    if (setting == 0)
        return 0;

    // For a chain of EQ, volume, meter the index is 1, so setting 1 gives 1 and setting 2 gives 2.
    // Setting 0 was answered above because it needs no volume plug-in.
    const auto volumeIndex = getPluginList().getFilters().indexOf (getPluginList().getVolumeAndPanFilter());

    if (volumeIndex < 0)
        return -1;

    if (setting == 1)   return volumeIndex;
    if (setting == 2)   return volumeIndex + 1;

    return -1;
}

int AudioTrack::indexOfFreezePoint() const
{
    auto filters = getPluginList().getFilters();

    for (int i = 0; i < filters.size(); ++i)
        if (dynamic_cast<FreezePointFilter*> (filters.getUnchecked (i)) != nullptr)
            return i;

    return -1;
}

bool AudioTrack::hasFreezePointPlugin() const
{
    for (auto* f : getPluginList().getFilters())
        if (f->getPluginType() == FreezePointFilter::getPluginName())
            return true;

    return false;
}

bool AudioTrack::insertFreezePointIfRequired()
{
    // An existing freeze point keeps its place, so freezeTrack renders up to wherever the user put
    // it.
    if (indexOfFreezePoint() >= 0)
        return false;

    if (auto added = getPluginList().insertFilter (FreezePointFilter::createState(), getDefaultFreezePointIndex()))
        if (auto keeper = FreezePointFilter::createFreezeStateKeeper (added.get()))
            keeper->restoreFreezeState();

    // The new plug-in joins the playback graph before the render frees it.
    edit.performPendingGraphRebuild();
    return true;
}

void AudioTrack::setPluginsFrozenInRange (int start, int end)
{
    auto filters = getPluginList().getFilters();
    // The range is clamped to the chain: with five plug-ins, -1 to 9 becomes 0 to 5. An end below
    // the start gives an empty range, which clears every mark.
    start = juce::jmax (0, start);
    end = juce::jmax (start, juce::jmin (end, filters.size()));

    for (int i = 0; i < filters.size(); ++i)
    {
        auto& node = filters.getUnchecked (i)->state;
        const bool shouldBeFrozen = i >= start && i < end;

        // Freezing is no edit of the chain: no undo step.
        if ((bool) node.getProperty (IDs::frozen, false) != shouldBeFrozen)
            node.setProperty (IDs::frozen, shouldBeFrozen, nullptr);
    }
}

//==============================================================================
void AudioTrack::freezeTrack()
{
    // The freeze point must be in the chain before the disabler is made, since its index decides
    // which plug-ins are off. The file then holds the signal as it stands at the freeze point, and
    // the later plug-ins process it on playback.
    FERVALINE_CRASH_TRACER

    insertFreezePointIfRequired();

    // Guards restore in reverse order of making: the solos first, then the plug-ins.
    const ScopedPluginDisabler disabler (*this, indexOfFreezePoint(), getPluginList().size());
    // The track is unmuted for the render so that its mute does not end up in the file; the old
    // state is kept to be put back afterwards.
    const bool wasMuted = muted.get();
    setMute (false);

    {
        const SoloSnapshot solos (edit);

        Renderer::Parameters p;
        p.edit = &edit;

        if (auto index = getIndexInEditTrackList(); index >= 0)
            p.tracksToRender.setBit (index);

        auto freezeFile = getFreezeFile();
        auto& deviceManager = *DeviceManager::getInstance();
        p.outputFile = freezeFile;
        // A floating-point file keeps peaks above full scale, which plug-ins after the freeze
        // point may still turn down.
        p.outputFormat = AudioFileFormatManager::getInstance().getFloatFormat();
        p.bitDepth = 32;
        p.blockSize = deviceManager.getBlockSize();
        p.sampleRate = deviceManager.getSampleRate();
        // Feeding tracks are part of the render, so they count for its length: own clips ending at
        // 8 s and a feeding track's at 12 s give 0 to 12 s. createFreezeAudioNode plays the same
        // length.
        p.timeRange = { 0.0, getLengthIncludingInputTracks() };
        p.antiDenormalNoise = shouldAddAntiDenormalNoise();

        // Playback is suspended before the old file is deleted and rewritten, and stays so until
        // this block ends.
        const Edit::ScopedPlaybackSuspension suspension (edit);
        // Success is judged below by whether the file exists, so a file left from an earlier
        // freeze has to go first or it would pass for a new one.
        AudioFile (freezeFile).deleteFile();

        Renderer::render (TRANS ("Creating track freeze for \"XDVX\"").replace ("XDVX", getName()) + "...", p);

        // Marked only after the render, because a frozen plug-in passes its signal through
        // unprocessed. With the freeze point at index 2, plug-ins 0 and 1 are marked.
        setPluginsFrozenInRange (0, juce::jmax (indexOfFreezePoint(), 0));
        setMute (wasMuted);

        if (freezeFile.getFullPathName().isEmpty() || ! freezeFile.existsAsFile())
        {
            GlobalFunctions::showBubbleMessage (TRANS ("Nothing to freeze"));
            // Turning the freeze off leads to unfreezeTrack, which also clears the marks set just
            // above.
            setFrozen (false, individualFreeze);
        }
        else
        {
            markChanged();
        }
    }
}

void AudioTrack::unfreezeTrack()
{
    const int setting = GlobalFunctions::getUserSetting (SettingKeys::freezePoint);
    // Example for setting 1: EQ, volume became EQ, freeze point, volume. The default index is now
    // 2, and one less gives 1, where the freeze point sits. With setting 2 it follows the volume
    // plug-in, so the index needs no correction.
    auto i = getDefaultFreezePointIndex();

    // Where insertFreezePointIfRequired put it: the volume-and-pan plug-in moved one place on;
    // without one it was appended.
    if (i < 0)
        i = getPluginList().size() - 1;
    else if (setting != 2)
        i = juce::jmax (0, i - 1);

    // The match is by position, so a freeze point the user put at exactly this place is taken out
    // too.
    if (freezePointUpdateDepth == 0 && indexOfFreezePoint() == i)
        getPluginList().getFilters()[i]->removeFromParent();

    // An empty range takes the mark off every plug-in.
    setPluginsFrozenInRange (0, 0);
    markChanged();
}

AudioNode* AudioTrack::createFreezeAudioNode (bool addAntiDenormalNoise)
{
    AudioNode* node = new PlayHeadAudioNode (new WaveAudioNode (AudioFile (getFreezeFile()), {}, true, true,
                                                                0.0, getLengthIncludingInputTracks(), 0.0,
                                                                0.0, 0.0, 1.0));
    // The whole plug-in list is used, not just the part after the freeze point; the frozen marks
    // keep the earlier plug-ins from being applied twice.
    node = createPluginStage (getPluginList(), node, addAntiDenormalNoise);

    // The side-chain send takes the signal after the plug-ins and ahead of the muting node,
    // labelled with this track's id.
    if (isSidechainSource())
        node = new SidechainSendAudioNode (node, itemID);

    // The file was rendered unmuted, so muting is applied here, at playback, and a change of mute
    // or solo needs no new render.
    return new TrackMutingAudioNode (*this, node, false);
}

//==============================================================================
bool AudioTrack::isFedByOtherTrack() const
{
    return ! getInputTracks().isEmpty();
}

bool AudioTrack::hasRecordingActiveInput() const
{
    // Without a playback context nothing can be recording, so the answer is false. Devices are
    // compared by address, and an empty slot, being null, matches none.
    if (auto* context = edit.getCurrentPlaybackContext())
        for (auto* in : context->getAllInputs())
            if (in->isRecordingActive())
                for (int slot = 0; slot < maxNumInputSlots; ++slot)
                    if (&in->getInputDevice() == getInputDevice (slot))
                        return true;

    return false;
}

} // namespace fervaline_engine
