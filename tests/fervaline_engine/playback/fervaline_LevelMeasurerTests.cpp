/*
 * Feeds small synthetic blocks and MIDI messages into the level meter and checks what its
 * registered client then holds: decibel levels, clip flags, a changed flag and a MIDI level.
 * Readings accumulate in the client from one call to the next, so a test that wants a fresh
 * reading calls clear() first. The later tests cover the notice sent on destruction, reading while
 * another thread writes, and the shared meter, which sums several buffers and measures that sum
 * when a block with a new time starts.
 */
#include <fervaline_engine/playback/fervaline_LevelMeasurer.h>
#include <fervaline_engine/playback/fervaline_SharedLevelMeasurer.h>

#include <gtest/gtest.h>
#include <thread>

using namespace fervaline_engine;

namespace
{
    // Every channel gets the peak at peakIndex and half of it, with opposite sign, on the next
    // sample; the rest is zero. So peakIndex + 1 must be below samples. With 0.5 at the default
    // index, sample 10 is 0.5 and sample 11 is -0.25.
    juce::AudioBuffer<float> blockOf (int channels, int samples, float peak, int peakIndex = 10)
    {
        juce::AudioBuffer<float> b (channels, samples);
        b.clear();

        for (int c = 0; c < channels; ++c)
        {
            b.setSample (c, peakIndex, peak);
            b.setSample (c, peakIndex + 1, -peak * 0.5f);
        }

        return b;
    }

    // The client is declared after the measurer and so is destroyed before it; TearDown
    // unregisters it while both still exist.
    struct MeterTest  : public ::testing::Test
    {
        LevelMeasurer measurer;
        LevelMeasurer::Client client;

        void SetUp() override       { measurer.addClient (client); }
        void TearDown() override    { measurer.removeClient (client); }

        float level (int c) const   { return client.levels[c].levelDb.load(); }
    };
}

TEST_F (MeterTest, PeakLevelsAndClipFlags)
{
    struct Case { const char* name; float peak; float expectedDb; bool clips; };
    // The 1.0e-4 tolerance used below still tells 0.999, about -0.0087 dB, from full scale at 0
    // dB.
    const Case cases[] =
    {
        { "full scale clips",     1.0f,   0.0f,                              true  },
        { "0.999 does not clip",  0.999f, 20.0f * std::log10 (0.999f),       false },
        { "negative peak counts", -0.5f,  20.0f * std::log10 (0.5f),         false },
        { "silence is the floor", 0.0f,   LevelMeasurer::minusInfinityDb,     false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this the 0 dB and the clip flag of the first case would carry over into the
        // quieter ones.
        measurer.clear();
        auto block = blockOf (2, 64, c.peak);
        measurer.processBuffer (block, 0, 64);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (level (ch), c.expectedDb, 1.0e-4f);
            EXPECT_EQ (client.clip[ch].load(), c.clips);
        }
    }
}

TEST_F (MeterTest, LevelsOnlyRiseUntilCleared)
{
    auto loud = blockOf (2, 64, 0.5f);
    juce::AudioBuffer<float> silent (2, 64);
    silent.clear();

    measurer.processBuffer (loud, 0, 64);
    const auto loudDb = level (0);
    // Lowered after the loud block, so that block cannot be what satisfies the check on the flag
    // at the end.
    client.changed = false;

    measurer.processBuffer (silent, 0, 64);
    // 0.25 is about -12.04 dB, below the held -6.02 dB, so neither this block nor the silent one
    // may move the level.
    measurer.processBuffer (blockOf (2, 64, 0.25f), 0, 64);
    EXPECT_FLOAT_EQ (level (0), loudDb);
    EXPECT_FLOAT_EQ (level (1), loudDb);

    measurer.clear();
    EXPECT_EQ (level (0), LevelMeasurer::minusInfinityDb);
    EXPECT_TRUE (client.changed.load());
    EXPECT_EQ (client.levels[0].time.load(), 0u);
}

TEST_F (MeterTest, RangeModesAndChannels)
{
    // The peak lies outside the measured range: only the range counts.
    auto block = blockOf (2, 64, 1.0f, 40);
    measurer.processBuffer (block, 0, 32);
    EXPECT_EQ (level (0), LevelMeasurer::minusInfinityDb);
    EXPECT_FALSE (client.clip[0].load());

    // A mono buffer measures channel 0 alone.
    measurer.clear();
    auto mono = blockOf (1, 64, 0.5f);
    measurer.processBuffer (mono, 0, 64);
    EXPECT_NEAR (level (0), 20.0f * std::log10 (0.5f), 1.0e-4f);
    EXPECT_EQ (level (1), LevelMeasurer::minusInfinityDb);

    // RMS of a full-scale square wave is 1.
    measurer.clear();
    measurer.setMode (LevelMeasurer::rmsMode);
    juce::AudioBuffer<float> square (2, 64);
    // Each sample has magnitude 0.5, so the mean square is 0.25 and its root 0.5, about -6.02 dB.
    // The alternating signs would cancel in a plain mean.
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 2; ++c)
            square.setSample (c, i, (i & 1) != 0 ? 0.5f : -0.5f);
    measurer.processBuffer (square, 0, 64);
    EXPECT_NEAR (level (0), 20.0f * std::log10 (0.5f), 1.0e-4f);

    // Average and spread of peaks 0.8 and 0.2: 0.5 and 0.6.
    measurer.clear();
    measurer.setMode (LevelMeasurer::averageAndSpread);
    juce::AudioBuffer<float> uneven (2, 64);
    uneven.clear();
    uneven.setSample (0, 3, 0.8f);
    // Negative so that magnitudes must be used: (0.8 + 0.2) / 2 = 0.5 lands in level 0 and 0.8 -
    // 0.2 = 0.6 in level 1. Signed values would give 0.3 and 1.0.
    uneven.setSample (1, 3, -0.2f);
    measurer.processBuffer (uneven, 0, 64);
    EXPECT_NEAR (level (0), 20.0f * std::log10 (0.5f), 1.0e-4f);
    EXPECT_NEAR (level (1), 20.0f * std::log10 (0.6f), 1.0e-4f);
}

TEST_F (MeterTest, BrokenSamplesShowAsClipsNeverNaN)
{
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        for (auto mode : { LevelMeasurer::peakMode, LevelMeasurer::rmsMode, LevelMeasurer::averageAndSpread })
        {
            SCOPED_TRACE (juce::String (bad) + " mode " + juce::String ((int) mode));
            measurer.clear();
            measurer.setMode (mode);
            auto block = blockOf (2, 64, 0.1f);
            // Only channel 0 is spoiled, and away from the ordinary peak at samples 10 and 11.
            // That peak of 0.1 alone would read at most -20 dB with no clip, so a level above 0 dB
            // must come from the bad sample.
            block.setSample (0, 20, bad);
            measurer.processBuffer (block, 0, 64);

            EXPECT_TRUE (std::isfinite (level (0)));
            EXPECT_TRUE (std::isfinite (level (1)));
            EXPECT_GT (level (0), 0.0f);
            EXPECT_TRUE (client.clip[0].load());
        }
    }
}

TEST_F (MeterTest, MidiLevelsFollowNoteOnVelocities)
{
    // Velocity 127 maps to 0 dB, while 64 / 127 would be about -5.95 dB, so the check below shows
    // that the loudest note of the batch wins.
    juce::Array<juce::MidiMessage> loudest { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64),
                                             juce::MidiMessage::noteOn (2, 61, (juce::uint8) 127) };
    // Neither message may count: a release velocity is not a level, and a note-on with velocity 0
    // means note-off in MIDI.
    juce::Array<juce::MidiMessage> offsOnly { juce::MidiMessage::noteOff (1, 60, (juce::uint8) 127),
                                              juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0) };

    measurer.processMidi (loudest);
    EXPECT_EQ (client.midiLevelDb.load(), LevelMeasurer::minusInfinityDb) << "measured while MIDI was off";

    measurer.setShowMidi (true);
    measurer.processMidi (offsOnly);
    EXPECT_EQ (client.midiLevelDb.load(), LevelMeasurer::minusInfinityDb);

    measurer.processMidi (loudest);
    EXPECT_NEAR (client.midiLevelDb.load(), 0.0f, 1.0e-5f);

    measurer.clear();
    measurer.addMidiLevel (0.5f);
    EXPECT_NEAR (client.midiLevelDb.load(), 20.0f * std::log10 (0.5f), 1.0e-4f);
    EXPECT_NE (client.midiTime.load(), 0u);
}

TEST (LevelMeasurer, TellsClientsWhenDestroyed)
{
    struct Watcher  : public LevelMeasurer::Client
    {
        void levelMeasurerDeleted (LevelMeasurer&) override  { ++detached; }
        int detached = 0;
    };

    // Declared outside the inner scope so that both outlive the measurer, whose destructor calls
    // back into the one still registered.
    Watcher a, b;
    {
        LevelMeasurer m;
        m.addClient (a);
        m.addClient (b);
        m.removeClient (b);
    }

    EXPECT_EQ (a.detached, 1);
    EXPECT_EQ (b.detached, 0);
}

// Run under ThreadSanitizer: the audio thread writes the records while the meter reads and
// resets them, with no lock.
TEST (LevelMeasurer, RecordsAreReadWhileTheAudioThreadWrites)
{
    LevelMeasurer m;
    LevelMeasurer::Client client;
    m.addClient (client);
    m.setShowMidi (true);

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        auto block = blockOf (2, 256, 0.5f);
        juce::Array<juce::MidiMessage> midi { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) };

        for (int i = 0; i < 2000; ++i)
        {
            m.processBuffer (block, 0, 256);
            m.processMidi (midi);
        }

        done = true;
    });

    float highest = LevelMeasurer::minusInfinityDb;

    while (! done)
    {
        highest = juce::jmax (highest, client.levels[0].levelDb.load());
        client.changed = false;
        // Done on channel 1 alone; lowering channel 0 here could wipe out the level that is
        // checked after the join.
        client.levels[1].levelDb = LevelMeasurer::minusInfinityDb;   // a meter's decay
    }

    audio.join();
    // The loop can end, or never run, before it has seen a level. After the join all 2000 blocks
    // are in, and channel 0 has not been lowered, so this read is sure to find the -6.02 dB.
    highest = juce::jmax (highest, client.levels[0].levelDb.load());
    EXPECT_NEAR (highest, 20.0f * std::log10 (0.5f), 1.0e-4f);
    m.removeClient (client);
}

TEST (SharedLevelMeasurer, TheFirstNodeOfABlockMeasuresTheSumOfThePrevious)
{
    SharedLevelMeasurer::Ptr shared = new SharedLevelMeasurer();
    LevelMeasurer::Client client;
    shared->addClient (client);
    shared->setSize (64);

    // Both blocks peak at sample 10, so the peaks add up: 0.25 + 0.5 = 0.75 on channel 0, about
    // -2.50 dB, and 0.25 alone on channel 1, about -12.04 dB.
    auto a = blockOf (2, 64, 0.25f);
    auto b = blockOf (1, 64, 0.5f);    // only channel 0 is added
    shared->startNextBlock (0.0);
    shared->addBuffer (a, 0, 64);
    shared->addBuffer (b, 0, 64);
    EXPECT_EQ (client.levels[0].levelDb.load(), LevelMeasurer::minusInfinityDb) << "measured before the next block";

    shared->startNextBlock (1.0);
    EXPECT_NEAR (client.levels[0].levelDb.load(), 20.0f * std::log10 (0.75f), 1.0e-4f);
    EXPECT_NEAR (client.levels[1].levelDb.load(), 20.0f * std::log10 (0.25f), 1.0e-4f);

    // The second node of the same block measures nothing more; the sum was cleared.
    shared->clear();
    shared->startNextBlock (1.0);
    // A new time does trigger a measurement, but nothing was added since the last one. A sum left
    // over from before would bring back the -2.50 dB.
    shared->startNextBlock (2.0);
    EXPECT_EQ (client.levels[0].levelDb.load(), LevelMeasurer::minusInfinityDb);
    shared->removeClient (client);
}
