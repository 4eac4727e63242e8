// Counts heap allocations made on the calling (audio-like) thread while it hands blocks to a
// running, warmed-up recording thread; the recording thread's own allocations are not counted.
// Prints "producer n", "control n" and "dropped n" lines. Argument: the file to record into.

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputRecordingThread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "fervaline_AllocationCounter.h"

using namespace fervaline_engine;

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    juce::ScopedJuceInitialiser_GUI init;

    {
        WaveInputRecordingThread thread;
        thread.restart();

        AudioFileWriter::Ptr writer = new AudioFileWriter (AudioFile (juce::File (argv[1])),
                                                           AudioFileFormatManager::getInstance().getWavFormat(),
                                                           2, 48000.0, 24, {}, 0);

        juce::AudioBuffer<float> small (2, 512), large (2, 1500), mono (1, 256);
        small.clear();
        large.applyGain (0.0f);
        mono.clear();

        // The feed waits for spare blocks before each round, as a device's period would give
        // the disk thread time: a loaded machine must not turn into dropped blocks here.
        auto waitForSpareBlocks = [&thread]
        {
            for (int waited = 0; thread.getNumSpareBlocks() < 8 && waited < 10000; ++waited)
                juce::Thread::sleep (1);
        };

        auto feed = [&] (int rounds)
        {
            for (int i = 0; i < rounds; ++i)
            {
                waitForSpareBlocks();
                thread.addBlockToRecord (*writer, small, 0, 512);
                thread.addBlockToRecord (*writer, large, 0, 1500);   // split over spare blocks
                thread.addBlockToRecord (*writer, mono, 0, 256);
                juce::Thread::sleep (1);
            }
        };

        feed (50);     // warm-up
        thread.waitForWriterToFinish (*writer);

        allocations = 0;
        countingOnThisThread = true;
        feed (400);
        countingOnThisThread = false;
        std::printf ("producer %ld\n", allocations.load());

        allocations = 0;
        countingOnThisThread = true;
        std::vector<int> control (1000);
        countingOnThisThread = false;
        std::printf ("control %ld\n", allocations.load());

        thread.waitForWriterToFinish (*writer);
        std::printf ("dropped %d\n", thread.getNumDroppedBlocks());
        thread.stop();
    }

    return 0;
}
