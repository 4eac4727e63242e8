/*
 * Renders comps for real and judges them by the files they leave. Each test opens a clip whose
 * takes and comp sections come from a short text, pumps the message loop until background work is
 * done, then checks the files in the Edit's temp folder, the clip's state or the sound itself.
 * Sound is compared by subtracting a take from the comp with sox and reading the peak of what
 * remains. In the section texts "0:5 1:10" means take 0 up to 5 s, then take 1 up to 10 s, and
 * take -1 is silence.
 */
#include "fervaline_CompTestSupport.h"

#include <fervaline_engine/audio_files/fervaline_AudioProxyGenerator.h>
#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <unistd.h>

using namespace fervaline_engine;

namespace fervaline_test
{

// Helpers shared by the tests: waiting for a render, measuring a difference and listing what the
// temp folder holds.
class WaveComps  : public WaveCompTest
{
protected:
    /** Waits until the clip's current comp file (other than notThis) is rendered; the file. */
    juce::File waitForCompFile (WaveAudioClip& clip, const juce::File& notThis = {})
    {
        auto* manager = clip.getCompManager();

        // Without a manager the result is an empty File, so a caller's existsAsFile check fails
        // instead of a null pointer being followed.
        if (manager == nullptr)
            return {};

        // A timeout is recorded as a failure but doesn't stop the test, so callers still have to
        // check the file they get.
        EXPECT_TRUE (pumpUntil ([&]
        {
            // Asked again on each poll, because the current comp file changes when the sections
            // do.
            auto f = manager->getCurrentCompFile();
            // Existing isn't enough, as a job may still be writing the file. It counts as rendered
            // only when no job is active for it.
            return ! f.isNull() && f.getFile() != notThis && f.getFile().existsAsFile()
                    && ! AudioFileManager::getInstance().getAudioProxyGenerator().hasActiveJobFor (f);
        }, 30000));

        return manager->getCurrentCompFile().getFile();
    }

    /** sox's peak (dBFS) of a - b (b alone when a is empty) over [start, end] seconds; -1000 for
        digital silence. */
    static double peakDb (const juce::File& a, const juce::File& b, double start, double end)
    {
        juce::StringArray args { "sox" };

        // Mixing a with b at volume -1 gives a - b, so equal stretches cancel to silence.
        if (a == juce::File())
            args.add (b.getFullPathName());
        else
            args.addArray ({ "-m", a.getFullPathName(), "-v", "-1", b.getFullPathName() });

        // The "=" makes the end a position in the file and not a length: 4.9910 and =5.0090
        // measure 18 ms. The -n discards the audio, since just the printed statistics are wanted.
        args.addArray ({ "-n", "trim", juce::String (start, 4), "=" + juce::String (end, 4), "stats" });
        int exitCode = -1;
        auto text = runProgram (args, exitCode, 30000);
        EXPECT_EQ (exitCode, 0) << text;
        // The first number after the label is the figure for all channels together, and
        // getDoubleValue stops reading there.
        auto line = text.fromFirstOccurrenceOf ("Pk lev dB", false, false).trim();
        return line.startsWith ("-inf") ? -1000.0 : line.getDoubleValue();
    }

    juce::StringArray tempFolderComps() const
    {
        juce::StringArray names;

        for (auto& f : edit->getTempDirectory (false).findChildFiles (juce::File::findFiles, false, "*comp_*"))
            names.add (f.getFileName());

        return names;
    }
};

//==============================================================================
TEST_F (WaveComps, TheRenderedCompPlaysEachSectionsTakeWithCentredCrossfades)
{
    // What is subtracted from the comp in a piece: take A, take B, or nothing, which measures the
    // comp by itself.
    enum Source { none, a, b };
    // A stretch in seconds. With isNull the remainder has to vanish, otherwise it has to stay
    // clearly audible.
    struct Piece { Source against; double start, end; bool isNull; };
    struct Case { const char* name; const char* sections; double crossfadeMs; std::vector<Piece> pieces; };

    // A 20 ms crossfade centred on 5 s runs from 4.990 to 5.010. The pieces keep 1 ms away from
    // its edges: up to 4.989 and from 5.011 one take must cancel, while from 4.991 to 5.009
    // neither may. The A piece after 5.011 shows that the takes really differ, without which a
    // cancelled B would prove little.
    const Case cases[] =
    {
        { "one section over a whole take copies it", "0:10", 20.0,
          { { a, 0.0, 10.0, true } } },
        { "A then B at 5 s: A alone, 20 ms of crossfade, B alone", "0:5 1:10", 20.0,
          { { a, 0.0, 4.989, true }, { b, 5.011, 10.0, true }, { a, 4.991, 5.009, false }, { b, 4.991, 5.009, false },
            { a, 5.011, 10.0, false } } },
        { "no crossfade switches at the boundary", "0:5 1:10", 0.0,
          { { a, 0.0, 5.0, true }, { b, 5.0, 10.0, true } } },
        { "a silent section fades its neighbours at its edges", "0:3 -1:6 1:10", 20.0,
          { { a, 0.0, 2.989, true }, { none, 3.011, 5.989, true }, { b, 6.011, 10.0, true }, { none, 2.991, 3.0, false } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the clip is opened, so that the render started for this case finds it.
        GlobalFunctions::setUserSetting (SettingKeys::compCrossfadeMs, c.crossfadeMs);
        auto* clip = openComp (c.sections);
        ASSERT_NE (clip, nullptr);
        auto comp = waitForCompFile (*clip);
        ASSERT_TRUE (comp.existsAsFile());
        // Takes 0 and 1 are A and B, so index 2 is the comp itself. Its file is found from the
        // hash of that take.
        EXPECT_EQ (comp, clip->getCompFileFor (clip->getCompManager()->getTakeHash (2)));

        // The clip plays the comp.
        EXPECT_EQ (clip->getSourceFile(), comp);
        EXPECT_EQ (clip->getPlaybackFile().getFile(), comp);

        for (auto& p : c.pieces)
        {
            SCOPED_TRACE (juce::String (p.start) + " to " + juce::String (p.end));
            auto against = p.against == a ? takeA->getSourceFile() : p.against == b ? takeB->getSourceFile() : juce::File();
            // peakDb measures its second file when the first is empty, hence the comp moves to
            // second place for a piece without a take.
            auto peak = p.against == none ? peakDb ({}, comp, p.start, p.end) : peakDb (comp, against, p.start, p.end);

            // Within one 16-bit step (-90.3 dB): the toolkit's float read and write scales put
            // some negative samples one step lower.
            if (p.isNull)
                EXPECT_LT (peak, -85.0);
            else
                EXPECT_GT (peak, -40.0);
        }
    }
}

TEST_F (WaveComps, AnUnchangedCompReusesItsFileAndAChangeReplacesIt)
{
    auto* clip = openComp ("0:5 1:10");
    ASSERT_NE (clip, nullptr);
    auto first = waitForCompFile (*clip);
    ASSERT_TRUE (first.existsAsFile());
    auto* manager = clip->getCompManager();
    auto& um = edit->getUndoManager();
    // Months count from 0, so this is January. No fresh write would carry so old a time, so
    // rendering into the same file again would show as a changed stamp.
    auto stamp = juce::Time (2001, 0, 1, 12, 0);
    first.setLastModificationTime (stamp);

    // Changed and undone before the request runs: the request finds the old hash and its file.
    um.beginNewTransaction();
    // The transaction begun just before holds this change alone, so the undo takes back this and
    // nothing done while opening.
    manager->setTakeAtTime (2.0, 1);
    um.beginNewTransaction();
    um.undo();
    // The condition describes what must not happen, so passing means waiting the full 1200 ms. A
    // count other than one catches both an extra render and a deleted file.
    EXPECT_FALSE (pumpUntil ([&] { return first.getLastModificationTime() != stamp || tempFolderComps().size() != 1; }, 1200));
    EXPECT_EQ (manager->getCurrentCompFile().getFile(), first);

    // Changed for good: a new file, and the old one goes.
    manager->setTakeAtTime (2.0, 1);
    // The old file may still be current and complete at this moment, and would end the wait at
    // once if it weren't excluded.
    auto second = waitForCompFile (*clip, first);
    EXPECT_NE (second, first);
    // Waited for separately, as the old file may outlive the finished render for a while.
    EXPECT_TRUE (pumpUntil ([&] { return ! first.exists(); }));
    EXPECT_EQ (clip->getSourceFile(), second);
    EXPECT_EQ (tempFolderComps(), juce::StringArray (second.getFileName()));
}

TEST_F (WaveComps, FlatteningMovesTheCompBesideTheFirstTakeAsAnItemOfItsOwn)
{
    struct Case { const char* name; bool nameTaken; const char* expected; };
    const Case cases[] =
    {
        { "a free name",  false, "voc_clip_2_comp_2.wav" },
        { "a taken name", true,  "voc_clip_2_comp_2 (2).wav" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto folder = takeA->getSourceFile().getParentDirectory();

        // The cases share this folder, so a file flattened by an earlier case would make a free
        // name a taken one.
        for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "voc_clip_*"))
            f.deleteFile();

        if (c.nameTaken)
            folder.getChildFile ("voc_clip_2_comp_2.wav").replaceWithText ("taken");

        auto* clip = openComp ("0:5 1:10", {}, clipOf (tone, "start=\"0\" length=\"1\""));
        ASSERT_NE (clip, nullptr);
        auto* manager = clip->getCompManager();
        ASSERT_NE (manager, nullptr);
        // Asking for the name doesn't claim it: the flattening below must arrive at the same one.
        EXPECT_EQ (manager->getDefaultCompFile (2).getFileName(), c.expected);

        // Asked before the comp is rendered: retried until it can run.
        EditViewState view (*edit);
        manager->flattenTake (view, 2, false);
        // The takes are still there because the call returns before the work is done. Their
        // disappearance is then the sign that it has finished.
        EXPECT_TRUE (clip->hasAnyTakes());
        ASSERT_TRUE (pumpUntil ([&] { return ! clip->hasAnyTakes(); }, 30000));

        auto flattened = folder.getChildFile (c.expected);
        EXPECT_TRUE (flattened.existsAsFile());
        auto item = project->getProjectItemForID (clip->getSourceID());
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getSourceFile(), flattened);
        EXPECT_EQ (item->getName(), flattened.getFileNameWithoutExtension());
        EXPECT_EQ (clip->getSourceFile(), flattened);
        EXPECT_FALSE (clip->isCurrentTakeComp());
        // The rendered file was moved out of the temp folder, not copied.
        EXPECT_TRUE (tempFolderComps().isEmpty());
        // Take A plays up to 5 s. Stopping at 4.989 stays clear of a 20 ms crossfade, which begins
        // at 4.990.
        EXPECT_LT (peakDb (flattened, takeA->getSourceFile(), 0.0, 4.989), -85.0);
    }
}

TEST_F (WaveComps, AMissingTakeFileFailsTheRenderAndLeavesNoFile)
{
    // The files go before the clip is opened, while the project items stay, so the takes can be
    // looked up but not read.
    takeA->getSourceFile().deleteFile();
    takeB->getSourceFile().deleteFile();
    auto* clip = openComp ("0:5 1:10");
    ASSERT_NE (clip, nullptr);
    ASSERT_NE (clip->getCompManager(), nullptr);

    // No file will ever appear to wait for, so the logged error marks the end of the attempt.
    EXPECT_TRUE (pumpUntil ([this] { return log.contains ("*** ERROR: Could not render the comp"); }, 30000));
    EXPECT_TRUE (tempFolderComps().isEmpty());
}

TEST_F (WaveComps, PastingTakesOnlyACopiedComp)
{
    auto* clip = openComp ("0:5 1:10");
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getCompManager();
    auto compTake = manager->getActiveTakeTree();
    auto copied = juce::ValueTree::fromXml ("<TAKE isComp=\"1\" mediaId=\"1/1\"><COMPSECTION takeIndex=\"1\" endTime=\"7\"/></TAKE>");

    // A bare section, a take not marked as a comp and an invalid tree are each refused with an
    // invalid result, and the sections stay as they were.
    EXPECT_FALSE (manager->pasteComp (juce::ValueTree::fromXml ("<COMPSECTION takeIndex=\"1\" endTime=\"7\"/>")).isValid());
    EXPECT_FALSE (manager->pasteComp (juce::ValueTree::fromXml ("<TAKE mediaId=\"1/1\"/>")).isValid());
    EXPECT_FALSE (manager->pasteComp ({}).isValid());
    EXPECT_EQ (describe (compTake), "0:5 1:10");

    auto& um = edit->getUndoManager();
    um.beginNewTransaction();
    // The comp's own tree is returned, with its sections replaced and not added to: "0:5 1:10"
    // becomes "1:7". One undo restores them both.
    EXPECT_EQ (manager->pasteComp (copied), compTake);
    EXPECT_EQ (describe (compTake), "1:7");
    EXPECT_EQ (compTake[IDs::mediaId].toString(), compID().toString());   // the comp keeps its own ID
    um.undo();
    EXPECT_EQ (describe (compTake), "0:5 1:10");
}

TEST_F (WaveComps, TheWarningNamesTempoChangesAndReversing)
{
    const juce::String tempoText = "When using multiple tempo changes comp editing will not be aligned with playback.";
    const juce::String reverseText = "Only the rendered comp will be reversed. It is best to edit your comp forwards and then reverse the clip.";

    struct Case { const char* name; const char* attributes; bool tempoChange; juce::String expected; };
    // A tempo change matters only with autoTempo, as the last case shows. When both warnings
    // apply, the tempo text comes first and a blank line separates them.
    const Case cases[] =
    {
        { "plain",                 "",                                   false, {} },
        { "reversed",              "isReversed=\"1\"",                   false, reverseText },
        { "tempo change",          "autoTempo=\"1\"",                    true,  tempoText },
        { "both",                  "autoTempo=\"1\" isReversed=\"1\"",   true,  tempoText + "\n\n" + reverseText },
        { "no auto tempo",         "",                                   true,  {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* clip = openComp ("0:5 1:10", c.attributes);
        ASSERT_NE (clip, nullptr);

        if (c.tempoChange)
        {
            if (auto* tempo = edit->getTempoSequence().insertTempo (25.0))
                tempo->setBpm (90.0);
        }

        auto* manager = clip->getCompManager();
        ASSERT_NE (manager, nullptr);
        clip->state.setProperty (IDs::transpose, 0.5, nullptr);   // the manager looks at the tempo again
        // The predicate is never true, so this simply runs the message loop for 100 ms to let the
        // manager catch up.
        pumpUntil ([] { return false; }, 100);
        EXPECT_EQ (manager->getWarning(), c.expected);
    }
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (WaveComps, AnUnwritableCompFailsTheJobAndLeavesNoFileWhileALyingHeaderStillRenders)
{
    // A copy of take A cut short: its header still says 10 s.
    auto shortTake = project->getDirectory().getChildFile ("short.wav");
    ASSERT_TRUE (takeA->getSourceFile().copyFileTo (shortTake));
    // In makeItem's default format a second takes 176,400 bytes, so 100,000 bytes would hold a
    // little over half a second.
    ASSERT_EQ (truncate (shortTake.getFullPathName().toRawUTF8(), 100000), 0);

    struct Case { const char* name; juce::File take; const char* limit; bool folderIsAFile; const char* expected; };
    // The shell counts ulimit -f in 512-byte blocks, so 64 of them stop a file at 32,768 bytes,
    // far too little for the comp. The line after "files:" names what is left in the folder, which
    // must be nothing after a failure.
    const Case cases[] =
    {
        { "no limit",                 takeA->getSourceFile(), "",              false, "ok\nfiles:comp.wav" },
        { "a 64-block limit",         takeA->getSourceFile(), "ulimit -f 64;", false, "failed\nfiles:" },
        { "a lying header",           shortTake,              "",              false, "ok\nfiles:comp.wav" },
        { "no folder to write into",  takeA->getSourceFile(), "",              true,  "failed\nfiles:" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto folder = project->getDirectory().getChildFile ("render");
        // Also removes the plain file that a case may have put in the folder's place.
        folder.deleteRecursively();
        ASSERT_TRUE (c.folderIsAFile ? folder.replaceWithText ("x") : folder.createDirectory().wasOk());

        int exitCode = -1;
        // The render runs in a process of its own, so the limit doesn't touch the test program.
        // With exec the helper replaces the shell, and the exit code is the helper's. It is 0 even
        // for a failed render, which is reported in the text.
        auto command = juce::String (c.limit) + " exec " + getHelperProgram ("comp_render_job").getFullPathName().quoted ('\'')
                       + " " + c.take.getFullPathName().quoted ('\'') + " " + folder.getFullPathName().quoted ('\'');
        auto output = runProgram ({ "/bin/sh", "-c", command }, exitCode, 60000);
        EXPECT_EQ (exitCode, 0) << output;
        auto lines = juce::StringArray::fromLines (output.trim());
        // Only the last two lines are the result, and anything printed before them is dropped.
        // With fewer than two lines nothing is removed.
        lines.removeRange (0, lines.size() - 2);
        EXPECT_EQ (lines.joinIntoString ("\n"), c.expected) << output;
    }
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (WaveComps, EachPlainTakeGetsAThumbnailAndATakeWithoutAFileAnEmptyEntry)
{
    // An ID in this project that no item was created for, so the take has no file to show.
    const auto lost = ProjectItemID (555, project->getProjectId()).toString();
    auto* clip = open ("<TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"voc\" source=\"" + takeA->getID().toString()
                       + "\" start=\"0\" length=\"10\"><TAKES>" + take (takeA) + "<TAKE mediaId=\"" + lost + "\"/>"
                       + take (takeB) + "<TAKE mediaId=\"" + compID().toString() + "\" isComp=\"1\"/></TAKES></CLIP></TRACK>");
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getCompManager();
    ASSERT_NE (manager, nullptr);

    juce::Component owner;
    juce::OwnedArray<SmartThumbnail> thumbnails;
    manager->updateTakeThumbnails (owner, thumbnails);

    // The entries keep the order of the takes: the lost one holds a null at index 1, so take B is
    // still found at index 2. Users of the array must expect nulls.
    ASSERT_EQ (thumbnails.size(), 3);   // the comp gets none
    ASSERT_NE (thumbnails[0], nullptr);
    EXPECT_EQ (thumbnails[0]->getAudioFile().getFile(), takeA->getSourceFile());
    EXPECT_EQ (thumbnails[1], nullptr);
    ASSERT_NE (thumbnails[2], nullptr);
    EXPECT_EQ (thumbnails[2]->getAudioFile().getFile(), takeB->getSourceFile());

    // Asked again, the thumbnails are pointed at the files, not made anew.
    auto* first = thumbnails[0];
    manager->updateTakeThumbnails (owner, thumbnails);
    EXPECT_EQ (thumbnails[0], first);
    EXPECT_EQ (thumbnails.size(), 3);
    thumbnails.clear();
}

} // namespace fervaline_test
