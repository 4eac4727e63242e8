// Counts heap allocations made while warmed hosted plug-ins render blocks through their chain
// nodes: the gain module on a stereo source, on a mono source that the module's two inputs widen,
// with a dry copy mixed back in, and the MIDI module hearing notes and the graph's silencing
// marker. The modules' bundles come as arguments (gain, then midi). Replaces the global
// allocation functions of this process only; prints "mode count" lines. The "control" mode
// widens the mono block with AudioBuffer::setSize, which must be caught allocating.
//
// What a module allocates in its own code is the module's business (the toolkit's VST3 client,
// which the test modules are built with, allocates in every block): an allocation made with a
// frame of the module's library on the stack is counted apart, as "module".

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_FilterAudioNode.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_MidiMessageBuilders.h>

#include <atomic>
#include <cstring>
#include <cstdio>
#include <dlfcn.h>
#include <execinfo.h>
#include <cstdlib>
#include <new>
#include "fervaline_AllocationCounter.h"
#include "fervaline_ProbeChain.h"

using namespace fervaline_engine;

namespace
{
    std::atomic<long> moduleAllocations { 0 };
    thread_local bool insideCheck = false;

    bool isModulesOwnAllocation() noexcept
    {
        if (insideCheck)
            return true;

        insideCheck = true;
        void* frames[64];
        const auto n = backtrace (frames, 64);
        bool inModule = false;

        for (int i = 0; i < n && ! inModule; ++i)
        {
            Dl_info info;
            inModule = dladdr (frames[i], &info) != 0 && info.dli_fname != nullptr && std::strstr (info.dli_fname, ".vst3/") != nullptr;
        }

        insideCheck = false;

        if (inModule)
            ++moduleAllocations;

        return inModule;
    }

    /** Notes on and off, and now and then the marker that asks for silence. */
    struct NotesAndMarkerSource  : public SteadyProbeSource
    {
        using SteadyProbeSource::SteadyProbeSource;

        void renderOver (const NodeRenderContext& rc) override
        {
            SteadyProbeSource::renderOver (rc);

            if (rc.midiBuffer != nullptr && ++blocks % 8 == 0)
                rc.midiBuffer->add (makeMarkerMessage (rc.streamTime.getLength() / 2.0));
        }

        int blocks = 0;
    };

    [[noreturn]] void fail (const juce::String& why)
    {
        std::printf ("*** ERROR: %s\n", why.toRawUTF8());
        std::exit (1);
    }

    juce::PluginDescription describe (const juce::String& bundle)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle);

        if (found.isEmpty())
            fail ("no plug-in in " + bundle);

        return *found.getFirst();
    }

    struct Mode
    {
        int sourceChannels;
        bool withDry, withMarker, control;
    };

    long countFor (Edit& edit, const juce::PluginDescription& module, Mode mode)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;

        auto state = VSTPlugin::createState (module);

        if (mode.withDry)
        {
            state.setProperty (IDs::dry, 0.5f, nullptr);
            state.setProperty (IDs::wet, 0.5f, nullptr);
        }

        VSTPlugin::Ptr plugin = new VSTPlugin ({ edit, state });

        if (plugin->isUnavailable())
            fail ("the module did not load: " + module.name);

        AudioNode* node = mode.withMarker ? new NotesAndMarkerSource (mode.sourceChannels)
                                          : new SteadyProbeSource (mode.sourceChannels);

        if (mode.control)
            node = new SetSizeWidener (node);

        std::unique_ptr<AudioNode> chain (new FilterAudioNode (node, plugin.get(), false));
        PlayHead playHead;
        playHead.play (0.0, 1000.0, false);

        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;
        chain->prepareAudioNodeToPlay (info);

        juce::AudioBuffer<float> out (mode.sourceChannels, blockSize);
        juce::Array<juce::MidiMessage> midi;
        midi.ensureStorageAllocated (256);

        ChainBlocks blocks { *chain, playHead, out, midi, rate, mode.sourceChannels, blockSize, 100 };

        blocks.render (0, 50);    // warm-up
        allocations = 0;
        counting = true;
        blocks.render (50, 400);
        counting = false;

        chain->releaseResources();
        chain.reset();
        return allocations.load();
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    SelectableUpdateTimer::getInstance();

    if (argc < 3)
        fail ("usage: vst_plugin_allocations <gain bundle> <midi bundle>");

    {
        void* warmUp[4];
        backtrace (warmUp, 4);      // loads what backtrace needs before anything is counted
    }

    isUncountedAllocation = isModulesOwnAllocation;
    FilterManager::getInstance()->initialise();
    const auto gain = describe (argv[1]);
    const auto midi = describe (argv[2]);
    FilterManager::getInstance()->getKnownPluginList().addType (gain);
    FilterManager::getInstance()->getKnownPluginList().addType (midi);

    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("fervaline_vst_allocations_" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    auto file = folder.getChildFile ("hosted.fervalineedit");
    file.replaceWithText ("<EDIT/>");

    {
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), file);

        std::printf ("stereo %ld\n", countFor (edit, gain, { 2, false, false, false }));
        std::printf ("mono %ld\n", countFor (edit, gain, { 1, false, false, false }));
        std::printf ("dry %ld\n", countFor (edit, gain, { 2, true, false, false }));
        std::printf ("midi %ld\n", countFor (edit, midi, { 2, false, true, false }));
        std::printf ("control %ld\n", countFor (edit, gain, { 1, false, false, true }));
        std::printf ("module %ld\n", moduleAllocations.load());
    }

    FilterManager::deleteInstance();
    folder.deleteRecursively();
    return 0;
}
