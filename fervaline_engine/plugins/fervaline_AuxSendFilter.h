#pragma once

#include "fervaline_AudioFilter.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class AuxReturnFilter;

//==============================================================================
/** The number of aux buses; buses 0 to 15 have names and appear in the bus lists. */
constexpr int numAuxBuses = 16;

/** "Bus #" and the bus number counted from 1. */
juce::String getAuxBusDefaultName (int bus);

/** The 16 bus names for the bus choosers: the default name, with the Edit's name for the bus in
    parentheses after it when it has one ("Bus #1 (Drums)"). */
juce::StringArray getAuxBusNames (const Edit&);

/** A bus number from a file, held to the buses that exist. */
int limitAuxBusNumber (int bus) noexcept;

//==============================================================================
/**
    An aux send (type "auxsend"): adds its input, at the send level, to every aux return of its
    bus in the playback graph, and passes the input on one block late. The returns play in each
    block what was sent in the previous one; the send reports that block as its latency, so the
    graph's latency compensation keeps the rest of the mix in step with the returns.

    The send finds its returns each time it is initialised, by visiting the graph being prepared;
    it holds them as plain pointers, valid while that graph exists (a rebuilt graph initialises
    the send again).

    Owned by the Edit's plug-in cache. applyToBuffer runs on the audio thread or a mixer thread
    and never allocates in the steady state; the mute and level operations run on the message
    thread and reach the audio thread only through the parameter's value.
*/
class AuxSendFilter  : public AudioFilter
{
public:
    explicit AuxSendFilter (const FilterCreationInfo&);
    ~AuxSendFilter() override;

    static const char* getPluginName()      { return "auxsend"; }

    //==============================================================================
    /** "S:" and the bus's Edit name, else "Aux Send #" and the bus counted from 1. */
    juce::String getName() const override;
    juce::String getShortName (int maxLength) const override;
    juce::String getPluginType() const override                     { return getPluginName(); }
    juce::String getDescription() override                          { return TRANS ("Aux Send Plugin"); }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void reinitialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override;
    void applyToBuffer (const NodeRenderContext&) override;

    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool takesAudioInput() const override                           { return true; }
    bool takesMidiInput() const override                            { return false; }
    double getLatencySeconds() const override                       { return latencySeconds; }
    bool allowedOnClips() const override                            { return false; }
    bool allowedInRacks() const override                            { return false; }
    bool requiresFixedBlockSize() const override                    { return true; }
    bool preventsTrackBuffering() const override                    { return true; }

    //==============================================================================
    /** The bus this send feeds, held to 0..15. */
    int getBusNumber() const;

    /** The Edit's name for the bus, else its default name. */
    juce::String getBusName() const;

    /** True at position 0 and for any level of -90 dB or less. */
    bool isMuted() const;

    /** Mutes, remembering the level; unmuting restores it (0 dB when nothing was remembered). */
    void setMute (bool mute);

    void setGainDb (float decibels);

    /** The send level in decibels, from the parameter's current position. */
    float getGainDb() const;

    /** The send level as a fader position: 0 for -100 dB or less. */
    float getFaderPosition() const;

    /** Moves the send level to a fader position (0 for positions at or below 0 and for -100 dB
        or less), as an edit when it differs. */
    void setFaderPosition (float position);

    juce::CachedValue<int> busNumber;
    juce::CachedValue<float> sliderPos;
    AutomatableParameter::Ptr sendLevel;

private:
    //==============================================================================
    juce::Array<AuxReturnFilter*> returnFilters;
    float lastVolumeBeforeMuteDb = 0.0f;
    float lastGain = 1.0f;
    juce::AudioBuffer<float> delayBuffer { 2, 32 };
    double latencySeconds = 0.0;

    float getCurrentGain() const;

    /** Gives the parameter a new position as an edit when it differs. */
    void setPosition (float position);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuxSendFilter)
};

} // namespace fervaline_engine
