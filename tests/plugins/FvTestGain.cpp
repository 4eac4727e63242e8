// "FvTest Gain": a stereo gain the hosting tests load from its bundle. Its first parameter is the
// gain in decibels; two more parameters share its name (in other cases) so that hosts have to tell
// them apart; the latency parameter delays the output by that many samples and reports it. An
// optional side-chain input (off unless the host turns it on, so hosts see a plain stereo gain)
// lets side-chain hosting be tried; the gain ignores what arrives there.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{

// A preset holds nothing but a value for the "gain" parameter, in decibels, and has to lie within
// that parameter's range of -60 to 12.
struct Program
{
    const char* name;
    float gainDb;
};

constexpr Program programs[] = { { "Unity", 0.0f }, { "Minus 6", -6.0f }, { "Minus 12", -12.0f }, { "Plus 6", 6.0f } };
// Serves as the top of the latency parameter's range, as the clamp wherever that value is used for
// the delay, and as the basis for the delay line's size.
constexpr int maxLatency = 4096;

// The parameters live in `state`. The audio code reads gain and latency through atomics, while a
// change of latency also comes in through the listener, so that the host is told the new figure.
class GainProcessor  : public juce::AudioProcessor,
                       private juce::AudioProcessorValueTreeState::Listener
{
public:
    GainProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                           .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
          state (*this, nullptr, "FVTESTGAIN", createLayout())
    {
        // These pointers refer to values owned by `state`. Looking them up once spares
        // processBlock() a search by name; the IDs must match those in createLayout(), or the
        // result is null.
        gainDb = state.getRawParameterValue ("gain");
        latency = state.getRawParameterValue ("latency");
        state.addParameterListener ("latency", this);
    }

    ~GainProcessor() override   { state.removeParameterListener ("latency", this); }

    // Static because the constructor calls it while it is still initialising `state`, before the
    // object is complete.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (-60.0f, 12.0f), 0.0f));
        // This name differs from the first one only in case, and the next parameter repeats the
        // first exactly, so only the IDs are distinct. Neither value is read when audio is
        // processed.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain2", 1 }, "gain",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain3", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "latency", 1 }, "Latency",
                                                               0, maxLatency, 0));
        return layout;
    }

    const juce::String getName() const override             { return "FvTest Gain"; }
    bool acceptsMidi() const override                       { return false; }
    bool producesMidi() const override                      { return false; }
    double getTailLengthSeconds() const override            { return 0.0; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        // A layout may come with just the main input. Looking at index 1 only when it exists
        // avoids reading past the array, and a missing side-chain counts as a disabled one.
        const auto sidechain = layouts.inputBuses.size() > 1 ? layouts.inputBuses[1] : juce::AudioChannelSet::disabled();

        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
            && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
            && (sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono() || sidechain == juce::AudioChannelSet::stereo());
    }

    void prepareToPlay (double, int) override
    {
        // The ring needs one slot more than the longest delay, because processBlock() writes a
        // sample before it reads. With 4096 slots a delay of 4096 would land on the slot just
        // written and delay nothing; with 4097 it reaches the oldest one.
        delayLine.setSize (2, maxLatency + 1);
        delayLine.clear();
        writePos = 0;
        // The listener only hears changes, so the current value is reported here as well.
        setLatencySamples ((int) latency->load());
    }

    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // -60 dB, the bottom of the parameter's range, counts as silence and gives a gain of
        // exactly 0; -6 dB gives about 0.5.
        const auto gain = juce::Decibels::decibelsToGain (gainDb->load(), -60.0f);
        const auto delay = juce::jlimit (0, maxLatency, (int) latency->load());
        // With the side-chain on, the buffer has further channels after the main two. The limit
        // keeps those untouched and the index within the two-channel delay line.
        const auto numChannels = juce::jmin (2, buffer.getNumChannels());
        const auto ringSize = delayLine.getNumSamples();

        // An empty ring means prepareToPlay() has not run yet; leaving here also keeps the modulo
        // below from dividing by zero.
        if (delay == 0 || ringSize == 0)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                buffer.applyGain (ch, 0, buffer.getNumSamples(), gain);

            return;
        }

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Adding the ring size keeps the left side of % from going negative. With 4097 slots,
            // a write position of 10 and a delay of 100 this reads slot 4007.
            const auto readPos = (writePos + ringSize - delay) % ringSize;

            for (int ch = 0; ch < numChannels; ++ch)
            {
                // The input has to be stored first, since the next line overwrites it in the same
                // buffer. The ring holds the signal before gain, so a gain change is heard at once
                // and not a delay later.
                delayLine.setSample (ch, writePos, buffer.getSample (ch, i));
                buffer.setSample (ch, i, delayLine.getSample (ch, readPos) * gain);
            }

            // Moves on once per sample, after both channels, so they share one position.
            writePos = (writePos + 1) % ringSize;
        }
    }

    bool hasEditor() const override                         { return true; }
    juce::AudioProcessorEditor* createEditor() override     { return new juce::GenericAudioProcessorEditor (*this); }

    int getNumPrograms() override                           { return (int) std::size (programs); }
    int getCurrentProgram() override                        { return currentProgram; }

    void setCurrentProgram (int index) override
    {
        if (! juce::isPositiveAndBelow (index, getNumPrograms()))
            return;

        currentProgram = index;

        // The parameter takes a normalised value: -6 dB in the range -60 to 12 becomes 54 / 72 =
        // 0.75. Going through the parameter lets the host, the saved state and processBlock() all
        // see the change.
        if (auto* p = state.getParameter ("gain"))
            p->setValueNotifyingHost (p->convertTo0to1 (programs[index].gainDb));
    }

    const juce::String getProgramName (int index) override
    {
        return juce::isPositiveAndBelow (index, getNumPrograms()) ? programs[index].name : "";
    }

    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        if (auto xml = state.copyState().createXml())
            copyXmlToBinary (*xml, destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        // Data that does not parse, or whose root tag is not this plug-in's, is ignored and the
        // current parameters stay as they are.
        if (auto xml = getXmlFromBinary (data, sizeInBytes))
            if (xml->hasTagName (state.state.getType()))
                state.replaceState (juce::ValueTree::fromXml (*xml));
    }

private:
    juce::AudioProcessorValueTreeState state;
    std::atomic<float>* gainDb = nullptr;
    std::atomic<float>* latency = nullptr;
    juce::AudioBuffer<float> delayLine;
    int writePos = 0;
    int currentProgram = 0;

    // The ID can be ignored because the listener is registered for "latency" alone. The value
    // arrives in samples, not normalised.
    void parameterChanged (const juce::String&, float newValue) override
    {
        setLatencySamples (juce::jlimit (0, maxLatency, (int) newValue));
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainProcessor)
};

} // namespace

// The caller takes ownership of the returned processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GainProcessor();
}
