/*
 * Checks how a wave clip's settings, its source file and the tempo and key sequences become a list
 * of playback blocks. Tests put together attributes and child nodes as XML text, let openClip
 * write and load them as an Edit, and compare the clip's LoopData, often as text from describe.
 * The usual source is 88200 silent mono samples at 44.1 kHz, so a time in seconds times 44100
 * gives the expected sample position at normal speed. Each openClip call replaces the Edit, so a
 * clip pointer is good only until the next call. The last tests feed in extreme values and change
 * tempo and key in a loaded Edit.
 */
#include "../edit/fervaline_EditFileTestFixture.h"
#include "support/fervaline_TestSupport.h"

#include <fervaline_engine/model/clips/fervaline_LoopData.h>
#include <fervaline_engine/model/clips/fervaline_WarpTimeManager.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>

#include <chrono>

using namespace fervaline_engine;

namespace
{
    /** An Edit of one audio track over a listed project holding a silent 2 s, 44.1 kHz file. */
    class LoopDataTest  : public fervaline_test::EditFileTest
    {
    protected:
        static constexpr double rate = 44100.0;
        static constexpr int fileSamples = 88200;

        void SetUp() override
        {
            EditFileTest::SetUp();
            project = makeListedProject ("Loops");
            auto f = project->getDirectory().getChildFile ("loop.wav");
            ASSERT_TRUE (writeSilence (f, fileSamples));
            item = project->createNewItem (f, "wave", "loop", {}, 5, false);
        }

        void TearDown() override
        {
            // The Edit goes before the project its clip takes its source from, and the file
            // manager is cleared once the test has let go of both.
            edit = nullptr;
            project = nullptr;
            AudioFileManager::getInstance().clearFiles();
            EditFileTest::TearDown();
        }

        static bool writeSilence (const juce::File& f, int numSamples)
        {
            juce::WavAudioFormat wav;
            // A FileOutputStream appends to a file that already exists, so an old one has to go
            // first.
            f.deleteFile();
            // The writer owns the stream and completes the WAV header when it is destroyed, so the
            // file is finished only once this function has returned.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), rate, 1, 16, {}, 0));

            if (writer == nullptr)
                return false;

            juce::AudioBuffer<float> silence (1, numSamples);
            silence.clear();
            return writer->writeFromAudioSampleBuffer (silence, 0, numSamples);
        }

        /** Opens an Edit (with the tempo and key nodes given) holding one clip of the file. */
        WaveAudioClip* openClip (const juce::String& attributes, const juce::String& children = {},
                                 const juce::String& sequences = {}, const juce::String& source = {})
        {
            // Destroys the Edit of the last call before its file is rewritten; clip pointers and
            // LoopData references taken from it are dead from here on.
            edit = nullptr;
            auto file = project->getDirectory().getChildFile ("song.fervalineedit");
            // An empty source stands for the fixture's own file; any other text is written as it
            // is, so a test can name an item that does not exist.
            file.replaceWithText ("<EDIT>" + sequences + "<TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"c\" source=\""
                                  + (source.isEmpty() ? item->getID().toString() : source) + "\" "
                                  + attributes + ">" + children + "</CLIP></TRACK></EDIT>");
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), file);
            auto* track = collectAudioTracks (*edit)[0];
            // Null comes back when the track is null or its first clip is not a wave clip, so
            // callers assert on the result before they use it.
            return track != nullptr ? dynamic_cast<WaveAudioClip*> (track->getClips()[0]) : nullptr;
        }

        /** A LOOPINFO of the beats over the whole file, with the loop points given. */
        static juce::String loopInfo (double beats, const juce::String& extra = {}, const juce::String& points = {}, int root = 60)
        {
            // Without points the LOOPPOINTS node is left out altogether, not written empty. A root
            // of -1 makes a clip without a root note.
            return "<LOOPINFO numBeats=\"" + juce::String (beats) + "\" numerator=\"4\" denominator=\"4\" rootNote=\""
                   + juce::String (root) + "\" " + extra + ">" + (points.isEmpty() ? juce::String() : "<LOOPPOINTS>" + points + "</LOOPPOINTS>") + "</LOOPINFO>";
        }

        static juce::String tempos (const juce::String& settings)
        {
            return "<TEMPOSEQUENCE>" + settings + "<TIMESIG numerator=\"4\" denominator=\"4\" startBeat=\"0\"/></TEMPOSEQUENCE>";
        }

        // Results can be joined before they go to tempos, as in tempo (0, 120) + tempo (2, 60).
        static juce::String tempo (int beat, double bpm)
        {
            return "<TEMPO startBeat=\"" + juce::String (beat) + "\" bpm=\"" + juce::String (bpm) + "\" curve=\"1\"/>";
        }

        /** time length sourceStart numSourceSamples [in out end], one block a line. */
        static juce::String describe (const LoopData& data)
        {
            // Times are rounded to four decimals, so tiny floating-point differences do not show.
            // Speed and pitch are not part of the text and need checks of their own. A list
            // without blocks gives an empty string, which is how a case expects nothing to play.
            juce::StringArray lines;

            for (auto& b : data.getBlocks())
                lines.add (juce::String (b.time, 4) + " " + juce::String (b.length, 4) + " " + juce::String (b.sourceStart)
                           + " " + juce::String (b.numSourceSamples) + (b.crossfadeIn ? " in" : "")
                           + (b.crossfadeOut ? " out" : "") + (b.fadeOutAtEnd ? " end" : ""));

            return lines.joinIntoString ("\n");
        }

        Project::Ptr project;
        ProjectItem::Ptr item;
        std::unique_ptr<Edit> edit;
    };
}

//==============================================================================
TEST_F (LoopDataTest, FixedSpeedClipsPlayTheirRepetitions)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        // Where two repetitions meet, the earlier block carries "out" and the later one "in"; only
        // the last block carries "end".
        const char* expected;
    };

    // In the case cut at both ends, an offset of 0.25 s into a 1 s loop leaves 0.75 s, so the
    // first block reads 33075 samples from 11025. The second starts at 2.75 s and is cut to 0.75 s
    // by the clip's end at 3.5 s. An offset of 1e12 s is a whole number of 1 s loops and so leaves
    // the start at 0. Without a loop the same offset is held at the file's end, sample 88200, and
    // the block keeps its full length.
    const Case cases[] =
    {
        { "one block from the offset", "start=\"1\" length=\"2\" offset=\"1\"",
          "1.0000 2.0000 44100 88200 end" },
        { "three meeting repetitions", "start=\"0\" length=\"3\" loopStart=\"0.5\" loopLength=\"1\"",
          "0.0000 1.0000 22050 44100 out\n1.0000 1.0000 22050 44100 in out\n2.0000 1.0000 22050 44100 in end" },
        { "repetitions cut at both clip ends", "start=\"2\" length=\"1.5\" offset=\"0.25\" loopLength=\"1\"",
          "2.0000 0.7500 11025 33075 out\n2.7500 0.7500 0 33075 in end" },
        { "twice the speed reads twice the samples", "start=\"0\" length=\"1\" speed=\"2\"",
          "0.0000 1.0000 0 88200 end" },
        { "whole loops of offset move nothing", "start=\"0\" length=\"2\" offset=\"1e12\" loopLength=\"1\"",
          "0.0000 1.0000 0 44100 out\n1.0000 1.0000 0 44100 in end" },
        { "a loop shorter than a sample", "start=\"0\" length=\"10\" loopLength=\"1e-9\"", "" },
        { "an offset past the file", "start=\"0\" length=\"1\" offset=\"1e12\"", "0.0000 1.0000 88200 44100 end" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* clip = openClip (c.attributes);
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (describe (clip->getLoopData()), c.expected);
    }
}

TEST_F (LoopDataTest, PlaybackDataStartsAtZeroAndOverlapsMeetingBlocks)
{
    auto* clip = openClip ("start=\"5\" length=\"2\" loopLength=\"1\"");
    ASSERT_NE (clip, nullptr);

    // Unlike the clip's own data, this copy counts from the clip's start: the first block is at 0
    // although the clip sits at 5 s.
    LoopData playback (*clip, true, true);
    ASSERT_EQ (playback.getNumBlocks(), 2);
    EXPECT_DOUBLE_EQ (playback.getCrossfadeLength(), LoopData::defaultCrossfadeLength);

    auto& first = playback.getBlock (0);
    auto& second = playback.getBlock (1);
    EXPECT_DOUBLE_EQ (first.time, 0.0);
    // The overlap comes from lengthening the first block, not from moving the second: 0.012 s is
    // 529.2 samples, hence the 529 extra ones below.
    EXPECT_NEAR (first.getEnd() - second.time, 0.012, 1e-9);
    EXPECT_EQ (first.numSourceSamples, 44100 + 529);     // 1.012 s of samples, rounded
    // The fade at the end belongs to the last block alone; the first one crossfades into its
    // neighbour instead.
    EXPECT_TRUE (first.crossfadeOut && ! first.fadeOutAtEnd && ! first.crossfadeIn);
    EXPECT_TRUE (second.crossfadeIn && second.fadeOutAtEnd && ! second.crossfadeOut);

    // The clip's own copy is in Edit time and has no overlap.
    EXPECT_DOUBLE_EQ (clip->getLoopData().getStart(), 5.0);
    EXPECT_DOUBLE_EQ (clip->getLoopData().getBlock (0).getEnd(), clip->getLoopData().getBlock (1).time);
}

TEST_F (LoopDataTest, KeyChangesSplitABlockOnlyWellInsideIt)
{
    struct Case
    {
        const char* name;
        // A beat lasts 0.5 s, so beat 2.01 is at 1.005 s and beat 5.99 at 2.995 s, each 5 ms
        // inside the clip. Beat 4 is at 2 s, the middle.
        const char* keyBeat;
        const char* expected;
    };

    // At 120 bpm the clip runs from beat 2 to beat 6.
    const Case cases[] =
    {
        { "5 ms after the start", "2.01", "1.0000 2.0000 0 88200 end" },
        { "in the middle", "4", "1.0000 1.0000 0 44100 out\n2.0000 1.0000 44100 44100 in end" },
        { "5 ms before the end", "5.99", "1.0000 2.0000 0 88200 end" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto keys = juce::String ("<PITCHSEQUENCE><PITCH start=\"0\" pitch=\"60\"/><PITCH start=\"") + c.keyBeat
                    + "\" pitch=\"62\"/></PITCHSEQUENCE>";
        auto* clip = openClip ("start=\"1\" length=\"2\" autoPitch=\"1\"", loopInfo (4), keys);
        ASSERT_NE (clip, nullptr);

        auto& data = clip->getLoopData();
        EXPECT_EQ (describe (data), c.expected);
        EXPECT_FLOAT_EQ (data.getBlock (0).pitchChange, 0.0f);
        // The root note is 60, so the key of 62 is 2 semitones away. In the 5 ms cases there is
        // one block, which keeps the key in force at its start, even when the change comes right
        // after it.
        EXPECT_FLOAT_EQ (data.getBlocks().back().pitchChange, juce::String (c.name) == "in the middle" ? 2.0f : 0.0f);
    }
}

TEST_F (LoopDataTest, KeyDistancesFoldIntoHalfAnOctave)
{
    struct Case { int distance, folded; };
    // Whole octaves are taken off until the distance lies from -6 to 6: 31 - 36 = -5 and -18 + 12
    // = -6. Both limits stay as they are, so 6 does not turn into -6 or the other way round.
    const Case cases[] = { { 7, -5 }, { 12, 0 }, { 18, 6 }, { -7, 5 }, { -18, -6 }, { 6, 6 }, { -6, -6 }, { 31, -5 } };

    for (auto& c : cases)
        EXPECT_EQ (LoopData::foldSemitones (c.distance), c.folded) << c.distance;

    // The block's pitch: the folded distance plus the transpose; a clip without a root note
    // follows no key.
    auto keys = juce::String ("<PITCHSEQUENCE><PITCH start=\"0\" pitch=\"78\"/></PITCHSEQUENCE>");
    // The key of 78 is 18 above the root of 60 and folds to 6; the transpose of 2 is added after
    // folding, so the sum of 8 may pass the limit of 6.
    auto* clip = openClip ("start=\"0\" length=\"1\" autoPitch=\"1\" transpose=\"2\"", loopInfo (2), keys);
    ASSERT_NE (clip, nullptr);
    EXPECT_FLOAT_EQ (clip->getLoopData().getBlock (0).pitchChange, 8.0f);

    // With no root note there is no distance to measure, and only the transpose of 2 is left.
    clip = openClip ("start=\"0\" length=\"1\" autoPitch=\"1\" transpose=\"2\"", loopInfo (2, {}, {}, -1), keys);
    ASSERT_NE (clip, nullptr);
    EXPECT_FLOAT_EQ (clip->getLoopData().getBlock (0).pitchChange, 2.0f);

    // Without autoPitch the clip's pitchChange is used alone: the result is -3.5, with neither the
    // key nor the transpose added.
    clip = openClip ("start=\"0\" length=\"1\" pitchChange=\"-3.5\" transpose=\"2\"", loopInfo (2), keys);
    ASSERT_NE (clip, nullptr);
    EXPECT_FLOAT_EQ (clip->getLoopData().getBlock (0).pitchChange, -3.5f);
}

TEST_F (LoopDataTest, TempoFollowingClipsStretchTheirSlicesOntoTheBeats)
{
    struct Case
    {
        const char* name;
        // At 100 bpm four beats last 2.4 s, so the whole file is stretched over that time. With
        // the tempo change, two beats at 120 bpm take 1 s and play 44100 samples; from there a
        // beat lasts 1 s, and the clip's remaining 1.5 s hold one and a half beats, or 33075
        // samples.
        juce::String attributes, loop, sequences;
        // Neighbouring slices become one block when they share a speed and follow on in the
        // source. A new repetition does not join, as its source position jumps back: with an
        // offset of 0.5 s, one beat, the first pass plays the 66150 samples left in 1.5 s, the
        // second all 88200, and the third is cut to 0.5 s by the clip's end. No block here carries
        // a fade flag.
        const char* expected;
    };

    // The file is 4 beats (2 s at its own 120 bpm): slices of 22050 samples.
    const Case cases[] =
    {
        { "four equal slices at a steady tempo join", "start=\"0\" length=\"2\"", loopInfo (4), {},
          "0.0000 2.0000 0 88200" },
        { "a slower Edit plays the file longer", "start=\"0\" length=\"2.4\"", loopInfo (4), tempos (tempo (0, 100)),
          "0.0000 2.4000 0 88200" },
        { "a tempo change parts the slices", "start=\"0\" length=\"2.5\"", loopInfo (4),
          tempos (tempo (0, 120) + tempo (2, 60)),
          "0.0000 1.0000 0 44100\n1.0000 1.5000 44100 33075" },
        { "unequal loop points still join at one tempo", "start=\"0\" length=\"2\"",
          loopInfo (4, {}, "<LOOPPOINT value=\"10000\" type=\"0\"/><LOOPPOINT value=\"50000\" type=\"0\"/>"
                           "<LOOPPOINT value=\"999999\" type=\"0\"/>"), {},
          "0.0000 2.0000 0 88200" },
        { "the clip end cuts the last slice", "start=\"0\" length=\"1.2\"", loopInfo (4), {},
          "0.0000 1.2000 0 52920" },
        { "a looping clip with an offset", "start=\"0\" length=\"4\" offset=\"0.5\" loopStartBeats=\"0\" loopLengthBeats=\"4\"",
          loopInfo (4), {},
          "0.0000 1.5000 22050 66150\n1.5000 2.0000 0 88200\n3.5000 0.5000 0 22050" },
        { "markers narrow the slices", "start=\"0\" length=\"1\"", loopInfo (2, "inMarker=\"44100\" outMarker=\"88200\""), {},
          "0.0000 1.0000 44100 44100" },
        { "an out marker before the in marker", "start=\"0\" length=\"1\"", loopInfo (2, "inMarker=\"44100\" outMarker=\"100\""), {},
          "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* clip = openClip (c.attributes + " autoTempo=\"1\"", c.loop, c.sequences);
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (describe (clip->getLoopData()), c.expected);

        // The ratio stored in a block has to agree with the one it works out for the file's rate,
        // for example 33075 samples over 1.5 s giving 0.5. The tolerance leaves room for rounding
        // to whole samples.
        for (auto& b : clip->getLoopData().getBlocks())
            EXPECT_NEAR (b.speedRatio, b.getSpeedRatio (rate), 1e-4);
    }
}

TEST_F (LoopDataTest, WarpRegionsBecomeBlocksOfTheirOwnSpeed)
{
    auto warp = juce::String ("<WARPTIME warpEndMarkerTime=\"2\"><WARPMARKERS>"
                              "<WARPMARKER sourceTime=\"0\" warpTime=\"0\"/>"
                              "<WARPMARKER sourceTime=\"1\" warpTime=\"0.5\"/>"
                              "<WARPMARKER sourceTime=\"2\" warpTime=\"2\"/>"
                              "</WARPMARKERS></WARPTIME>");
    auto* clip = openClip ("start=\"0\" length=\"2\"", warp);
    ASSERT_NE (clip, nullptr);

    WarpTimeManager::Ptr manager (new WarpTimeManager (*clip));
    // Makes sure that all three markers were read; with none, the source would play unwarped and
    // the checks below would say little.
    ASSERT_EQ (manager->getMarkers().size(), 3);

    // Three markers make two regions. The first runs 10 ms past its marker at 0.5 s to overlap the
    // second: 0.51 s at twice the speed reads 0.51 * 2 * 44100 = 44982 samples.
    auto data = LoopData::createWarpTimeLoopData (*clip, *manager, clip->getWaveInfo(), clip->getLoopInfo());
    EXPECT_EQ (describe (*data), "0.0000 0.5100 0 44982 out\n0.5000 1.5000 44100 44100 in end");
    // Speed is source time over warped time: 1 s squeezed into 0.5 s gives 2, and 1 s spread over
    // 1.5 s gives two thirds.
    EXPECT_NEAR (data->getBlock (0).speedRatio, 2.0f, 1e-6);
    EXPECT_NEAR (data->getBlock (1).speedRatio, 2.0f / 3.0f, 1e-6);

    // Through a file: the same file gives the same blocks.
    auto fromFile = LoopData::createWarpTimeLoopData (*clip, *manager, AudioFile (item->getSourceFile()));
    EXPECT_EQ (describe (*fromFile), describe (*data));

    // Without markers the source plays as it is, from 0 to the end time.
    clip->state.getChildWithName (IDs::WARPTIME).getChildWithName (IDs::WARPMARKERS).removeAllChildren (nullptr);
    // The manager is the one made before the markers were removed, so this also shows that it
    // follows the clip's state as it is now.
    auto unwarped = LoopData::createWarpTimeLoopData (*clip, *manager, clip->getWaveInfo(), clip->getLoopInfo());
    EXPECT_EQ (describe (*unwarped), "0.0000 2.0000 0 88200 end");
}

TEST_F (LoopDataTest, ClipsWithoutAnyFileGetNoBlocks)
{
    // Neither this take nor the source below names an item the test has made, so there is no file
    // to fall back on.
    auto missingTake = juce::String ("<TAKES><TAKE mediaId=\"99/54321\"/></TAKES>");

    auto* clip = openClip ("start=\"0\" length=\"1\"", missingTake, {}, "99/12345");
    // The clip itself is still created; only its list of blocks is empty.
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->getLoopData().getNumBlocks(), 0);
    EXPECT_EQ (LoopData (*clip, true, true).getNumBlocks(), 0);

    // The same clip over the file that exists plays it.
    clip = openClip ("start=\"0\" length=\"1\"", missingTake);
    ASSERT_NE (clip, nullptr);
    // The take still names nothing, so this block comes from the clip's own source.
    EXPECT_EQ (clip->getLoopData().getNumBlocks(), 1);
}

TEST_F (LoopDataTest, AFileWithoutARateGetsNoBlocks)
{
    // The name ends in .wav but the content is plain text, so an item can be made for the file
    // while no sample rate can be read from it.
    auto notAudio = project->getDirectory().getChildFile ("text.wav");
    notAudio.replaceWithText ("not a wave file");
    auto textItem = project->createNewItem (notAudio, "wave", "text", {}, 5, false);
    ASSERT_NE (textItem, nullptr);

    // Covers both ways of building blocks, at fixed speed and following the tempo; each needs the
    // rate to turn times into samples.
    for (auto* attributes : { "start=\"0\" length=\"1\"", "start=\"0\" length=\"1\" autoTempo=\"1\"" })
    {
        SCOPED_TRACE (attributes);
        auto* clip = openClip (attributes, loopInfo (4), {}, textItem->getID().toString());
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (clip->getLoopData().getNumBlocks(), 0);
    }
}

TEST_F (LoopDataTest, HostileValuesEndInBoundedTime)
{
    struct Case
    {
        const char* name;
        juce::String attributes, loop;
        // Set where the block count must come to exactly the maximum; the other cases only have to
        // stay within it.
        bool reachesTheCap = false;
    };

    // In the first case a loop of 0.0001 s is 4.41 samples long, enough to be played, and 100000 s
    // would take a thousand million repetitions. The list has to stop at the maximum instead of
    // growing with the clip.
    const Case cases[] =
    {
        { "a loop of four samples over a long clip", "start=\"0\" length=\"100000\" loopLength=\"0.0001\"", {}, true },
        { "numBeats 1e30 without loop points", "start=\"0\" length=\"10\" autoTempo=\"1\"", loopInfo (1e30) },
        { "numBeats 1e30 looping", "start=\"0\" length=\"10\" autoTempo=\"1\" loopLengthBeats=\"4\"", loopInfo (1e30) },
        { "a looping beat loop of a millionth beat", "start=\"0\" length=\"100000\" autoTempo=\"1\" loopLengthBeats=\"0.000001\"",
          loopInfo (4) },
        { "a huge beat offset", "start=\"0\" length=\"10\" autoTempo=\"1\" offset=\"1e12\" loopLengthBeats=\"3\"", loopInfo (4) },
        { "loop points outside the markers", "start=\"0\" length=\"10\" autoTempo=\"1\"",
          loopInfo (4, "inMarker=\"1000\" outMarker=\"2000\"",
                    "<LOOPPOINT value=\"-5\" type=\"0\"/><LOOPPOINT value=\"5000000\" type=\"0\"/>") },
        { "no beats at all", "start=\"0\" length=\"10\" autoTempo=\"1\" loopLengthBeats=\"4\"", loopInfo (0) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* clip = openClip (c.attributes, c.loop);
        ASSERT_NE (clip, nullptr);

        // A steady clock is not moved by changes to the system time. Only the construction below
        // is measured, not the writing and loading done by openClip.
        auto started = std::chrono::steady_clock::now();
        LoopData data (*clip, false, true);
        auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        if (c.reachesTheCap)
            EXPECT_EQ (data.getNumBlocks(), LoopData::maximumNumBlocks);
        else
            EXPECT_LE (data.getNumBlocks(), LoopData::maximumNumBlocks);
        EXPECT_LT (seconds, 5.0);

        // A list that was cut short or built from absurd values must still hold usable blocks:
        // finite times and no negative sample positions or counts. The assertions end the test at
        // the first bad block, so a full list cannot flood the output.
        for (auto& b : data.getBlocks())
        {
            ASSERT_TRUE (std::isfinite (b.time) && std::isfinite (b.length) && std::isfinite (b.speedRatio));
            ASSERT_GE (b.sourceStart, 0);
            ASSERT_GE (b.numSourceSamples, 0);
        }
    }
}

TEST_F (LoopDataTest, TempoAndKeyChangesRebuildTheClipsData)
{
    auto* clip = openClip ("start=\"0\" length=\"2\" autoTempo=\"1\"", loopInfo (4));
    ASSERT_NE (clip, nullptr);
    ASSERT_NEAR (clip->getLoopData().getEnd(), 2.0, 1e-9);

    // The starting point for the tempo change: at the file's own 120 bpm the 2 s clip plays all
    // four beats, the whole file.
    ASSERT_EQ (clip->getLoopData().getBlock (0).numSourceSamples, fileSamples);

    // At half the tempo the clip's 2 s hold half the file.
    edit->getTempoSequence().getTempo (0)->bpm = 60.0;
    // The data is not expected to be new as soon as the tempo is set, so messages are pumped until
    // the count differs; the exact value is checked afterwards. The lambda asks the clip for its
    // data each time, as a reference kept from before the rebuild might no longer be valid.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return clip->getLoopData().getBlock (0).numSourceSamples != fileSamples; }));
    // At 60 bpm a beat lasts 1 s, so the clip covers two of the four beats: 2 * 22050 = 44100
    // samples.
    EXPECT_EQ (clip->getLoopData().getBlock (0).numSourceSamples, fileSamples / 2);

    // A key change reaches a clip that follows the key.
    clip->setAutoPitch (true);
    // No key nodes were given to openClip, so this is the Edit's default key, which lies at no
    // distance from the root note of 60.
    ASSERT_FLOAT_EQ (clip->getLoopData().getBlock (0).pitchChange, 0.0f);
    edit->getPitchSequence().getPitch (0)->setPitch (63);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return clip->getLoopData().getBlock (0).pitchChange != 0.0f; }));
    // 63 is 3 semitones above the root note of 60, which is within the folding range and stays as
    // it is.
    EXPECT_FLOAT_EQ (clip->getLoopData().getBlock (0).pitchChange, 3.0f);
}
