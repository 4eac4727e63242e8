// Counts heap allocations made while a warmed-up mixer tree renders blocks, in every mixing mode:
// trees of constant sources, and trees of clip nodes playing files through the audio-file cache
// (loop wraps and position jumps included); with the mixer threads every block goes to them, and
// a control allocates only on them. Replaces the global allocation functions of this
// process only; prints "mode count" lines. The cache's own threads may allocate: they are not
// counted.

#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_CombiningAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerThreadPool.h>
#include <fervaline_engine/playback/audionodes/fervaline_MidiAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_SpeedRampAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_SubSampleWaveAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_WaveAudioNode.h>

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "fervaline_AllocationCounter.h"

/** The audio-file cache's background threads map, purge and buffer: allocating there is allowed. */
static bool isCacheThread() noexcept
{
    // The system's thread name: asking the toolkit would allocate inside operator new.
    char name[32] = {};
    pthread_getname_np (pthread_self(), name, sizeof (name));
    return std::strcmp (name, "CacheMapper") == 0 || std::strcmp (name, "CacheRefresher") == 0
            || std::strcmp (name, "Preview Buffer") == 0;
}

/** A thread of the mixer pool. */
static bool isMixerThread() noexcept
{
    char name[32] = {};
    pthread_getname_np (pthread_self(), name, sizeof (name));
    return std::strcmp (name, "mixer") == 0;
}

using namespace fervaline_engine;

namespace
{
    /** Blocks of sources rendered on the mixer threads: the threaded modes really used them. */
    std::atomic<long> rendersOnMixerThreads { 0 };

    struct Source  : public AudioNode
    {
        void getNodeProperties (NodeProperties& p) override     { p.hasAudio = true; p.numberOfChannels = 2; }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                { return true; }
        void releaseResources() override                        {}
        void visitNodes (Visitor& v) override                   { v.visit (this); }
        bool isReadyToRender() override                         { return true; }
        void renderAdding (const NodeRenderContext& rc) override { renderAddingUsingRenderOver (rc); }

        void renderOver (const NodeRenderContext& rc) override
        {
            if (isMixerThread())
                ++rendersOnMixerThreads;

            if (rc.destBuffer != nullptr)
                for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                    juce::FloatVectorOperations::fill (rc.destBuffer->getWritePointer (c, rc.bufferStartSample), 0.125f, rc.bufferNumSamples);
        }
    };

    /** Short files, so that the cache maps each one whole during the warm-up. */
    juce::File clipFolder;

    juce::Array<juce::File> makeFiles()
    {
        juce::Array<juce::File> files;
        auto folder = clipFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getNonexistentChildFile ("fervaline_render_allocations", "");
        folder.createDirectory();

        for (int bits : { 16, 24, 32 })
        {
            auto f = folder.getChildFile ("clip" + juce::String (bits) + ".wav");
            juce::AudioBuffer<float> b (2, 96000);

            for (int i = 0; i < b.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    b.setSample (c, i, 0.25f * std::sin ((float) i * 0.01f * (float) (c + 1)));

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (f.createOutputStream().release(), 48000.0, 2,
                                                                             bits, {}, 0));
            w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
            files.add (f);
        }

        return files;
    }

    /** The control: a source that allocates while rendering, which the count must catch; with
        the mixer threads it allocates only on them, so the count sees what they do. */
    std::atomic<bool> allocateOnlyOnMixerThreads { false };

    struct AllocatingSource  : public Source
    {
        void renderOver (const NodeRenderContext& rc) override
        {
            Source::renderOver (rc);

            if (! allocateOnlyOnMixerThreads || isMixerThread())
                kept.push_back (std::make_unique<int> (1));
        }

        std::vector<std::unique_ptr<int>> kept;
    };

    enum class Sources { constant, clips, allocating };

    std::atomic<float> clipGain { 0.8f }, clipPan { 0.1f }, midiLevel { -3.0f };
    std::atomic<bool> clipMute { false }, midiMute { false };

    AudioNode* makeClip (Sources sources, const juce::Array<juce::File>& files, int track, int clip, double start, double end)
    {
        if (sources == Sources::constant)
            return new Source();

        if (sources == Sources::allocating)
            return new AllocatingSource();

        LiveClipLevel level { &clipGain, &clipPan, &clipMute };
        AudioFile file (files[(track + clip) % files.size()]);

        switch (clip % 4)
        {
            case 0:  return new WaveAudioNode (file, level, true, true, start, end, 0.1, 0.0, 0.0, 1.0);
            case 1:  return new WaveAudioNode (file, level, true, false, start, end, 0.0, 0.2, 1.2, 1.5);   // looped source
            case 2:  return new SpeedRampAudioNode (new SubSampleWaveAudioNode (file, level, true, true, start, end, 0.0, 0.0, 0.0, 1.0),
                                                    { start, start + 0.5 }, { end - 0.5, end }, clip % 5, 2);
            default:
            {
                juce::MidiMessageSequence seq;

                for (int n = 0; n < 6; ++n)
                {
                    seq.addEvent (juce::MidiMessage::noteOn (1 + n % 3, 60 + n, (juce::uint8) 100).withTimeStamp (n * 0.2));
                    seq.addEvent (juce::MidiMessage::noteOff (1 + n % 3, 60 + n).withTimeStamp (n * 0.2 + 0.5));
                }

                return new MidiAudioNode (seq, 1, start, end, &midiLevel, &midiMute);
            }
        }
    }

    /** A mixer of combining nodes (tracks of clips), rendered through loop wraps and jumps. */
    bool lastRunWasAudible = false;
    int lastRunMidiMessages = 0;

    long countFor (bool doublePrecision, bool multiCPU, Sources sources = Sources::constant)
    {
        static const auto files = makeFiles();
        MixerAudioNode mixer (doublePrecision, multiCPU);
        mixer.getHandOffDecision().setAlwaysHandOff (multiCPU);    // every block to the threads

        for (int t = 0; t < 16; ++t)
        {
            auto* track = new CombiningAudioNode();

            for (int clip = 0; clip < 8; ++clip)
                track->addInput (clip * 2.0, clip * 2.0 + 1.5, makeClip (sources, files, t, clip, clip * 2.0, clip * 2.0 + 1.5));

            mixer.addInput (track);
        }

        PlayHead playHead;
        playHead.play (0.0, 10.0, true);

        NodePrepareInfo info;
        info.sampleRate = 48000.0;
        info.blockSizeSamples = 512;
        info.playHead = &playHead;
        mixer.prepareAudioNodeToPlay (info);

        juce::AudioBuffer<float> out (2, 512);
        juce::Array<juce::MidiMessage> midi;
        midi.ensureStorageAllocated (4096);

        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &out;
        rc.bufferNumSamples = 512;
        rc.midiBuffer = sources == Sources::clips ? &midi : nullptr;

        auto renderBlocks = [&] (int first, int count)
        {
            for (int b = first; b < first + count; ++b)
            {
                rc.continuity = NodeRenderContext::blockContinuous;

                if (b % 300 == 150)   // a jump, as a click in the time line makes
                {
                    playHead.setPosition ((b % 7) * 1.3);
                    rc.continuity = NodeRenderContext::positionJumped;
                }

                rc.streamTime = { b * 512 / 48000.0, (b + 1) * 512 / 48000.0 };
                midi.clearQuick();
                mixer.prepareForNextBlock (rc);
                mixer.renderOver (rc);

                lastRunWasAudible = lastRunWasAudible || out.getMagnitude (0, 512) > 0.01f;
                lastRunMidiMessages += midi.size();
            }
        };

        renderBlocks (0, 2000);   // warm-up: buffers, pools and mappings reach their size
        allocations = 0;
        rendersOnMixerThreads = 0;
        counting = true;
        lastRunWasAudible = false;
        lastRunMidiMessages = 0;
        renderBlocks (2000, 2000);
        counting = false;
        mixer.releaseResources();
        return allocations.load();
    }
}

int main()
{
    isUncountedThread = isCacheThread;
    juce::ScopedJuceInitialiser_GUI init;

    std::printf ("float %ld\n", countFor (false, false));
    std::printf ("double %ld\n", countFor (true, false));
    std::printf ("clips-float %ld\n", countFor (false, false, Sources::clips));
    std::printf ("clips-double %ld\n", countFor (true, false, Sources::clips));
    std::printf ("clips-audible %d\n", lastRunWasAudible ? 1 : 0);
    std::printf ("clips-midi %d\n", lastRunMidiMessages > 0 ? 1 : 0);
    std::printf ("control %ld\n", countFor (false, false, Sources::allocating) > 0 ? 1L : 0L);

    MultiCPU::MixerThreadPool::getInstance().setNumThreads (3);
    juce::Thread::sleep (500);   // a new thread makes its crash-trace stack once, as it starts
    std::printf ("float-threads %ld\n", countFor (false, true));
    std::printf ("threads-used %d\n", rendersOnMixerThreads.load() > 0 ? 1 : 0);
    std::printf ("double-threads %ld\n", countFor (true, true));
    std::printf ("clips-threads %ld\n", countFor (false, true, Sources::clips));
    allocateOnlyOnMixerThreads = true;
    std::printf ("control-threads %ld\n", countFor (false, true, Sources::allocating) > 0 ? 1L : 0L);
    MultiCPU::MixerThreadPool::getInstance().setNumThreads (0);
    clipFolder.deleteRecursively();
    return 0;
}
