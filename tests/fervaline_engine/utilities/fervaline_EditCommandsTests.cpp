/*
 * Runs the editor commands on a small Edit built from XML text and checks what they change in
 * clips, view state, transport and tempo data. The fixture opens the Edit and registers it, with
 * one selection manager, as the current pair in the headless services; the commands find their
 * target through that registration rather than through an argument. A typical test prepares the
 * view or the selection, calls a command, and reads the model back. Warnings are recorded by the
 * services, so tests count them instead of seeing a dialog. The selection has to be emptied before
 * the Edit it points into is destroyed.
 */
#include "../model/fervaline_EditTestSupport.h"
#include "../playback/fervaline_TransportTestSupport.h"
#include "fervaline_engine/utilities/fervaline_EditCommands.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSequence.h"
#include "fervaline_engine/model/tempo/fervaline_SnapGrid.h"
#include "fervaline_engine/model/edit/fervaline_MarkerManager.h"
#include "fervaline_engine/model/clips/fervaline_CollectionClip.h"
#include "fervaline_engine/model/clips/fervaline_MidiClip.h"
#include "fervaline_engine/midi/fervaline_SelectedMidiEvents.h"
#include "fervaline_engine/midi/fervaline_MidiList.h"
#include "fervaline_engine/midi/fervaline_MidiNote.h"
#include "fervaline_engine/midi/fervaline_SelectionManagerMidiHost.h"
#include "fervaline_engine/model/tracks/fervaline_ClipTrack.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/selection/fervaline_SelectableClass.h"
#include "fervaline_engine/utilities/fervaline_Identifiers.h"
#include "fervaline_engine/plugins/fervaline_FilterManager.h"
#include "../plugins/fervaline_PluginTestSupport.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    /** Deletes the clips it is asked to and counts the requests to keep them on screen. */
    struct TestClipClass  : public SelectableClass
    {
        // The list may hold other kinds of object; just the clips in it are removed from their
        // tracks, and the flag is ignored.
        void deleteSelected (const SelectableList& items, bool) override
        {
            for (auto* c : getSelectablesOfType<Clip> (items))
                c->removeFromParentTrack();
        }

        void keepSelectedObjectOnScreen (const SelectableList&) override    { ++keepOnScreenCalls; }

        // Counts up from zero for each test, because the fixture and its registrations are built
        // anew each time.
        int keepOnScreenCalls = 0;
    };
}

// Four audio tracks at 120 bpm (a beat is 0.5 s), MIDI clips on the second and third.
class EditCommandsTest  : public EditServicesTest
{
protected:
    // The base class goes first, and the clip class is registered before any Edit is opened, so it
    // is in place when the first clip is made or selected.
    void SetUp() override
    {
        EditServicesTest::SetUp();
        clipClass = &registrations.add<TestClipClass, Clip>();

        reopen();
    }

    // Replaces the Edit and makes the new one current. By default clip 0 covers 1 to 2 s on track
    // 1 and clip 1 covers 2.25 to 3.25 s on track 2; tracks 0 and 3 are empty, which leaves room
    // to move a clip up or down. Clip and track pointers taken from the previous Edit are invalid
    // afterwards.
    void reopen (int flags = Edit::noPlayback,
                 const juce::String& tracks = "<TRACK mediaId=\"1234/1\"/>"
                                              "<TRACK mediaId=\"1234/2\"><CLIP type=\"midi\" mediaId=\"1234/11\" start=\"1\" length=\"1\"/></TRACK>"
                                              "<TRACK mediaId=\"1234/3\"><CLIP type=\"midi\" mediaId=\"1234/12\" start=\"2.25\" length=\"1\"/></TRACK>"
                                              "<TRACK mediaId=\"1234/4\"/>")
    {
        // The assignment on the next line destroys the old Edit, so nothing of it may still be
        // selected.
        manager.deselectAll();
        edit = openEdit ("<EDIT>" + tracks + "</EDIT>", projectNumber, flags);
        // This assertion needs a function returning void and leaves only this function. When it
        // fails during SetUp, gtest also skips the test body.
        ASSERT_NE (edit, nullptr);
        manager.setEditViewState (&edit->getViewState(), edit.get());
        services.setActiveEdit (edit.get());
        services.setActiveSelectionManager (&manager);
    }

    void TearDown() override
    {
        // The services must drop their pointers before the objects go away: first the
        // registrations, then the selection, then the Edit, and the base class last.
        services.setActiveSelectionManager (nullptr);
        services.setActiveEdit (nullptr);
        manager.deselectAll();
        edit.reset();
        EditServicesTest::TearDown();
    }

    // Numbers the clips track by track, in track order. An index is therefore a position and not
    // an identity: deleting, splitting or moving a clip can make the same index mean another clip.
    // An index past the end gives null, as juce::Array does.
    Clip* clip (int index) const
    {
        juce::Array<Clip*> clips;

        for (auto* t : tracksOf<ClipTrack> (*edit))
            clips.addArray (t->getClips());

        return clips[index];
    }

    // Follows the pointer from clip() without a check, so the index must belong to an existing
    // clip.
    Track* trackOf (int clipIndex) const   { return clip (clipIndex)->getTrack(); }
    // Gives -1 when the clip's track is not an audio track, since the cast then yields null and
    // null is not in the list.
    int trackIndexOf (int clipIndex) const { return collectAudioTracks (*edit).indexOf (dynamic_cast<AudioTrack*> (trackOf (clipIndex))); }

    // Counts what has been recorded since the items were last cleared, so a test that loops has to
    // clear them between passes.
    int countShown (const juce::String& kind) const
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == kind ? 1 : 0;

        return n;
    }

    // Members are destroyed in reverse order: the manager before the Edit, and both before the
    // registrations that hold the clip class.
    SelectableClass::Registrations registrations;
    TestClipClass* clipClass = nullptr;
    std::unique_ptr<Edit> edit;
    SelectionManager manager;
};

// The XML taken before the calls is compared with the XML afterwards, so a change anywhere in the
// Edit's state is noticed, not just in the properties a command is known for.
TEST_F (EditCommandsTest, WithoutACurrentEditNoCommandDoesAnythingButAWithTargetOneDoes)
{
    services.setActiveEdit (nullptr);
    services.setActiveSelectionManager (nullptr);
    auto before = edit->state.toXmlString();

    for (auto& c : EditCommands::getCommands())
    {
        // The application-wide ones need no Edit; leave them out.
        if (juce::String (c.name).startsWith ("show") || juce::String (c.name) == "findEditTabForCurrentEdit"
             || juce::String (c.name) == "resetOverloadIndicators" || juce::String (c.name) == "toggleBigInputMeters")
            continue;

        SCOPED_TRACE (c.name);
        c.function();
    }

    // These two take an argument, which the table's functions cannot pass on, so they are called
    // by hand.
    EditCommands::zoom (0.5f);
    EditCommands::navigate ("right");
    EXPECT_EQ (edit->state.toXmlString(), before);
    // Reports each recorded item with its text, which tells more on failure than a count would.
    for (auto& item : services.getShownItems())
        ADD_FAILURE() << "shown: " << item.kind << " " << item.title << " " << item.text;

    // Control: with the Edit current the same call changes its view.
    services.setActiveEdit (edit.get());
    // The value is copied out here; comparing the live property after the toggle would compare it
    // with itself.
    auto loop = edit->getViewState().loopPlayback.get();
    EditCommands::toggleLoop();
    EXPECT_NE (edit->getViewState().loopPlayback.get(), loop);
}

TEST_F (EditCommandsTest, TheTablesNameEachCommandOnce)
{
    // An empty string means that the case does not check that kind of lookup.
    struct Case { const char* surfaceAction; const char* macro; const char* command; };
    const Case cases[] = {
        { "Loop",       "loop",                         "toggleLoop" },
        { "E-to-E",     "playAudioEngineWhenStopped",   "toggleEndToEnd" },
        { "Auto/Rec.",  "automationWriteMode",          "toggleAutomationWrite" },
        { "TC/Mode",    "",                             "cycleTimecodeFormat" },
        { "Rtz",        "",                             "jumpToSelectionStart" },
        { "",           "allPanels",                    "toggleAllPanels" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.command);

        if (*c.surfaceAction != 0)
        {
            auto* found = EditCommands::findCommandForSurfaceAction (c.surfaceAction);
            ASSERT_NE (found, nullptr);
            EXPECT_STREQ (found->name, c.command);
        }

        if (*c.macro != 0)
        {
            auto* found = EditCommands::findCommandForMacroIdentifier (c.macro);
            ASSERT_NE (found, nullptr);
            EXPECT_STREQ (found->name, c.command);
        }
    }

    // An empty surface action marks a command without one and is no key, so the search must not
    // return the first blank entry.
    EXPECT_EQ (EditCommands::findCommandForSurfaceAction (""), nullptr);
    EXPECT_EQ (EditCommands::findCommandForMacroIdentifier ("nothing"), nullptr);

    juce::StringArray names, actions;

    for (auto& c : EditCommands::getCommands())
    {
        names.add (c.name);

        // Blank actions are left out because several commands may have none, and they would count
        // as duplicates below.
        if (*c.surfaceAction != 0)
            actions.add (c.surfaceAction);
    }

    auto uniqueNames = names, uniqueActions = actions;
    // False keeps the comparison case-sensitive. The sizes stay equal only if nothing was removed,
    // that is, if each entry was unique.
    uniqueNames.removeDuplicates (false);
    uniqueActions.removeDuplicates (false);
    EXPECT_EQ (uniqueNames.size(), names.size());
    EXPECT_EQ (uniqueActions.size(), actions.size());
}

// Starts from a list one short of the limit and from a full one: 127 entries become 128, while 128
// stay as they are and give one warning with nothing selected.
TEST_F (EditCommandsTest, TempoAndTimeSignatureListsAllowOneMoreUpTo128)
{
    struct Case { bool timeSigs; int existing; bool inserted; };

    for (auto c : { Case { false, 127, true }, Case { false, 128, false }, Case { true, 127, true }, Case { true, 128, false } })
    {
        SCOPED_TRACE (juce::String (c.timeSigs ? "time signatures " : "tempos ") + juce::String (c.existing));
        auto& tempo = edit->getTempoSequence();
        // A ValueTree copy shares its data with the original, so the edits below change the
        // sequence itself.
        auto state = tempo.getState();

        // Goes backwards so that removing a child does not shift the ones still to be visited.
        for (auto i = state.getNumChildren(); --i >= 0;)
            if (state.getChild (i).hasType (c.timeSigs ? IDs::TIMESIG : IDs::TEMPO))
                state.removeChild (i, nullptr);

        for (int i = 0; i < c.existing; ++i)
        {
            if (c.timeSigs)
            {
                juce::ValueTree v (IDs::TIMESIG);
                v.setProperty (IDs::startBeat, i * 4, nullptr);
                v.setProperty (IDs::numerator, 4, nullptr);
                v.setProperty (IDs::denominator, 4, nullptr);
                state.appendChild (v, nullptr);
            }
            else
            {
                state.appendChild (TempoSequence::createTempoState (i * 4, 1.0f, 120.0), nullptr);
            }
        }

        // The tree was edited behind the sequence's back, so its sections are rebuilt once before
        // the counts are read.
        tempo.rebuildSections();
        auto count = [&] { return c.timeSigs ? tempo.getNumTimeSigs() : tempo.getNumTempos(); };
        ASSERT_EQ (count(), c.existing);

        // All cases share one Edit and one services object; a warning or a selection left by the
        // last case would spoil the counts below.
        services.clearShownItems();
        manager.deselectAll();
        // Entries lie 4 beats apart, which is 2 s at 120 bpm. With 127 of them the last is at beat
        // 504, or 252 s, and the cursor goes to 264 s.
        edit->getViewState().setCursorPosition (c.existing * 2.0 + 10.0, false);     // well past the last one

        if (c.timeSigs)
            EditCommands::insertTimeSignature();
        else
            EditCommands::insertTempoChange();

        EXPECT_EQ (count(), c.existing + (c.inserted ? 1 : 0));
        EXPECT_EQ (countShown ("warning"), c.inserted ? 0 : 1);
        EXPECT_EQ (manager.getNumObjectsSelected(), c.inserted ? 1 : 0);

        // Indices start at 0, so an entry added after 127 others has index 127. The casts give
        // both branches the one type that the conditional operator needs.
        if (c.inserted)
            EXPECT_EQ (manager.getSelectedObject (0), c.timeSigs ? (Selectable*) tempo.getTimeSig (c.existing)
                                                                 : (Selectable*) tempo.getTempo (c.existing));
    }
}

TEST_F (EditCommandsTest, ZoomScalesAboutTheCursorAndKeepsItInside)
{
    auto& vs = edit->getViewState();
    struct Case { float amount; double cursor; double expectedStart, expectedEnd; };
    // Each case starts from 10 .. 20 s. At 0.86 the width becomes 8.6 s; with the cursor on the
    // left edge, 2.5 % of that is 0.215 s, giving 9.785 .. 18.385. With the cursor in the middle
    // it is 10.7 .. 19.3, and at the 0.2 stop the width is 2 s, or 14 .. 16.
    const Case cases[] = {
        // e = 0.86 about the left edge: 10 .. 18.6, shifted so the cursor is 2.5 % inside.
        { 0.2f,   10.0, 10.0 - 8.6 * 0.025, 18.6 - 8.6 * 0.025 },
        // About the middle: no shift.
        { 0.2f,   15.0, 15.0 - 5.0 * 0.86, 15.0 + 5.0 * 0.86 },
        // 10 would turn the range over: the factor stops at 0.2.
        { 10.0f,  15.0, 14.0, 16.0 },
        // A NaN amount changes nothing.
        { std::numeric_limits<float>::quiet_NaN(), 15.0, 10.0, 20.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.amount);
        // The range is put back for each case, because zooming works on whatever range the
        // previous one left.
        vs.setVisibleTimeRange (10.0, 20.0, false);
        vs.cursorPosition = c.cursor;
        EditCommands::zoom (c.amount);
        EXPECT_NEAR (vs.viewLeft.get(), c.expectedStart, 1.0e-6);
        EXPECT_NEAR (vs.viewRight.get(), c.expectedEnd, 1.0e-6);
    }

    // Both edges move by 1 s, so the width stays at 10 s.
    vs.setVisibleTimeRange (10.0, 20.0, false);
    EditCommands::scrollRight();
    EXPECT_NEAR (vs.viewLeft.get(), 11.0, 1.0e-9);
    EXPECT_NEAR (vs.viewRight.get(), 21.0, 1.0e-9);
}

TEST_F (EditCommandsTest, AllPanelsAreHiddenWhenAnyIsShownAndShownWhenNoneIs)
{
    auto& vs = edit->getViewState();
    struct Case { bool controls, filters, sidePanels, expected; };

    // The command gives the three flags one common value. Flipping each by itself would turn
    // false, false, true into true, true, false, whereas here all three become false.
    for (auto c : { Case { false, false, true, false }, Case { false, false, false, true }, Case { true, true, true, false } })
    {
        vs.controlsVisible = c.controls;
        vs.filtersVisible = c.filters;
        vs.sidePanelsShown = c.sidePanels;
        EditCommands::toggleAllPanels();
        EXPECT_EQ (vs.controlsVisible.get(), c.expected);
        EXPECT_EQ (vs.filtersVisible.get(), c.expected);
        EXPECT_EQ (vs.sidePanelsShown.get(), c.expected);
    }
}

TEST_F (EditCommandsTest, ArmingAllInputsArmsThemAllOnATieAndDisarmsThemWhenMostAreArmed)
{
    // Declared before the card and so destroyed after it.
    ScopedDeviceListCleanup cleanup;
    ScopedFakeAudioCard card;
    ASSERT_TRUE (deliverPendingMessages());

    juce::Array<InputDevice*> devices;

    for (int i = 0; i < 4; ++i)
    {
        auto name = "Test Mic " + juce::String (i);
        auto* d = DeviceManager::getInstance()->addWaveInputDevice (
                      std::make_unique<TransportTestInput> (name, name, InputDevice::waveDevice, 0, 1));
        d->setEnabled (true);
        devices.add (d);
    }

    // Messages posted while the devices were added are handled before the Edit is opened, so that
    // it finds the inputs in place.
    ASSERT_TRUE (deliverPendingMessages());
    reopen (0);     // one that plays, on the card, with the inputs there
    auto& transport = edit->getTransport();
    // One call may not be enough to get the context, so the request is repeated while messages are
    // pumped. The input instances are looked up after that.
    ASSERT_TRUE (pumpUntil ([&] { transport.makeContextIfNeeded(); return transport.isPlaybackContextAllocated(); }, 5000));
    // Taken from the reopened Edit. It has four tracks, so the loop index serves both the devices
    // and the tracks.
    auto tracks = collectAudioTracks (*edit);
    juce::Array<InputDeviceInstance*> instances;

    for (int i = 0; i < 4; ++i)
    {
        auto* instance = edit->getCurrentInstanceForInputDevice (devices[i]);
        ASSERT_NE (instance, nullptr);
        instance->setTargetTrack (tracks[i], 0);
        // Arms inputs 0 and 1 and leaves 2 and 3 off: a tie of two against two, which the first
        // toggle resolves by arming all four. The second toggle then finds four of four armed and
        // disarms them.
        instance->setRecordingEnabled (i < 2, true);
        instances.add (instance);
    }

    EditCommands::toggleArmAllInputs();

    for (auto* in : instances)
        EXPECT_TRUE (in->isRecordingEnabled());

    EditCommands::toggleArmAllInputs();

    for (auto* in : instances)
        EXPECT_FALSE (in->isRecordingEnabled());

    // The fake card is a local and goes away at the end of this body, before TearDown resets the
    // Edit, so the playback context has to be released here.
    edit->getTransport().freePlaybackContext();
}

TEST_F (EditCommandsTest, DeleteSelectionWaitsForTheMouseButton)
{
    auto* first = clip (0);
    manager.selectOnly (first);

    services.setMouseButtonDown (true);
    EditCommands::deleteSelection();
    EXPECT_EQ (clip (0), first);

    services.setMouseButtonDown (false);
    EditCommands::deleteSelection();
    // After the delete, the old pointer is compared as an address and never followed. Index 0 now
    // means the clip on the next track.
    EXPECT_NE (clip (0), first);
}

TEST_F (EditCommandsTest, NudgingMovesTheFirstClipToTheNextGridLineAndTheOthersWithIt)
{
    // A beat grid: clip 0 starts on a line (1 s), clip 1 between lines (2.25 s).
    SnapGrid beats { TimeDisplayFormat::barsBeats, 9 };
    struct Case { const char* direction; double firstStart, secondStart; };
    // The cases build on each other, each starting where the last one ended. Going right moves the
    // first clip from 1.0 to 1.5 s, and the second takes the same 0.5 s, from 2.25 to 2.75 s;
    // snapped by itself it would have gone to 2.5 s.
    const Case cases[] = {
        { "right",    1.5,  2.75 },   // from a line to the next one, not onto itself
        { "left",     1.0,  2.25 },
        { "upright",  1.5,  2.75 },   // right is tested before up
        { "sideways", 1.5,  2.75 },   // no direction word: nothing
    };

    manager.selectOnly (clip (0));
    manager.addToSelection (clip (1));
    auto first = clip (0), second = clip (1);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.direction);
        EditCommands::nudgeSelection (beats, c.direction);
        EXPECT_NEAR (first->getStart(), c.firstStart, 1.0e-9);
        EXPECT_NEAR (second->getStart(), c.secondStart, 1.0e-9);
        // An unchanged length shows that the clip was moved and not stretched at one end.
        EXPECT_NEAR (first->getLength(), 1.0, 1.0e-9);
    }

    // Checks that the view was asked to follow at least once, not how often.
    EXPECT_GT (clipClass->keepOnScreenCalls, 0);
}

TEST_F (EditCommandsTest, NudgingUpAndDownStopsAtTheFirstAndLastTrack)
{
    auto* first = clip (0);     // on track 1 of 0..3
    manager.selectOnly (first);
    // The expectations below concern tracks alone, so a default grid will do.
    SnapGrid beats;

    EditCommands::nudgeSelection (beats, "up");
    EXPECT_EQ (trackIndexOf (0), 0);

    EditCommands::nudgeSelection (beats, "up");     // already on the first track
    EXPECT_EQ (trackIndexOf (0), 0);

    manager.selectOnly (clip (1));                  // on track 2
    EditCommands::nudgeSelection (beats, "down");
    // The moved clip is read from the selection, which also shows that the command leaves it
    // selected. Index 1 is not relied on after the move.
    auto* moved = manager.getFirstItemOfType<Clip>();
    ASSERT_NE (moved, nullptr);
    EXPECT_EQ (collectAudioTracks (*edit).indexOf (dynamic_cast<AudioTrack*> (moved->getTrack())), 3);

    EditCommands::nudgeSelection (beats, "down");   // the last track
    EXPECT_EQ (collectAudioTracks (*edit).indexOf (dynamic_cast<AudioTrack*> (moved->getTrack())), 3);
}

TEST_F (EditCommandsTest, NudgingACollectionClipMovesItsMembers)
{
    // The two clips share a groupId, and no collection clip is written in the XML. It is formed
    // from that id, and pending messages are delivered before it is counted.
    reopen (Edit::noPlayback, "<TRACK mediaId=\"1234/1\">"
                              "<CLIP type=\"midi\" start=\"1\" length=\"1\" groupId=\"1234/99\"/>"
                              "<CLIP type=\"midi\" start=\"2.25\" length=\"1\" groupId=\"1234/99\"/></TRACK>");
    ASSERT_TRUE (deliverPendingMessages());
    auto* track = collectAudioTracks (*edit)[0];
    ASSERT_EQ (track->getNumCollectionClips(), 1);

    // Only the collection is selected, yet both members must move, by the same 0.5 s: 1 to 1.5 and
    // 2.25 to 2.75.
    manager.selectOnly (track->getCollectionClipAt (0));
    EditCommands::nudgeSelection ({ TimeDisplayFormat::barsBeats, 9 }, "right");

    EXPECT_NEAR (clip (0)->getStart(), 1.5, 1.0e-9);
    EXPECT_NEAR (clip (1)->getStart(), 2.75, 1.0e-9);
}

TEST_F (EditCommandsTest, SelectedMidiEventsStepInTimeOrPitch)
{
    // The clip starts at 0 s, so the note at beat 4 sits at 2 s, exactly on a line of the beat
    // grid used below.
    reopen (Edit::noPlayback, "<TRACK mediaId=\"1234/1\"><CLIP type=\"midi\" start=\"0\" length=\"8\"><MIDISEQUENCE ver=\"1\">"
                              "<NOTE p=\"60\" v=\"100\" b=\"4\" l=\"1\"/></MIDISEQUENCE></CLIP></TRACK>");
    auto* midiClip = dynamic_cast<MidiClip*> (clip (0));
    ASSERT_NE (midiClip, nullptr);

    // Declared before the events object, which refers to it, and therefore outlives it.
    SelectionManagerMidiHost host;
    SelectionManagerMidiHost::ManagerRef managerRef { manager };
    SelectedMidiEvents events (*midiClip, host);
    auto* note = midiClip->getCurrentTakeList().getNotes()[0];
    events.setSelectedNotes (managerRef, { note }, false);
    // What the manager holds is the events object, not the note itself; the nudge reaches the note
    // through it.
    ASSERT_TRUE (manager.isSelected (&events));

    SnapGrid beats { TimeDisplayFormat::barsBeats, 9 };
    EditCommands::nudgeSelection (beats, "up");
    EXPECT_EQ (note->getNoteNumber(), 61);
    EXPECT_DOUBLE_EQ (note->getStartBeat(), 4.0);

    EditCommands::nudgeSelection (beats, "left");
    EXPECT_EQ (note->getNoteNumber(), 61);
    // Checks the direction only, not the size of the step. The pitch must stay at 61 from the move
    // before.
    EXPECT_LT (note->getStartBeat(), 4.0);

    // The events object is a local, so it has to leave the selection before it is destroyed at the
    // end of the body.
    manager.deselectAll();
}

TEST_F (EditCommandsTest, SplitAndMarkedRegionCommandsActOnTheSelectionOfTheShownEdit)
{
    auto& vs = edit->getViewState();
    manager.selectOnly (clip (0));      // 1 .. 2 s

    // Splitting 1 .. 2 s at 1.5 s gives 1 .. 1.5 and 1.5 .. 2. Both pieces lie on track 1, so they
    // become clips 0 and 1, and the clip on track 2 moves up to index 2.
    vs.setCursorPosition (1.5, false);
    EditCommands::splitSelectedClipsAtCursor();
    ASSERT_EQ (clip (1)->getStart(), 1.5) << "the right-hand piece follows the left on the same track";
    EXPECT_NEAR (clip (0)->getEnd(), 1.5, 1.0e-9);
    EXPECT_EQ (manager.getNumObjectsSelected(), 2);

    // Cutting 1.2 .. 1.4 s out of the left piece leaves its two ends.
    manager.selectOnly (clip (0));
    // The marks are given in reverse on purpose: the region must come out as 1.2 .. 1.4 s
    // whichever mark is earlier. The left piece, 1 .. 1.5 s, then becomes 1 .. 1.2 and 1.4 .. 1.5.
    vs.setMarkInAndOut (1.4, 1.2);
    EditCommands::deleteMarkedRegion();
    EXPECT_NEAR (clip (0)->getEnd(), 1.2, 1.0e-9);
    EXPECT_NEAR (clip (1)->getStart(), 1.4, 1.0e-9);
}

TEST_F (EditCommandsTest, MarkerJumpsMoveTheTransportToTheNeighbouringMarker)
{
    auto& markers = edit->getMarkerManager();
    ASSERT_NE (markers.createMarker (edit->getViewState(), -1, 0.5, nullptr, 3.0), nullptr);
    ASSERT_NE (markers.createMarker (edit->getViewState(), -1, 0.5, nullptr, 6.0), nullptr);

    auto& vs = edit->getViewState();
    vs.setCursorPosition (4.0, false);
    EditCommands::jumpToNextMarker();
    EXPECT_NEAR (edit->getTransport().getPosition(), 6.0, 1.0e-9);

    // The cursor is set again so that both searches start from 4 s, between the markers at 3 and 6
    // s, whatever the first jump did to it.
    vs.setCursorPosition (4.0, false);
    EditCommands::jumpToPreviousMarker();
    EXPECT_NEAR (edit->getTransport().getPosition(), 3.0, 1.0e-9);
}

//==============================================================================
TEST_F (EditCommandsTest, TheTimecodeModeCommandLeavesASelectedHostedPluginsPanelAlone)
{
    // A stand-in for a hosted plug-in: only its type counts here.
    struct HostedType  : public FilterManager::BuiltInType
    {
        HostedType() : BuiltInType ("vst") {}
        AudioFilter::Ptr create (const FilterCreationInfo& info) override   { return new CountingFilter (info); }
    };

    FilterManager::resetForTests();
    // The type must be known before the Edit is opened, since the filters in its XML are created
    // then.
    FilterManager::getInstance()->addBuiltInType (std::make_unique<HostedType>());
    reopen (Edit::noPlayback, "<TRACK mediaId=\"1234/1\"><FILTER type=\"vst\"/><FILTER type=\"volume\"/></TRACK>");
    auto filters = edit->findTrackForID (ProjectItemID ("1234/1"))->getPluginList().getFilters();
    ASSERT_EQ (filters.size(), 2);
    ASSERT_EQ (filters[0]->getPluginType(), "vst");

    // Two more managers look at the same Edit, each with one plug-in selected, while the fixture's
    // own manager has nothing selected after reopen(). One command can thus be checked against
    // three situations at once.
    SelectionManager hosted, plain;
    hosted.setEditViewState (&edit->getViewState(), edit.get());
    plain.setEditViewState (&edit->getViewState(), edit.get());
    hosted.selectOnly (filters[0]);
    plain.selectOnly (filters[1]);

    auto format = edit->getTimecodeFormat();
    auto hostedCount = hosted.getChangeCount(), plainCount = plain.getChangeCount(), shownCount = manager.getChangeCount();
    EditCommands::cycleTimecodeFormat();

    EXPECT_NE (edit->getTimecodeFormat(), format);
    // The count must stand still for the hosted plug-in and rise by exactly one for the other two.
    EXPECT_EQ (hosted.getChangeCount(), hostedCount);
    EXPECT_EQ (plain.getChangeCount(), plainCount + 1);
    EXPECT_EQ (manager.getChangeCount(), shownCount + 1);

    // The selections are emptied before the Edit goes, and the Edit goes before the filter types
    // are reset, so no filter from the test type is left in it by then.
    hosted.deselectAll();
    plain.deselectAll();
    manager.deselectAll();
    edit.reset();
    FilterManager::resetForTests();
}

} // namespace fervaline_test
