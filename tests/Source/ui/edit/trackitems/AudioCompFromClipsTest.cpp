/*
 * Renders clips from several tracks, or the takes of one MIDI clip, into a single wave clip with
 * takes, then checks the files on disk and what is left in the Edit. Sox writes the source sines,
 * which become project items and then clips on their own tracks; tests pick clips by name and hand
 * them over with the view. To check a render, the comp's take IDs are turned back into files
 * through the project and measured with soxi. The project number is set before the rows are
 * opened, and the render folder setting after, since it needs the Edit's ID.
 */
#include "AudioStripTestFixture.h"
#include "ui/edit/trackitems/AudioCompFromClips.h"

#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;
using namespace fervaline_test;
using fervaline_test::AudioStripTest;

namespace
{
    /** What soxi says of a file: rate, bits and seconds. */
    struct Soxi { int rate = 0, bits = 0; double seconds = 0.0; };

    Soxi soxi (const juce::File& f)
    {
        // Runs soxi once per option. The exit code starts at -1, so a run that never sets it fails
        // the check too.
        auto ask = [&f] (const char* option)
        {
            int exitCode = -1;
            auto out = fervaline_test::runProgram ({ "soxi", option, f.getFullPathName() }, exitCode);
            EXPECT_EQ (exitCode, 0) << f.getFullPathName();
            return out.trim();
        };

        // Text that is not a number parses as 0, so a failed query also shows up as a mismatch in
        // the caller's comparisons.
        return { ask ("-r").getIntValue(), ask ("-b").getIntValue(), ask ("-D").getDoubleValue() };
    }
}

//==============================================================================
class AudioCompFromClipsTest  : public AudioStripTest
{
protected:
    // The order matters: running jobs may still use the Edit and its files, so they finish and
    // their messages are delivered before the base class tears down, and the pool is reset last.
    // The wait is an EXPECT, not an ASSERT, so a timeout is reported and the rest of the teardown
    // still runs.
    void TearDown() override
    {
        EXPECT_TRUE (pumpUntil ([] { return BackgroundJobManager::getInstance()->getPool().getNumJobs() == 0; }, 60000));
        deliverPendingMessages();
        AudioStripTest::TearDown();
        BackgroundJobManager::resetForTests();
    }

    /** A sox-made sine of the rate and depth, listed as an item. */
    ProjectItem::Ptr makeFile (const juce::String& name, int rate, int bits)
    {
        auto f = project->getDirectory().getChildFile (name + ".wav");
        // Each source is a 4 s stereo sine, longer than any clip laid over it (3 s at most), so no
        // clip runs past the end of its file.
        EXPECT_TRUE (fervaline_test::runSox ({ "-n", "-r", juce::String (rate), "-c", "2", "-b", juce::String (bits),
                                               f.getFullPathName(), "synth", "4", "sine", "300", "vol", "0.5" }));
        return project->createNewItem (f, "wave", name, {}, 5, false);
    }

    /** Three clips on three tracks: [0, 2) at 44.1 kHz/16, [1, 4) at 96 kHz/16, [3, 5) at 48 kHz/24. */
    void openThreeClips (const juce::String& thirdName = "c")
    {
        // The highest rate and the highest depth sit in different files (96 kHz in one, 24 bits in
        // another), so no single source has the format expected of the comp. The name passed in
        // changes only the third clip, not its source file.
        auto a = makeFile ("fa", 44100, 16), b = makeFile ("fb", 96000, 16), c = makeFile ("fc", 48000, 24);
        editProjectNumber = project->getProjectId();   // renders are listed in the Edit's project
        openRows (row ("t1", waveClip ("a", a, 0.0, 2.0)) + row ("t2", waveClip ("b", b, 1.0, 3.0))
                  + row ("t3", waveClip (thirdName, c, 3.0, 2.0)));

        // Renders of this Edit go to its project's folder, not to where an earlier test rendered.
        GlobalFunctions::setSettingValue (SettingKeys::lastEditRender, edit->getProjectItemID().toString());
    }

    // Keeps the order of the names and holds plain pointers, so the selection must not be used
    // once its clips are deleted.
    juce::Array<Selectable*> selectionOf (std::initializer_list<const char*> names)
    {
        juce::Array<Selectable*> s;

        for (auto* n : names)
            s.add (clipNamed (n));

        return s;
    }

    // Files come in take order. A clip that is not a wave clip gives an empty list, and a take
    // without a project item is left out, so a matching size also proves that the takes are listed
    // in the project.
    juce::Array<juce::File> takeFilesOf (Clip& comp)
    {
        juce::Array<juce::File> files;
        auto* wave = dynamic_cast<WaveAudioClip*> (&comp);

        if (wave != nullptr)
            for (auto id : wave->getTakes())
                if (auto item = project->getProjectItemForID (id))
                    files.add (item->getSourceFile());

        return files;
    }
};

TEST_F (AudioCompFromClipsTest, ThreeClipsRenderToThreeTakesAtTheLargestRateAndDepthOverTheUnion)
{
    openThreeClips();
    auto& v = view();
    auto comp = createAudioCompFromClips (false, selectionOf ({ "a", "b", "c" }), v);

    ASSERT_NE (comp, nullptr);

    EXPECT_EQ (comp->getName(), "Comp t1");
    EXPECT_EQ (comp->getTrack(), trackNamed ("t1"));
    EXPECT_DOUBLE_EQ (comp->getStart(), 0.0);
    // The union runs from the earliest start, 0 s, to the latest end, 3 + 2 = 5 s.
    EXPECT_NEAR (comp->getLength(), 5.0, 1.0e-6);

    const auto files = takeFilesOf (*comp);
    ASSERT_EQ (files.size(), 3);

    for (auto& f : files)
    {
        SCOPED_TRACE (f.getFullPathName());
        const auto info = soxi (f);
        EXPECT_EQ (info.rate, 96000);
        EXPECT_EQ (info.bits, 24);
        // Each take spans the whole union, although the clips last only 2, 3 and 2 s.
        EXPECT_NEAR (info.seconds, 5.0, 0.01);
    }

    // The file is named after the clip "a", not after its source "fa.wav".
    EXPECT_EQ (files[0].getFileNameWithoutExtension(), "a");
    EXPECT_NE (clipNamed ("a"), nullptr);   // left in place
}

TEST_F (AudioCompFromClipsTest, FileNamesAreLegalStayInTheFolderAndTakeANumberWhenTaken)
{
    struct Case { const char* clipName; const char* expected; };
    const Case cases[] =
    {
        { "../a/b",          "ab" },
        { "..",              "Comp" },
        { "",                "Comp" },
        { "tab\there\x01",   "tabhere" },
        { "plain name",      "plain name" },
    };

    for (auto& c : cases)
        EXPECT_EQ (makeCompFileName (c.clipName), c.expected) << c.clipName;

    // A name that is too long is cut to exactly the limit, not rejected.
    EXPECT_EQ (makeCompFileName (juce::String::repeatedString ("x", 300)).length(), maxCompFileNameLength);

    // Rendered: "../a/b" stays beside the others, and "a" finds "a.wav" taken.
    openThreeClips ("../a/b");
    auto firstRender = createAudioCompFromClips (false, selectionOf ({ "a", "../a/b" }), view());
    ASSERT_NE (firstRender, nullptr);
    auto first = takeFilesOf (*firstRender);
    ASSERT_EQ (first.size(), 2);
    EXPECT_EQ (first[1].getFileName(), "ab.wav");
    // Sharing a folder with the first take shows that the "../" in the clip's name did not lead
    // the file elsewhere.
    EXPECT_EQ (first[1].getParentDirectory(), first[0].getParentDirectory()) << first[0].getFullPathName() << " | " << first[1].getFullPathName();

    auto second = createAudioCompFromClips (false, selectionOf ({ "a", "b" }), view());
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (takeFilesOf (*second)[0].getFileName(), "a (2).wav");
}

TEST_F (AudioCompFromClipsTest, NothingHappensForOneClipAnEmptyRangeOrNoChoice)
{
    openThreeClips();
    const int tracksBefore = collectAllTracks (*edit).size();

    EXPECT_EQ (createAudioCompFromClips (false, selectionOf ({ "a" }), view()), nullptr);
    // A single clip ends the call without a menu or message.
    EXPECT_TRUE (services.getShownItems().empty());

    services.addAnswer (0);   // the menu dismissed
    EXPECT_EQ (createAudioCompFromClips (true, selectionOf ({ "a", "b" }), view()), nullptr);
    // The IDs are the two choices offered; 2 is the one that deletes the sources, as the replace
    // test below shows.
    EXPECT_EQ (services.getLastMenu().getAllItemIDs(), juce::Array<int> ({ 1, 2 }));

    // Objects that are no clips give an empty range.
    juce::Array<Selectable*> noClips { trackNamed ("t1"), trackNamed ("t2") };
    // Two objects are passed, so it is the missing range that stops the call and not the count.
    EXPECT_EQ (createAudioCompFromClips (false, noClips, view()), nullptr);
    EXPECT_EQ (collectAllTracks (*edit).size(), tracksBefore);
}

TEST_F (AudioCompFromClipsTest, ReplaceDeletesTheSourcesOnlyWhenTheCompClipWasMade)
{
    openThreeClips();

    // Leaving the clips: the comp's files show where renders go.
    auto left = createAudioCompFromClips (false, selectionOf ({ "a", "b" }), view());
    ASSERT_NE (left, nullptr);
    // The render folder is learned from a finished render, so the next step blocks the place where
    // renders really go.
    const auto folder = takeFilesOf (*left)[0].getParentDirectory();
    ASSERT_TRUE (folder.isDirectory());

    // A failing render (a file stands where the folder was, so nothing can be written) keeps
    // the sources and says so.
    const auto movedAway = folder.getSiblingFile ("moved away");
    // Moved rather than deleted, so the first comp's files survive and the folder can be put back.
    ASSERT_TRUE (folder.moveFileTo (movedAway));
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    // Cleared so that the message looked for below can only come from the failing render.
    services.clearShownItems();
    services.addAnswer (2);
    const auto failed = createAudioCompFromClips (true, selectionOf ({ "a", "b" }), view());
    // The folder is restored before the outcome is checked, as the last render needs it.
    ASSERT_TRUE (folder.deleteFile());
    ASSERT_TRUE (movedAway.moveFileTo (folder));
    EXPECT_EQ (failed, nullptr);
    EXPECT_NE (clipNamed ("a"), nullptr);
    EXPECT_NE (clipNamed ("b"), nullptr);

    bool problemShown = false;

    for (auto& item : services.getShownItems())
        problemShown = problemShown || item.text == "There was a problem rendering the selected clips";

    EXPECT_TRUE (problemShown);

    // With a writable folder the same choice makes the comp and deletes the sources.
    services.addAnswer (2);
    auto comp = createAudioCompFromClips (true, selectionOf ({ "a", "b" }), view());
    ASSERT_NE (comp, nullptr);
    EXPECT_EQ (clipNamed ("a"), nullptr);
    EXPECT_EQ (clipNamed ("b"), nullptr);
    // Only the selected clips are deleted; "c" was not among them.
    EXPECT_NE (clipNamed ("c"), nullptr);
}

TEST_F (AudioCompFromClipsTest, AMidiCompThatRendersNothingKeepsTheMidiClipAndLeavesNoTracksBehind)
{
    editProjectNumber = project->getProjectId();
    openRows (row ("t1", "<CLIP type=\"midi\" name=\"m\" start=\"0\" length=\"4\" mediaId=\"1234/mm\"><TAKES>"
                         "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"0\" l=\"2\"/></MIDISEQUENCE>"
                         "<MIDISEQUENCE><NOTE p=\"64\" v=\"100\" b=\"1\" l=\"2\"/></MIDISEQUENCE></TAKES></CLIP>"));
    GlobalFunctions::setSettingValue (SettingKeys::lastEditRender, edit->getProjectItemID().toString());
    auto* midi = dynamic_cast<MidiClip*> (clipNamed ("m"));
    ASSERT_NE (midi, nullptr);
    // Counted before the call, so tracks added for unpacking and not removed again would show as a
    // difference.
    const int tracksBefore = collectAllTracks (*edit).size();

    // The takes are unpacked to new tracks without an instrument: no audio, no comp clip. The
    // MIDI clip stays although "Replace" was asked for, and the unpacked takes and their tracks go.
    EXPECT_EQ (createAudioCompFromMidiTakes (true, view(), *midi), nullptr);
    EXPECT_NE (clipNamed ("m"), nullptr);
    EXPECT_EQ (clipNamed ("Take #1"), nullptr);
    EXPECT_EQ (collectAllTracks (*edit).size(), tracksBefore);
}
