/*
 * Checks how warp markers map a wave clip's source time to warped time, how they are edited, saved
 * and hashed, and how render and detection jobs act on them. Most cases open a clip from XML text
 * whose marker tree is built by a helper, take the manager from the clip, and compare its markers
 * as text. The audio cases make a file with clicks at known times, pump messages until a
 * background job has finished, and measure the result with aubio and soxi. The fixture shares one
 * 4 s file and the Edit between its methods. It lets go of both before it waits for the running
 * jobs and deletes the render manager.
 */
#include "fervaline_WaveClipTestSupport.h"

#include <fervaline_engine/model/clips/fervaline_TransientDetectionJob.h>
#include <fervaline_engine/model/clips/fervaline_WarpTimeManager.h>
#include <fervaline_engine/model/clips/fervaline_WarpTimeRenderJob.h>
#include <fervaline_engine/model/clips/fervaline_WarpTimeEffect.h>
#include <fervaline_engine/model/clips/fervaline_ClipEffects.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <thread>

using namespace fervaline_engine;

namespace
{
    using Markers = std::vector<WarpTimeManager::WarpMarker>;

    // Gives "source:warp" pairs with four decimals, joined by spaces, so that a whole marker list
    // can be compared in one expectation. Differences below the fourth decimal don't show here;
    // tests that need more compare warpTime itself.
    juce::String describe (const juce::Array<WarpTimeManager::WarpMarker>& markers)
    {
        juce::StringArray parts;

        for (auto& m : markers)
            parts.add (juce::String (m.sourceTime, 4) + ":" + juce::String (m.warpTime, 4));

        return parts.joinIntoString (" ");
    }

    // Builds the XML that goes inside a CLIP or EFFECT element. The markers are written in the
    // order given and the end time is not checked against them, which lets a test pass in unsorted
    // lists or an end of 0 or -2 and see how they are read.
    juce::String warpTree (const Markers& markers, double end)
    {
        juce::String s ("<WARPTIME warpEndMarkerTime=\"" + juce::String (end) + "\"><WARPMARKERS>");

        for (auto& m : markers)
            s << "<WARPMARKER sourceTime=\"" << m.sourceTime << "\" warpTime=\"" << m.warpTime << "\"/>";

        return s + "</WARPMARKERS></WARPTIME>";
    }

    /** Onset times that aubio finds in a file (its default method), in seconds. */
    juce::Array<double> aubioOnsets (const juce::File& f)
    {
        // The exit code is checked with EXPECT and not ASSERT, because gtest's ASSERT macros
        // return without a value and can't be used in a function that returns one. After a failure
        // the output is still parsed.
        int code = 0;
        auto out = fervaline_test::runProgram ({ "aubioonset", "-i", f.getFullPathName() }, code, 60000);
        EXPECT_EQ (code, 0) << out;

        juce::Array<double> times;

        // Blank lines are skipped because getDoubleValue gives 0 for an empty string, which would
        // add a false onset at the start of the file.
        for (auto& line : juce::StringArray::fromLines (out))
            if (line.trim().isNotEmpty())
                times.add (line.trim().getDoubleValue());

        return times;
    }

    /** For each expected time, whether some found time lies within the tolerance. */
    juce::String unmatched (const juce::Array<double>& expected, const juce::Array<double>& found, double tolerance)
    {
        // The result lists the expected times that were not found, so an empty string means a full
        // match and a failure names the culprits. One found time may serve several expected ones,
        // and surplus found times are not reported: compare the sizes as well where extras matter.
        juce::StringArray missing;

        for (auto t : expected)
            if (std::none_of (found.begin(), found.end(), [=] (double f) { return std::abs (f - t) <= tolerance; }))
                missing.add (juce::String (t, 4));

        return missing.joinIntoString (" ");
    }

    // Records the outcome of a job for a test that pumps messages until finished is set. It lives
    // on the test's stack, so it has to be removed from the job before it goes out of scope, as
    // the job may live longer.
    struct JobWaiter  : public RenderManager::Job::Listener
    {
        void renderJobFinished (RenderManager::Job&, bool ok) override    { finished = true; succeeded = ok; }
        bool finished = false, succeeded = false;
    };

    //==============================================================================
    class WarpTimeTest  : public fervaline_test::WaveClipEditTest
    {
    protected:
        // The base fixture comes first, since makeItem relies on what it has set up.
        void SetUp() override
        {
            WaveClipEditTest::SetUp();
            four = makeItem ("four", { "synth", "4", "sine", "440" }, { "-c", "1" });
        }

        // The order matters. The item and the Edit go first so that clips stop asking for renders,
        // then the running jobs are waited for, and only then are the managers they work under
        // deleted or reset. The base fixture is taken down last.
        void TearDown() override
        {
            four = nullptr;
            edit = nullptr;
            EXPECT_TRUE (fervaline_test::pumpUntil ([] { return RenderManager::getInstance()->countRunningJobs() == 0; }, 20000));
            RenderManager::cleanUpAndDelete();
            BackgroundJobManager::resetForTests();
            WaveClipEditTest::TearDown();
        }

        /** A clip of the 4 s file, with the warp tree given (or none). */
        WaveAudioClip* openFour (const juce::String& children = {}, const juce::String& attributes = {})
        {
            // The attributes are added after start and length inside the CLIP tag, and the
            // children become its content. With both left empty the clip has no warp tree, and its
            // manager starts with default markers.
            return open ("<TRACK mediaId=\"1/1\">" + clipOf (four, "start=\"0\" length=\"4\" " + attributes, children) + "</TRACK>");
        }

        /** A mono 16-bit file of 5 ms bursts of a 1 kHz sine at the times over a faint noise
            (aubio finds nothing against digital silence), listed as an item. */
        ProjectItem::Ptr makeClicks (const juce::String& name, double length, const juce::Array<double>& times,
                                     float noise = 0.002f)
        {
            // The generator has a fixed seed, so each run gets the same noise. A burst is (int)
            // (0.005 * 44100) = 220 samples long and replaces the noise under it; one at 0.5 s
            // starts at sample 22050. Each time plus 5 ms must lie inside the length, because the
            // loop doesn't check the end of the buffer.
            constexpr double rate = 44100.0;
            auto f = project->getDirectory().getChildFile (name + ".wav");
            juce::AudioBuffer<float> audio (1, (int) (length * rate));
            juce::Random random (7);

            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (0, i, noise * (random.nextFloat() * 2.0f - 1.0f));

            for (auto t : times)
                for (int i = 0; i < (int) (0.005 * rate); ++i)
                    audio.setSample (0, (int) (t * rate) + i, 0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));

            juce::WavAudioFormat wav;
            // A juce::FileOutputStream on an existing file writes after its present content, so an
            // old file of this name has to go first.
            f.deleteFile();
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), rate, 1, 16, {}, 0));
            EXPECT_NE (writer, nullptr);

            // EXPECT_NE doesn't stop the function, so a writer that couldn't be made is tested for
            // again before it is used.
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

            return project->createNewItem (f, "wave", name, {}, 5, false);
        }

        // Set in SetUp and used as the source of every clip from openFour. It is 4 s long, which
        // is why default markers in these tests run from 0 to 4.
        ProjectItem::Ptr four;
    };
}

//==============================================================================
TEST_F (WarpTimeTest, MovedMarkersKeepTheirStretchInsideTheLimitsAndEachMoveIsOneUndoStep)
{
    // Both gaps between the markers hold 2 s of source, so the same smallest warped gap applies on
    // either side of the middle one.
    auto* clip = openFour (warpTree ({ { 0, 0 }, { 2, 2 }, { 4, 4 } }, 4));
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getWarpTimeManager();
    ASSERT_NE (manager, nullptr);
    auto& undo = edit->getUndoManager();

    struct Case { double to; int index; double expected; };
    // The limits follow from a smallest stretch of 0.10001. For 2 s of source that is a gap of
    // 0.20002, so the middle marker may go from 0 + 0.20002 up to 4 - 0.20002 = 3.79998, and the
    // first marker up to 2 - 0.20002 = 1.79998.
    const Case cases[] = {
        { 0.1,      1, 0.200020 },      // 2 x the shortest stretch after the first marker
        { 3.99999,  1, 3.79998 },       // the same before the last
        { 3.0,      1, 3.0 },           // inside the limits: as asked
        { 100.0,    1, 3.79998 },       // both sides limit: the later one holds
        { 1.99,     0, 1.79998 },       // the first marker against its right neighbour
        { -5.0,     0, -5.0 },          // a clip's end markers may leave the source
        { 10.0,     2, 10.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.to) + " at " + juce::String (c.index));
        auto before = describe (manager->getMarkers());

        // Each move gets a transaction of its own, so the single undo below takes back just that
        // move. It also puts the markers back for the next case, which is why the expected values
        // can all be worked out from 0, 2 and 4.
        undo.beginNewTransaction();
        EXPECT_NEAR (manager->moveMarker (c.to, c.index), c.expected, 1e-9);
        EXPECT_NEAR (manager->getMarkers()[c.index].warpTime, c.expected, 1e-9);

        undo.undo();
        EXPECT_EQ (describe (manager->getMarkers()), before);
    }

    // No marker at the index: nothing changes and the time comes back.
    EXPECT_EQ (manager->moveMarker (1.5, 7), 1.5);
    // Still the opening list, so the undos left no remainder and the move at index 7 added no
    // marker.
    EXPECT_EQ (describe (manager->getMarkers()), "0.0000:0.0000 2.0000:2.0000 4.0000:4.0000");
}

// An effect's manager is made here from an empty EFFECT tree and a source file, without a clip. It
// therefore starts with default markers at the two ends of the 4 s source.
TEST_F (WarpTimeTest, AnEffectsEndMarkersStayInsideTheSource)
{
    openFour();
    juce::ValueTree effect (IDs::EFFECT);
    WarpTimeManager::Ptr manager (new WarpTimeManager (*edit, AudioFile (four->getSourceFile()), effect));
    ASSERT_EQ (describe (manager->getMarkers()), "0.0000:0.0000 4.0000:4.0000");
    EXPECT_EQ (manager->getWarpEndMarkerTime(), 4.0);

    // The same moves that a clip's end markers may make are cut here: 6.0 comes back as the source
    // length 4.0, and -1.0 as 0.0. A time inside the source, such as 3.0, is taken as asked.
    EXPECT_EQ (manager->moveMarker (6.0, 1), 4.0);
    EXPECT_EQ (manager->moveMarker (-1.0, 0), 0.0);
    EXPECT_EQ (manager->moveMarker (3.0, 1), 3.0);

    // An effect without a valid source waits for one before it has markers.
    juce::ValueTree waiting (IDs::EFFECT);
    // A default AudioFile stands for an input that isn't there yet. The manager must answer with
    // no markers and an end of 0 until setSourceFile gives it a length to build the default
    // markers from.
    WarpTimeManager::Ptr later (new WarpTimeManager (*edit, AudioFile(), waiting));
    EXPECT_EQ (later->getMarkers().size(), 0);
    // Not the same method as getWarpEndMarkerTime above, although the names are easily confused.
    // With no markers to look at it still has to give a number.
    EXPECT_EQ (later->getEndMarkerWarpTime(), 0.0);
    later->setSourceFile (AudioFile (four->getSourceFile()));
    EXPECT_EQ (describe (later->getMarkers()), "0.0000:0.0000 4.0000:4.0000");
}

// The markers are chosen so that each step shows: the first one's warp time differs from its
// source time, and the last lies at source time 2, well before the end of the 4 s file.
TEST_F (WarpTimeTest, RemovingAnEndMarkerMovesItBackAndRemovingAllLeavesTheDefaults)
{
    auto* clip = openFour (warpTree ({ { 0, 0.5 }, { 1, 1.5 }, { 2, 3 } }, 3));
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getWarpTimeManager();
    auto& undo = edit->getUndoManager();

    undo.beginNewTransaction();
    // An end marker can't be taken out, as the map needs its two ends. Instead its warp time goes
    // back to its source time, here from 0.5 to 0, and the list still has three entries.
    manager->removeMarker (0);
    EXPECT_EQ (describe (manager->getMarkers()), "0.0000:0.0000 1.0000:1.5000 2.0000:3.0000");

    undo.beginNewTransaction();
    // An inner marker really goes, so the entry after it moves down to index 1.
    manager->removeMarker (1);
    EXPECT_EQ (describe (manager->getMarkers()), "0.0000:0.0000 2.0000:3.0000");

    // The two removals were separate transactions, so they come back one at a time and in reverse
    // order: first the inner marker, then the warp time 0.5 of the first one.
    undo.undo();
    EXPECT_EQ (describe (manager->getMarkers()), "0.0000:0.0000 1.0000:1.5000 2.0000:3.0000");
    undo.undo();
    EXPECT_EQ (describe (manager->getMarkers()), "0.0000:0.5000 1.0000:1.5000 2.0000:3.0000");

    // The defaults are taken from the source and not from the old markers: the last one is at 4,
    // the file's length, although the list ended at source time 2. The warp end marker is reset
    // with them, from 3 to 4.
    manager->removeAllMarkers();
    EXPECT_EQ (describe (manager->getMarkers()), "0.0000:0.0000 4.0000:4.0000");
    EXPECT_EQ (manager->getWarpEndMarkerTime(), 4.0);
}

// The pair (0, 0), (2, 3) stretches by 1.5, so source time 1.0 lies at warp time 1.5 and back
// again. Past the last marker the two directions follow different rules and are no longer
// inverses, as the next two checks show.
TEST_F (WarpTimeTest, TimesMapBothWaysAndRangesAreCutAtTheMarkers)
{
    auto* clip = openFour (warpTree ({ { 0, 0 }, { 2, 3 } }, 3));
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getWarpTimeManager();

    EXPECT_DOUBLE_EQ (manager->warpTimeToSourceTime (1.5), 1.0);
    EXPECT_DOUBLE_EQ (manager->sourceTimeToWarpTime (1.0), 1.5);
    // Half way from (2, 3) to (4, 4): 2 + 0.5 * 2 = 3.0. The way back continues at 1.5 instead, so
    // 3.0 gives 3.0 * 1.5 = 4.5 and not 3.5.
    EXPECT_DOUBLE_EQ (manager->warpTimeToSourceTime (3.5), 3.0);     // after the last marker: on to (4, 4)
    EXPECT_DOUBLE_EQ (manager->sourceTimeToWarpTime (3.0), 4.5);     // extrapolated along the last pair

    auto* cut = openFour (warpTree ({ { 0, 0 }, { 1, 2 }, { 2, 5 } }, 5));
    ASSERT_NE (cut, nullptr);
    // The range asked for runs to 10, but the regions end with the last marker at warp time 5.
    // Each region spans two neighbouring markers in warp time, here 0 to 2 and 2 to 5.
    auto regions = cut->getWarpTimeManager()->getWarpTimeRegions ({ 0.0, 10.0 });
    ASSERT_EQ (regions.size(), 2);
    EXPECT_EQ (regions[0], juce::Range<double> (0.0, 2.0));
    EXPECT_EQ (regions[1], juce::Range<double> (2.0, 5.0));
}

TEST_F (WarpTimeTest, DamagedWarpTreesAreReadSafely)
{
    // The last two columns hold the markers and the end time after reading. Unsorted markers are
    // put in order, a marker without properties counts as 0:0, and an end of 0 or less is replaced
    // by the warp time of the last marker, so 0 becomes 6 and -2 becomes 3.
    struct Case { const char* name; juce::String tree; const char* markers; double end; };
    const Case cases[] = {
        { "out of order", warpTree ({ { 4, 4 }, { 0, 0 }, { 1, 2 } }, 4), "0.0000:0.0000 1.0000:2.0000 4.0000:4.0000", 4.0 },
        { "no properties", "<WARPTIME warpEndMarkerTime=\"4\"><WARPMARKERS><WARPMARKER/><WARPMARKER sourceTime=\"4\" warpTime=\"4\"/></WARPMARKERS></WARPTIME>",
          "0.0000:0.0000 4.0000:4.0000", 4.0 },
        { "end of 0", warpTree ({ { 0, 0 }, { 4, 6 } }, 0), "0.0000:0.0000 4.0000:6.0000", 6.0 },
        { "negative end", warpTree ({ { 0, 0 }, { 4, 3 } }, -2), "0.0000:0.0000 4.0000:3.0000", 3.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* clip = openFour (c.tree);
        ASSERT_NE (clip, nullptr);
        auto* manager = clip->getWarpTimeManager();
        EXPECT_EQ (describe (manager->getMarkers()), c.markers);
        EXPECT_EQ (manager->getWarpEndMarkerTime(), c.end);
        EXPECT_FALSE (edit->getUndoManager().canUndo());    // a repair, not an edit
    }

    // Two markers on one warp time, or on one source time: finite answers, no division by 0.
    auto* clip = openFour (warpTree ({ { 0, 0 }, { 1, 2 }, { 1, 2 }, { 2, 2 }, { 4, 4 } }, 4));
    auto* manager = clip->getWarpTimeManager();
    // Warp time 2 belongs to source times 1 and 2 alike, and the earlier one is the answer. Going
    // the other way, source time 1 is held by two markers that agree on 2.
    EXPECT_EQ (manager->warpTimeToSourceTime (2.0), 1.0);
    EXPECT_EQ (manager->sourceTimeToWarpTime (1.0), 2.0);
    // Markers 1 and 2 have no source time between them, so a stretch computed from their gap would
    // divide by 0. Just a finite result is asked for, because no particular position is promised
    // for such a list.
    EXPECT_TRUE (std::isfinite (manager->moveMarker (1.0, 2)));
    EXPECT_TRUE (std::isfinite (manager->moveMarker (5.0, 1)));
}

// Renders are named after the clip's hash, so a hash that missed a marker change would let an
// outdated file be played, and one that differed after a reload would make a finished render
// useless.
TEST_F (WarpTimeTest, TheHashFollowsTheMarkersAndSurvivesAReload)
{
    auto* clip = openFour (warpTree ({ { 0, 0 }, { 2, 2 }, { 4, 4 } }, 4), "warpTime=\"1\"");
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getWarpTimeManager();
    auto unwarped = AudioFile (four->getSourceFile()).getHash();
    auto hash = manager->getHash();
    // With warpTime switched on in the attributes, the clip combines the file's hash and the
    // manager's by XOR.
    EXPECT_EQ (clip->getHash(), unwarped ^ hash);

    manager->moveMarker (3.0, 1);
    EXPECT_NE (manager->getHash(), hash);
    // Back at 2.0 the old hash returns, so it depends on where the markers are and not on how
    // often they were moved.
    manager->moveMarker (2.0, 1);
    EXPECT_EQ (manager->getHash(), hash);

    // The end marker counts too, though it is kept apart from the marker list. It is put back to
    // 4.0 so that the last part starts from the first state.
    manager->setWarpEndMarkerTime (4.5);
    EXPECT_NE (manager->getHash(), hash);
    manager->setWarpEndMarkerTime (4.0);

    manager->moveMarker (3.0, 1);
    // The value is kept now, because the clip goes with its Edit below.
    auto moved = clip->getHash();
    ASSERT_TRUE (quietSave (*edit, true));

    // The old Edit is released on a line of its own. With the assignment alone, the new Edit would
    // be loaded while the old one was still alive.
    edit = nullptr;
    edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()),
                                   project->getDirectory().getChildFile ("song.fervalineedit"));
    auto* again = dynamic_cast<WaveAudioClip*> (collectAudioTracks (*edit)[0]->getClips()[0]);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getHash(), moved);
    EXPECT_EQ (describe (again->getWarpTimeManager()->getMarkers()), "0.0000:0.0000 2.0000:3.0000 4.0000:4.0000");
}

// The count is taken after the clip is open but before its manager is asked for. One more
// afterwards shows that the manager was made on demand, and that asking the factory for the same
// clip gives this one and not a second.
TEST_F (WarpTimeTest, OneManagerPerClipAndTheLastReleaseMayComeFromAnyThread)
{
    auto* clip = openFour();
    ASSERT_NE (clip, nullptr);
    auto& factory = *WarpTimeFactory::getInstance();
    auto before = factory.getNumManagers();

    WarpTimeManager::Ptr held (clip->getWarpTimeManager());
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (factory.getWarpTimeManager (*clip), held);
    EXPECT_EQ (factory.getNumManagers(), before + 1);
    EXPECT_EQ (describe (held->getMarkers()), "0.0000:0.0000 4.0000:4.0000");   // the defaults

    // The clip goes first; a job's thread lets go of the manager last.
    edit = nullptr;
    // The held pointer keeps the manager alive beyond its clip, so its link to the clip has to be
    // cleared and not left dangling.
    EXPECT_EQ (held->getClip(), nullptr);
    // The lambda clears the test's own pointer, which drops the last reference on the other
    // thread. The join comes before the count is read, so that the release has surely happened by
    // then.
    std::thread releaser ([&held] { held = nullptr; });
    releaser.join();

    EXPECT_EQ (factory.getNumManagers(), before);
    fervaline_test::deliverPendingMessages();
}

//==============================================================================
TEST_F (WarpTimeTest, AWarpedClipRendersItsClicksWhereTheMarkersSay)
{
    // Source clicks at 0.5, 1.5 and 3; the first second is stretched to two.
    auto clicks = makeClicks ("clicks", 4.0, { 0.5, 1.5, 3.0 });
    // The first piece is stretched by 2 and the second is merely moved on by 1 s. The clicks
    // should therefore land at 0.5 * 2 = 1.0, 1.5 + 1 = 2.5 and 3 + 1 = 4.0.
    auto* clip = open ("<TRACK mediaId=\"1/1\">" + clipOf (clicks, "start=\"0\" length=\"5\"",
                                                          warpTree ({ { 0, 0 }, { 1, 2 }, { 4, 5 } }, 5)) + "</TRACK>");
    ASSERT_NE (clip, nullptr);

    // Switched on as the property panel does; the update timer starts the render.
    clip->setWarpTime (true);
    // Waiting is done in two stages: first for a job to appear, then for it to go. Before the
    // timer has started the render there is no job either, so the second wait alone could end at
    // once.
    ASSERT_TRUE (fervaline_test::pumpUntil ([clip] { return clip->getCurrentRenderJob() != nullptr; }, 20000));
    // The text is cut at the first colon or full stop, so the check holds whether or not the job
    // has a progress to show yet.
    EXPECT_EQ (clip->getRenderMessage().upToFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (".", false, false), "Warping");
    ASSERT_TRUE (fervaline_test::pumpUntil ([clip] { return clip->getCurrentRenderJob() == nullptr; }, 60000));
    EXPECT_FALSE (clip->hasRenderFailed());

    auto render = clip->getPlaybackFile().getFile();
    // The file is named after the hash, which includes the markers, so a clip with other markers
    // gets another file.
    EXPECT_EQ (render.getFileName(), "render_" + juce::String (clip->getHash()) + ".wav");

    // The render is as long as the warp end marker says, 5 s, and not as long as the 4 s source.
    int code = 0;
    EXPECT_NEAR (fervaline_test::runProgram ({ "soxi", "-D", render.getFullPathName() }, code).getDoubleValue(), 5.0, 0.001);

    auto onsets = aubioOnsets (render);
    EXPECT_EQ (unmatched ({ 1.0, 2.5, 4.0 }, onsets, 0.02), "");

    // The control: the unwarped positions are not where the render has its clicks.
    EXPECT_NE (unmatched ({ 0.5, 1.5, 3.0 }, onsets, 0.02), "");
}

// The three cases share one destination and differ in one thing each. The control proves that the
// same set-up does make a file, so the absence of one in the other two cases means something.
TEST_F (WarpTimeTest, AFailedWarpReportsFailureAndLeavesNoFile)
{
    auto clicks = makeClicks ("short", 1.0, { 0.2 });
    auto* clip = open ("<TRACK mediaId=\"1/1\">" + clipOf (clicks, "start=\"0\" length=\"1\"",
                                                          warpTree ({ { 0, 0 }, { 1, 1 } }, 1)) + "</TRACK>");
    ASSERT_NE (clip, nullptr);
    auto destination = AudioFile (edit->getTempDirectory (true).getChildFile ("render_42.wav"));

    struct Case { const char* name; bool breakSource, cancel; };
    const Case cases[] = { { "unreadable source", true, false }, { "cancelled", false, true }, { "control", false, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto source = AudioFile (clicks->getSourceFile());

        if (c.breakSource)
        {
            // The text begins like a WAV header, but no audio format can read the rest.
            auto broken = project->getDirectory().getChildFile ("broken.wav");
            broken.replaceWithText ("RIFF this is not audio at all");
            source = AudioFile (broken);
        }

        fervaline_test::LogCapture log;
        JobWaiter waiter;
        // The second request below comes while this job is pending and must join it, or two jobs
        // would write to the same file.
        auto job = WarpTimeRenderJob::getOrCreateRenderJob (*clip, source, destination);
        // The waiter is added before messages are pumped, so that the end of a quick job isn't
        // missed.
        job->addListener (&waiter);
        EXPECT_EQ (WarpTimeRenderJob::getOrCreateRenderJob (*clip, source, destination), job);

        if (c.cancel)
            job->cancelJob();

        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return waiter.finished; }, 30000));
        job->removeListener (&waiter);

        const bool shouldWork = ! c.breakSource && ! c.cancel;
        EXPECT_EQ (waiter.succeeded, shouldWork);
        EXPECT_EQ (destination.getFile().existsAsFile(), shouldWork);
        // Besides the destination itself, no temporary file may be left next to it, whether the
        // job worked, failed or was cancelled.
        EXPECT_EQ (destination.getFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*temp*").size(), 0);
        // The next case has to start without a file at the destination, as its existence is what
        // is checked.
        destination.deleteFile();
    }
}

//==============================================================================
TEST_F (WarpTimeTest, TransientsAgreeWithAubio)
{
    // The closest two, 1.3 and 1.42, are 0.12 s apart and must both be found. The clean-up test
    // further down shows 0.08 s to be too close.
    const juce::Array<double> times { 0.25, 0.8, 1.3, 1.42, 2.0, 2.9 };
    auto clicks = makeClicks ("onsets", 3.5, times);
    AudioFile file (clicks->getSourceFile());

    // A running job is shared by requests that agree in both file and second argument. 0.7 must
    // not be given the result for 0.5, so it gets a job of its own.
    auto job = TransientDetectionJob::getOrCreateDetectionJob (file, 0.5f);
    EXPECT_EQ (TransientDetectionJob::getOrCreateDetectionJob (file, 0.5f), job);     // joined while it runs
    EXPECT_NE (TransientDetectionJob::getOrCreateDetectionJob (file, 0.7f), job);

    JobWaiter waiter;
    job->addListener (&waiter);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return waiter.finished; }, 30000));
    job->removeListener (&waiter);
    ASSERT_TRUE (waiter.succeeded);

    auto ours = job->getTransientTimes();
    auto theirs = aubioOnsets (file.getFile());

    // aubio also reports the start of the noise at 0.
    theirs.removeIf ([] (double t) { return t < 0.05; });
    ASSERT_FALSE (theirs.isEmpty());
    // The sizes are compared because unmatched would overlook surplus transients. The two checks
    // below then hold the times against aubio's and against the places where the clicks were
    // written.
    EXPECT_EQ (ours.size(), theirs.size());
    EXPECT_EQ (unmatched (theirs, ours, 0.010), "");
    EXPECT_EQ (unmatched (times, ours, 0.010), "");

    // The control: moved by 20 ms, they would not agree.
    juce::Array<double> shifted;
    // A shift of 20 ms is twice the tolerance, and no two clicks are close enough for a shifted
    // one to meet its neighbour: 0.25 becomes 0.27, with nothing within 10 ms. This shows that the
    // comparison can fail.
    for (auto t : theirs)
        shifted.add (t + 0.02);
    EXPECT_NE (unmatched (shifted, ours, 0.010), "");
}

TEST_F (WarpTimeTest, TransientsOfSilenceOfTinyAndOfBrokenFiles)
{
    // A noise level of 0 and no bursts give digital silence. That is a valid file in which nothing
    // is found, so the job succeeds with an empty list, while the unreadable file also gives an
    // empty list but reports failure.
    auto silence = makeClicks ("silence", 2.0, {}, 0.0f);
    auto tiny = makeClicks ("tiny", 100.0 / 44100.0, {});
    auto broken = project->getDirectory().getChildFile ("broken.wav");
    broken.replaceWithText ("RIFF this is not audio at all");

    struct Case { const char* name; juce::File file; bool succeeds; };
    const Case cases[] = { { "silence", silence->getSourceFile(), true },
                           { "unreadable", broken, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fervaline_test::LogCapture log;
        auto job = TransientDetectionJob::getOrCreateDetectionJob (AudioFile (c.file), 0.5f);
        JobWaiter waiter;
        job->addListener (&waiter);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return waiter.finished; }, 30000));
        job->removeListener (&waiter);
        EXPECT_EQ (waiter.succeeded, c.succeeds);
        EXPECT_TRUE (job->getTransientTimes().isEmpty());
    }

    // A file of 100 samples: one call per pass.
    TransientDetectionJob::Ptr direct (new TransientDetectionJob (AudioFile (tiny->getSourceFile()), 0.5f));
    // The job is driven by hand here, in the order set-up and then blocks. renderNextBlock returns
    // true when the work is done, so false followed by true means that the file took two passes of
    // one block each.
    ASSERT_TRUE (direct->setUpRender());
    EXPECT_FALSE (direct->renderNextBlock());
    EXPECT_TRUE (direct->renderNextBlock());
    direct->cancelJob();
    fervaline_test::deliverPendingMessages();
}

// Needs no Edit or file, so it runs without the fixture. The list is worked through from its end:
// in the third case 0.74 stays, 0.66 is 0.08 before it and goes, 0.58 is 0.16 before 0.74 and
// stays, and 0.5 is 0.08 before 0.58 and goes.
TEST (TransientCleanUp, OfTwoCloseTransientsTheLaterStays)
{
    struct Case { juce::Array<double> in, out; };
    const Case cases[] = {
        { { 1.00, 1.05, 1.30 }, { 1.05, 1.30 } },
        { { 0.5, 0.55, 0.62 }, { 0.5, 0.62 } },
        { { 0.5, 0.58, 0.66, 0.74 }, { 0.58, 0.74 } },     // each against the one kept after it
        { { 2.0 }, { 2.0 } },
        { {}, {} },
    };

    for (auto& c : cases)
    {
        // The function changes the array it is given, and the cases are const, so it works on a
        // copy.
        auto times = c.in;
        TransientDetectionJob::removeTransientsTooClose (times);
        EXPECT_EQ (times, c.out);
    }
}

TEST_F (WarpTimeTest, AManagerOffersTheTransientsOnceTheEditHasLoaded)
{
    auto clicks = makeClicks ("offered", 2.0, { 0.4, 1.2 });
    auto* clip = open ("<TRACK mediaId=\"1/1\">" + clipOf (clicks, "start=\"0\" length=\"2\"") + "</TRACK>");
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getWarpTimeManager();

    // Detection runs in the background, and the times are meant to be read once the detected flag
    // is set. Until then an empty list would not mean that there are no transients.
    ASSERT_TRUE (fervaline_test::pumpUntil ([manager] { return manager->getTransientTimes().detected; }, 30000));
    EXPECT_EQ (unmatched ({ 0.4, 1.2 }, manager->getTransientTimes().times, 0.010), "");
}

//==============================================================================
TEST_F (WarpTimeTest, AWarpEffectWarpsTheStepBeforeItAndKeepsItsFileNameOverAReload)
{
    // Source clicks at 0.5, 1.5 and 3 of 4 s: the first second goes to two, the other three to two.
    // The effect's end markers stay at the input's ends, so the render is as long as its input.
    auto clicks = makeClicks ("clicks", 4.0, { 0.5, 1.5, 3.0 });
    // The invert step is there to give the warp step an input that differs from the clip's own
    // source file.
    auto chain = "<EFFECTS><EFFECT type=\"invert\"/><EFFECT type=\"warpTime\">"
                 + warpTree ({ { 0, 0 }, { 1, 2 }, { 4, 4 } }, 4) + "</EFFECT></EFFECTS>";
    auto* clip = open ("<TRACK mediaId=\"1/1\">" + clipOf (clicks, "start=\"0\" length=\"4\"", chain) + "</TRACK>");
    ASSERT_NE (clip, nullptr);
    ASSERT_NE (clip->getClipEffects(), nullptr);

    auto* effect = dynamic_cast<WarpTimeEffect*> (clip->getClipEffects()->objects[1]);
    ASSERT_NE (effect, nullptr);
    EXPECT_FALSE (effect->hasProperties());

    clip->startUpdateTimer();
    // A missing job is not enough to show that the chain has finished, as there is none before the
    // first step starts either. So the playback file must also be readable and carry the name of a
    // render.
    ASSERT_TRUE (fervaline_test::pumpUntil ([clip]
    {
        return clip->getCurrentRenderJob() == nullptr && clip->getPlaybackFile().getSampleRate() > 0.0
                && clip->getPlaybackFile().getFile().getFileName().startsWith ("render_");
    }, 60000)) << "render failed: " << (int) clip->hasRenderFailed() << ", " << clip->getRenderMessage();
    EXPECT_FALSE (clip->hasRenderFailed());

    // The step read the inverted file, not the clip's source.
    EXPECT_EQ (effect->getWarpTimeManager().getSourceFile(), clip->getClipEffects()->objects[0]->getDestinationFile());

    auto warped = effect->getDestinationFile().getFile();
    ASSERT_TRUE (warped.existsAsFile());
    int code = 0;
    EXPECT_NEAR (fervaline_test::runProgram ({ "soxi", "-D", warped.getFullPathName() }, code).getDoubleValue(), 4.0, 0.001);

    auto onsets = aubioOnsets (clip->getPlaybackFile().getFile());
    // Up to source time 1 the stretch is 2, and after it 2/3. That puts the clicks at 0.5 * 2 =
    // 1.0, 2 + 0.5 * 2/3 = 2.333 and 2 + 2 * 2/3 = 3.333.
    EXPECT_EQ (unmatched ({ 1.0, 2.0 + 0.5 * 2.0 / 3.0, 2.0 + 2.0 * 2.0 / 3.0 }, onsets, 0.02), "");
    EXPECT_NE (unmatched ({ 0.5, 1.5, 3.0 }, onsets, 0.02), "");   // the control: unwarped

    // Moving a marker names the effect's file anew; the name is the same after a reload.
    effect->getWarpTimeManager().moveMarker (1.5, 1);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return effect->getDestinationFile().getFile() != warped; }, 20000));
    // The name and the inverted file's path are copied out here, since the effects they come from
    // go with the Edit below.
    auto name = effect->getDestinationFile().getFile().getFileName();
    auto invertedFile = clip->getClipEffects()->objects[0]->getDestinationFile().getFile();
    ASSERT_TRUE (quietSave (*edit, true));

    // Reloaded before the step before it has rendered again: the name is the same all the same.
    edit = nullptr;
    // A job that was still running could write the inverted file again after it has been deleted,
    // so the jobs have to end first.
    ASSERT_TRUE (fervaline_test::pumpUntil ([] { return RenderManager::getInstance()->countRunningJobs() == 0; }, 20000));
    invertedFile.deleteFile();
    AudioFileManager::getInstance().clearFiles();
    edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()),
                                   project->getDirectory().getChildFile ("song.fervalineedit"));
    auto* again = dynamic_cast<WaveAudioClip*> (collectAudioTracks (*edit)[0]->getClips()[0]);
    ASSERT_NE (again, nullptr);
    ASSERT_NE (again->getClipEffects(), nullptr);
    auto* reloaded = dynamic_cast<WarpTimeEffect*> (again->getClipEffects()->objects[1]);
    ASSERT_NE (reloaded, nullptr);
    // A length of 0 shows that the warp step really has no readable input at this point. Without
    // this check, the equal names below would not prove that the name is independent of the
    // earlier step's output.
    EXPECT_EQ (reloaded->getWarpTimeManager().getSourceLength(), 0.0);
    EXPECT_EQ (reloaded->getDestinationFile().getFile().getFileName(), name);
}
