// "FvTest Mono": one channel in, one out, passed through unchanged, so that hosting tests see how
// a host fits stereo blocks to a mono module.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{

// Offers the host one mono input and one mono output, and refuses any other main layout, so a host
// with stereo material has to adapt its own blocks. The audio passes through because processBlock
// leaves JUCE's shared input and output buffer as it is. The processor keeps no state, so
// preparing, releasing and saving do nothing.
class MonoProcessor  : public juce::AudioProcessor
{
public:
    MonoProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::mono(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::mono(), true))
    {
    }

    const juce::String getName() const override             { return "FvTest Mono"; }
    bool acceptsMidi() const override                       { return false; }
    bool producesMidi() const override                      { return false; }
    double getTailLengthSeconds() const override            { return 0.0; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        // Both sides must be mono: stereo in with mono out fails the first test, mono in with
        // stereo out the second. A disabled main bus has an empty channel set and is refused too.
        // The constructor's default layout passes.
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::mono()
            && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::mono();
    }

    void prepareToPlay (double, int) override               {}
    void releaseResources() override                        {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    bool hasEditor() const override                         { return false; }
    juce::AudioProcessorEditor* createEditor() override     { return nullptr; }

    int getNumPrograms() override                           { return 1; }
    int getCurrentProgram() override                        { return 0; }
    void setCurrentProgram (int) override                   {}
    const juce::String getProgramName (int) override        { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override  {}
    void setStateInformation (const void*, int) override    {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoProcessor)
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller takes ownership of the new processor and must delete it.
    return new MonoProcessor();
}
