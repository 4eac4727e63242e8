// "FvTest Misbehave": a pass-through that fails on purpose as the environment variable
// FERVALINE_TEST_PLUGIN_MODE says: "crashOnCreate", "hangOnCreate" or "crashInFirstBlock".
// Any other value (or none) makes it behave.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <csignal>

namespace
{

// Reads the mode that the processor's constructor looks up once per instance, so the variable must
// be set in the plug-in's process before createPluginFilter runs. Two modes act inside that
// constructor, before the host has an instance; the third is kept in a flag for processBlock. A
// later change of the variable reaches only instances made after it.
juce::String getMode()
{
    return juce::SystemStats::getEnvironmentVariable ("FERVALINE_TEST_PLUGIN_MODE", {});
}

class MisbehavingProcessor  : public juce::AudioProcessor
{
public:
    MisbehavingProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        const auto mode = getMode();

        // Under the signal's default action the whole process ends here, not just the plug-in.
        if (mode == "crashOnCreate")
            std::raise (SIGSEGV);

        // The loop has no exit, so createPluginFilter never returns to its caller; the sleep keeps
        // the waiting thread from using up a core.
        if (mode == "hangOnCreate")
            for (;;)
                juce::Thread::sleep (1000);

        crashInFirstBlock = (mode == "crashInFirstBlock");
    }

    const juce::String getName() const override             { return "FvTest Misbehave"; }
    bool acceptsMidi() const override                       { return false; }
    bool producesMidi() const override                      { return false; }
    double getTailLengthSeconds() const override            { return 0.0; }
    bool hasEditor() const override                         { return false; }
    juce::AudioProcessorEditor* createEditor() override     { return nullptr; }
    int getNumPrograms() override                           { return 1; }
    int getCurrentProgram() override                        { return 0; }
    void setCurrentProgram (int) override                   {}
    const juce::String getProgramName (int) override        { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void prepareToPlay (double, int) override               {}
    void releaseResources() override                        {}
    void getStateInformation (juce::MemoryBlock&) override  {}
    void setStateInformation (const void*, int) override    {}

    // JUCE passes input and output in one buffer, so leaving it untouched is the pass-through.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        // The flag is never cleared: a process that survives the signal gets it again on the next
        // block.
        if (crashInFirstBlock)
            std::raise (SIGSEGV);
    }

private:
    bool crashInFirstBlock = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MisbehavingProcessor)
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MisbehavingProcessor();
}
