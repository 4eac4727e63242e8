#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_test
{

//==============================================================================
/** A hosted instance stand-in with stereo buses that notes every offline switch it is given. */
class FakePluginInstance  : public juce::AudioPluginInstance
{
public:
    explicit FakePluginInstance (juce::Array<bool>& modesToNote)
        : AudioPluginInstance (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                .withOutput ("Out", juce::AudioChannelSet::stereo())),
          modes (modesToNote)
    {
    }

    void setNonRealtime (bool isNonRealtime) noexcept override
    {
        modes.add (isNonRealtime);
        AudioPluginInstance::setNonRealtime (isNonRealtime);
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override   { d.name = getName(); }
    const juce::String getName() const override                     { return "Fake"; }
    void prepareToPlay (double, int) override                       {}
    void releaseResources() override                                {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                    { return 0.0; }
    bool acceptsMidi() const override                               { return false; }
    bool producesMidi() const override                              { return false; }
    juce::AudioProcessorEditor* createEditor() override             { return nullptr; }
    bool hasEditor() const override                                 { return false; }
    int getNumPrograms() override                                   { return 1; }
    int getCurrentProgram() override                                { return 0; }
    void setCurrentProgram (int) override                           {}
    const juce::String getProgramName (int) override                { return {}; }
    void changeProgramName (int, const juce::String&) override      {}
    void getStateInformation (juce::MemoryBlock&) override          {}
    void setStateInformation (const void*, int) override            {}

private:
    juce::Array<bool>& modes;
};

//==============================================================================
/** A named stand-in that counts prepares and releases, notes its deletion in a shared log and
    reports a latency that a test sets (telling its listeners, as a real instance does). */
class CountingPluginInstance  : public FakePluginInstance
{
public:
    CountingPluginInstance (juce::String instanceName, juce::StringArray& deletionLogToUse)
        : FakePluginInstance (unusedModes), name (std::move (instanceName)), deletionLog (deletionLogToUse)
    {
    }

    ~CountingPluginInstance() override      { deletionLog.add (name); }

    const juce::String getName() const override     { return name; }
    void prepareToPlay (double, int) override       { ++numPrepares; }
    void releaseResources() override                { ++numReleases; }

    void reportLatency (int samples)                { setLatencySamples (samples); }

    int numPrepares = 0, numReleases = 0;

private:
    juce::Array<bool> unusedModes;
    juce::String name;
    juce::StringArray& deletionLog;
};

} // namespace fervaline_test
