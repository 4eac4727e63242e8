/*
 * Checks the metronome click of an Edit: where its beats lie, which sound or MIDI note each plays,
 * how loud it is, and how a block is filled when it starts inside a click or wraps round a loop.
 * Each rendering test builds a node, prepares it, starts a play head and renders one block at a
 * chosen edit time. The expected audio comes from the node's own decodeClick, so the comparisons
 * cover placement, gain and choice of sound. Decoding has its own checks on sizes and on damaged
 * or unusable files.
 */
#include "fervaline_engine/model/fervaline_EditTestSupport.h"
#include "fervaline_engine/playback/audionodes/fervaline_ClickNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_ClickSounds.h"
#include "fervaline_engine/playback/fervaline_PlayHead.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    constexpr double clickRate = 44100.0;
    constexpr int clickBlock = 512;

    /** A WAV file in memory: a ramp of the length at the rate. */
    juce::MemoryBlock makeRampWav (double rate, int length)
    {
        juce::MemoryBlock data;
        juce::WavAudioFormat wav;
        // The stream writes into data, and the writer takes ownership of the stream.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::MemoryOutputStream (data, false), rate, 1, 16, {}, 0));
        juce::AudioBuffer<float> b (1, length);

        for (int i = 0; i < length; ++i)
            b.setSample (0, i, 0.5f * (float) i / (float) length);

        w->writeFromAudioSampleBuffer (b, 0, length);
        // The writer completes the WAV header when it is destroyed, and its stream still refers to
        // data, so it has to go before the block is returned.
        w.reset();
        return data;
    }
}

/** The click of an Edit at 120 bpm in 4/4, rendered block by block from a play head. */
class ClickNodeTest  : public EditTest
{
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        edit = openEdit ("<EDIT/>");
        edit->clickLevel = 1.0f;
        edit->clickEmphasiseBars = true;
    }

    void TearDown() override
    {
        edit.reset();
        EditTest::TearDown();
    }

    /** One block of the node from the edit time, with the play head at that time. */
    juce::AudioBuffer<float> renderAt (fe::ClickNode& node, fe::PlayHead& playHead, double editTime,
                                       juce::Array<juce::MidiMessage>* midi = nullptr)
    {
        // The stream time is set before the position, so that the edit time falls on the first
        // sample of the block.
        playHead.setCurrentStreamTime (streamTime);
        playHead.setPosition (editTime);

        juce::AudioBuffer<float> out (2, clickBlock);
        // The node adds to what is there, so starting from silence leaves its output alone in the
        // buffer.
        out.clear();
        fe::NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.streamTime = { streamTime, streamTime + clickBlock / clickRate };
        rc.destBuffer = &out;
        rc.bufferNumSamples = clickBlock;
        rc.midiBuffer = midi;
        node.renderAdding (rc);
        // A block lasts 512 / 44100, about 0.012 s, so steps of 10 s keep the blocks well apart.
        streamTime += 10.0;    // every block on its own stretch of stream time
        return out;
    }

    static void prepare (fe::ClickNode& node, double startTime)
    {
        fe::NodePrepareInfo info;
        info.sampleRate = clickRate;
        info.blockSizeSamples = clickBlock;
        info.startTime = startTime;
        node.prepareAudioNodeToPlay (info);
    }

    static std::unique_ptr<juce::AudioBuffer<float>> builtIn (bool big)
    {
        return big ? fe::ClickNode::decodeClick (fe::ClickSounds::bigClickWav, (size_t) fe::ClickSounds::bigClickWavSize, clickRate)
                   : fe::ClickNode::decodeClick (fe::ClickSounds::littleClickWav, (size_t) fe::ClickSounds::littleClickWavSize, clickRate);
    }

    std::unique_ptr<fe::Edit> edit;
    double streamTime = 0.0;
};

// At 120 bpm a beat lasts 0.5 s, so eight bars of four beats reach back 16 s. Index 0 is therefore
// at -16 s and index 32 at 0 s, and as 32 is a multiple of 4, the Edit starts on an accented beat.
TEST_F (ClickNodeTest, BeatsRunFromEightBarsBeforeTheStartWithBarsAccented)
{
    // The end time of 7200 s lies beyond the last beat expected, 3599.5 s, so this also checks
    // that the list stops at 3600 s.
    fe::ClickNode node (false, *edit, 7200.0);
    auto& beats = node.getBeatTimes();

    // 32 beats before 0, then every half second below 3600 s, then the sentinel.
    ASSERT_EQ (beats.size(), 32 + 7200 + 1);
    EXPECT_NEAR (beats.getFirst(), -16.0, 1.0e-6);
    EXPECT_NEAR (beats[beats.size() - 2], 3599.5, 1.0e-6);
    EXPECT_EQ (beats.getLast(), fe::ClickNode::endSentinel);

    // Leaves out the last entry, which is the sentinel and not a beat.
    for (int i = 0; i < beats.size() - 1; ++i)
    {
        ASSERT_NEAR (beats[i], -16.0 + 0.5 * i, 1.0e-6) << i;
        ASSERT_EQ (node.isBarStart (i), i % 4 == 0) << i;
    }

    // A short end time ends the list there.
    fe::ClickNode countIn (false, *edit, 2.0);
    // The four beats are at 0, 0.5, 1 and 1.5 s; one at exactly 2 s is not included.
    EXPECT_EQ (countIn.getBeatTimes().size(), 32 + 4 + 1);

    // The built-in sounds: mono 16-bit 44.1 kHz, 858 and 896 samples.
    EXPECT_EQ (fe::ClickSounds::bigClickWavSize, 1760);
    EXPECT_EQ (fe::ClickSounds::littleClickWavSize, 1836);
    EXPECT_EQ (builtIn (true)->getNumSamples(), 858);
    EXPECT_EQ (builtIn (false)->getNumSamples(), 896);
}

// Levels are limited to the range 0.2 to 1. With emphasis off, the first click of a bar plays the
// little sound, although it is still a bar start.
TEST_F (ClickNodeTest, TheLevelIsClampedAndABlockAfterAClickPlaysItsRest)
{
    struct Case { const char* name; float level; bool emphasise; float expectedGain; bool big; };
    const Case cases[] = {
        { "0.05 plays at 0.2",        0.05f, true,  0.2f,  true },
        { "1.5 plays at 1",           1.5f,  true,  1.0f,  true },
        { "0.6 as it is",             0.6f,  true,  0.6f,  true },
        { "no emphasis: the normal",  1.0f,  false, 1.0f,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (fe::ClickNode::getClickGain (c.level), c.expectedGain);
        edit->clickLevel = c.level;
        edit->clickEmphasiseBars = c.emphasise;

        fe::ClickNode node (false, *edit, 100.0);
        prepare (node, 0.0);
        fe::PlayHead playHead;
        playHead.play (0.0, 100.0, false);

        // 5 ms after the bar's first click at 0 s: its rest, from sample 220 of the sound.
        auto out = renderAt (node, playHead, 0.005);
        auto sound = builtIn (c.big);
        // 0.005 s at 44100 Hz is 220.5 samples, taken down to 220. Both sounds have more than 512
        // samples left from there (638 and 676), so the whole block is compared with sound.
        const int skipped = 220;
        ASSERT_GT (sound->getNumSamples(), skipped + 10);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < clickBlock; ++i)
            {
                const float expected = i < sound->getNumSamples() - skipped ? sound->getSample (0, i + skipped) * c.expectedGain : 0.0f;
                ASSERT_NEAR (out.getSample (ch, i), expected, 1.0e-6) << "channel " << ch << " sample " << i;
            }
    }

    // Control: a block between clicks is silent; scrubbing or a stopped play head too.
    fe::ClickNode node (false, *edit, 100.0);
    prepare (node, 0.0);
    fe::PlayHead playHead;
    playHead.play (0.0, 100.0, false);
    // The click at 0 s is over after about 0.02 s and the next comes at 0.5 s, so the block at 0.1
    // s touches neither.
    EXPECT_EQ (renderAt (node, playHead, 0.1).getMagnitude (0, clickBlock), 0.0f);
    playHead.setScrubbing (true);
    // A beat falls exactly on 0.5 s, so the silence here comes from scrubbing and not from a lack
    // of clicks.
    EXPECT_EQ (renderAt (node, playHead, 0.5).getMagnitude (0, clickBlock), 0.0f);
    // Scrubbing is switched off again so that the last check depends on the stopped play head
    // alone.
    playHead.setScrubbing (false);
    playHead.stop();
    EXPECT_EQ (renderAt (node, playHead, 0.5).getMagnitude (0, clickBlock), 0.0f);
}

// The block has 512 samples, of which 441 (0.01 s) belong to the end of the loop and 71 to its
// start. The click of the second part has to be placed relative to the whole block, not to its own
// part.
TEST_F (ClickNodeTest, ALoopWrapPlacesTheSecondPartsClickAfterTheFirstPart)
{
    // A loop of 0 .. 1 s: a block from 0.99 s wraps after 441 samples to the bar's first click.
    for (bool midi : { false, true })
    {
        SCOPED_TRACE (midi ? "MIDI" : "audio");
        // Both values lie outside the MIDI note range of 0 to 127, one on each side.
        fe::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::clickTrackMidiNoteBig, "200");
        fe::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::clickTrackMidiNoteLittle, "-3");

        fe::ClickNode node (midi, *edit, 100.0);
        prepare (node, 0.9);
        fe::PlayHead playHead;
        playHead.play (0.0, 1.0, true);
        juce::Array<juce::MidiMessage> messages;
        auto out = renderAt (node, playHead, 0.99, &messages);

        if (midi)
        {
            // The stored 200 and -3 are out of range: the default notes, on channel 10.
            ASSERT_EQ (messages.size(), 1);
            EXPECT_TRUE (messages[0].isNoteOn());
            EXPECT_EQ (messages[0].getChannel(), 10);
            EXPECT_EQ (messages[0].getNoteNumber(), 37);
            EXPECT_EQ (messages[0].getVelocity(), 127);
            // The time stamp counts in seconds from the start of the block, so the wrap at sample
            // 441 gives 0.01.
            EXPECT_NEAR (messages[0].getTimeStamp(), 0.01, 1.0e-6);
            EXPECT_EQ (fe::ClickNode::getClickTrackMidiNote (false), 76);
            EXPECT_EQ (out.getMagnitude (0, clickBlock), 0.0f);
        }
        else
        {
            auto sound = builtIn (true);
            EXPECT_TRUE (messages.isEmpty());

            for (int i = 0; i < clickBlock; ++i)
            {
                // The beat at 0.5 s has long faded by 0.99 s, so the first part is silent.
                const float expected = i < 441 ? 0.0f : sound->getSample (0, i - 441);
                ASSERT_NEAR (out.getSample (1, i), expected, 1.0e-6) << i;
            }
        }
    }

    fe::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::clickTrackMidiNoteBig, "40");
    // A stored note inside the range is used as it is.
    EXPECT_EQ (fe::ClickNode::getClickTrackMidiNote (true), 40);
}

TEST_F (ClickNodeTest, AUserFileIsResampledAndAnythingButAWavGivesTheBuiltInSound)
{
    // A 22.05 kHz ramp of 400 samples plays as 800 samples at 44.1 kHz.
    auto ramp = makeRampWav (22050.0, 400);
    auto decoded = fe::ClickNode::decodeClick (ramp.getData(), ramp.getSize(), clickRate);
    ASSERT_NE (decoded, nullptr);
    EXPECT_EQ (decoded->getNumSamples(), 800);
    // Output sample 400 corresponds to sample 200 of the 400 in the ramp, which is 0.5 * 200 / 400
    // = 0.25. The tolerance leaves room for resampling and 16-bit rounding.
    EXPECT_NEAR (decoded->getSample (0, 400), 0.25f, 0.01f);

    // A header that claims far more data than there is: only what the bytes hold.
    auto lying = ramp;
    auto* bytes = static_cast<juce::uint8*> (lying.getData());
    const auto* found = std::search (bytes, bytes + lying.getSize(), "data", "data" + 4);
    ASSERT_LT (found, bytes + lying.getSize() - 8);
    // In a WAV file the 4-byte chunk name is followed by its size, lowest byte first. The bytes ff
    // ff ff 0f claim 268435455 bytes of audio.
    const auto sizeAt = (size_t) (found - bytes) + 4;
    bytes[sizeAt] = bytes[sizeAt + 1] = bytes[sizeAt + 2] = 0xff;
    bytes[sizeAt + 3] = 0x0f;
    // Decoding at the ramp's own rate avoids resampling, so the sample count can be held against
    // the bytes: mono 16-bit takes 2 per sample.
    auto clipped = fe::ClickNode::decodeClick (lying.getData(), lying.getSize(), 22050.0);
    ASSERT_NE (clipped, nullptr);
    EXPECT_LE (clipped->getNumSamples(), (int) lying.getSize() / 2);

    auto userWav = appDataFolder.getChildFile ("user.wav");
    userWav.replaceWithData (ramp.getData(), ramp.getSize());
    auto text = appDataFolder.getChildFile ("notes.txt");
    text.replaceWithText ("not a wave file at all");

    // The relative path names a file that does exist in the data folder, but only a full path
    // counts.
    struct Case { const char* name; juce::String path; bool expectUserSound; };
    const Case cases[] = {
        { "a WAV file",         userWav.getFullPathName(),                                  true },
        { "a text file",        text.getFullPathName(),                                     false },
        { "a folder",           appDataFolder.getFullPathName(),                            false },
        { "a missing file",     appDataFolder.getChildFile ("gone.wav").getFullPathName(),  false },
        { "a relative path",    "user.wav",                                                 false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fe::ClickNode::setClickTrackSampleFile (true, c.path);
        // The path reads back as it was set, even when it cannot be used; the built-in sound is
        // chosen later, on the node's side.
        EXPECT_EQ (fe::ClickNode::getClickTrackSampleFile (true), c.path);

        fe::ClickNode node (false, *edit, 100.0);
        // Prepared 1 ms before the beat at 0 s and rendered from 0 s, so the click starts on the
        // first sample of the block and its index matches that of the sound.
        prepare (node, -0.001);
        fe::PlayHead playHead;
        playHead.play (0.0, 100.0, false);
        auto out = renderAt (node, playHead, 0.0);
        auto expected = c.expectUserSound ? fe::ClickNode::decodeClick (ramp.getData(), ramp.getSize(), clickRate) : builtIn (true);

        for (int i = 0; i < clickBlock; ++i)
            ASSERT_NEAR (out.getSample (0, i), i < expected->getNumSamples() ? expected->getSample (0, i) : 0.0f, 1.0e-6) << i;
    }

    // The path is set by a static call and not on this Edit, so it would outlast the test if it
    // were not reset.
    fe::ClickNode::setClickTrackSampleFile (true, {});
}

} // namespace fervaline_test
