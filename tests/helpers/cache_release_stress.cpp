// Four reader threads read through the audio-file cache while the main thread releases the files,
// changes the block size, makes readers and purges. Prints "reads N failed N missed N" and exits 0
// when nothing crashed. Built normally for the test suite; compiled with -fsanitize=thread (with
// the cache and the toolkit's core, events, data-structure, audio-basics and audio-formats modules)
// it is the cache's race check. Arguments: the run time in milliseconds (default 6000) and the
// reads to wait for beyond it (default none): a loaded machine may give the readers little of
// the time, and a count the test checks must not depend on how much. A minute more at most.

#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <cstdio>
#include <thread>

using namespace fervaline_engine;

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    auto runMs = argc > 1 ? juce::String (argv[1]).getIntValue() : 6000;
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_cache_stress", "");
    folder.createDirectory();
    juce::Array<juce::File> files;

    for (int i = 0; i < 4; ++i)
    {
        auto f = folder.getChildFile ("f" + juce::String (i) + ".wav");
        juce::AudioBuffer<float> b (2, 400000);
        b.clear();
        for (int s = 0; s < b.getNumSamples(); ++s) b.setSample (0, s, 0.1f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (f.createOutputStream().release(), 48000, 2, 24, {}, 0));
        w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        files.add (f);
    }

    auto& cache = AudioFileManager::getInstance().getCache();
    cache.setCacheSizeSamples (48000);
    std::atomic<bool> stop { false };
    std::atomic<long> reads { 0 }, failed { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
    {
        auto reader = cache.createReader (AudioFile (files[t]));
        if (t == 3) reader->setLoopRange (1000, 300000);

        threads.emplace_back ([reader, t, &stop, &reads, &failed]
        {
            juce::AudioBuffer<float> out (2, 256);
            juce::int64 pos = t * 50000;

            while (! stop)
            {
                reader->setReadPosition (pos);
                if (! reader->readSamples (256, out, 0, true, true, 3)) ++failed;
                ++reads;
                pos = (pos + 256) % 400000;
                std::this_thread::yield();
                (void) reader->getSampleRate();
                (void) reader->getNumChannels();
            }
        });
    }

    const auto minReads = argc > 2 ? juce::String (argv[2]).getLargeIntValue() : 0;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) runMs;
    const auto latest = end + 60000u;
    int round = 0;

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= latest || (now >= end && reads.load() >= minReads))
            break;

        switch (round++ % 4)
        {
            case 0: cache.releaseFile (AudioFile (files[round % 4])); break;
            case 1: cache.releaseAllFiles(); break;
            case 2: cache.setCacheSizeSamples (round % 8 == 2 ? 96000 : 48000); break;
            default: { auto extra = cache.createReader (AudioFile (files[round % 4])); cache.purgeOldFiles(); break; }
        }

        juce::Thread::sleep (7);
    }

    stop = true;
    for (auto& t : threads) t.join();
    std::printf ("reads %ld failed %ld missed %d\n", reads.load(), failed.load(), (int) cache.getAndClearMissedRead());
    folder.deleteRecursively();
    return 0;
}
