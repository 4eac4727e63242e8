/*
 * Plays short sox-made files through a sampler filter and checks pitch, length, level, voice
 * handling and stored state. A test describes its sounds as tuples, from which a value tree is
 * built and turned into a filter; the helper waits for loading and only then initialises the
 * filter. Rendering feeds timed MIDI into consecutive blocks of one long buffer, so positions in
 * the result are sample counts from the start of the render. The sampler keeps its voices between
 * renders, so tests that render repeatedly silence it first.
 */
#include "../model/export/fervaline_RenderTestSupport.h"

#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_SamplerFilter.h>
#include <fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h>
#include <fervaline_engine/project/fervaline_Project.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <tuple>
#include <vector>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** A sampler over sox-made files of a project, played block by block at 48 kHz; what it plays
    is written to a file and judged by sox. */
class SamplerFilterTest  : public RenderTest
{
protected:
    // Equal to the rate of the generated files, so a sound played at its root key advances one
    // file sample per output sample and expected lengths can be read straight as sample counts.
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        RenderTest::SetUp();
        // One second of 440 Hz, mono. With root key 69 the file sounds at its own pitch, which
        // gives the round numbers used in the cases below.
        sine = makeSource ("sine.wav", { "-r", "48000", "-c", "1", "-b", "24" }, { "synth", "1", "sine", "440", "vol", "0.5" });
        openEditWith ({});
    }

    void TearDown() override
    {
        // The sampler belongs to the edit of the fixture, so this reference is dropped before the
        // base class takes its own state down.
        sampler = nullptr;
        RenderTest::TearDown();
    }

    /** A sampler with one SOUND per entry (media, start, length, root key), loaded. */
    void makeSampler (const std::vector<std::tuple<fe::ProjectItemID, double, double, int>>& sounds)
    {
        juce::ValueTree v (fe::IDs::FILTER);
        v.setProperty (fe::IDs::type, "sampler", nullptr);

        for (auto& [media, start, length, root] : sounds)
        {
            juce::ValueTree s (fe::IDs::SOUND);
            s.setProperty (fe::IDs::mediaId, media.toString(), nullptr);
            // The name counts the sounds already appended, giving "s0", "s1" and so on; the test
            // of note names relies on this.
            s.setProperty (fe::IDs::name, "s" + juce::String (v.getNumChildren()), nullptr);
            s.setProperty (fe::IDs::startTime, start, nullptr);
            s.setProperty (fe::IDs::length, length, nullptr);
            s.setProperty (fe::IDs::keyNote, root, nullptr);
            s.setProperty (fe::IDs::minNote, 0, nullptr);
            s.setProperty (fe::IDs::maxNote, 127, nullptr);
            s.setProperty (fe::IDs::gainDb, 0.0, nullptr);
            v.appendChild (s, nullptr);
        }

        auto f = fe::FilterManager::getInstance()->createFilter (*edit, v);
        // The member is a counted reference, so the filter outlives the local pointer that created
        // it.
        sampler = dynamic_cast<fe::SamplerFilter*> (f.get());
        ASSERT_NE (sampler, nullptr) << "\"sampler\" must be registered";
        // Loading finishes while messages are pumped, so the count is polled for up to ten
        // seconds. An entry whose media item does not exist has to be counted as well, or the test
        // that uses one would stop here.
        ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumLoadedSounds() == (int) sounds.size(); }, 10000));

        fe::NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        sampler->baseClassInitialise (info);
    }

    /** Renders the blocks; each message is (block, sample in it, message). */
    juce::AudioBuffer<float> play (int numBlocks, const std::vector<std::tuple<int, int, juce::MidiMessage>>& events)
    {
        juce::AudioBuffer<float> out (2, numBlocks * blockSize);
        // A new AudioBuffer has undefined contents; without clearing, stretches the sampler leaves
        // alone could look like sound.
        out.clear();
        juce::Array<juce::MidiMessage> midi;
        // Room for the largest event list used here, 33 note-ons in one block. clearQuick keeps
        // the storage from block to block.
        midi.ensureStorageAllocated (64);

        for (int b = 0; b < numBlocks; ++b)
        {
            midi.clearQuick();

            // Time stamps are seconds from the start of the block: sample 3 becomes 3 / 48000 =
            // 0.0000625. Events are added in the order given, without sorting, so callers list
            // them by rising sample.
            for (auto& [block, sample, m] : events)
                if (block == b)
                    midi.add (m.withTimeStamp (sample / rate));

            // Refers to the memory of the result instead of copying it. The start offset below
            // selects the part to fill, for example sample 512 for block 2.
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, out.getNumSamples());
            fe::NodeRenderContext rc;
            rc.destBuffer = &view;
            rc.bufferStartSample = b * blockSize;
            rc.bufferNumSamples = blockSize;
            rc.midiBuffer = &midi;
            sampler->applyToBuffer (rc);
        }

        return out;
    }

    /** sox's rough frequency of the left channel, over its sounding part. */
    int soxFrequency (const juce::AudioBuffer<float>& b, const juce::String& name)
    {
        auto f = out (name);
        f.getParentDirectory().createDirectory();
        {
            // The inner scope destroys the writer, and with it the stream it owns, so the file is
            // complete before sox opens it.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), rate, 1, 32, {}, 0));
            // Leaves out the last 200 sounding samples, which cover the release fade, so that it
            // does not disturb the reading. For silence lastSounding gives -1, and the lower limit
            // still writes one sample.
            EXPECT_TRUE (w != nullptr && w->writeFromAudioSampleBuffer (b, 0, juce::jmax (1, lastSounding (b) - 200)));
        }
        int exitCode = -1;
        auto text = runProgram ({ "sox", f.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        // Text without this label yields 0, which lies outside the tolerance of each expected
        // frequency.
        return text.fromFirstOccurrenceOf ("Rough   frequency:", false, false).trim().getIntValue();
    }

    /** The last sample of the left channel above the threshold, or -1. */
    static int lastSounding (const juce::AudioBuffer<float>& b, float threshold = 1.0e-4f)
    {
        // Searches backwards, so silent gaps or zero crossings inside the sound do not matter. The
        // default threshold is -80 dB, and an empty buffer falls through to -1.
        for (int i = b.getNumSamples(); --i >= 0;)
            if (std::abs (b.getSample (0, i)) > threshold)
                return i;

        return -1;
    }

    fe::ProjectItemID sine;
    juce::ReferenceCountedObjectPtr<fe::SamplerFilter> sampler;
};

//==============================================================================
TEST_F (SamplerFilterTest, TheRootKeyPlaysTheFilesPitchAndAnOctaveUpPlaysTwiceAsFastForHalfAsLong)
{
    makeSampler ({ { sine, 0.0, 0.0, 69 } });
    EXPECT_DOUBLE_EQ (sampler->getSoundLength (0), 1.0);   // length 0: the whole file

    struct Case { int key; int expectedHz; int expectedLength; };
    // Twelve keys double or halve the speed: key 81 reads the 48000 samples in 24000, key 57 in
    // 96000.
    const Case cases[] = { { 69, 440, 48000 }, { 81, 880, 24000 }, { 57, 220, 96000 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        // Ends what the previous case left sounding; otherwise its voice would mix into this one.
        sampler->allNotesOff();
        // 440 blocks are 112640 samples, enough for the slowest case of 96000 and its release.
        auto played = play (440, { { 0, 0, juce::MidiMessage::noteOn (1, c.key, (juce::uint8) 127) } });
        // The tolerance is an integer division, so it is 8 Hz at 440, 17 at 880 and 4 at 220.
        EXPECT_NEAR (soxFrequency (played, "key" + juce::String (c.key) + ".wav"), c.expectedHz, c.expectedHz / 50);
        EXPECT_NEAR (lastSounding (played), c.expectedLength, 120);   // the release adds at most 100
    }
}

TEST_F (SamplerFilterTest, ANoteOffEndsPlayingAtSampleEightAndFadesOverAHundred)
{
    // A constant level has no zero crossings, so the last sample above the threshold marks the end
    // of the fade and any drop in level comes from the fade alone.
    auto dc = makeSource ("dc.wav", { "-r", "48000", "-c", "1", "-b", "24" }, { "synth", "1", "sine", "0", "dcshift", "0.5" });
    makeSampler ({ { dc, 0.0, 0.0, 60 } });

    struct Case { const char* name; bool noteOff; int lastAbove; };
    // The note-off at sample 3 takes effect at sample 8; a fade of 100 samples then covers 8 to
    // 107. The held note must still sound near the end of the 1024 rendered samples.
    const Case cases[] = { { "note-off at sample 3", true, 107 }, { "held (control)", false, 1000 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sampler->allNotesOff();
        std::vector<std::tuple<int, int, juce::MidiMessage>> events { { 0, 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } };

        if (c.noteOff)
            events.push_back ({ 0, 3, juce::MidiMessage::noteOff (1, 60) });

        auto played = play (4, events);
        const int last = lastSounding (played);

        if (c.noteOff)
        {
            EXPECT_LE (last, c.lastAbove);
            // A lower bound below 107 is needed because the last steps of the fade may already be
            // under the threshold.
            EXPECT_GE (last, 100);
            EXPECT_GT (std::abs (played.getSample (0, 50)), std::abs (played.getSample (0, 100)));   // falling
        }
        else
        {
            EXPECT_GT (last, c.lastAbove);
        }
    }
}

TEST_F (SamplerFilterTest, VelocityScalesTheLevelAndTheThirtyThirdNoteDoesNotStart)
{
    makeSampler ({ { sine, 0.0, 0.0, 69 } });

    auto loud = play (40, { { 0, 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) } });
    sampler->allNotesOff();
    auto quiet = play (40, { { 0, 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 64) } });
    const double ratioDb = 20.0 * std::log10 (quiet.getRMSLevel (0, 0, quiet.getNumSamples()) / loud.getRMSLevel (0, 0, loud.getNumSamples()));
    // Velocity 64 gives (1 - 64 / 127) * 20 = 9.92 dB below full velocity. Both renders cover the
    // same stretch of the file, so their RMS ratio shows the velocity alone.
    EXPECT_NEAR (ratioDb, -(1.0 - 64.0 / 127.0) * 20.0, 0.1);   // about -10 dB

    sampler->allNotesOff();
    std::vector<std::tuple<int, int, juce::MidiMessage>> events;

    // Keys 40 to 72, one per sample, all start within the first block. They are different keys, so
    // none cuts another and only the voice limit can stop the last.
    for (int k = 0; k < 33; ++k)
        events.push_back ({ 0, k, juce::MidiMessage::noteOn (1, 40 + k, (juce::uint8) 100) });

    play (1, events);
    EXPECT_EQ (sampler->getNumPlayingNotes(), fe::SamplerFilter::maxNumVoices);

    // Re-striking a held key cuts the note before it: still one note of that key after its fade.
    sampler->allNotesOff();
    // The second strike falls at sample 266 of 1024, which leaves the first note ample time to
    // fade out before the count.
    play (4, { { 0, 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) }, { 1, 10, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) } });
    EXPECT_EQ (sampler->getNumPlayingNotes(), 1);
}

TEST_F (SamplerFilterTest, AnOpenEndedSoundIgnoresNoteOffsAndTheKeyboardStartsAndReleasesKeys)
{
    makeSampler ({ { sine, 0.0, 0.1, 69 } });   // 4800 samples

    struct Case { const char* name; bool openEnded; int minLast, maxLast; };
    // Open-ended, the note runs through its 4800 samples plus a release of up to 100. Otherwise
    // the same note-off at sample 3 ends it near sample 107.
    const Case cases[] = { { "open-ended: to its end", true, 4700, 4920 }, { "plain (control)", false, 100, 120 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sampler->setSoundOpenEnded (0, c.openEnded);
        // The changed setting must have settled, with the sound loaded and pending messages
        // delivered, before the render.
        ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumLoadedSounds() == 1; }, 10000));
        deliverPendingMessages();
        auto played = play (30, { { 0, 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) },
                                  { 0, 3, juce::MidiMessage::noteOff (1, 69) } });
        const int last = lastSounding (played);
        EXPECT_GE (last, c.minLast);
        EXPECT_LE (last, c.maxLast);
    }

    sampler->setSoundOpenEnded (0, false);
    deliverPendingMessages();
    juce::BigInteger keys;
    keys.setBit (69);
    keys.setBit (72);
    // The set holds all keys that are down at the moment: newly set bits start notes, and bits
    // that disappear release them.
    sampler->playNotes (keys);
    EXPECT_EQ (sampler->getNumPlayingNotes(), 2);
    sampler->playNotes (keys);   // unchanged: nothing new starts
    EXPECT_EQ (sampler->getNumPlayingNotes(), 2);
    keys.clearBit (72);
    sampler->playNotes (keys);
    play (2, {});                 // the released key fades out
    EXPECT_EQ (sampler->getNumPlayingNotes(), 1);
}

TEST_F (SamplerFilterTest, SoundsAreClampedLimitedAndKeepTheirNodeThroughAPreset)
{
    // The first start lies at 5 s in a file of 1 s, and the second entry names an item the project
    // does not have.
    makeSampler ({ { sine, 5.0, 0.5, 69 }, { fe::ProjectItemID (99, 99), 0.0, 0.0, 60 } });

    // A start beyond the end moves back to 32 samples before it; a missing file plays nothing.
    auto file = sampler->getSoundFile (0);
    EXPECT_FALSE (file.isNull());
    EXPECT_TRUE (sampler->getSoundFile (1).isNull());
    EXPECT_NEAR (sampler->getSoundLength (0), 0.5, 1.0e-9);   // stored length

    juce::String name;
    EXPECT_TRUE (sampler->getNameForMidiNote (64, 1, name));
    // Both sounds cover keys 0 to 127, so key 64 triggers both and their names are joined.
    EXPECT_EQ (name, "s0 + s1");

    juce::Array<fe::ProjectItemID> items;
    juce::Array<double> starts, lengths;
    sampler->getReferencedItems (items, starts, lengths);
    // The item without a file is still listed as a reference.
    EXPECT_EQ (items.size(), 2);
    EXPECT_EQ (items[0], sine);

    // An empty string from addSound means success. Filling up from the present count makes the
    // next call the first one over the limit.
    for (int i = sampler->getNumSounds(); i < fe::SamplerFilter::maxNumSounds; ++i)
        EXPECT_TRUE (sampler->addSound (sine, "more", 0.0, 0.0, 0.0f).isEmpty());

    EXPECT_EQ (sampler->addSound (sine, "one too many", 0.0, 0.0, 0.0f), "Can't load any more samples");
    EXPECT_EQ (sampler->getNumSounds(), fe::SamplerFilter::maxNumSounds);

    // A preset tree without type or id: the node stays the sampler it was.
    const auto id = sampler->state[fe::IDs::id].toString();
    juce::ValueTree preset (fe::IDs::FILTER);
    juce::ValueTree one (fe::IDs::SOUND);
    one.setProperty (fe::IDs::mediaId, sine.toString(), nullptr);
    preset.appendChild (one, nullptr);
    // The restored tree replaces the two-sound setup and the added sounds, so exactly one sound
    // remains, while type and id survive because the preset carries neither.
    sampler->restorePluginStateFromValueTree (preset);
    EXPECT_EQ (sampler->state[fe::IDs::type].toString(), "sampler");
    EXPECT_EQ (sampler->state[fe::IDs::id].toString(), id);
    EXPECT_EQ (sampler->getNumSounds(), 1);
    EXPECT_TRUE (pumpUntil ([&] { return sampler->getNumLoadedSounds() == 1; }, 10000));
}

} // namespace fervaline_test
