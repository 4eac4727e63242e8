/*
 * Times a sampler filter holding 32 notes against a bare interpolation loop, both fed from one
 * generated excerpt. The first benchmark call builds a shared Setup, which writes the excerpt to a
 * WAV, wraps it in a project and an Edit and loads it into the sampler; the loop reads the same
 * samples from memory. Each iteration runs both measurements, and the fastest time of each is
 * reported. A negative sampler time marks a failed run, while the allocation count travels through
 * a global. The Setup is released by the function main hands to the runner.
 */
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_SamplerFilter.h>
#include <fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>
#include "../tests/helpers/fervaline_AllocationCounter.h"

using namespace fervaline_engine;

// 32 sampler voices held at 48 kHz in blocks of 256 on a 10 s stereo excerpt, applyToBuffer
// called directly for 400 blocks (the voices play well inside the excerpt). Reported: the time
// per block as a share of the 5.33 ms a block lasts, and the ratio to a plain loop run in the
// same program on the same audio: 32 pairs of the toolkit's Lagrange interpolators reading the
// excerpt at the voices' speeds, adding into one block (the limit: what a voice must do at least).
// Allocations on the calling thread after the block that starts the notes are counted too.
namespace
{
    constexpr double rate = 48000.0;
    // The excerpt limits the block count. The highest key, 75, plays at 2^(15/12) = 2.38 times
    // normal speed, so 400 blocks of 256 frames use about 243,500 of the 480,000 frames; from
    // about 788 blocks on, the plain loop would read past the end.
    constexpr int blockSize = 256, numBlocks = 400, numVoices = 32, rootKey = 60;

    struct Setup
    {
        Setup()
        {
            folder.createDirectory();
            ::setenv ("FERVALINE_APPDATA", folder.getChildFile ("appdata").getFullPathName().toRawUTF8(), 1);

            audio.setSize (2, 10 * (int) rate);
            // The fixed seed gives the same excerpt in every run. Its samples stay within about
            // 0.31.
            juce::Random r (3);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (c, i, 0.3f * (float) std::sin (0.03 * i) + 0.01f * r.nextFloat());

            auto wavFile = folder.getChildFile ("Bench/excerpt.wav");
            // The inner scope destroys the writer, which completes the file before a project item
            // refers to it. At 32 bits JUCE writes float samples, so the sampler's source is not
            // rounded to integers.
            wavFile.getParentDirectory().createDirectory();
            {
                juce::WavAudioFormat wav;
                std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (wavFile), rate, 2, 32, {}, 0));
                w->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            }

            auto projectFile = folder.getChildFile ("Bench/Bench.fervaline");
            {
                // The project must have its ID and be on disk before the manager is given the
                // file.
                Project::Ptr p = new Project (projectFile);
                p->createNewProjectId();
                p->save();
            }

            auto* pm = ProjectManager::getInstance();
            project = pm->addProjectToFolder (projectFile, true, -1, pm->getActiveProjectsFolder());
            auto item = project->createNewItem (wavFile, "wave", "excerpt", {}, 5, false);

            auto editFile = folder.getChildFile ("Bench/sampler.fervalineedit");
            editFile.replaceWithText ("<EDIT/>");
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);

            juce::ValueTree v (IDs::FILTER);
            v.setProperty (IDs::type, "sampler", nullptr);
            juce::ValueTree s (IDs::SOUND);
            s.setProperty (IDs::mediaId, item->getID().toString(), nullptr);
            s.setProperty (IDs::keyNote, rootKey, nullptr);
            // One sound covers the whole keyboard, so all 32 keys play this excerpt, at its own
            // speed on key 60.
            s.setProperty (IDs::minNote, 0, nullptr);
            s.setProperty (IDs::maxNote, 127, nullptr);
            v.appendChild (s, nullptr);
            sampler = dynamic_cast<SamplerFilter*> (FilterManager::getInstance()->createFilter (*edit, v).get());

            // Loading needs the message loop to run. The wait ends with the first loaded sound or
            // after 200 turns of 10 ms, about two seconds.
            for (int i = 0; i < 200 && sampler->getNumLoadedSounds() == 0; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        ~Setup()
        {
            // The filter goes before the Edit it was created for, and the Edit before its project.
            // The folder is deleted last, once these references are gone.
            sampler = nullptr;
            edit = nullptr;
            project = nullptr;
            folder.deleteRecursively();
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_sampler", {}) };
        juce::AudioBuffer<float> audio;
        Project::Ptr project;
        std::unique_ptr<Edit> edit;
        juce::ReferenceCountedObjectPtr<SamplerFilter> sampler;
    };

    std::unique_ptr<Setup> setup;
    // -1 until samplerSeconds has run; afterwards the count from its latest call.
    long allocationsAfterFirstBlock = -1;

    /** The keys of the 32 voices: around the root, so that speeds differ as in playing. */
    int keyOf (int voice)       { return rootKey - 16 + voice; }

    // Returns the seconds for 400 blocks of held notes, or -1 if fewer or more than 32 notes are
    // playing at the end. The block that starts the notes is rendered before the clock and the
    // allocation count begin.
    double samplerSeconds()
    {
        auto& sampler = *setup->sampler;
        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        sampler.baseClassInitialise (info);

        juce::AudioBuffer<float> out (2, blockSize);
        juce::Array<juce::MidiMessage> midi;
        midi.ensureStorageAllocated (64);

        for (int v = 0; v < numVoices; ++v)
            midi.add (juce::MidiMessage::noteOn (1, keyOf (v), (juce::uint8) 100));

        NodeRenderContext rc;
        rc.destBuffer = &out;
        rc.bufferNumSamples = blockSize;
        rc.midiBuffer = &midi;
        out.clear();
        sampler.applyToBuffer (rc);   // the notes start
        // The context still points at this array, so without clearing it every later block would
        // start the notes again.
        midi.clearQuick();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        allocations = 0;
        countingOnThisThread = true;

        for (int b = 0; b < numBlocks; ++b)
        {
            out.clear();
            sampler.applyToBuffer (rc);
        }

        countingOnThisThread = false;
        const auto seconds = fervaline_bench::secondsSince (start);
        allocationsAfterFirstBlock = allocations.load();
        const int playing = sampler.getNumPlayingNotes();
        sampler.baseClassDeinitialise();
        // Notes that ended early would make the blocks cheaper, so such a time is not reported.
        return playing == numVoices ? seconds : -1.0;
    }

    double plainLoopSeconds()
    {
        // An interpolator keeps the recent samples of its stream, so every voice needs one per
        // channel, kept from block to block.
        juce::LagrangeInterpolator interpolators[numVoices][2];
        int offsets[numVoices] = {};
        juce::AudioBuffer<float> out (2, blockSize);
        const auto& audio = setup->audio;

        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int b = 0; b < numBlocks; ++b)
        {
            out.clear();

            for (int v = 0; v < numVoices; ++v)
            {
                // Voice 0 is key 44 at speed 0.40, voice 16 is key 60 at 1.0 and voice 31 is key
                // 75 at 2.38.
                const double speed = std::pow (2.0, (keyOf (v) - rootKey) / 12.0);
                int used = 0;

                for (int c = 0; c < 2; ++c)
                    used = interpolators[v][c].processAdding (speed, audio.getReadPointer (c, offsets[v]),
                                                              out.getWritePointer (c), blockSize, 0.5f);

                // Both channels run at the same speed from the same position and use equally many
                // input frames, so the second channel's count serves for both.
                offsets[v] += used;
            }
        }

        return fervaline_bench::secondsSince (start);
    }

    void sampler32Voices (benchmark::State& state)
    {
        if (setup == nullptr)
            setup = std::make_unique<Setup>();

        double ours = 1.0e9, plain = 1.0e9;

        for (auto _ : state)
        {
            // A failed run's -1 is below any real time and stays the minimum, so one failure in
            // any iteration is caught after the loop.
            ours = juce::jmin (ours, samplerSeconds());
            plain = juce::jmin (plain, plainLoopSeconds());
        }

        if (ours < 0.0)
        {
            state.SkipWithError ("the sampler did not hold 32 notes");
            return;
        }

        const double blockMs = blockSize / rate * 1000.0;
        state.counters["sampler_us_per_block"] = ours / numBlocks * 1.0e6;
        state.counters["plain_us_per_block"] = plain / numBlocks * 1.0e6;
        // Both sides are in milliseconds: 0.04 s for 400 blocks is 0.1 ms per block, a share of
        // 0.1 / 5.33 = 0.019.
        state.counters["share_of_block"] = ours / numBlocks * 1000.0 / blockMs;
        state.counters["ratio_to_plain_loop"] = ours / plain;
        state.counters["allocations_after_first_block"] = (double) allocationsAfterFirstBlock;
    }
}

BENCHMARK (sampler32Voices)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { setup.reset(); });
}
