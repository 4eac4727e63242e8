#pragma once

// A stand-in for an ARA plug-in's side, installed as the engine's AraApi for one test: its
// instances are a "VST3" that multiplies what it processes by a fixed gain, its entry point
// gives a factory whose document controllers note every call ("name" per call, in order),
// keep the archive the host gives them, and hand out references of their own. Each refusal a
// real plug-in could make can be switched on.

#include <fervaline_engine/plugins/ARA/fervaline_AraApi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fervaline_test
{

class FakeAraPlugin  : public fervaline_engine::AraApi
{
public:
    /** Installs itself, a "VST3" format of its instances and its description in the known list. */
    FakeAraPlugin();

    /** Shuts the engine's factory down and puts the program's own interface back. */
    ~FakeAraPlugin() override;

    static juce::PluginDescription describe (const juce::String& version = "2.1.0");

    /** The gain every instance applies to the blocks it processes. */
    static constexpr float processingGain = 0.5f;

    //==============================================================================
    // What the plug-in answers (and factory.supportedPlaybackTransformationFlags, 3 at first).
    bool refuseController = false;      // createDocumentControllerWithDocument returns null
    bool refuseBinding = false;         // bindToDocumentController returns null
    bool failStore = false;             // storeDocumentToArchive returns false
    std::string archiveToStore = "fake archive";   // written in two pieces; empty writes nothing
    bool refuseSource = false, refuseModification = false;
    bool analysisIncomplete = false;    // tempo and signatures still being analysed
    std::vector<fervaline_engine::ARA::ARAContentNote> notes;   // the notes every source holds

    //==============================================================================
    // What it saw.
    struct Document
    {
        fervaline_engine::ARA::ARADocumentControllerHostInstance host {};
        std::string name;
        std::string restoredArchive;    // read through the host's archive reader
        bool restoreReadFailedPastEnd = false;   // the control: one byte more than the archive fails
        bool destroyed = false;
    };

    std::vector<std::string> calls;

    /** The model objects alive now, and the last properties each kind was given. */
    int liveSources = 0, liveModifications = 0, liveRegions = 0, regionsOnRenderers = 0;
    std::string lastSourceName, lastSourcePersistentID, lastModificationPersistentID;
    fervaline_engine::ARA::ARAAudioSourceProperties lastSourceProperties {};
    fervaline_engine::ARA::ARAPlaybackRegionProperties lastRegionProperties {};
    fervaline_engine::ARA::ARAAudioSourceHostRef lastSourceHostRef = nullptr;
    fervaline_engine::ARA::ARAPlaybackRendererInterface rendererInterface {};
    int countCalls (const std::string& name) const;

    /** Each block an instance processed: its play-head time and size. An instance renders the
        last region as a plug-in would, reading the source through the host's audio access, at
        processingGain; where no region plays it leaves zeros. */
    struct ProcessedSection { double time; int numSamples, numChannels; };
    std::vector<ProcessedSection> processed;
    bool keepsTrackOfBlocks = true;     // off: an instance only applies processingGain (allocates nothing)
    int numBlocksProcessed = 0;
    fervaline_engine::ARA::ARAAudioReaderHostRef hostReader = nullptr;
    const fervaline_engine::ARA::ARAAudioAccessControllerInterface* hostAudioAccess = nullptr;
    void renderRegion (juce::AudioBuffer<float>&, double time, double sampleRate);
    std::vector<std::unique_ptr<Document>> documents;
    int numInitialisations = 0, numUninitialisations = 0, numBindings = 0;
    const fervaline_engine::ARA::ARAInterfaceConfiguration* lastConfiguration = nullptr;
    fervaline_engine::ARA::ARAAssertFunction assertFunction = nullptr;

    bool wasCalled (const std::string& name) const;
    int indexOfCall (const std::string& name) const;      // -1 when never called

    //==============================================================================
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription&, double, int, juce::String&) override;
    fervaline_engine::ARA::EntryPointPtr queryEntryPoint (juce::AudioPluginInstance&) override;

    static FakeAraPlugin* current;

    void note (const std::string& call)     { calls.push_back (call); }
    fervaline_engine::ARA::ARAFactory factory {};
    fervaline_engine::ARA::ARADocumentControllerInterface controllerInterface {};
    std::vector<std::unique_ptr<fervaline_engine::ARA::ARADocumentControllerInstance>> controllerInstances;
    std::vector<std::unique_ptr<fervaline_engine::ARA::ARAPlugInExtensionInstance>> extensions;
    std::vector<std::unique_ptr<int>> objects;     // whose addresses are the references handed out

private:
    fervaline_engine::AraApi* previous = nullptr;
};

} // namespace fervaline_test
