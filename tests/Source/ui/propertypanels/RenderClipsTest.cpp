#include "fervaline_engine/model/export/fervaline_RenderTestSupport.h"
#include "../support/ComponentTestHelpers.h"
#include "../edit/RenderDialogPresser.h"
#include "ui/ColourScheme.h"
#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/propertypanels/RenderClips.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
/** Two tracks of a 3-s sine: "a" 0-1 s and "a" 1.5-2.5 s on the first, "b" 0.5-1.5 s and a
    MIDI clip 3-4 s on the second. Renders go through the real dialog, whose "Render" is pressed
    as soon as it is up. */
class RenderClipsTest  : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        applyColourScheme (ColourScheme());
        StandardDialogueBoxSelectableClass::registerWith (registrations);
        fe::EditRenderJob::registerRenderJobMaker();

        tone = makeSource ("tone.wav", { "-r", "44100", "-c", "2", "-b", "16" }, { "synth", "3", "sine", "440", "vol", "0.5" });
        openEditWith ("<TRACK mediaId=\"1234/1\" name=\"T1\">" + clip ("a", 0.0, 1.0) + clip ("a", 1.5, 1.0) + "</TRACK>"
                      "<TRACK mediaId=\"1234/2\" name=\"T2\">" + clip ("b", 0.5, 1.0)
                      + "<CLIP type=\"midi\" name=\"m\" start=\"3\" length=\"1\" mediaId=\"1234/99\"/></TRACK>");
        services.setActiveEdit (edit.get());
        services.setHasActiveMainWindow (true);
        fe::DeviceManager::resetForTests();
    }

    void TearDown() override
    {
        EXPECT_TRUE (pumpUntil ([] { return fe::RenderManager::getInstance()->countRunningJobs() == 0; }, 30000));
        fe::RenderOptions::setRenderJobMaker ({});
        fe::RenderManager::cleanUpAndDelete();
        fe::BackgroundJobManager::resetForTests();
        services.setActiveEdit (nullptr);
        services.setHasActiveMainWindow (false);
        fe::DeviceManager::resetForTests();
        RenderTest::TearDown();
    }

    juce::String clip (const juce::String& name, double start, double length) const
    {
        return waveClip (tone, start, length).replace ("name=\"c\"", "name=\"" + name + "\"");
    }

    fe::AudioTrack& track (int index) const     { return *collectAudioTracks (*edit)[index]; }
    fe::Clip* clipOf (int trackIndex, int clipIndex) const  { return track (trackIndex).getClips()[clipIndex]; }

    /** The track's clips as "name@start+length". */
    juce::String describe (int trackIndex) const
    {
        juce::StringArray s;

        for (auto* c : track (trackIndex).getClips())
            s.add (c->getName() + "@" + juce::String (c->getStart(), 2) + "+" + juce::String (c->getLength(), 2));

        return s.joinIntoString (" ");
    }

    /** Shows the menu for the objects and answers it with the item. */
    void choose (const fe::SelectableList& objects, int item)
    {
        services.addAnswer (item);
        RenderClips::showMenu (objects, edit->getViewState());
    }

    bool bubbleSaid (const juce::String& text) const
    {
        for (auto& item : services.getShownItems())
            if (item.kind == "bubble" && item.text == text)
                return true;

        return false;
    }

    fe::SelectableClass::Registrations registrations;
    fe::ProjectItemID tone;
};

TEST_F (RenderClipsTest, TheMenuOffersMergesOnlyForAudioClipsAndThePerTrackMergeOnlyAcrossTracks)
{
    auto* a1 = clipOf (0, 0);
    auto* a2 = clipOf (0, 1);
    auto* b = clipOf (1, 0);
    auto* midi = clipOf (1, 1);
    ASSERT_NE (midi, nullptr);

    const auto one = "Render the selected clip [3]\nRender the marked region of the selected clip [4]\n---\n"
                     "Render the selected clip and replace it [5]\nRender the marked region of the selected clip and replace it [6]\n";
    const auto several = "Render all the selected clips [3]\nRender the marked region of the selected clips [4]\n---\n"
                         "Render the selected clips and replace them [5]\nRender the marked region of the selected clips and replace them [6]\n";

    const struct { fe::SelectableList selection; juce::String expected; } cases[] =
    {
        { { midi },         one },
        { { a1 },           juce::String ("Flatten the selected clip [1]\n---\n") + one },
        { { a1, a2 },       juce::String ("Merge the selected clips [1]\n---\n") + several },
        { { a1, b },        juce::String ("Merge the selected clips [1]\nMerge the selected clips from each track [2]\n---\n") + several },
        { { a1, midi },     several },
    };

    for (auto& c : cases)
        EXPECT_EQ (RenderClips::createMenu (c.selection).describe(), c.expected);
}

// The merge is a 32-bit file at 44.1 kHz without a device; the new clip replaces the two,
// covers both and keeps their common name and the first one's colour.
TEST_F (RenderClipsTest, MergingTwoClipsOfATrackReplacesThemWithOneNamedAndColouredLikeThem)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    clipOf (0, 0)->setColour (juce::Colours::orange);
    clipOf (0, 1)->setColour (juce::Colours::blue);

    RenderDialogPresser presser;
    choose ({ clipOf (0, 0), clipOf (0, 1) }, RenderClips::flattenOrMerge);

    ASSERT_TRUE (presser.pressed);
    ASSERT_EQ (track (0).getClips().size(), 1) << describe (0);
    auto* merged = clipOf (0, 0);
    EXPECT_EQ (describe (0), "a@0.00+2.50");
    EXPECT_EQ (merged->getColour(), juce::Colours::orange);
    EXPECT_EQ (describe (1), "b@0.50+1.00 m@3.00+1.00") << "the other track is left alone";

    // soxi warns about the float format's short header first: its answer is the last line.
    const auto file = merged->getSourceFile();
    EXPECT_EQ (soxi (file, "-b").fromLastOccurrenceOf ("\n", false, false), "32");
    EXPECT_EQ (soxi (file, "-r").fromLastOccurrenceOf ("\n", false, false), "44100");
    EXPECT_NEAR (soxi (file, "-D").fromLastOccurrenceOf ("\n", false, false).getDoubleValue(), 2.5, 0.01) << "the union of the two";
}

// One merge per track; a track whose clips have different names gives the render's own name.
TEST_F (RenderClipsTest, MergingOnEachTrackMakesOneClipPerTrack)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    clipOf (0, 1)->setName ("z");

    RenderDialogPresser presser;
    const auto error = RenderClips::mergeClipsOnEachTrack ({ clipOf (0, 0), clipOf (1, 0), clipOf (0, 1) }, edit->getViewState());

    EXPECT_EQ (error, "");
    EXPECT_EQ (presser.presses, 2) << "one render per track";
    EXPECT_EQ (describe (0), TRANS ("Rendered clip") + "@0.00+2.50");
    EXPECT_EQ (describe (1), "b@0.50+1.00 m@3.00+1.00");
    EXPECT_NE (clipOf (1, 0)->getSourceFile().getFileName(), "tone.wav") << "a lone clip is merged too";
}

// A marked region that misses the clips renders nothing and says why; a dismissed menu does
// nothing at all; a region over the clips renders just that stretch into the same track.
TEST_F (RenderClipsTest, AMarkedRenderCoversOnlyTheMarkedStretchOfTheClips)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    auto& view = edit->getViewState();
    const auto before = describe (0);

    {
        RenderDialogPresser presser;
        view.setMarkInAndOut (5.0, 6.0);
        choose ({ clipOf (0, 0), clipOf (0, 1) }, RenderClips::renderMarkedIntoTrack);
        choose ({ clipOf (0, 0), clipOf (0, 1) }, 0);
        EXPECT_FALSE (presser.pressed);
    }

    EXPECT_TRUE (bubbleSaid (RenderClips::getTooShortText()));
    EXPECT_EQ (describe (0), before);

    RenderDialogPresser presser;
    view.setMarkInAndOut (0.25, 0.75);
    choose ({ clipOf (0, 0), clipOf (0, 1) }, RenderClips::renderMarkedIntoTrack);

    EXPECT_TRUE (presser.pressed);
    EXPECT_EQ (track (0).getClips().size(), 3) << describe (0);
    EXPECT_TRUE (describe (0).contains ("@0.25+0.50")) << describe (0);

    for (auto* c : track (0).getClips())
        if (c->getStart() == 0.25)
            EXPECT_NEAR (soxi (c->getSourceFile(), "-D").fromLastOccurrenceOf ("\n", false, false).getDoubleValue(), 0.5, 0.01);
}

// A clip 48 hours long is no harder to render a marked stretch of than any other: the render
// covers the half second marked, not the two days.
TEST_F (RenderClipsTest, AMarkedStretchOfA48HourClipRendersOnlyThatStretch)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    auto* huge = clipOf (0, 1);
    huge->setPosition (huge->getStart(), 48.0 * 3600.0, huge->getOffset());
    ASSERT_GT (huge->getEditTimeRange().getLength(), 47.0 * 3600.0) << "the Edit's own limit may cut it a little";
    edit->getViewState().setMarkInAndOut (2.0, 2.5);

    RenderDialogPresser presser;
    choose ({ huge }, RenderClips::renderMarkedIntoTrack);

    ASSERT_TRUE (presser.pressed);
    ASSERT_EQ (track (0).getClips().size(), 3) << describe (0);
    auto* rendered = clipOf (0, 2)->getStart() == 2.0 ? clipOf (0, 2) : clipOf (0, 1);
    EXPECT_EQ (rendered->getStart(), 2.0) << describe (0);
    EXPECT_NEAR (soxi (rendered->getSourceFile(), "-D").fromLastOccurrenceOf ("\n", false, false).getDoubleValue(), 0.5, 0.01);
}

//==============================================================================
/** Runs the action once on the first render dialog that comes up while it lives. */
struct RenderDialogAction  : public juce::Timer
{
    explicit RenderDialogAction (std::function<void (GeneralExporter&)> f) : action (std::move (f))  { startTimer (20); }
    ~RenderDialogAction() override      { stopTimer(); }

    void timerCallback() override
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        {
            if (auto* dialog = dynamic_cast<GeneralExporter*> (juce::Desktop::getInstance().getComponent (i)))
            {
                stopTimer();
                ran = true;
                action (*dialog);
                return;
            }
        }
    }

    std::function<void (GeneralExporter&)> action;
    bool ran = false;
};

// The dialog renders with the clips' track alone and unmuted; a cancelled dialog puts nothing
// into the Edit, says nothing, and the track is muted and not isolated again afterwards.
TEST_F (RenderClipsTest, ACancelledRenderAppliesNothingSaysNothingAndRestoresMuteAndIsolation)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    auto& t1 = track (0);
    t1.setMute (true);
    const auto before = describe (0);
    bool mutedDuring = true, isolatedDuring = false;

    RenderDialogAction cancel ([&] (GeneralExporter& dialog)
    {
        mutedDuring = t1.isMuted (false);
        isolatedDuring = t1.isSoloIsolate (false);
        dialog.closeButtonPressed();
    });

    choose ({ clipOf (0, 0), clipOf (0, 1) }, RenderClips::flattenOrMerge);

    ASSERT_TRUE (cancel.ran);
    EXPECT_FALSE (mutedDuring);
    EXPECT_TRUE (isolatedDuring);
    EXPECT_EQ (describe (0), before);
    for (auto& item : services.getShownItems())
        EXPECT_EQ (item.kind, "menu") << "a cancel is no failure: " << item.text;
    EXPECT_TRUE (t1.isMuted (false));
    EXPECT_FALSE (t1.isSoloIsolate (false));

    // The same after a render that did go through.
    RenderDialogPresser presser;
    choose ({ clipOf (0, 0), clipOf (0, 1) }, RenderClips::flattenOrMerge);
    ASSERT_TRUE (presser.pressed);
    EXPECT_EQ (track (0).getClips().size(), 1) << describe (0);
    EXPECT_TRUE (t1.isMuted (false));
    EXPECT_FALSE (t1.isSoloIsolate (false));
}

// A track that cannot be merged is reported even when a later track's merge went well.
TEST_F (RenderClipsTest, MergingOnEachTrackReportsEveryTrackThatFailed)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    // Three tracks: the first and the last hold only a clip of no length.
    services.setActiveEdit (nullptr);
    openEditWith ("<TRACK mediaId=\"1234/1\" name=\"T1\">" + clip ("a", 0.0, 1.0) + clip ("a", 1.5, 1.0) + "</TRACK>"
                  "<TRACK mediaId=\"1234/2\" name=\"T2\">" + clip ("b", 0.5, 1.0) + "</TRACK>"
                  "<TRACK mediaId=\"1234/3\" name=\"T3\">" + clip ("c", 0.5, 1.0) + "</TRACK>");
    services.setActiveEdit (edit.get());

    auto* b = clipOf (1, 0);
    auto* c = clipOf (2, 0);
    b->setPosition (b->getStart(), 0.0, b->getOffset());
    c->setPosition (c->getStart(), 0.0, c->getOffset());

    RenderDialogPresser presser;
    const auto error = RenderClips::mergeClipsOnEachTrack ({ b, clipOf (0, 0), c, clipOf (0, 1) }, edit->getViewState());

    EXPECT_EQ (error, "T2: " + RenderClips::getTooShortText() + "\nT3: " + RenderClips::getTooShortText())
        << "the failure before the good track and the one after it";
    EXPECT_EQ (presser.presses, 1) << "only the good track is rendered";
    EXPECT_EQ (track (0).getClips().size(), 1) << describe (0);
}

// What cannot be rendered says so before any dialog: nothing to render, objects that are no
// clips, and clips whose Edit has gone (their pointers are only compared, never followed).
TEST_F (RenderClipsTest, ClipsThatAreGoneOrNoClipsAtAllAreAProblemWithoutADialog)
{
    fe::SelectableList gone;

    {
        auto otherFile = project->getDirectory().getChildFile ("other.fervalineedit");
        otherFile.replaceWithText ("<EDIT><TRACK mediaId=\"1234/7\" name=\"O\">" + clip ("o", 0.0, 1.0) + "</TRACK></EDIT>");
        fe::Edit other (fe::Edit::noPlayback, nullptr, 1, fe::ProjectItemID (78, project->getProjectId()), otherFile);
        pumpFor (50);
        auto* otherClip = collectAudioTracks (other)[0]->getClips()[0];
        ASSERT_NE (otherClip, nullptr);
        gone.add (otherClip);
    }

    const struct { const char* what; fe::SelectableList objects; } cases[] =
    {
        { "nothing",            {} },
        { "a track",            { &track (0) } },
        { "a gone Edit's clip", gone },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        for (int type = RenderClips::flattenOrMerge; type <= RenderClips::renderMarkedAndReplace; ++type)
            if (type != RenderClips::mergeOnEachTrack)
                EXPECT_EQ (RenderClips::render (c.objects, edit->getViewState(), type), RenderClips::getRenderProblemText());

        EXPECT_EQ (RenderClips::mergeClipsOnEachTrack (c.objects, edit->getViewState()), "") << "nothing to merge";
    }

    EXPECT_EQ (describe (0), "a@0.00+1.00 a@1.50+1.00");
    EXPECT_EQ (describe (1), "b@0.50+1.00 m@3.00+1.00");
}

//==============================================================================
/** Fills the disk for the render: from the press of "Render" on, every file the process writes
    is held to a few kilobytes, as on a full disk; once the dialog shows the render's error the
    limit goes and the dialog is cancelled. */
struct FullDiskRender  : public juce::Timer
{
    FullDiskRender()            { startTimer (20); }
    ~FullDiskRender() override  { stopTimer(); lift(); }

    void timerCallback() override
    {
        if (dialog == nullptr)
        {
            for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            {
                if (auto* d = dynamic_cast<GeneralExporter*> (juce::Desktop::getInstance().getComponent (i)))
                {
                    dialog = d;
                    std::signal (SIGXFSZ, SIG_IGN);
                    ::getrlimit (RLIMIT_FSIZE, &previous);
                    rlimit limit { std::min<rlim_t> (16384, previous.rlim_max), previous.rlim_max };
                    limited = ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
                    d->okButtonPressed();
                    return;
                }
            }

            return;
        }

        if (dialog->getNumRendersStarted() > 0 && ! dialog->isFinalRender() && dialog->getJob() == nullptr)
        {
            stopTimer();
            lift();
            errorShown = dialog->getErrorText();
            dialog->closeButtonPressed();
        }
    }

    void lift()
    {
        if (limited)
            ::setrlimit (RLIMIT_FSIZE, &previous);

        limited = false;
    }

    juce::Component::SafePointer<GeneralExporter> dialog;
    rlimit previous {};
    bool limited = false;
    juce::String errorShown;
};

// A render the disk cannot take ends in the dialog with the render's error; the user closes
// it: no clip is added, no clip replaced, and the track is muted and not isolated again.
TEST_F (RenderClipsTest, ARenderTheDiskCannotTakeAddsNothingAndRestoresTheTracks)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    auto& t1 = track (0);
    t1.setMute (true);
    const auto before = describe (0);

    FullDiskRender fullDisk;
    choose ({ clipOf (0, 0), clipOf (0, 1) }, RenderClips::renderAndReplace);

    EXPECT_FALSE (fullDisk.limited);
    EXPECT_EQ (fullDisk.errorShown, TRANS ("Couldn't write to target file"));
    EXPECT_EQ (describe (0), before);
    EXPECT_EQ (describe (1), "b@0.50+1.00 m@3.00+1.00");
    EXPECT_TRUE (t1.isMuted (false));
    EXPECT_FALSE (t1.isSoloIsolate (false));
    EXPECT_FALSE (track (1).isSoloIsolate (false));

    for (auto& item : services.getShownItems())
        EXPECT_NE (item.kind, "bubble") << "the dialog said it; closing it is no second failure: " << item.text;
}

// A render that went through but could not become a clip (a read-only project lists no new
// file) is a problem, not a success: the clips stay as they were.
TEST_F (RenderClipsTest, ARenderThatGivesNoClipIsReportedAsAProblem)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    const auto projectFile = project->getFile();
    ASSERT_TRUE (project->save());
    ASSERT_EQ (::chmod (projectFile.getFullPathName().toRawUTF8(), 0444), 0);
    project = nullptr;
    fe::ProjectManager::resetForTests();
    auto* pm = fe::ProjectManager::getInstance();
    project = pm->addProjectToFolder (projectFile, true, -1, pm->getActiveProjectsFolder());
    ::chmod (projectFile.getFullPathName().toRawUTF8(), 0644);
    ASSERT_NE (project, nullptr);
    ASSERT_TRUE (project->isReadOnly());
    ASSERT_EQ (edit->findOwningProject(), project);

    const auto before = describe (0);

    RenderDialogPresser presser;
    choose ({ clipOf (0, 0), clipOf (0, 1) }, RenderClips::renderAndReplace);

    EXPECT_TRUE (presser.pressed);
    EXPECT_TRUE (bubbleSaid (RenderClips::getRenderProblemText()));
    EXPECT_EQ (describe (0), before);
}

} // namespace fervaline_test
