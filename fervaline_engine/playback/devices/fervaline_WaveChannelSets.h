#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The user's choices for the channels of the open sound card: which channels are enabled, which
    output pairs are split into two mono outputs, which input pairs are joined into one stereo
    input, and (worked out, not saved) which output channels an enabled wave output uses.

    Outputs are stereo pairs unless split; inputs are mono unless joined. The four saved sets are
    kept per driver type as base-2 text in an `AUDIODEVICE` element.

    Owned by the DeviceManager; message thread.
*/
struct WaveChannelSets
{
    juce::BigInteger outEnabledChannels, inEnabledChannels, activeOutChannels, monoOutChannels, stereoInChannels;

    /** No mono output pairs, no stereo input pairs, channels 0 and 1 enabled both ways. */
    void resetToDefaults();

    /** Reads "monoChansOut", "stereoChansIn", "outEnabled" and "inEnabled"; an absent attribute
        leaves its set as it is. Bits past the most channels a device is opened with are dropped,
        so a damaged value cannot make the checks walk millions of channels. */
    void loadFrom (const juce::XmlElement& audioDevice);

    /** An `AUDIODEVICE` element with the four saved sets. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** A stereo output pair has both channels enabled or neither; so has a stereo input pair. */
    void sanityCheckEnabledChannels();

    /** Sets the bit of each channel that is not negative; true when a bit changed. */
    static bool setChannelsEnabled (juce::BigInteger& set, int channelA, int channelB, bool enabled);

    /** Joins or splits the input pair of the channel; joining enables both channels when either
        was enabled, else disables both. */
    void setStereoInputChannels (int channel, bool stereo);

    /** Joins or splits the output pair of the channel; true when its state changed. */
    bool setStereoOutputChannels (int channel, bool stereo);

    bool isStereoInputPair (int pair) const     { return stereoInChannels[pair]; }
    bool isStereoOutputPair (int pair) const    { return ! monoOutChannels[pair]; }

    /** The most channels a device is opened with, each way. */
    static constexpr int maxChannels = 512;

private:
    static void joinPair (juce::BigInteger& enabled, int pair);
};

} // namespace fervaline_engine
