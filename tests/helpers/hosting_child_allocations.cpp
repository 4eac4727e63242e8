// Counts heap allocations of this process's audio-thread side of a block that a hosting child
// runs: the gain module in the child (the hosting helper named on the command line), blocks of
// noise, then blocks with notes. Replaces the global allocation functions of this process only
// (the child's own are its business); prints "mode count" lines. The "control" mode widens a
// buffer with AudioBuffer::setSize, which must be caught allocating.
// Usage: hosting_child_allocations <gain bundle> <hosting child program>

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_AsyncPluginDeleter.h>
#include <fervaline_engine/plugins/vst/fervaline_PluginInstanceWrapper.h>
#include <fervaline_engine/plugins/vst/fervaline_PluginProcessManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <cstdio>
#include "fervaline_AllocationCounter.h"

using namespace fervaline_engine;

namespace
{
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

    /** Blocks through the wrapper; the allocations of the measured ones, on this thread. */
    long countBlocks (PluginInstanceWrapper& wrapper, bool withNotes)
    {
        juce::AudioBuffer<float> audio (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        juce::Random random (3);
        long counted = 0;

        for (int block = 0; block < 220; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (c, i, random.nextFloat() - 0.5f);

            if (withNotes)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10);
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 200);
            }

            const bool measured = block >= 20;     // the first blocks size the segment's blocks
            const auto before = allocations.load();
            countingOnThisThread = measured;
            wrapper.processBlock (audio, midi);
            countingOnThisThread = false;

            if (measured)
                counted += allocations.load() - before;

            midi.clear();
        }

        return counted;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    SelectableUpdateTimer::getInstance();

    if (argc < 3)
        fail ("usage: hosting_child_allocations <gain bundle> <hosting child program>");

    FilterManager::getInstance()->initialise();
    const auto gain = describe (argv[1]);
    PluginProcessManager::setChildExecutable (juce::File (juce::String::fromUTF8 (argv[2])));

    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("fervaline_hosting_allocations_" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    auto file = folder.getChildFile ("hosted.fervalineedit");
    file.replaceWithText ("<EDIT/>");

    {
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), file);
        VSTPlugin::Ptr owner = new VSTPlugin ({ edit, VSTPlugin::createState (gain) });

        juce::String error;
        PluginInstanceWrapper wrapper (*owner, false, gain, 48000.0, 256, error);

        if (wrapper.getLocalInstance() != nullptr || ! wrapper.isLoaded())
            fail ("the hosting child did not take the plug-in: " + error);

        wrapper.setNonRealtime (true);     // every block answered, however loaded the machine
        wrapper.prepareToPlay (48000.0, 256);

        std::printf ("audio %ld\n", countBlocks (wrapper, false));
        std::printf ("midi %ld\n", countBlocks (wrapper, true));

        {
            juce::AudioBuffer<float> narrow (1, 256);
            const auto before = allocations.load();
            countingOnThisThread = true;
            narrow.setSize (2, 256);
            countingOnThisThread = false;
            std::printf ("control %ld\n", allocations.load() - before);
        }
    }

    AsyncPluginDeleter::shutdown();
    PluginProcessManager::setChildExecutable ({});
    FilterManager::deleteInstance();
    folder.deleteRecursively();
    return 0;
}
