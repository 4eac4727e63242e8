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

    // Notes the mode without comparing it with the last one, so a repeated switch to the same mode
    // shows up twice. The base gets it too, so isNonRealtime still answers correctly.
    void setNonRealtime (bool isNonRealtime) noexcept override
    {
        modes.add (isNonRealtime);
        AudioPluginInstance::setNonRealtime (isNonRealtime);
    }

    // Goes through the virtual getName, so a CountingPluginInstance fills in its own name.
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
    // unusedModes isn't constructed yet when the base gets it. That works because the base
    // constructor just binds the reference; adding a mode there would touch an array that doesn't
    // exist yet.
    CountingPluginInstance (juce::String instanceName, juce::StringArray& deletionLogToUse)
        : FakePluginInstance (unusedModes), name (std::move (instanceName)), deletionLog (deletionLogToUse)
    {
    }

    // The members are still there while this body runs, so name can be read. Deleting "a" and then
    // "b" leaves the log in that order.
    ~CountingPluginInstance() override      { deletionLog.add (name); }

    const juce::String getName() const override     { return name; }
    void prepareToPlay (double, int) override       { ++numPrepares; }
    void releaseResources() override                { ++numReleases; }

    // JUCE tells listeners just when the number changes: from the starting 0, reporting 64, 64 and
    // 0 gives two notices.
    void reportLatency (int samples)                { setLatencySamples (samples); }

    int numPrepares = 0, numReleases = 0;

private:
    juce::Array<bool> unusedModes;
    juce::String name;
    juce::StringArray& deletionLog;
};

//==============================================================================
/** A stereo stand-in with a stereo side-chain input that starts off, as many effects come. It
    notes each release, layout change and prepare in order; with refuseSidechain set it turns
    down every layout with the side-chain on. */
class SidechainBusPluginInstance  : public juce::AudioPluginInstance
{
public:
    // Inputs are numbered in the order they are added, so the side-chain is input bus 1. The false
    // leaves it off: the instance starts with 2 input channels and has 4 once the side-chain is on
    // in stereo.
    SidechainBusPluginInstance()
        : AudioPluginInstance (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                .withOutput ("Out", juce::AudioChannelSet::stereo())
                                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false))
    {
    }

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        // With refuseSidechain clear, every layout is accepted. With it set, a layout whose
        // side-chain is disabled still passes, which leaves a host something to fall back to.
        return ! (refuseSidechain && layout.inputBuses.size() > 1 && ! layout.inputBuses[1].isDisabled());
    }

    void prepareToPlay (double rate, int block) override
    {
        // Stores both values in the base, so getSampleRate and getBlockSize answer with them. The
        // event reads the channel count at this moment, so it shows which layout was in force: 2
        // with the side-chain off, 4 with it on in stereo.
        setRateAndBufferSizeDetails (rate, block);
        events.add ("prepare " + juce::String (getTotalNumInputChannels()) + " ins at " + juce::String (rate) + "/" + juce::String (block));
    }

    void releaseResources() override                                { events.add ("release"); }
    // JUCE calls this once a change has taken effect, so the count is the new one. A change during
    // the base's construction can't reach this override, so events starts out empty.
    void processorLayoutsChanged() override                         { events.add ("layout " + juce::String (getTotalNumInputChannels())); }

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = getName();
        d.pluginFormatName = "StandIn";
        d.fileOrIdentifier = "stand-in";
        d.numInputChannels = 2;     // what the module starts with, as a VST3 description counts
        d.numOutputChannels = 2;
    }

    const juce::String getName() const override                     { return "Stand-in Key"; }
    // Notes just the buffer's width; lastBlockChannels stays 0 until a block with channels has
    // come.
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override  { lastBlockChannels = b.getNumChannels(); }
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

    bool refuseSidechain = false;
    juce::StringArray events;
    int lastBlockChannels = 0;
};

//==============================================================================
/** A plug-in format whose every instance is made by the test, so that a hosted plug-in can be
    given a stand-in ("StandIn" descriptions). */
class StandInPluginFormat  : public juce::AudioPluginFormat
{
public:
    // The function runs once for each creation and gives up ownership, so it must make a new
    // instance each time. What it captures by reference has to outlive the format.
    explicit StandInPluginFormat (std::function<std::unique_ptr<juce::AudioPluginInstance>()> makeInstance)
        : make (std::move (makeInstance)) {}

    // The name is the only field that varies: two descriptions share format, identifier and ID,
    // and can be told apart by name alone.
    static juce::PluginDescription describe (const juce::String& name)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = "StandIn";
        d.fileOrIdentifier = "stand-in";
        d.uniqueId = 0x5374;
        d.numInputChannels = d.numOutputChannels = 2;
        return d;
    }

    juce::String getName() const override                                           { return "StandIn"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String&) override              { return false; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& id) override    { return id; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override            { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override             { return true; }
    bool canScanForPlugins() const override                                         { return false; }
    bool isTrivialToScan() const override                                           { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override   { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override                     { return {}; }

private:
    std::function<std::unique_ptr<juce::AudioPluginInstance>()> make;

    // False lets JUCE create an instance synchronously on the message thread.
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override  { return false; }

    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
    {
        // The callback runs before this method returns and takes over the instance, with an empty
        // error text. The description, rate and block size play no part, so the test's function
        // alone decides what is made; a null from it is passed on with no error text either.
        callback (make(), {});
    }
};

} // namespace fervaline_test
