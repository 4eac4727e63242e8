/*
 * Turns a fader position and a pan into left and right gains and ramps each block from the
 * previous block's gains to the new ones. Initialisation walks the folders above the track and
 * stores their VCAs, so the audio thread reads that list and not the track tree. For each block
 * the stored VCAs are summed into one offset in fader-position space, which is added to the
 * track's own position before the pan law is applied. The last gains carry over from block to
 * block.
 */
#include "fervaline_VolumeAndPanFilter.h"
#include "fervaline_FilterStateCopy.h"
#include "fervaline_VcaFilter.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/tracks/fervaline_AudioTrack.h"
#include "../model/tracks/fervaline_FolderTrack.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

namespace
{
    constexpr float vcaSilenceDb = -96.0f;

    /** A file may hold anything: the gain stage sees only finite values in range. */
    float sanePosition (float v) noexcept   { return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : VolumeAndPanFilter::zeroDbPosition; }
    float sanePan (float v) noexcept        { return std::isfinite (v) ? juce::jlimit (-1.0f, 1.0f, v) : 0.0f; }

    /** Adds a parent VCA's offset to the sum; false when its level silences the whole chain. */
    bool addVcaLevel (float levelDb, float& sum) noexcept
    {
        // Written as a negated comparison so that NaN also counts as silence; exactly -96 dB still
        // passes.
        if (! (levelDb >= vcaSilenceDb))
            return false;

        // A VCA at 0 dB adds nothing. One at -6 dB sits at exp (-0.6), about 0.549, and so adds
        // about -0.192.
        sum += decibelsToFaderPosition (levelDb) - VolumeAndPanFilter::zeroDbPosition;
        return true;
    }

    float vcaSumToDecibels (float sum) noexcept
    {
        // Offsets add as positions, not decibels: two VCAs at -6 dB sum to -0.384, giving position
        // 0.357 or about -14.6 dB, not -12 dB.
        return faderPositionToDecibels (VolumeAndPanFilter::zeroDbPosition + sum);
    }
}

//==============================================================================
VolumeAndPanFilter::VolumeAndPanFilter (const FilterCreationInfo& info)
    : VolumeAndPanFilter (info, false)
{
}

VolumeAndPanFilter::VolumeAndPanFilter (Edit& e, const juce::ValueTree& v, bool master)
    : VolumeAndPanFilter (FilterCreationInfo { e, v }, master)
{
}

VolumeAndPanFilter::VolumeAndPanFilter (const FilterCreationInfo& info, bool master)
    : AudioFilter (info), isMaster (master)
{
    auto* um = &edit.getUndoManager();
    volume.referTo (state, IDs::volume, um, decibelsToFaderPosition (0.0f));
    pan.referTo (state, IDs::pan, um, 0.0f);
    applyToMidi.referTo (state, IDs::applyToMidi, um, false);
    ignoreVca.referTo (state, IDs::ignoreVca, um, false);
    panLaw.referTo (state, IDs::panLaw, um, 0);
    // The audio thread reads these followers instead of the CachedValues, which look at a
    // ValueTree that is edited on the message thread.
    applyToMidiForPlayback.follow (applyToMidi);
    panLawForPlayback.follow (panLaw);

    if (isMaster)
    {
        volumeParam = new MasterVolParameter (*this);
        panParam = new MasterPanParameter (*this);
    }
    else
    {
        volumeParam = new VolAutomatableParameter ("volume", TRANS ("Volume"), *this);
        panParam = new PanAutomatableParameter ("pan", TRANS ("Pan"), *this);
    }

    addAutomatableParameter (volumeParam);
    addAutomatableParameter (panParam);

    volumeParam->attachToCurrentValue (volume);
    panParam->attachToCurrentValue (pan);
}

VolumeAndPanFilter::~VolumeAndPanFilter()
{
    // Before the saved values go: someone may still hold a parameter.
    deleteAutomatableParameters();
}

juce::ValueTree VolumeAndPanFilter::createState()
{
    // Volume and pan are not written, so the defaults given to referTo in the constructor apply.
    juce::ValueTree v (IDs::FILTER);
    v.setProperty (IDs::type, getPluginName(), nullptr);
    return v;
}

float VolumeAndPanFilter::positionToDecibels (float position)   { return faderPositionToDecibels (position); }
float VolumeAndPanFilter::decibelsToPosition (float dB)         { return decibelsToFaderPosition (dB); }

//==============================================================================
void VolumeAndPanFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, applyToMidi, ignoreVca, panLaw, volume, pan);
}

void VolumeAndPanFilter::setVolume (float newPosition)
{
    volumeParam->applyNewValue (newPosition, false);
}

void VolumeAndPanFilter::setPan (float newPan)
{
    // 0.004 snaps to centre, while 0.006 is kept.
    if (std::abs (newPan) <= 0.005f)
        newPan = 0.0f;

    panParam->applyNewValue (juce::jlimit (-1.0f, 1.0f, newPan), false);
}

void VolumeAndPanFilter::setVolumeDb (float dB)
{
    volumeParam->applyNewValue (decibelsToClampedFaderPosition (dB), false);
}

float VolumeAndPanFilter::getVolumeDb() const
{
    return faderPositionToDecibels (volumeParam->getCurrentValue());
}

int VolumeAndPanFilter::getPanLaw() const
{
    // A state without the property gives law 0; the application default is used just for a stored
    // -1.
    auto law = panLawForPlayback.get();   // the audio thread's gains ask too
    return law == -1 ? getDefaultPanLaw() : law;
}

void VolumeAndPanFilter::setBoolOption (bool applyVolumeToMidi)
{
    // Setting the same value again returns here, so the plug-in is not marked as changed for
    // nothing.
    if (applyToMidi.get() == applyVolumeToMidi)
        return;

    applyToMidi = applyVolumeToMidi;
    markChanged();
}

void VolumeAndPanFilter::muteOrUnmute()
{
    muteOrUnmuteFader (*volumeParam, muteMemory);
}

//==============================================================================
void VolumeAndPanFilter::initialiseFilter (const NodePrepareInfo&)
{
    refreshVcaTrack();
    // Starts the ramp at the present fader gains, so the first block does not fade in from zero.
    // The VCA offset is left at 0 here and comes in with that block's ramp.
    getCurrentGains (0.0f, lastGainL, lastGainR);
}

void VolumeAndPanFilter::reinitialiseFilter (const NodePrepareInfo&)
{
    // The last gains are left alone, so the next block's ramp goes on from where the previous one
    // ended.
    refreshVcaTrack();
}

void VolumeAndPanFilter::deinitialiseFilter()
{
    vcaTrack = nullptr;

    for (auto& vca : parentVcas)
        vca = nullptr;

    numParentVcas = 0;
}

void VolumeAndPanFilter::refreshVcaTrack()
{
    AudioTrack* track = nullptr;

    // When VCAs are ignored, track stays null, which also empties the list below.
    if (! ignoreVca.get())
        track = dynamic_cast<AudioTrack*> (edit.findTrackFor (this));

    if (track != vcaTrack.get())
        vcaTrack = track;

    // Runs under the processing lock: the audio thread never sees the list half made.
    int num = 0;

    // A folder without a VCA takes no slot, so the limit counts VCAs found and not folders passed.
    if (track != nullptr)
        for (auto* folder = track->getParentFolderTrack(); folder != nullptr && num < maxVcaDepth;
             folder = folder->getParentFolderTrack())
            if (auto* vca = folder->getVcaFilter())
                parentVcas[(size_t) num++] = vca;

    // Releases VCAs left over from an earlier, longer list.
    for (int i = num; i < maxVcaDepth; ++i)
        parentVcas[(size_t) i] = nullptr;

    numParentVcas = num;
}

// Walks the live folder tree, unlike getParentVcaOffset, which uses the stored list. Without
// parent folders the sum stays 0 and the result is 0 dB; a silencing VCA ends the walk at once.
float VolumeAndPanFilter::getParentVcaDb (const Track& track, double editTime)
{
    float sum = 0.0f;

    for (auto* folder = track.getParentFolderTrack(); folder != nullptr; folder = folder->getParentFolderTrack())
        if (! addVcaLevel (folder->getVcaLevelDb (editTime), sum))
            return -100.0f;

    return vcaSumToDecibels (sum);
}

float VolumeAndPanFilter::getParentVcaOffset (double editTime) const noexcept
{
    if (vcaTrack == nullptr)
        return 0.0f;

    float sum = 0.0f;

    for (int i = 0; i < numParentVcas; ++i)
    {
        auto& vca = *parentVcas[(size_t) i];

        // A disabled VCA is skipped before its level is looked at, so it acts as 0 dB and cannot
        // silence the track.
        if (! vca.isEnabledForPlayback())
            continue;

        // A folder's chain does not play, so its automation is stepped here.
        if (vca.isAutomationActive())
            vca.updateParameterStreams (editTime);

        if (! addVcaLevel (vca.getVolumeDb(), sum))
            return decibelsToFaderPosition (-100.0f) - zeroDbPosition;
    }

    return decibelsToFaderPosition (vcaSumToDecibels (sum)) - zeroDbPosition;
}

void VolumeAndPanFilter::getCurrentGains (float vcaOffset, float& left, float& right) const noexcept
{
    // The stored values are made finite and limited before the offset is added, so a bad volume
    // falls back to 0 dB and a bad pan to centre.
    getGainsFromVolumeAndPan (getPanLaw(),
                              sanePosition (volumeParam->getCurrentValue()) + vcaOffset,
                              sanePan (panParam->getCurrentValue()),
                              left, right);
}

void VolumeAndPanFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (! isEnabledForPlayback())
        return;

    if (rc.destBuffer != nullptr && rc.destBuffer->getNumChannels() > 0)
    {
        auto& buffer = *rc.destBuffer;
        // Taken before the width changes, because afterwards a widened mono block could not be
        // told from a stereo one. Just the mono case copies channel 0 into the new channel; a
        // wider block is asked to narrow to 2.
        const auto inputChannels = buffer.getNumChannels();

        // Without a channel room a mono block cannot widen: it keeps its one channel (left gain).
        if (inputChannels != 2 && rc.setNumChannels (2) && inputChannels == 1)
            buffer.copyFrom (1, rc.bufferStartSample, buffer, 0, rc.bufferStartSample, rc.bufferNumSamples);

        // A render applies the chain straight to its buffers too, outside a node's block.
        const OfflineBlockScope offline (rc.isRendering);
        // One offset serves the whole block, taken at its start time. Without a play head there is
        // no edit time to ask for, so the VCAs add nothing.
        auto offset = vcaTrack != nullptr && rc.playHead != nullptr
                        ? getParentVcaOffset (rc.getEditTime().first.getStart())
                        : 0.0f;

        float left, right;
        getCurrentGains (offset, left, right);

        // Ramping from the last block's end gain avoids a step: a move from 0.5 to 1.0 is spread
        // over the block's samples.
        buffer.applyGainRamp (0, rc.bufferStartSample, rc.bufferNumSamples, lastGainL, left);

        if (buffer.getNumChannels() > 1)
            buffer.applyGainRamp (1, rc.bufferStartSample, rc.bufferNumSamples, lastGainR, right);
        // Both are kept even after a mono block, so the right channel has a current starting point
        // if the next block is stereo.
        lastGainL = left;
        lastGainR = right;
    }

    if (applyToMidiForPlayback.get() && rc.midiBuffer != nullptr)
    {
        // Uses the fader alone: pan and the VCA offset do not touch velocities. This part also
        // runs for a block without audio channels.
        auto gain = faderPositionToGain (sanePosition (volumeParam->getCurrentValue()));

        for (auto& m : *rc.midiBuffer)
            if (m.isNoteOnOrOff())
                m.multiplyVelocity (gain);
    }
}

} // namespace fervaline_engine
