/*
 * Checks what happens when files, clip presets and new-clip descriptions are dragged over and
 * dropped on track lanes, and when Edit clips are made by a callback. A test usually calls
 * makeProject, then makeWav, then openInProject, because the sound files need the project's folder
 * and the window needs its Edit. Drops are driven by calling the target's enter, move and drop
 * methods directly, with no real mouse. Menu answers are queued in the shared services object
 * before the drop, and the same object records the menus, bubbles and warnings for later checks.
 * Where an action finishes through the message queue, the test pumps messages before it looks at
 * the tracks.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/edit/NewClipGenerator.h"
#include "ui/edit/StripWindowItemVisibilityPanel.h"
#include "../PixelProbe.h"
#include "ui/ColourVariables.h"
#include "ui/edit/NewClipsCallback.h"
#include "ui/edit/TrackDragTarget.h"
#include "ui/mainwindow/TabWithMenu.h"
#include "fervaline_engine/project/fervaline_ProjectTestFixture.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_EditClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_FileDragList.h>
#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    /** Holds keys down for one scope (the drop reads the current modifiers, as a real drop does). */
    struct HeldKeys
    {
        explicit HeldKeys (juce::ModifierKeys keys)     { juce::ModifierKeys::currentModifiers = keys; }
        // Clears the modifiers instead of putting back the earlier ones, so an outer HeldKeys
        // would lose its keys when an inner one ends.
        ~HeldKeys()                                     { juce::ModifierKeys::currentModifiers = {}; }
    };

    // The position is in the target's own coordinates, and there is no source component, so these
    // drags can't test code that looks at where the drag came from.
    juce::DragAndDropTarget::SourceDetails filesDrag (const juce::Array<juce::File>& files, int tag, juce::Point<int> at)
    {
        return { FileDragList::toVar (files, tag), nullptr, at };
    }

    // The var shares ownership of the new wrapper object, which therefore lives as long as the
    // description does.
    juce::DragAndDropTarget::SourceDetails presetDrag (const juce::ValueTree& preset, juce::Point<int> at)
    {
        return { juce::var (new ReferenceCountedValueTree (preset)), nullptr, at };
    }

    juce::StringArray describeClips (const ClipTrack& t)
    {
        juce::StringArray s;

        for (auto* c : t.getClips())
            s.add (c->getName() + "@" + juce::String (c->getStart(), 1));

        return s;
    }
}

//==============================================================================
/** An edit window over an Edit of a listed project, with sox-made files in the project's folder. */
class TrackDropTest  : public EditWindowTest
{
protected:
    // The host gets its folder before it is installed, so code that reaches it through the
    // instance never sees it without one.
    void SetUp() override
    {
        EditWindowTest::SetUp();
        host.appData = appDataFolder;
        ProjectHost::setInstance (&host);
    }

    // Takes things down in reverse order of dependence: the window before the Edit it shows, the
    // Edit before its project, the project reference before the manager is reset, and the host
    // last, since the earlier steps may still ask for it.
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        window = nullptr;
        edit.reset();
        project = nullptr;
        ProjectManager::resetForTests();
        ProjectHost::setInstance (nullptr);
        EditWindowTest::TearDown();
    }

    void makeProject()
    {
        projectFolder = appDataFolder.getChildFile ("work/Demo");
        projectFolder.createDirectory();
        auto projectFile = projectFolder.getChildFile ("Demo.fervaline");
        {
            // This reference ends with the block, so the manager then opens the saved project file
            // with no writer from here still holding it.
            Project::Ptr p = new Project (projectFile);
            p->createNewProjectId();
            p->setProjectProperty ("name", "Demo");
            p->save();
        }
        auto* pm = ProjectManager::getInstance();
        project = pm->addProjectToFolder (projectFile, true, -1, pm->getActiveProjectsFolder());
        ASSERT_NE (project, nullptr);
    }

    // Needs makeProject first, as that sets the folder. The file is a mono 440 Hz tone whose
    // length sets the length of the dragged item. The check is an EXPECT because a fatal assertion
    // can't be used in a function that returns a value.
    juce::File makeWav (const juce::String& name, double seconds)
    {
        auto f = projectFolder.getChildFile (name + ".wav");
        EXPECT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", f.getFullPathName(), "synth",
                                               juce::String (seconds), "sine", "440" }));
        return f;
    }

    /** The window over an Edit of the project (or, with an item, the Edit that item is). */
    void openInProject (const juce::String& xml, ProjectItem* asItem = nullptr)
    {
        // A test may call this repeatedly, so the old window and selection go before the Edit they
        // refer to is replaced.
        window = nullptr;       // before the Edit it shows
        selection = nullptr;

        if (asItem != nullptr)
        {
            // The text must be in the item's file before the Edit is made from it. The Edit then
            // carries the item's own ID, which is what lets a test offer an Edit to itself.
            asItem->getSourceFile().replaceWithText (xml);
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, asItem->getID(), asItem->getSourceFile());
        }
        else
        {
            edit = openEdit (xml, project->getProjectId());
        }

        // The window keeps working with this selection manager, so it is made first and released
        // after the window.
        selection = std::make_unique<SelectionManager>();
        selection->setEditViewState (&view(), edit.get());
        window = std::make_unique<StripWindow> (view(), edit->getTransport(), *selection);
        // A 1000 pixel window showing 10 seconds makes a pixel worth roughly 0.01 s, which is why
        // later checks on drop times allow about 0.02 s. Snapping is off so that times stay where
        // they were dropped.
        window->setBounds (0, 0, 1000, 600);
        view().viewLeft = 0.0;
        view().viewRight = 10.0;
        view().snapToTimecode = false;
        update();
    }

    // Looks the track up afresh on each call, so an index can mean another track once tracks have
    // been added or deleted.
    AudioTrack* audioTrack (int index) const       { return collectAudioTracks (*edit)[index]; }

    // The lane belongs to a row of the current window, so fetch it again after openInProject has
    // replaced that window.
    TrackItemHolder& laneOf (Track* t)
    {
        auto* row = stack().findTrackComponentFor (t);
        EXPECT_NE (row, nullptr);
        return row->getLane();
    }

    /** Enters, moves and drops at x on the lane (y 10). */
    void dropOn (juce::DragAndDropTarget& target, juce::var description, juce::Point<int> at)
    {
        // Uses the point just as given, including its y, and follows the order of a real drop:
        // interest, enter, move, drop. There is no exit call, as a drop ends the drag by itself.
        juce::DragAndDropTarget::SourceDetails d (description, nullptr, at);
        ASSERT_TRUE (target.isInterestedInDragSource (d));
        target.itemDragEnter (d);
        target.itemDragMove (d);
        target.itemDropped (d);
    }

    // An empty text counts every item of that kind; otherwise a match in either the body or the
    // title is enough.
    int countShown (const juce::String& kind, const juce::String& text = {}) const
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == kind && (text.isEmpty() || item.text.contains (text) || item.title.contains (text)) ? 1 : 0;

        return n;
    }

    // Installed by address in SetUp, so TearDown has to uninstall it before the fixture is
    // destroyed.
    fervaline_test::FakeProjectHost host;
    Project::Ptr project;
    juce::File projectFolder;
};

//==============================================================================
// Three files drawn end to end from the drop time; with the list's own flag only the first.
// Each outline is 2 pixels thick in the drop colour; the painted columns say where each lies.
TEST_F (TrackDropTest, DraggedFilesAreDrawnEndToEndAndTheListsFlagShowsOnlyTheFirst)
{
    makeProject();
    auto a = makeWav ("a", 1.0), b = makeWav ("b", 0.5), c = makeWav ("c", 2.0);
    openInProject ("<EDIT>" + track ("t") + "</EDIT>");
    auto& lane = laneOf (audioTrack (0));
    auto& target = lane.getDropTarget();
    // The outline is painted at 70% opacity on the probe's black background, so the expected pixel
    // is the blend of the two and not the plain glow colour.
    const auto dropColour = juce::Colours::black.overlaidWith (glow.withAlpha (0.7f));
    const int h = lane.getHeight();
    // With at least 11 rows, the probe at h / 2 (row 5) stays clear of the 2 pixel edges at the
    // top and bottom.
    ASSERT_GT (h, 10);

    for (int tag : { 0, 1 })
    {
        SCOPED_TRACE (tag == 0 ? "all shown" : "flag set");
        // Dropped at 2.0 s, the lengths 1.0, 0.5 and 2.0 put the files at 2.0 to 3.0, 3.0 to 3.5
        // and 3.5 to 5.5.
        auto d = filesDrag ({ a, b, c }, tag, { lane.timeToX (2.0), 10 });
        lane.itemDragEnter (d);
        lane.itemDragMove (d);
        // All three items exist in both passes; the flag changes what is drawn, not what is being
        // dragged.
        ASSERT_EQ (target.getDragItems().size(), 3);
        EXPECT_TRUE (target.isDragOver());

        fervaline_test::PixelProbe probe (lane.getWidth(), h, juce::Colours::black);
        probe.paint ([&] (juce::Graphics& g) { target.drawDropIndicator (g, lane.getLocalBounds()); });

        // Half way down the lane this pixel can't belong to the top edge, so it shows the left
        // side, and the pixel two columns earlier shows that nothing is painted before the drop
        // time.
        EXPECT_TRUE (probe.hasColourAt (lane.timeToX (2.0), h / 2, dropColour, 6));
        EXPECT_TRUE (probe.isUntouchedAt (lane.timeToX (2.0) - 2, h / 2));
        EXPECT_TRUE (probe.hasColourAt (lane.timeToX (3.0) - 1, 0, dropColour, 6)) << "the first ends after 1 s";

        // The third outline's top edge, from 3.5 s to 5.5 s.
        if (tag == 0)
        {
            EXPECT_TRUE (probe.hasColourAt (lane.timeToX (5.5) - 1, 0, dropColour, 6));
        }
        else
        {
            EXPECT_TRUE (probe.isUntouchedAt (lane.timeToX (5.5) - 1, 0));
        }

        // Leaving must empty the item list, or the second pass would begin with the files of the
        // first.
        lane.itemDragExit (d);
        EXPECT_TRUE (target.getDragItems().isEmpty());
    }
}

// Left of zero the drawing starts at 0; with snapping on it starts at the snapped time.
TEST_F (TrackDropTest, TheOutlineStartsAtTheSnappedTimeAndNeverBeforeZero)
{
    makeProject();
    auto a = makeWav ("a", 1.0);
    openInProject ("<EDIT>" + track ("t") + "</EDIT>");
    // Zero has to lie inside the view, or a drop at -2.0 s would have no pixel on the lane.
    view().viewLeft = -5.0;
    view().viewRight = 5.0;
    update();
    auto& lane = laneOf (audioTrack (0));
    auto& target = lane.getDropTarget();
    const auto dropColour = juce::Colours::black.overlaidWith (glow.withAlpha (0.7f));

    struct Case { const char* what; double dropTime; bool snap; };
    const Case cases[] = { { "left of zero", -2.0, false }, { "snapped", 1.13, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        view().snapToTimecode = c.snap;
        auto x = lane.timeToX (c.dropTime);
        // Starts from the time of the whole pixel, not from dropTime, because the target is given
        // just the pixel. At -2.0 s the lower limit wins and 0.0 is expected.
        auto expected = juce::jmax (0.0, view().getSnappedTime (lane.xToTime (x), false));

        if (c.snap)
        {
            // If 1.13 s happened to lie on the grid, the snapped and unsnapped starts would agree
            // and the case would prove nothing.
            ASSERT_GT (std::abs (expected - c.dropTime), 0.02) << "the grid must move this time";
        }

        auto d = filesDrag ({ a }, 0, { x, 10 });
        lane.itemDragEnter (d);
        lane.itemDragMove (d);

        fervaline_test::PixelProbe probe (lane.getWidth(), lane.getHeight(), juce::Colours::black);
        probe.paint ([&] (juce::Graphics& g) { target.drawDropIndicator (g, lane.getLocalBounds()); });
        EXPECT_TRUE (probe.hasColourAt (lane.timeToX (expected), 5, dropColour, 6));
        EXPECT_TRUE (probe.isUntouchedAt (lane.timeToX (expected) - 3, 5));
        lane.itemDragExit (d);
    }
}

// Folders and missing files make no items: the bubble says so, and a drop adds nothing.
TEST_F (TrackDropTest, ADragOfNothingReadableShowsTheBubbleAndDropsNothing)
{
    makeProject();
    // Has a sound file's extension but plain text inside, so it can't be ruled out by name and
    // must fail on being read.
    auto notAudio = projectFolder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("not audio at all");
    openInProject ("<EDIT>" + track ("t") + "</EDIT>");
    auto& lane = laneOf (audioTrack (0));

    auto d = filesDrag ({ projectFolder, projectFolder.getChildFile ("missing.wav"), notAudio }, 0, { lane.timeToX (1.0), 10 });
    // The drag is accepted although none of its files can be used, since the bubble appears during
    // the enter and move that follow.
    ASSERT_TRUE (lane.isInterestedInDragSource (d));
    lane.itemDragEnter (d);
    lane.itemDragMove (d);
    EXPECT_TRUE (lane.getDropTarget().getDragItems().isEmpty());
    // One bubble in total, despite three bad files and two calls that could each have shown one.
    EXPECT_EQ (countShown ("bubble", "Can't read this file"), 1);

    // A clip preset whose first child is no clip, or that has none, is not taken.
    juce::ValueTree notAClip ("PRESET");
    notAClip.appendChild (juce::ValueTree ("FILTER"), nullptr);
    // Unlike the unreadable files above, a bad preset is turned down at the first question, before
    // any enter.
    EXPECT_FALSE (lane.isInterestedInDragSource (presetDrag (notAClip, {})));
    EXPECT_FALSE (lane.isInterestedInDragSource (presetDrag (juce::ValueTree ("PRESET"), {})));
}

//==============================================================================
// One file with Shift is added at once; two or more with Shift ask where they go, and each
// answer places them as the menu says.
TEST_F (TrackDropTest, ShiftAsksWhereSeveralFilesGoAndEachChoicePlacesThem)
{
    makeProject();
    auto a = makeWav ("a", 1.0), b = makeWav ("b", 0.5), c = makeWav ("c", 2.0);

    {
        SCOPED_TRACE ("one file");
        openInProject ("<EDIT>" + track ("t") + "</EDIT>");
        HeldKeys shift (juce::ModifierKeys::shiftModifier);
        auto& lane = laneOf (audioTrack (0));
        dropOn (lane, FileDragList::toVar (a, 0), { lane.timeToX (2.0), 10 });
        // Lets queued work run first, so that a menu arriving late would still be counted below.
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        EXPECT_EQ (countShown ("menu"), 0);
        EXPECT_EQ (describeClips (*audioTrack (0)).joinIntoString (","), "a@2.0");
    }

    struct Case
    {
        // The answer handed to the menu; the fields after it describe the Edit once that answer
        // has been carried out.
        int choice;
        int audioTracks;
        juce::StringArray clipsPerTrack;      // one entry per audio track, in order
        bool inFolder;
    };

    // Each case starts with two empty tracks and drops at 2.0 s. Choice 2 lays the files end to
    // end on one track: a lasts 1 s, so b starts at 3.0, and b lasts 0.5 s, so c starts at 3.5.
    // Choice 3 stacks them all at 2.0. Choices 4 and 5 end with four tracks, the last one empty,
    // and 5 also puts the first track in a folder.
    const Case cases[] = {
        { 0, 2, { "", "" }, false },
        { 1, 3, { "a@2.0", "b@2.0", "c@2.0" }, false },     // the paste makes the track that is missing
        { 2, 2, { "a@2.0,b@3.0,c@3.5", "" }, false },
        { 3, 2, { "a@2.0,b@2.0,c@2.0", "" }, false },
        { 4, 4, { "a@2.0", "b@2.0", "c@2.0", "" }, false },
        { 5, 4, { "a@2.0", "b@2.0", "c@2.0", "" }, true },
    };

    for (auto& k : cases)
    {
        SCOPED_TRACE ("choice " + juce::String (k.choice));
        // Without this, the wait for a menu further down would be satisfied at once by the menu of
        // the previous case.
        services.clearShownItems();
        openInProject ("<EDIT>" + track ("t") + track ("u") + "</EDIT>");
        // Kept from before the drop, so the folder check at the end looks at this very track even
        // if the order of tracks has changed.
        auto* first = audioTrack (0);
        auto& lane = laneOf (first);
        services.addAnswer (k.choice);
        {
            // Shift is held for the drop alone and is up again before messages are pumped, so the
            // drop itself has to take note of it.
            HeldKeys shift (juce::ModifierKeys::shiftModifier);
            dropOn (lane, FileDragList::toVar (juce::Array<juce::File> { a, b, c }, 0), { lane.timeToX (2.0), 10 });
        }

        // Two waits are needed: the first until the menu has been shown, the second until the work
        // queued by its answer is done.
        ASSERT_TRUE (fervaline_test::pumpUntil ([this] { return countShown ("menu") > 0; }));
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        // Item 6 is checked just for being listed, as no case chooses it.
        EXPECT_TRUE (services.getLastMenu().describe().contains ("Add files in a new submix [6]"));

        auto tracks = collectAudioTracks (*edit);
        // Fatal on purpose, because the loop below uses the track index to read clipsPerTrack.
        ASSERT_EQ (tracks.size(), k.audioTracks);

        for (int i = 0; i < tracks.size(); ++i)
            EXPECT_EQ (describeClips (*tracks[i]).joinIntoString (","), k.clipsPerTrack[i]) << "track " << i;

        EXPECT_EQ (dynamic_cast<FolderTrack*> (first->getParentTrack()) != nullptr, k.inFolder);
    }
}

// A drop below the last track makes exactly one audio track after the last top-level one.
TEST_F (TrackDropTest, ADropBelowTheTracksMakesOneNewTrackForTheFiles)
{
    makeProject();
    auto a = makeWav ("a", 1.0);
    // Two audio tracks, one of them nested, so a new track placed inside the folder could be told
    // from one placed at the top level.
    openInProject ("<EDIT>" + folder ("f", track ("inner")) + track ("t") + "</EDIT>");
    auto& holder = stack();
    auto tops = view().getTrackTopPositions();
    ASSERT_FALSE (tops.isEmpty());
    // Ten pixels past the last listed position; the check that follows makes sure the point is
    // still on the stack.
    auto below = juce::Point<int> (holder.timeToX (1.0), (int) tops.getLast() + 10);
    ASSERT_LT (below.y, holder.getHeight());

    // Same x as the good drop but at the very top, over a track. Even a direct itemDropped call
    // there must leave the count at 2.
    juce::DragAndDropTarget::SourceDetails above (FileDragList::toVar (a, 0), nullptr, { below.x, 1 });
    holder.itemDragEnter (above);
    EXPECT_FALSE (holder.isDragOver()) << "no drop over the tracks themselves";
    holder.itemDropped (above);
    EXPECT_EQ (collectAudioTracks (*edit).size(), 2);

    dropOn (holder, FileDragList::toVar (a, 0), below);
    auto tops2 = edit->getTopLevelTracks();
    auto* made = dynamic_cast<AudioTrack*> (tops2.getLast());
    ASSERT_NE (made, nullptr);
    // The nested track, the one after the folder and the new one.
    EXPECT_EQ (collectAudioTracks (*edit).size(), 3);
    EXPECT_EQ (describeClips (*made).joinIntoString (","), "a@1.0");
}

//==============================================================================
// A new-clip drag from the item panel is sized as a marker on a marker track, and its drop
// asks which clip to make where the track offers several.
TEST_F (TrackDropTest, NewClipDragsAreSizedByTheTrackAndMadeFromTheInsertItems)
{
    makeProject();
    // Tempo and time signature are fixed because the marker's length depends on them: four beats
    // at 120 bpm take 4 * 60 / 120 = 2 s.
    openInProject ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/><TIMESIG numerator=\"4\" denominator=\"4\" startBeat=\"0\"/></TEMPOSEQUENCE>"
                   "<MARKERTRACK mediaId=\"1234/m\"/>" + track ("t") + "</EDIT>");

    MarkerTrack* markers = nullptr;

    for (auto* t : collectAllTracks (*edit))
        if (auto* m = dynamic_cast<MarkerTrack*> (t))
            markers = m;

    ASSERT_NE (markers, nullptr);
    auto& markerLane = laneOf (markers);
    auto& audioLane = laneOf (audioTrack (0));
    auto newClip = TabWithMenu::makeNewClipDragDescription ({});

    juce::DragAndDropTarget::SourceDetails d (newClip, nullptr, { markerLane.timeToX (3.0), 5 });
    markerLane.itemDragEnter (d);
    ASSERT_EQ (markerLane.getDropTarget().getDragItems().size(), 1);
    EXPECT_NEAR (markerLane.getDropTarget().getDragItems()[0]->length, 2.0, 1.0e-6) << "one bar at 120 bpm in 4/4";
    // Enters the audio lane while the marker lane's drag is still open. Each lane holds its own
    // items, so leaving this one must not disturb the marker drag that is finished below.
    audioLane.itemDragEnter ({ newClip, nullptr, { audioLane.timeToX (3.0), 5 } });
    EXPECT_NEAR (audioLane.getDropTarget().getDragItems()[0]->length, 6.0, 1.0e-6) << "60% of the 10 s view";
    audioLane.itemDragExit ({ newClip, nullptr, {} });

    // A plain marker track offers both markers; the time-code one is made in absolute time.
    services.addAnswer (10005);
    markerLane.itemDragMove (d);
    markerLane.itemDropped (d);
    // The clip is made after the menu's answer has come back through the message queue, so it may
    // not exist yet when itemDropped returns.
    ASSERT_TRUE (fervaline_test::pumpUntil ([markers] { return markers->getClips().size() == 1; }));
    EXPECT_NEAR (markers->getClips()[0]->getStart(), 3.0, 0.02);
    EXPECT_EQ (markers->getClips()[0]->getSyncType(), Clip::syncAbsolute);
    EXPECT_TRUE (services.getLastMenu().describe().contains ("Add bars and beats marker [10004]"));

    // The audio track's four items are asked; the answer picks the MIDI clip.
    services.addAnswer (10001);
    // The same description as on the marker track, which shows that the choice of items comes from
    // the track and not from the drag.
    dropOn (audioLane, newClip, { audioLane.timeToX (1.0), 5 });
    ASSERT_TRUE (fervaline_test::pumpUntil ([this] { return audioTrack (0)->getClips().size() == 1; }));
    EXPECT_EQ (audioTrack (0)->getClips()[0]->type, TrackItem::Type::midi);
    EXPECT_NEAR (audioTrack (0)->getClips()[0]->getStart(), 1.0, 0.02);
    EXPECT_TRUE (services.getLastMenu().describe().contains ("Insert new Step Clip"));
}

// A clip preset is pasted as one CLIPSET at the drop time; a negative length is taken as none.
TEST_F (TrackDropTest, AClipPresetIsPastedAtTheDropTime)
{
    makeProject();
    openInProject ("<EDIT>" + track ("t") + "</EDIT>");
    auto& lane = laneOf (audioTrack (0));

    juce::ValueTree preset ("PRESET");
    juce::ValueTree clip ("CLIP");
    // The type and name are expected again on the pasted set, and the length becomes the length of
    // the dragged item.
    clip.setProperty ("type", "midi", nullptr).setProperty ("name", "riff", nullptr).setProperty ("length", 2.0, nullptr);
    clip.appendChild (juce::ValueTree ("MIDISEQUENCE"), nullptr);
    preset.appendChild (clip, nullptr);

    auto item = TrackDragTarget::DragItem::fromPreset (preset);
    ASSERT_NE (item, nullptr);
    juce::OwnedArray<TrackDragTarget::DragItem> items;
    // The array deletes its contents, so the unique_ptr has to give up ownership here.
    items.add (item.release());
    auto set = TrackDragTarget::createClipSetForItems (items);
    // One entry for the one item, carrying the type and name itself and holding the preset's CLIP
    // as its child.
    ASSERT_EQ (set.getNumChildren(), 1);
    EXPECT_EQ (set.getChild (0)["type"].toString(), "midi");
    EXPECT_EQ (set.getChild (0)["name"].toString(), "riff");
    EXPECT_TRUE (set.getChild (0).getChild (0).hasType ("CLIP"));

    // ValueTree copies share their data, so a plain assignment would also give the preset a length
    // of -5 and spoil the drop below.
    juce::ValueTree negative (preset.createCopy());
    negative.getChild (0).setProperty ("length", -5.0, nullptr);
    EXPECT_EQ (TrackDragTarget::DragItem::fromPreset (negative)->length, 0.0);

    dropOn (lane, juce::var (new ReferenceCountedValueTree (preset)), { lane.timeToX (4.0), 5 });
    // Checked with no pumping in between: the paste has to be complete when the drop returns.
    ASSERT_EQ (audioTrack (0)->getClips().size(), 1);
    EXPECT_EQ (audioTrack (0)->getClips()[0]->getName(), "riff");
    EXPECT_NEAR (audioTrack (0)->getClips()[0]->getStart(), 4.0, 0.01);
    EXPECT_NEAR (audioTrack (0)->getClips()[0]->getLength(), 2.0, 0.01);
}

//==============================================================================
// Edit clips of this Edit, or of one that holds it, are refused with their reason in one box;
// a good Edit beside them is made. An empty source and another project's Edit are named too.
TEST_F (TrackDropTest, EditClipsThatWouldPlayThemselvesAreRefusedAndTheOthersMade)
{
    makeProject();
    // Writes the Edit file, lists it in the project and records its length there; that recorded
    // length can differ from the content, which is why "<EDIT/>" can serve for both a good and an
    // empty source.
    auto makeEditItem = [this] (const juce::String& name, const juce::String& content, double length)
    {
        auto f = projectFolder.getChildFile (name + ".fervalineedit");
        f.replaceWithText (content);
        auto item = project->createNewItem (f, "edit", name, {}, 1, false);
        EXPECT_NE (item, nullptr);
        item->setLength (length);
        return item;
    };

    // The content is a placeholder, as openInProject overwrites this file with the Edit under
    // test.
    auto self = makeEditItem ("Self", "<EDIT/>", 10.0);
    // Holds a clip whose source is Self, so placing Holder in Self would make Self play itself at
    // one remove.
    auto holder = makeEditItem ("Holder", "<EDIT><TRACK mediaId=\"1/1\"><CLIP type=\"edit\" source=\"" + self->getID().toString()
                                            + "\" start=\"0\" length=\"1\"/></TRACK></EDIT>", 4.0);
    auto good = makeEditItem ("Good", "<EDIT/>", 3.0);
    auto empty = makeEditItem ("Empty", "<EDIT/>", 0.0);

    openInProject ("<EDIT>" + track ("t") + "</EDIT>", self.get());
    auto* t = audioTrack (0);

    NewClipsCallback callback (*t, 1.0);
    callback.findOpenSource = [] (ProjectItemID) { return NewClipsCallback::OpenSource(); };
    callback.addEntry (3, self->getID(), 10.0);
    callback.addEntry (3, holder->getID(), 4.0);
    callback.addEntry (3, good->getID(), 3.0);
    callback.addEntry (3, empty->getID(), 0.0);
    // An ID one above this project's own belongs to no item here, which makes the entry one from
    // another project.
    callback.addEntry (3, ProjectItemID (5, project->getProjectId() + 1), 2.0);
    // Run directly and not posted, so the results can be checked straight away.
    callback.run();

    ASSERT_EQ (t->getClips().size(), 1);
    auto* made = dynamic_cast<EditClip*> (t->getClips()[0]);
    ASSERT_NE (made, nullptr);
    // Good starts at the callback's own time of 1.0 although entries of 10 s and 4 s come before
    // it. Refused entries take up no room; otherwise it would start at 15.0.
    EXPECT_NEAR (made->getStart(), 1.0, 1.0e-6);
    EXPECT_NEAR (made->getLength(), 3.0, 1.0e-6);

    // Four entries are refused, yet their reasons are gathered into a single box.
    ASSERT_EQ (countShown ("warning", "Failed to create Edit clip"), 1);
    juce::String text;

    for (auto& item : services.getShownItems())
        if (item.kind == "warning")
            text = item.text;

    EXPECT_TRUE (text.startsWith ("Failed to create Edit clip\n\n")) << text;
    EXPECT_TRUE (text.contains ("which contains this Edit")) << text;
    EXPECT_TRUE (text.contains ("The source Edit was empty")) << text;
    EXPECT_TRUE (text.contains ("You can only create Edit clips from Edits in the same project")) << text;
}

// A track deleted before the callback runs makes it do nothing.
TEST_F (TrackDropTest, ACallbackForADeletedTrackDoesNothing)
{
    makeProject();
    auto f = projectFolder.getChildFile ("Good.fervalineedit");
    f.replaceWithText ("<EDIT/>");
    // A usable item with a proper length, so that the missing track is the one thing that can stop
    // the clip from being made.
    auto good = project->createNewItem (f, "edit", "Good", {}, 1, false);
    ASSERT_NE (good, nullptr);
    good->setLength (3.0);
    openInProject ("<EDIT>" + track ("t") + track ("u") + "</EDIT>");

    auto callback = std::make_unique<NewClipsCallback> (*audioTrack (1), 0.0);
    callback->addEntry (3, good->getID(), 3.0);
    // Deleted after the callback was built for it and before it is posted, so the callback has to
    // find out for itself that its track is gone.
    edit->deleteTrack (audioTrack (1));
    // Ownership moves to the queue here, so the callback can't be touched afterwards.
    NewClipsCallback::post (std::move (callback));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    // No warning either: a vanished track is passed over silently, unlike a refused source.
    EXPECT_TRUE (services.getShownItems().empty());
    EXPECT_TRUE (audioTrack (0)->getClips().isEmpty());
}

//==============================================================================
// The item panel's new-clip button: 2 pixels start nothing, 3 do; a click says how to use it.
TEST_F (TrackDropTest, TheNewClipButtonStartsItsDragBeyondTwoPixelsAndExplainsItselfWhenClicked)
{
    open (threeTracks());
    auto& button = window->getItemPanel().getNewClipButton();
    ASSERT_GT (button.getWidth(), 10) << "the button has its fifth of the panel";
    // A panel 200 pixels wide would give 40 - 2 = 38.
    EXPECT_EQ (button.getWidth(), juce::roundToInt (0.2 * window->getItemPanel().getWidth()) - 2);

    fervaline_test::MouseDriver mouse (button, &services);
    mouse.down ({ 10, 10 });
    mouse.drag ({ 12, 10 });
    EXPECT_FALSE (button.hasStartedDrag());
    // Just one pixel on from the last position but three from where the button was pressed, so the
    // distance is measured from the press.
    mouse.drag ({ 13, 10 });
    EXPECT_TRUE (button.hasStartedDrag());
    mouse.up ({ 13, 10 });
    // Releasing after a drag must not count as a click, or the hint would appear each time the
    // button had been used properly.
    EXPECT_EQ (countShown ("bubble", "drag this button onto a track"), 0);

    mouse.click ({ 10, 10 });
    EXPECT_EQ (countShown ("bubble", "To create a new clip, drag this button onto a track"), 1);
}
