// Counts heap allocations made while a warmed chain of the six mix effects (reverb, delay,
// chorus, phaser, pitch shifter, low/high-pass) renders blocks, for a mono and a stereo source
// with MIDI notes in every block. Half-way the settings move as a user would move them while
// playing (a longer delay, a deeper chorus, another stretch mode, high-pass instead of
// low-pass, a new transposition); those changes run on this thread outside the count, and the
// blocks after them, which take up the larger lines and the new stretcher, are counted.
// Replaces the global allocation functions of this process only; prints "mode count" lines.
// The "control" mode widens the mono block with AudioBuffer::setSize, which must be caught.

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_FilterAudioNode.h>
#include <fervaline_engine/plugins/fervaline_PitchShiftFilter.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include "fervaline_AllocationCounter.h"
#include "fervaline_ProbeChain.h"

using namespace fervaline_engine;

namespace
{
    struct ToneSource  : public ProbeSource
    {
        using ProbeSource::ProbeSource;

        void renderOver (const NodeRenderContext& rc) override
        {
            rc.clearMidiBuffer();

            if (rc.destBuffer != nullptr)
                for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                    for (int i = 0; i < rc.bufferNumSamples; ++i)
                        rc.destBuffer->setSample (c, rc.bufferStartSample + i, 0.25f * (float) std::sin (0.05 * (double) (position + i)));

            position += rc.bufferNumSamples;

            if (rc.midiBuffer != nullptr)
                for (int i = 0; i < 4; ++i)
                    rc.midiBuffer->add ((i % 2 == 0 ? juce::MidiMessage::noteOn (1, 100 + i * 8, (juce::uint8) 100)
                                                    : juce::MidiMessage::noteOff (1, 100 + (i - 1) * 8))
                                          .withTimeStamp (rc.streamTime.getLength() * i / 4.0));
        }

        juce::int64 position = 0;
    };

    AudioFilter* findEffect (AudioTrack& track, const juce::String& type)
    {
        for (auto* f : track.getPluginList().getFilters())
            if (f->getPluginType() == type)
                return f;

        std::printf ("*** ERROR: the probe's track has no %s\n", type.toRawUTF8());
        std::exit (1);
    }

    long countFor (Edit& edit, int sourceChannels, bool control = false)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;

        auto* track = collectAudioTracks (edit).getFirst();
        AudioNode* node = new ToneSource (sourceChannels);

        if (control)
            node = new SetSizeWidener (node);

        bool first = true;

        for (auto type : { "reverb", "delay", "chorus", "phaser", "pitchShifter", "lowpass" })
        {
            node = new FilterAudioNode (node, findEffect (*track, type), first);
            first = false;
        }

        auto* shifter = dynamic_cast<PitchShiftFilter*> (findEffect (*track, "pitchShifter"));

        std::unique_ptr<AudioNode> chain (node);
        PlayHead playHead;
        playHead.play (0.0, 1000.0, false);

        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;
        chain->prepareAudioNodeToPlay (info);

        if (! shifter->hasStretcher())
        {
            std::printf ("*** ERROR: the pitch shifter has no stretcher\n");
            std::exit (1);
        }

        juce::AudioBuffer<float> out (sourceChannels, blockSize);
        juce::Array<juce::MidiMessage> midi;
        midi.ensureStorageAllocated (256);

        ChainBlocks blocks { *chain, playHead, out, midi, rate, sourceChannels, blockSize, 200 };
        auto renderBlocks = [&] (int first, int count) { blocks.render (first, count); };

        renderBlocks (0, 100);   // warm-up
        allocations = 0;
        counting = true;
        renderBlocks (100, 500);
        counting = false;

        // What a user does while it plays; the message thread's own work is not counted.
        findEffect (*track, "delay")->state.setProperty (IDs::length, 900, nullptr);
        findEffect (*track, "chorus")->state.setProperty (IDs::depthMs, 40.0f, nullptr);
        findEffect (*track, "lowpass")->state.setProperty (IDs::mode, "highpass", nullptr);
        findEffect (*track, "reverb")->state.setProperty (IDs::roomSize, 0.9f, nullptr);
        shifter->state.setProperty (IDs::mode, (int) TimeStretcher::elastiqueEfficient, nullptr);
        shifter->semitonesParam->applyNewValue (-5.0f, false);

        counting = true;
        renderBlocks (600, 500);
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
                    .getChildFile ("fervaline_mix_effect_allocations_" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    auto file = folder.getChildFile ("effects.fervalineedit");
    file.replaceWithText ("<EDIT><TRACK mediaId=\"1234/1\">"
                          "<FILTER type=\"reverb\"/><FILTER type=\"delay\" length=\"150\"/>"
                          "<FILTER type=\"chorus\"/><FILTER type=\"phaser\"/>"
                          "<FILTER type=\"pitchShifter\" semitonesUp=\"7\"/><FILTER type=\"lowpass\" frequency=\"2000\"/>"
                          "</TRACK></EDIT>");

    {
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), file);

        std::printf ("mono %ld\n", countFor (edit, 1));
        std::printf ("stereo %ld\n", countFor (edit, 2));
        std::printf ("control %ld\n", countFor (edit, 1, true));
    }

    folder.deleteRecursively();
    return 0;
}
