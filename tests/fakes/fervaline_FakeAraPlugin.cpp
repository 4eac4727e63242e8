/*
 * Stands in for a pitch-editing plug-in so that the engine's ARA hosting can run without a real
 * one. The constructor fills the ARA function tables, registers a fake VST3 format and
 * description, and installs itself as the engine's AraApi; the destructor undoes all but the
 * format. The ARA callbacks are plain functions without a context pointer, so they find their
 * state through the static `current`, and one fake at a time can exist. They note the calls, count
 * live objects and keep the latest source and region properties. A hosted instance's processBlock
 * then uses those properties to read the host's audio and play it at a fixed gain.
 */
#include "fervaline_FakeAraPlugin.h"

#include <fervaline_engine/plugins/ARA/fervaline_MelodyneInstanceFactory.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;
using namespace fervaline_engine::ARA;

// Set for the life of the one fake. The callbacks and the hosted instances dereference it
// unchecked, so none of them may run before the constructor or after the destructor.
FakeAraPlugin* FakeAraPlugin::current = nullptr;

namespace
{
    /** A stereo instance that multiplies its block by the fake's gain. */
    class FakeAraInstance  : public juce::AudioPluginInstance
    {
    public:
        FakeAraInstance()
            : AudioPluginInstance (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                    .withOutput ("Out", juce::AudioChannelSet::stereo()))
        {
        }

        void fillInPluginDescription (juce::PluginDescription& d) const override    { d = FakeAraPlugin::describe(); }
        const juce::String getName() const override                     { return FakeAraPlugin::describe().name; }
        // The rate kept here reaches renderRegion through getSampleRate(); an instance never
        // prepared has a rate of 0 and renders silence when blocks are tracked.
        void prepareToPlay (double rate, int block) override            { setRateAndBufferSizeDetails (rate, block); }
        void releaseResources() override                                {}
        void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
        {
            // Counted ahead of the branch, so blocks of both modes are included.
            ++FakeAraPlugin::current->numBlocksProcessed;

            // Without tracking, the input passes through at the gain and ARA plays no part. With
            // it, the input is discarded and the block is filled from the region.
            if (! FakeAraPlugin::current->keepsTrackOfBlocks)
            {
                b.applyGain (FakeAraPlugin::processingGain);
                return;
            }

            // Stays 0 when there is no play head, no position or no time in it, so such a block
            // renders as if at the start of the timeline.
            double time = 0.0;

            if (auto* head = getPlayHead())
                if (auto position = head->getPosition())
                    time = position->getTimeInSeconds().orFallback (0.0);

            FakeAraPlugin::current->processed.push_back ({ time, b.getNumSamples(), b.getNumChannels() });
            FakeAraPlugin::current->renderRegion (b, time, getSampleRate());
        }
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
    };

    /** Loads the fake's descriptions for hosted plug-ins, under the VST3 format's name. */
    class FakeVst3Format  : public juce::AudioPluginFormat
    {
    public:
        // A format manager picks the format whose name equals the description's pluginFormatName,
        // so this must stay the same as the name in describe().
        juce::String getName() const override                                           { return "VST3"; }
        void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
        bool fileMightContainThisPluginType (const juce::String&) override              { return false; }
        juce::String getNameOfPluginFromIdentifier (const juce::String& id) override    { return id; }
        bool pluginNeedsRescanning (const juce::PluginDescription&) override            { return false; }
        // Answered without looking at the path, since describe() names a plug-in that need not be
        // on disk.
        bool doesPluginStillExist (const juce::PluginDescription&) override             { return true; }
        bool canScanForPlugins() const override                                         { return false; }
        bool isTrivialToScan() const override                                           { return true; }
        juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override   { return {}; }
        juce::FileSearchPath getDefaultLocationsToSearch() override                     { return {}; }

    private:
        bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override  { return false; }

        // The callback runs before this returns, on the calling thread. The identifier alone
        // decides, so a description with another version still loads.
        void createPluginInstance (const juce::PluginDescription& d, double, int, PluginCreationCallback callback) override
        {
            if (d.fileOrIdentifier == FakeAraPlugin::describe().fileOrIdentifier)
                callback (std::make_unique<FakeAraInstance>(), {});
            else
                callback (nullptr, "not the fake");
        }
    };

    FakeAraPlugin& fake()                           { return *FakeAraPlugin::current; }

    // The inverse of the cast in createDocumentController: a controller ref is the address of its
    // Document. Refs from newRef() point at an int and must not be passed here.
    FakeAraPlugin::Document* toDocument (ARADocumentControllerRef r)    { return reinterpret_cast<FakeAraPlugin::Document*> (r); }

    template <typename Ref>
    Ref newRef()
    {
        // Each ref is the address of an int of its own, so two live refs never compare equal. The
        // ints are kept in `objects` and the destroy callbacks leave them there, so a destroyed
        // object's address is not handed out again. The number in the int is only its place in the
        // list.
        fake().objects.push_back (std::make_unique<int> ((int) fake().objects.size()));
        return reinterpret_cast<Ref> (fake().objects.back().get());
    }

    //==============================================================================
    const ARADocumentControllerInstance* createDocumentController (const ARADocumentControllerHostInstance* host,
                                                                   const ARADocumentProperties* properties)
    {
        // Noted before the refusal, so a test can see that the host asked even when it got null.
        fake().note ("createDocumentControllerWithDocument");

        if (fake().refuseController)
            return nullptr;

        auto document = std::make_unique<FakeAraPlugin::Document>();
        // The host's struct is copied, but the interfaces it points to are not; they must stay
        // valid for as long as the archive and audio callbacks use them.
        document->host = *host;
        document->name = properties->name != nullptr ? properties->name : "";

        auto instance = std::make_unique<ARADocumentControllerInstance>();
        *instance = { sizeof (ARADocumentControllerInstance), reinterpret_cast<ARADocumentControllerRef> (document.get()),
                      &fake().controllerInterface };
        // Moving the owning pointers leaves the objects where they are, so the ref taken from
        // document.get() above and the instance returned below remain valid.
        fake().documents.push_back (std::move (document));
        fake().controllerInstances.push_back (std::move (instance));
        return fake().controllerInstances.back().get();
    }

    ARABool beginRestoring (ARADocumentControllerRef ref, ARAArchiveReaderHostRef reader)
    {
        fake().note ("beginRestoringDocumentFromArchive");
        auto* document = toDocument (ref);
        auto& archiving = *document->host.archivingControllerInterface;
        auto host = document->host.archivingControllerHostRef;
        const auto size = archiving.getArchiveSize (host, reader);

        // Read as a plug-in would, in small pieces up to the very end.
        for (ARASize position = 0; position < size; position += 3)
        {
            ARAByte piece[3];
            // The last piece may be shorter: an archive of 7 bytes is read at 0, 3 and 6 with
            // lengths 3, 3 and 1. An empty archive skips the loop and still succeeds.
            const auto length = std::min<ARASize> (3, size - position);

            // The pieces read before a failure stay in restoredArchive.
            if (archiving.readBytesFromArchive (host, reader, position, length, piece) == 0)
                return kARAFalse;

            document->restoredArchive.append (reinterpret_cast<const char*> (piece), length);
        }

        // Probes the host's bounds check: for 7 bytes it asks for 2 at position 6, one beyond the
        // end. The answer is only recorded and does not change the result; with an empty archive
        // nothing is asked and the flag is false.
        ARAByte two[2];
        document->restoreReadFailedPastEnd = size > 0 && archiving.readBytesFromArchive (host, reader, size - 1, 2, two) == 0;
        return kARATrue;
    }

    ARABool endRestoring (ARADocumentControllerRef, ARAArchiveReaderHostRef)
    {
        fake().note ("endRestoringDocumentFromArchive");
        return kARATrue;
    }

    ARABool store (ARADocumentControllerRef ref, ARAArchiveWriterHostRef writer)
    {
        fake().note ("storeDocumentToArchive");

        // Fails before anything is written, so the host's archive gets no bytes from this call.
        if (fake().failStore)
            return kARAFalse;

        auto* document = toDocument (ref);
        auto& archiving = *document->host.archivingControllerInterface;
        const auto& bytes = fake().archiveToStore;
        const auto half = bytes.size() / 2;
        auto* data = reinterpret_cast<const ARAByte*> (bytes.data());

        // Two writes make the host handle a position other than 0: 7 bytes go as 3 at 0 and 4 at
        // 3. A failed first write skips the second. With fewer than 2 bytes the first write has
        // length 0.
        return archiving.writeBytesToArchive (document->host.archivingControllerHostRef, writer, 0, half, data) != 0
                && archiving.writeBytesToArchive (document->host.archivingControllerHostRef, writer, half, bytes.size() - half, data + half) != 0
                 ? kARATrue : kARAFalse;
    }

    void initialise (const ARAInterfaceConfiguration* configuration)
    {
        ++fake().numInitialisations;
        fake().lastConfiguration = configuration;
        // The configuration holds the address of a function pointer, which may itself be null. The
        // function is read once here, so a later change by the host is not seen.
        fake().assertFunction = configuration->assertFunctionAddress != nullptr ? *configuration->assertFunctionAddress : nullptr;
    }

    void uninitialise()     { ++fake().numUninitialisations; }

    //==============================================================================
    /** The entry point of one fake instance. */
    struct FakeEntryPoint  : public ARAPlugInEntryPoint
    {
        const ARAFactory* getFactory() override     { return &fake().factory; }

        const ARAPlugInExtensionInstance* bindToDocumentController (ARADocumentControllerRef ref) override
        {
            fake().note ("bindToDocumentController");

            // A null controller ref is refused like a test's own refusal, and numBindings counts
            // only the bindings that succeed.
            if (fake().refuseBinding || ref == nullptr)
                return nullptr;

            ++fake().numBindings;
            auto extension = std::make_unique<ARAPlugInExtensionInstance>();
            *extension = { sizeof (ARAPlugInExtensionInstance), newRef<ARAPlaybackRendererRef>(), &fake().rendererInterface };
            fake().extensions.push_back (std::move (extension));
            return fake().extensions.back().get();
        }

        // Needs an object made with new, as queryEntryPoint does; nothing may touch the entry
        // point afterwards.
        void release() override     { delete this; }
    };
}

//==============================================================================
FakeAraPlugin::FakeAraPlugin()
{
    jassert (current == nullptr);
    // Set before the calls below, because any callback they lead to goes through `current`.
    current = this;

    // A factory made before (without this plug-in side) would stay without ARA.
    fe::MelodyneInstanceFactory::shutdown();

    factory = { sizeof (ARAFactory), 1, 2, "fake.ara.factory", initialise, uninitialise,
                "Fake Melodyne", "Fake", "2.1.0", createDocumentController, 3 };

    auto& c = controllerInterface;
    // ARA structs carry their size so that the other side can tell which members are present.
    c.structSize = sizeof (ARADocumentControllerInterface);
    c.destroyDocumentController = [] (ARADocumentControllerRef r)  { fake().note ("destroyDocumentController"); toDocument (r)->destroyed = true; };
    c.beginEditing = [] (ARADocumentControllerRef)                  { fake().note ("beginEditing"); };
    c.endEditing = [] (ARADocumentControllerRef)                    { fake().note ("endEditing"); };
    c.notifyModelUpdates = [] (ARADocumentControllerRef)            { fake().note ("notifyModelUpdates"); };
    c.beginRestoringDocumentFromArchive = beginRestoring;
    c.endRestoringDocumentFromArchive = endRestoring;
    c.storeDocumentToArchive = store;
    c.createMusicalContext = [] (ARADocumentControllerRef, ARAMusicalContextHostRef, const ARAMusicalContextProperties*)
    {
        fake().note ("createMusicalContext");
        return newRef<ARAMusicalContextRef>();
    };
    c.updateMusicalContextContent = [] (ARADocumentControllerRef, ARAMusicalContextRef, const ARAContentTimeRange*, ARAContentUpdateFlags)
    {
        fake().note ("updateMusicalContextContent");
    };
    c.destroyMusicalContext = [] (ARADocumentControllerRef, ARAMusicalContextRef)   { fake().note ("destroyMusicalContext"); };

    c.createAudioSource = [] (ARADocumentControllerRef, ARAAudioSourceHostRef host, const ARAAudioSourceProperties* p) -> ARAAudioSourceRef
    {
        fake().note ("createAudioSource");
        // Recorded before the refusal, so a refused source also shows what the host offered;
        // liveSources counts only the accepted ones. renderRegion later reads from this latest
        // source, using its sample rate.
        fake().lastSourceProperties = *p;
        fake().lastSourceName = p->name;
        fake().lastSourcePersistentID = p->persistentID;
        fake().lastSourceHostRef = host;

        if (fake().refuseSource)
            return nullptr;

        ++fake().liveSources;
        return newRef<ARAAudioSourceRef>();
    };
    c.enableAudioSourceSamplesAccess = [] (ARADocumentControllerRef, ARAAudioSourceRef, ARABool on)
    {
        // The two states are noted under different names, so a test can look up the order of
        // switching on and off.
        fake().note (on != 0 ? "enableAudioSourceSamplesAccess on" : "enableAudioSourceSamplesAccess off");
    };
    c.destroyAudioSource = [] (ARADocumentControllerRef, ARAAudioSourceRef)  { fake().note ("destroyAudioSource"); --fake().liveSources; };
    c.createAudioModification = [] (ARADocumentControllerRef, ARAAudioSourceRef, ARAAudioModificationHostRef,
                                    const ARAAudioModificationProperties* p) -> ARAAudioModificationRef
    {
        fake().note ("createAudioModification");
        fake().lastModificationPersistentID = p->persistentID;

        if (fake().refuseModification)
            return nullptr;

        ++fake().liveModifications;
        return newRef<ARAAudioModificationRef>();
    };
    c.destroyAudioModification = [] (ARADocumentControllerRef, ARAAudioModificationRef)
    {
        fake().note ("destroyAudioModification");
        --fake().liveModifications;
    };
    c.createPlaybackRegion = [] (ARADocumentControllerRef, ARAAudioModificationRef, ARAPlaybackRegionHostRef,
                                 const ARAPlaybackRegionProperties* p) -> ARAPlaybackRegionRef
    {
        fake().note ("createPlaybackRegion");
        // The latest region created or updated is the one renderRegion plays; the ref is not
        // consulted, so with several regions the last one written wins.
        fake().lastRegionProperties = *p;
        ++fake().liveRegions;
        return newRef<ARAPlaybackRegionRef>();
    };
    c.updatePlaybackRegionProperties = [] (ARADocumentControllerRef, ARAPlaybackRegionRef, const ARAPlaybackRegionProperties* p)
    {
        fake().note ("updatePlaybackRegionProperties");
        fake().lastRegionProperties = *p;
    };
    c.destroyPlaybackRegion = [] (ARADocumentControllerRef, ARAPlaybackRegionRef)  { fake().note ("destroyPlaybackRegion"); --fake().liveRegions; };
    c.isAudioSourceContentAvailable = [] (ARADocumentControllerRef, ARAAudioSourceRef, ARAContentType type) -> ARABool
    {
        return type == kARAContentTypeNotes ? kARATrue : kARAFalse;
    };
    c.isAudioSourceContentAnalysisIncomplete = [] (ARADocumentControllerRef, ARAAudioSourceRef, ARAContentType type) -> ARABool
    {
        // The switch holds back only tempo and bar signatures. Notes always report a finished
        // analysis.
        return fake().analysisIncomplete && (type == kARAContentTypeTempoEntries || type == kARAContentTypeBarSignatures)
                 ? kARATrue : kARAFalse;
    };
    c.createAudioSourceContentReader = [] (ARADocumentControllerRef, ARAAudioSourceRef, ARAContentType type,
                                           const ARAContentTimeRange*) -> ARAContentReaderRef
    {
        fake().note ("createAudioSourceContentReader");
        // Only notes have a reader; for another type the host gets null, though the request is
        // still noted.
        return type == kARAContentTypeNotes ? newRef<ARAContentReaderRef>() : nullptr;
    };
    c.getContentReaderEventCount = [] (ARADocumentControllerRef, ARAContentReaderRef) -> ARAInt32
    {
        return (ARAInt32) fake().notes.size();
    };
    c.getContentReaderDataForEvent = [] (ARADocumentControllerRef, ARAContentReaderRef, ARAInt32 i) -> const void*
    {
        // With 3 notes, indices 0 to 2 give a pointer and 3 or -1 gives null. The pointer leads
        // into `notes` itself, so changing the list while a host reads can leave it dangling.
        return i >= 0 && (size_t) i < fake().notes.size() ? &fake().notes[(size_t) i] : nullptr;
    };
    c.destroyContentReader = [] (ARADocumentControllerRef, ARAContentReaderRef)   { fake().note ("destroyContentReader"); };

    // The renderer ref is ignored, so regionsOnRenderers is the sum over all renderers.
    rendererInterface = { sizeof (ARAPlaybackRendererInterface),
                          [] (ARAPlaybackRendererRef, ARAPlaybackRegionRef)  { fake().note ("addPlaybackRegion"); ++fake().regionsOnRenderers; },
                          [] (ARAPlaybackRendererRef, ARAPlaybackRegionRef)  { fake().note ("removePlaybackRegion"); --fake().regionsOnRenderers; } };

    // Registered once per process: the manager keeps its formats until it goes.
    static bool formatAdded = false;

    if (! formatAdded)
    {
        // The manager takes ownership. The format holds no pointer to this fake, so the one added
        // by the first fake also serves later ones.
        fe::FilterManager::getInstance()->getFormatManager().addFormat (new FakeVst3Format());
        formatAdded = true;
    }

    fe::FilterManager::getInstance()->getKnownPluginList().addType (describe());
    // The API that was installed before is kept, for the destructor to put back.
    previous = fe::AraApi::setInstance (this);
}

FakeAraPlugin::~FakeAraPlugin()
{
    // The reader exists only if renderRegion got far enough to make one, and hostAudioAccess was
    // set along with it. It goes back to the host before the shutdown below.
    if (hostReader != nullptr)
        hostAudioAccess->destroyAudioReader (nullptr, hostReader);

    fe::MelodyneInstanceFactory::shutdown();
    fe::FilterManager::getInstance()->getKnownPluginList().removeType (describe());
    fe::AraApi::setInstance (previous);
    // Cleared last, since callbacks such as uninitialise go through it during the teardown.
    current = nullptr;
}

juce::PluginDescription FakeAraPlugin::describe (const juce::String& version)
{
    juce::PluginDescription d;
    d.name = "Melodyne (fake)";
    d.manufacturerName = "Fake";
    d.pluginFormatName = "VST3";
    // The key that both ways of creating an instance compare; the version is the only part a
    // caller can vary.
    d.fileOrIdentifier = "/fake/Melodyne.vst3";
    d.version = version;
    d.uniqueId = 0x4d656c6f;
    d.numInputChannels = d.numOutputChannels = 2;
    return d;
}

void FakeAraPlugin::renderRegion (juce::AudioBuffer<float>& b, double time, double sampleRate)
{
    // Every early return below therefore leaves silence, as do the samples outside the region.
    b.clear();
    const auto& r = lastRegionProperties;

    if (liveRegions == 0 || lastSourceHostRef == nullptr || documents.empty() || sampleRate <= 0.0)
        return;

    if (hostReader == nullptr)
    {
        hostAudioAccess = documents.back()->host.audioAccessControllerInterface;
        // Made once, on the first block that needs it, and kept until the destructor. kARAFalse
        // asks for 32-bit samples, which the float vectors below rely on.
        hostReader = hostAudioAccess->createAudioReaderForSource (nullptr, lastSourceHostRef, kARAFalse);
    }

    const int n = b.getNumSamples();
    // An empty range, with last below first, until a sample falls inside the region.
    int first = n, last = -1;

    for (int i = 0; i < n; ++i)
    {
        const auto t = time + i / sampleRate;

        // The end is exclusive, so regions that touch do not share a sample. A block of 512 at
        // time 0 and 48 kHz with a region from 0.005 s gives first 240 and last 511, a length of
        // 272.
        if (t >= r.startInPlaybackTime && t < r.startInPlaybackTime + r.durationInPlaybackTime)
        {
            first = std::min (first, i);
            last = i;
        }
    }

    if (last < first)
        return;

    const auto ratio = r.durationInPlaybackTime > 0.0 ? r.durationInModificationTime / r.durationInPlaybackTime : 1.0;
    // For 4 s of playback from 10 s over 2 s of source from 4 s, the ratio is 0.5; a block at 12 s
    // starts at 4 + 2 * 0.5 = 5 s, sample 220500 at 44.1 kHz. The ratio sets only where the block
    // starts; from there samples are taken one for one.
    const auto sourceTime = r.startInModificationTime + (time + first / sampleRate - r.startInPlaybackTime) * ratio;
    const auto length = last - first + 1;
    std::vector<float> left ((size_t) length), right ((size_t) length);
    // The order is left, right. Both start at zero, so a channel the host leaves alone is silent.
    void* const buffers[] = { left.data(), right.data() };

    if (hostAudioAccess->readAudioSamples (nullptr, hostReader, (ARASamplePosition) std::llround (sourceTime * lastSourceProperties.sampleRate),
                                           length, buffers) == 0)
        return;

    // Channel 0 takes the left samples and every other channel the right ones. The offset by
    // `first` keeps the lead-in before the region silent.
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, first + i, processingGain * (c == 0 ? left : right)[(size_t) i]);
}

bool FakeAraPlugin::wasCalled (const std::string& name) const
{
    return indexOfCall (name) >= 0;
}

int FakeAraPlugin::countCalls (const std::string& name) const
{
    return (int) std::count (calls.begin(), calls.end(), name);
}

int FakeAraPlugin::indexOfCall (const std::string& name) const
{
    // Gives the first match, by exact name, so comparing two results tells the order of first
    // calls only. -1 means never called.
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == name)
            return (int) i;

    return -1;
}

// The direct way to an instance, beside the fake format. Rate and block size are ignored, so the
// caller must still call prepareToPlay; `error` is written only on a mismatch.
std::unique_ptr<juce::AudioPluginInstance> FakeAraPlugin::createInstance (const juce::PluginDescription& d, double, int, juce::String& error)
{
    note ("createInstance");

    if (d.fileOrIdentifier != describe().fileOrIdentifier)
    {
        error = "not the fake";
        return {};
    }

    return std::make_unique<FakeAraInstance>();
}

EntryPointPtr FakeAraPlugin::queryEntryPoint (juce::AudioPluginInstance& instance)
{
    // Only instances made by this fake have an entry point; another plug-in gets an empty pointer.
    // Each query makes a new entry point, with no state of its own.
    if (dynamic_cast<FakeAraInstance*> (&instance) == nullptr)
        return {};

    return EntryPointPtr (new FakeEntryPoint());
}

} // namespace fervaline_test
