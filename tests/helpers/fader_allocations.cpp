// Counts heap allocations made while warmed track faders render blocks: a mono and a stereo
// source through the track's volume and pan (following two parent VCAs, one automated) and its
// level meter, with MIDI velocities scaled in every block. Replaces the global allocation
// functions of this process only (operator new and the C allocator); prints "mode count" lines.
// The "control" mode widens the mono block with AudioBuffer::setSize, which must be caught.

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/plugins/fervaline_FilterAudioNode.h>
#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>
#include <fervaline_engine/plugins/fervaline_VcaFilter.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include "fervaline_AllocationCounter.h"
#include "fervaline_ProbeChain.h"

using namespace fervaline_engine;

namespace
{
    // Builds a fresh chain, playhead and buffers for each call, but around the fader and meter of
    // the edit's first audio track, so successive modes share those two plug-ins. The result
    // covers blocks 100 to 1099 only; building, preparing and releasing the chain stay outside the
    // count.
    long countFor (Edit& edit, int sourceChannels, bool control = false)
    {
        constexpr double rate = 96000.0;
        constexpr int blockSize = 512;

        auto* track = collectAudioTracks (edit).getFirst();
        auto* fader = track->getPluginList().getVolumeAndPanFilter();
        LevelMeterFilter* meter = nullptr;

        for (auto* f : track->getPluginList().getFilters())
            if (auto* m = dynamic_cast<LevelMeterFilter*> (f))
                meter = m;

        if (fader == nullptr || meter == nullptr)
        {
            std::printf ("*** ERROR: the probe's track has no fader or meter\n");
            std::exit (1);
        }

        fader->setBoolOption (true);

        // The chain grows from the inside out: source, optional widener, fader, meter.
        AudioNode* node = new SteadyProbeSource (sourceChannels);

        // Sits before the fader and widens one channel to two. ChainBlocks puts the block back to
        // one channel before each render; without that, the widening would happen once, in the
        // warm-up, and the control would miss it.
        if (control)
            node = new SetSizeWidener (node);

        node = new FilterAudioNode (node, fader, true);
        node = new FilterAudioNode (node, meter, false);

        std::unique_ptr<AudioNode> chain (node);
        PlayHead playHead;
        playHead.play (0.0, 1000.0, false);

        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;
        chain->prepareAudioNodeToPlay (info);

        // Without a VCA the run would still print a count, but for a shorter path than the one
        // meant.
        if (fader->getVcaTrack() == nullptr)
        {
            std::printf ("*** ERROR: the fader follows no VCA\n");
            std::exit (1);
        }

        juce::AudioBuffer<float> out (sourceChannels, blockSize);
        juce::Array<juce::MidiMessage> midi;
        // The source adds four notes per block, so room is reserved here, before counting starts.
        midi.ensureStorageAllocated (256);

        // Jumps fall on multiples of 50: blocks 0 and 50 in the warm-up, then 100, 150 and so on
        // up to 1050 while counting.
        ChainBlocks blocks { *chain, playHead, out, midi, rate, sourceChannels, blockSize, 50 };
        auto renderBlocks = [&] (int first, int count) { blocks.render (first, count); };

        renderBlocks (0, 100);   // warm-up
        // The total survives from one call to the next, so without this reset the stereo line
        // would include the mono one.
        allocations = 0;
        counting = true;
        renderBlocks (100, 1000);
        counting = false;

        chain->releaseResources();
        return allocations.load();
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;
    SelectableUpdateTimer::getInstance();

    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("fervaline_fader_allocations_" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    auto file = folder.getChildFile ("faders.fervalineedit");
    file.replaceWithText ("<EDIT><FOLDERTRACK mediaId=\"1234/5\"><FILTER type=\"vca\" volume=\"0.6\"/>"
                          "<FOLDERTRACK mediaId=\"1234/6\"><FILTER type=\"vca\" volume=\"0.7\"/>"
                          "<TRACK mediaId=\"1234/1\"><FILTER type=\"volume\" volume=\"0.8\" pan=\"0.3\" panLaw=\"2\"/>"
                          "<FILTER type=\"level\"/></TRACK></FOLDERTRACK></FOLDERTRACK></EDIT>");

    {
        // The inner scope destroys the edit before its folder is deleted and while JUCE is still
        // initialised.
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), file);

        // The outer VCA is automated, so its level is stepped along the curve while playing.
        FolderTrack* outer = nullptr;

        // Keeps the first folder met, so this relies on a parent being listed before its children.
        for (auto* t : collectAllTracks (edit))
            if (outer == nullptr)
                outer = dynamic_cast<FolderTrack*> (t);

        if (outer == nullptr || outer->getVcaFilter() == nullptr)
        {
            std::printf ("*** ERROR: the probe's folder has no VCA\n");
            return 1;
        }

        auto& curve = outer->getVcaFilter()->getVolumeParameter()->getCurve();
        curve.addPoint (0.0, 0.5f, 0.0f);
        // At 512 samples and 96 kHz, 4 s is block 750, so the counted blocks cover both the moving
        // part of the curve and the stretch after its last point.
        curve.addPoint (4.0, 0.7f, 0.0f);
        outer->getVcaFilter()->updateInterpolatedPoints();

        std::printf ("mono %ld\n", countFor (edit, 1));
        std::printf ("stereo %ld\n", countFor (edit, 2));
        // A zero here would mean the counter misses allocations, and the two lines above would
        // prove nothing. The exit code ignores the counts, so the caller has to judge the printed
        // lines.
        std::printf ("control %ld\n", countFor (edit, 1, true));
    }

    folder.deleteRecursively();
    return 0;
}
