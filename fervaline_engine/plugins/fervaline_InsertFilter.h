#pragma once

#include "fervaline_AudioFilter.h"
#include "../playback/audionodes/fervaline_SingleInputAudioNode.h"

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace fervaline_engine
{

class EditPlaybackContext;
class OutputDevice;
class PropertyWatcher;

//==============================================================================
/**
    A hardware insert (type "insert"): takes the chain's signal away at its place, sends it to an
    output device, and puts back what arrives from an input device. Either side may be an audio
    or a MIDI device, so the same plug-in routes a chain's MIDI to outboard gear and back.

    The plug-in only moves data between the chain and four buffers; two nodes that the graph
    builder puts under the send device's output (createSendAudioNode) move it between the buffers
    and the devices. The chain and those nodes may run on different mixer threads: each copy in
    or out of the buffers is made under one short spin lock, and the MIDI lists are reserved at
    initialisation and never grow on the audio thread (messages beyond their room are dropped).

    The round trip takes the hardware's delay, which the user gives as manualAdjustMs, and one
    block for the hand-off between the chain and the device's graph: the plug-in reports both as
    its latency, so the graph's compensation lines the inserted track up with the dry ones. A
    negative ("Early") delay shortens that latency down to none, and no further.

    Owned by the Edit's plug-in cache; the nodes hold counted references to it. The device kinds
    are worked out on the message thread.
*/
class InsertFilter  : public AudioFilter
{
public:
    explicit InsertFilter (const FilterCreationInfo&);
    ~InsertFilter() override;

    static const char* getPluginName()      { return "insert"; }

    enum InsertDeviceType
    {
        noDevice = 0,
        audioDevice = 1,
        midiDevice = 2
    };

    //==============================================================================
    /** The user's name for the insert, else "Insert Plugin". */
    juce::String getName() const override;
    juce::String getShortName (int) const override                  { return TRANS ("Insert"); }
    juce::String getPluginType() const override                     { return getPluginName(); }
    juce::String getDescription() override                          { return TRANS ("Insert Plugin"); }

    /** Takes the name and both devices when the tree has them; the delay stays as it is. */
    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void reinitialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override;
    void applyToBuffer (const NodeRenderContext&) override;

    void getChannelNames (juce::StringArray*, juce::StringArray*) const override   {}
    bool takesAudioInput() const override                           { return true; }
    bool takesMidiInput() const override                            { return true; }
    double getLatencySeconds() const override                       { return latencySeconds; }
    bool allowedOnClips() const override                            { return false; }
    bool requiresFixedBlockSize() const override                    { return true; }

    //==============================================================================
    /** For the graph of an output device: null unless the device is the send device; else the
        send node, or a mixer of the send node and the return node when a return device is
        found among the input instances of the context whose graph is built (without one, the
        Edit's current context). */
    AudioNode* createSendAudioNode (OutputDevice&, EditPlaybackContext* context = nullptr);

    /** The return node around the return device's input node, or null. */
    AudioNode* createReturnAudioNode (EditPlaybackContext* context = nullptr);

    /** Called by the send node: the chain's waiting block into the device's block. */
    void fillSendBuffer (const NodeRenderContext&);

    /** Called by the return node: the device's block into the buffer the chain plays next. */
    void fillReturnBuffer (const NodeRenderContext&);

    /** Works out both device kinds from the enabled device lists. Message thread. */
    void updateDeviceTypes();

    InsertDeviceType getSendDeviceType() const noexcept             { return sendDeviceType.load(); }
    InsertDeviceType getReturnDeviceType() const noexcept           { return returnDeviceType.load(); }

    /** Every enabled output device (MIDI outputs a control surface uses left out): its name, its
        alias, and a bit at its index in audioBits or midiBits. */
    static void getPossibleDeviceNames (juce::StringArray& names, juce::StringArray& aliases,
                                        juce::BigInteger& audioBits, juce::BigInteger& midiBits);

    /** The same for every enabled input device. */
    static void getPossibleInputDeviceNames (juce::StringArray& names, juce::StringArray& aliases,
                                             juce::BigInteger& audioBits, juce::BigInteger& midiBits);

    /** One of the two lists above, for the property panels. */
    static void getDeviceNames (juce::StringArray& names, juce::StringArray& aliases,
                                juce::BigInteger& audioBits, juce::BigInteger& midiBits, bool inputs);

    juce::CachedValue<juce::String> insertName, inputDevice, outputDevice;
    juce::CachedValue<double> manualAdjustMs;

    /** Room of each MIDI list, reserved at initialisation. */
    static constexpr int maxMidiMessagesPerBlock = 1024;

private:
    //==============================================================================
    class InsertAudioNode;
    class InsertReturnAudioNode;

    juce::AudioBuffer<float> sendBuffer { 2, 32 }, returnBuffer { 2, 32 };
    juce::Array<juce::MidiMessage> sendMidi, returnMidi;
    double latencySeconds = 0.0;
    std::atomic<InsertDeviceType> sendDeviceType { noDevice }, returnDeviceType { noDevice };
    juce::SpinLock exchangeLock;
    std::unique_ptr<PropertyWatcher> deviceWatcher;

    void updateLatency (const NodePrepareInfo&);

    static InsertDeviceType findDeviceType (const juce::String& name, bool inputs);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InsertFilter)
};

} // namespace fervaline_engine
