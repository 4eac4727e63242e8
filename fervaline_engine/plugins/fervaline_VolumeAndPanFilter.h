#pragma once

#include "fervaline_AudioFilter.h"
#include "../utilities/fervaline_AudioThreadValue.h"
#include "fervaline_FaderParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

namespace fervaline_engine
{

class AudioTrack;
class VcaFilter;

//==============================================================================
/**
    The fader of a track and, as the master variant, of the whole Edit (type "volume"): a fader
    position ("volume" 0 .. 1, 20 ln (p) + 6 dB, so exp (-0.3) is 0 dB and 1 is +6 dB) and a pan
    (-1 .. 1) under a pan law. It makes a mono block stereo, follows the VCA faders of the
    folders above its track (their offsets add in fader-position space) and can scale MIDI note
    velocities by the volume. The master's parameters are "master volume" and "master pan".

    Owned by the Edit's plug-in cache; the Edit also keeps its master instance. Settings and
    initialisation on the message thread (initialisation under the processing lock);
    applyToBuffer on the audio thread, reading the parameters' current values and a snapshot of
    the parent VCAs taken at initialisation.
*/
class VolumeAndPanFilter  : public AudioFilter
{
public:
    explicit VolumeAndPanFilter (const FilterCreationInfo&);

    /** The Edit's master volume, which the Edit makes and holds itself. */
    VolumeAndPanFilter (Edit&, const juce::ValueTree&, bool isMasterVolume);
    ~VolumeAndPanFilter() override;

    using Ptr = juce::ReferenceCountedObjectPtr<VolumeAndPanFilter>;

    static const char* getPluginName()      { return "volume"; }

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("Volume & Pan Plugin"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getShortName (int) const override          { return "VolPan"; }
    juce::String getDescription() override                  { return getName(); }

    void initialiseFilter (const NodePrepareInfo&) override;
    void reinitialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override;
    void applyToBuffer (const NodeRenderContext&) override;
    int getNumOutputChannels (int) const override           { return 2; }
    bool requiresFixedBlockSize() const override            { return false; }
    void restorePluginStateFromValueTree (const juce::ValueTree&) override;

    /** A new FILTER node of type "volume" (defaults: 0 dB, centre). */
    static juce::ValueTree createState();

    static float positionToDecibels (float position);
    static float decibelsToPosition (float dB);

    /** The fader position of 0 dB, exp (-0.3). */
    static constexpr float zeroDbPosition = 0.7408182f;

    float getVolume() const                 { return volume.get(); }
    float getPan() const                    { return pan.get(); }

    /** Live changes through the parameters (limited to their ranges, with undo). */
    void setVolume (float position);

    /** -0.005 .. 0.005 becomes exactly centre; others are limited to -1 .. 1. */
    void setPan (float);

    void setVolumeDb (float dB);

    /** The level of the volume parameter's current value (-100 for silence). */
    float getVolumeDb() const;

    /** The stored law, or the application's default when it is -1. */
    int getPanLaw() const;

    /** Whether MIDI note velocities follow the volume; marks the plug-in changed when it changes. */
    void setBoolOption (bool applyVolumeToMidi);
    bool isAppliedToMidi() const            { return applyToMidi.get(); }

    bool isIgnoringVca() const              { return ignoreVca.get(); }

    void muteOrUnmute();

    AutomatableParameter* getVolumeParameter() const noexcept   { return volumeParam.get(); }
    AutomatableParameter* getPanParameter() const noexcept      { return panParam.get(); }

    bool isMasterVolume() const noexcept    { return isMaster; }

    /** The track whose parent folders' VCAs this fader follows (none when it ignores them or
        sits on no audio track). */
    AudioTrack* getVcaTrack() const noexcept                    { return vcaTrack.get(); }

    /** The combined level of the VCAs above the track at an edit time: their offsets from 0 dB
        add as fader positions, and any of them below -96 dB silences the lot. Message thread. */
    static float getParentVcaDb (const Track&, double editTime);

    /** The last gains applied (the ramp's starting point for the next block). */
    float getLastLeftGain() const noexcept                      { return lastGainL; }
    float getLastRightGain() const noexcept                     { return lastGainR; }

    /** The deepest folder nesting whose VCAs are followed. */
    static constexpr int maxVcaDepth = 16;

private:
    VolumeAndPanFilter (const FilterCreationInfo&, bool isMasterVolume);

    const bool isMaster;
    juce::CachedValue<float> volume, pan;
    juce::CachedValue<bool> applyToMidi, ignoreVca;
    juce::CachedValue<int> panLaw;
    AudioThreadValue<bool> applyToMidiForPlayback;
    AudioThreadValue<int> panLawForPlayback;
    AutomatableParameter::Ptr volumeParam, panParam;
    float lastGainL = 0.0f, lastGainR = 0.0f;
    FaderMuteMemory muteMemory;
    juce::ReferenceCountedObjectPtr<AudioTrack> vcaTrack;

    // The VCAs of the folders above vcaTrack, nearest first, read by the audio thread.
    std::array<juce::ReferenceCountedObjectPtr<VcaFilter>, maxVcaDepth> parentVcas;
    int numParentVcas = 0;

    void refreshVcaTrack();
    float getParentVcaOffset (double editTime) const noexcept;
    void getCurrentGains (float vcaOffset, float& left, float& right) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeAndPanFilter)
};

} // namespace fervaline_engine
