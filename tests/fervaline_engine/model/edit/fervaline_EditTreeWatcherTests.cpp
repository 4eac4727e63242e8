/*
 * Changes an Edit's ValueTree in many ways and checks what follows by itself: a graph rebuild
 * request, an unsaved-changes mark, a solo or freeze update, a call to a control surface, a new
 * link group. The rule tests call static functions on loose nodes and need no Edit. The
 * EditTreeWatching tests share a small Edit whose pending rebuild and changed mark are cleared in
 * SetUp, while the tests at the end open their own. Immediate effects are checked straight after
 * the change; delayed ones are checked after pumping messages.
 */
#include "fervaline_engine/model/fervaline_EditTestSupport.h"
#include "support/fervaline_RecordingControlSurface.h"
#include "fervaline_engine/model/edit/fervaline_EditTreeWatcher.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/edit/fervaline_EditLoadFinishedCallback.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "../../playback/fervaline_TransportTestSupport.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"

using namespace fervaline_engine;
using namespace fervaline_test;
using Watcher = Edit::TreeWatcher;

namespace
{

/** An Edit that plays (so that rebuild requests are taken up) with two tracks and a few clips. */
class EditTreeWatching  : public EditTest
{
protected:
    // Hands each test an Edit with no rebuild pending and no unsaved changes, so whatever a test
    // sees afterwards comes from its own change.
    void SetUp() override
    {
        EditTest::SetUp();
        // Both clips carry linkId 1234/99 but sit on different tracks, which gives the link group
        // test a group of two to start from. The note's p of 60 and c of 0 are there to be
        // changed: a ValueTree sends no callback when a property is set to the value it already
        // has.
        edit = std::make_unique<Edit> (0, nullptr, 100, ProjectItemID (77, projectNumber), writeEditFile (
            "<EDIT>"
              "<TRACK mediaId=\"1234/10\">"
                "<CLIP type=\"midi\" mediaId=\"1234/11\" start=\"0\" length=\"2\" linkId=\"1234/99\">"
                  "<MIDISEQUENCE><NOTE p=\"60\" b=\"0\" l=\"1\" v=\"100\" c=\"0\"/></MIDISEQUENCE>"
                "</CLIP>"
              "</TRACK>"
              "<TRACK mediaId=\"1234/20\">"
                "<CLIP type=\"wave\" mediaId=\"1234/21\" start=\"4\" length=\"2\" linkId=\"1234/99\"/>"
              "</TRACK>"
            "</EDIT>"));

        // A request left over from loading must be taken up here, or the tests that expect no
        // pending rebuild after a harmless change would see this one.
        ASSERT_TRUE (pumpUntil ([this] { return ! edit->isGraphRebuildPending(); }));
        edit->resetChangedStatus();
    }

    // The controller manager lets go of the Edit before it is destroyed, since some tests make
    // this Edit the current one. Asking without creating keeps tests that never used the manager
    // from bringing one to life during teardown.
    void TearDown() override
    {
        if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
            ecm->setCurrentEdit (nullptr, nullptr);

        // The Edit goes before the base fixture takes down what it set up for it.
        edit.reset();
        EditTest::TearDown();
    }

    // Collects the tracks afresh on each call, so after a move or a removal the same index can
    // mean another track. The index is not checked.
    AudioTrack& track (int index) const  { return *collectAudioTracks (*edit)[index]; }

    // The one note of the MIDI clip on the first track. A missing level would give an invalid tree
    // rather than a crash, as ValueTree lookups return an invalid tree when they find nothing.
    juce::ValueTree note() const
    {
        return track (0).state.getChildWithName (IDs::CLIP).getChildWithName (IDs::MIDISEQUENCE).getChild (0);
    }

    std::unique_ptr<Edit> edit;
};

// A node without parent or Edit. With a null clipType the type property is left out altogether,
// not set to an empty string.
juce::ValueTree node (const char* type, const char* clipType = nullptr)
{
    juce::ValueTree v { juce::Identifier (type) };

    if (clipType != nullptr)
        v.setProperty (IDs::type, clipType, nullptr);

    return v;
}

} // namespace

//==============================================================================
TEST (EditTreeWatcherRules, PropertyChangesFollowTheNodeAndPropertyTable)
{
    constexpr int rebuild = Watcher::rebuild, length = Watcher::length;

    struct Case { const char* type; const char* clipType; const char* property; int expected; };

    // The expected value is a set of flags. What a property does depends on the node and, for
    // clips, on the clip type: length on a marker gives only the length flag, while start on a
    // wave clip asks for a rebuild as well. The same name can differ between nodes too: v on a
    // MIDISEQUENCE rebuilds, c on it does not.
    const Case cases[] =
    {
        { "TRACK",            nullptr,     "inputDevice2",       rebuild },
        { "FOLDERTRACK",      nullptr,     "process",            rebuild },
        { "TRACK",            nullptr,     "frozen",             Watcher::frozenTracks },
        { "AUTOMATIONTRACK",  nullptr,     "soloIsolate",        Watcher::muteSolo },
        { "TEMPOTRACK",       nullptr,     "mute",               Watcher::muteSolo },
        { "TRACK",            nullptr,     "name",               Watcher::none },
        { "CLIP",             "wave",      "start",              length | rebuild },
        { "CLIP",             "sequencer", "offset",             length | rebuild },
        { "CLIP",             "marker",    "length",             length },
        { "CLIP",             "midi",      "linkId",             Watcher::linkGroups },
        { "CLIP",             "wave",      "fadeOutBehaviour",   rebuild },
        { "CLIP",             "wave",      "repeatSequence",     rebuild },
        { "CLIP",             "wave",      "name",               Watcher::none },
        { "COMPSECTION",      nullptr,     "anything",           rebuild },
        { "WARPMARKER",       nullptr,     "warpTime",           rebuild },
        { "WARPMARKER",       nullptr,     "colour",             Watcher::none },
        { "QUANTISATION",     nullptr,     "amount",             rebuild },
        { "NOTE",             nullptr,     "c",                  Watcher::none },
        { "NOTE",             nullptr,     "p",                  rebuild },
        { "CONTROL",          nullptr,     "val",                rebuild },
        { "SYSEX",            nullptr,     "c",                  Watcher::none },
        { "CHANNEL",          nullptr,     "gates",              rebuild },
        { "CHANNEL",          nullptr,     "name",               Watcher::none },
        { "PATTERN",          nullptr,     "numNotes",           rebuild },
        { "PATTERN",          nullptr,     "name",               Watcher::none },
        { "MIDISEQUENCE",     nullptr,     "channelNumber",      rebuild },
        { "MIDISEQUENCE",     nullptr,     "ver",                Watcher::none },
        { "MIDISEQUENCE",     nullptr,     "v",                  rebuild },         // a bulk write of the notes
        { "MIDISEQUENCE",     nullptr,     "m",                  rebuild },
        { "MIDISEQUENCE",     nullptr,     "c",                  Watcher::none },
        { "GROOVE",           nullptr,     "current",            rebuild },
        { "TAKES",            nullptr,     "currentTake",        rebuild },
        { "SIDECHAINCONNECTION", nullptr,  "anything",           rebuild },
        { "AUTOMATIONSOURCE", nullptr,     "anything",           rebuild },
        { "CLICKTRACK",       nullptr,     "active",             Watcher::click | rebuild },
        { "CLICKTRACK",       nullptr,     "onlyRecording",      rebuild },
        { "CLICKTRACK",       nullptr,     "level",              Watcher::none },
        { "TEMPO",            nullptr,     "bpm",                rebuild | length },
        { "TIMESIG",          nullptr,     "numerator",          rebuild | length },
        { "FILTER",           nullptr,     "ignoreVca",          rebuild },
        { "FILTER",           nullptr,     "volume",             Watcher::none },
        { "MASTERVOLUME",     nullptr,     "fadeOutType",        rebuild },
        { "EDIT",             nullptr,     "fps",                Watcher::none },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + "@" + c.property);
        // Compares the whole set of flags, so a reaction too many fails just like a missing one.
        EXPECT_EQ (Watcher::getReactionToPropertyChange (node (c.type, c.clipType), c.property), c.expected);
    }
}

TEST (EditTreeWatcherRules, ChildrenComingAndGoingFollowTheTable)
{
    constexpr int rebuild = Watcher::rebuild, length = Watcher::length;

    struct Case { const char* parent; const char* child; const char* clipType; int expected; };

    // One table serves both directions, as the function under test does not ask whether the child
    // came or went. The clip type belongs to the child. A MIDI clip on a TRACK gives length,
    // rebuild and linkGroups; a marker clip on a MARKERTRACK gives the same without the rebuild.
    // An empty container can be harmless where its content is not: LOOPINFO in a CLIP gives none,
    // LOOPPOINTS in a LOOPINFO rebuilds.
    const Case cases[] =
    {
        { "MIDISEQUENCE",  "NOTE",          nullptr,  rebuild },
        { "TRACK",         "FILTER",        nullptr,  rebuild },
        { "RACKFILTER",    "FILTERINSTANCE", nullptr, rebuild },
        { "CLIP",          "LOOPINFO",      nullptr,  Watcher::none },
        { "LOOPINFO",      "LOOPPOINTS",    nullptr,  rebuild },
        { "PATTERNS",      "PATTERN",       nullptr,  Watcher::none },
        { "PATTERN",       "NOTE",          nullptr,  rebuild },
        { "TRACK",         "CLIP",          "midi",   length | rebuild | Watcher::linkGroups },
        { "MARKERTRACK",   "CLIP",          "marker", length | Watcher::linkGroups },
        { "EDIT",          "TRACK",         nullptr,  rebuild | length | Watcher::linkGroups },
        { "FOLDERTRACK",   "AUTOMATIONTRACK", nullptr, rebuild | length | Watcher::linkGroups },
        { "WARPMARKERS",   "WARPMARKER",    nullptr,  rebuild },
        { "TRACKCOMP",     "COMPSECTION",   nullptr,  rebuild },
        { "TEMPOSEQUENCE", "TIMESIG",       nullptr,  rebuild | length },
        { "AUXBUSNAMES",   "NAME",          nullptr,  Watcher::none },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parent) + " < " + c.child);
        EXPECT_EQ (Watcher::getReactionToChildAddedOrRemoved (node (c.parent), node (c.child, c.clipType)), c.expected);
    }
}

//==============================================================================
TEST_F (EditTreeWatching, AnyChangeOutsideTheViewAndSaveStampsCountsAsUnsaved)
{
    auto* um = &edit->getUndoManager();
    // A ValueTree is a handle to shared data, so changes made through this copy are changes to the
    // Edit's own view state.
    auto view = edit->state.getChildWithName (IDs::VIEWSTATE);

    struct Case { const char* name; std::function<void()> change; bool counts; };

    // The rows run in order on one Edit and their changes pile up. The row for a view node's
    // property relies on the row before it, which makes sure the view state has a child to change.
    // The save stamps are set together in one row, so a single one that counted would fail it.
    const Case cases[] =
    {
        { "a track renamed with undo",       [&] { track (0).state.setProperty (IDs::name, "Bass", um); }, true },
        { "a track muted without undo",      [&] { track (1).setMute (true); }, true },
        { "metadata without undo",           [&] { auto m = edit->getID3VorbisMetadata(); m.artist = "X"; edit->setID3VorbisMetadata (m); }, true },
        { "an aux bus named",                [&] { edit->setAuxBusName (2, "Reverb"); }, true },
        { "a note's colour",                 [&] { note().setProperty (IDs::c, 3, um); }, true },
        { "a plug-in change stamp",          [&] { edit->state.setProperty (IDs::lastPluginChange, 5, nullptr); }, true },
        { "a track moved",                   [&] { edit->state.moveChild (edit->state.indexOf (track (1).state), edit->state.indexOf (track (0).state), um); }, true },
        { "a view setting",                  [&] { edit->getViewState().markerMode = 2; }, false },
        { "punch in and out",                [&] { edit->recordPunchInOut = true; }, false },
        { "a node added to the view",        [&] { view.appendChild (juce::ValueTree ("VIEWHISTORY"), nullptr); }, false },
        { "a view node's property",          [&] { view.getChild (0).setProperty ("x", 1, nullptr); }, false },
        { "save stamps",                     [&] { edit->state.setProperty (IDs::appVersion, "Fervaline 9", nullptr);
                                                   edit->state.setProperty (IDs::modifiedBy, "someone", nullptr);
                                                   edit->state.setProperty (IDs::mediaId, "1234/4d", nullptr);
                                                   edit->state.setProperty (IDs::lastSignificantChange, "123", nullptr); }, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears the mark left by the row before; without this a row that must not count would
        // still see the earlier change.
        edit->resetChangedStatus();
        c.change();
        EXPECT_EQ (edit->hasChangedSinceSaved(), c.counts);
    }

    // The stamps count when they sit on another node than the EDIT's own.
    edit->resetChangedStatus();
    track (0).state.setProperty (IDs::appVersion, "x", nullptr);
    EXPECT_TRUE (edit->hasChangedSinceSaved());
}

TEST_F (EditTreeWatching, PlayingChangesRequestOneRebuildAndOthersNone)
{
    auto* um = &edit->getUndoManager();

    // Four changes that must not touch playback are made in a row before the one check, so a
    // request from any of them fails it.
    note().setProperty (IDs::c, 5, um);
    edit->recordPunchInOut = true;
    edit->getViewState().markerMode = 1;
    track (0).setName ("Lead");
    EXPECT_FALSE (edit->isGraphRebuildPending());

    // A burst of playing changes: one request, taken up on the next timer tick.
    note().setProperty (IDs::p, 62, um);
    // Pitch and tempo are both playing changes. No messages are pumped between them and the check,
    // so the request must already stand when the setter returns.
    edit->getTempoSequence().getTempo (0)->bpm = 90.0;
    EXPECT_TRUE (edit->isGraphRebuildPending());
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    EXPECT_TRUE (pumpUntil ([this] { return ! edit->isGraphRebuildPending(); }, 1000));

    // The first request has been taken up by now, so this shows that a later change can raise a
    // new one. The clip moves from 4 to 8.
    track (1).state.getChildWithName (IDs::CLIP).setProperty (IDs::start, 8.0, um);
    EXPECT_TRUE (edit->isGraphRebuildPending());
}

TEST_F (EditTreeWatching, TrackSwitchesReachTheAudibilityAndTheFreezeUpdate)
{
    ASSERT_TRUE (track (1).isAudibleCached());

    track (0).setSolo (true);       // no status update called: the watcher does it
    // Checked without pumping messages: the cached audibility must be up to date as soon as the
    // solo switch has been set.
    EXPECT_FALSE (track (1).isAudibleCached());
    EXPECT_TRUE (track (0).isAudibleCached());

    // Soloing a track must not ask for a freeze update, so nothing may be pending before the
    // frozen flags change.
    EXPECT_FALSE (edit->isFrozenTrackUpdatePending());
    track (0).state.setProperty (IDs::frozen, true, nullptr);
    // The flags are written straight to the state, past any setter of the track, so only the tree
    // change itself can start the update. It stays pending until messages are pumped.
    track (1).state.setProperty (IDs::frozen, true, nullptr);
    EXPECT_TRUE (edit->isFrozenTrackUpdatePending());
    EXPECT_TRUE (pumpUntil ([this] { return ! edit->isFrozenTrackUpdatePending(); }, 1000));
}

TEST_F (EditTreeWatching, SurfacesHearOfPunchClickAndEndToEnd)
{
    // Declared before the surface and therefore destroyed after it.
    ScopedFakeAudioCard card;
    auto* ecm = ExternalControllerManager::getInstance();
    ScopedRecordingSurface surface (*ecm);
    ecm->setCurrentEdit (&edit->getViewState(), nullptr);
    // Drops the calls recorded while the surface was attached and the Edit made current, so the
    // counts below start at zero.
    surface->clear();

    edit->recordPunchInOut = true;
    // Joining the recorded calls checks two things at once: a second call would lengthen the
    // string, and the 1 is the new state passed along.
    EXPECT_EQ (surface->callsTo ("punchInOutChanged").joinIntoString (","), "punchInOutChanged 1");

    edit->clickActive = true;
    EXPECT_EQ (surface->callsTo ("clickChanged").joinIntoString (","), "clickChanged 1");
    EXPECT_TRUE (edit->isGraphRebuildPending());
    EXPECT_TRUE (edit->hasChangedSinceSaved());

    // A full refresh (one bank of names each) follows a switch while stopped.
    edit->resetChangedStatus();
    // Flips the current value instead of setting a fixed one, so there is a real change whatever
    // the default is.
    edit->endToEnd = ! edit->endToEnd.get();
    EXPECT_EQ (surface->callsTo ("faderBankChanged").size(), 1);

    // While playing the transport keeps its context as it is.
    edit->getTransport().play (false);
    edit->endToEnd = ! edit->endToEnd.get();
    // The recorder was not cleared since the first flip, so a total still at 1 means that the flip
    // during playback sent nothing.
    EXPECT_EQ (surface->callsTo ("faderBankChanged").size(), 1);
    // Both flips came after the last reset, so this also shows that endToEnd does not count as an
    // unsaved change.
    EXPECT_FALSE (edit->hasChangedSinceSaved());
}

TEST_F (EditTreeWatching, LinkGroupsFollowClipsLinkIdsAndTracks)
{
    auto* um = &edit->getUndoManager();
    ProjectItemID group (juce::String ("1234/99"));
    // Lists the group's members as sorted text, so the checks do not depend on the order in which
    // the group holds its clips. An empty group gives an empty string.
    auto ids = [&]
    {
        juce::StringArray s;

        for (auto* c : edit->getClipsInLinkGroup (group))
            s.add (c->itemID.toString());

        s.sort (false);
        return s.joinIntoString (",");
    };

    EXPECT_EQ (ids(), "1234/11,1234/21");

    // Only the link id changes and the clip stays where it is: 1234/21 leaves the group and
    // 1234/11 remains.
    track (1).state.getChildWithName (IDs::CLIP).setProperty (IDs::linkId, "1234/98", um);
    EXPECT_EQ (ids(), "1234/11");

    // The clip is filled in before it joins the tree, so the watcher meets it complete with its
    // link id. These properties need no undo manager: undoing the append takes the whole node away
    // again.
    juce::ValueTree added (IDs::CLIP);
    added.setProperty (IDs::type, "midi", nullptr);
    added.setProperty (IDs::mediaId, "1234/31", nullptr);
    added.setProperty (IDs::length, 1.0, nullptr);
    added.setProperty (IDs::linkId, "1234/99", nullptr);
    track (1).state.appendChild (added, um);
    EXPECT_EQ (ids(), "1234/11,1234/31");

    // A whole track going takes its clips out of their groups.
    edit->state.removeChild (track (0).state, um);
    EXPECT_EQ (ids(), "1234/31");

    // Takes back the removed track, the added clip and the changed link id together, so 1234/11
    // and 1234/21 are in the group again and 1234/31 is gone.
    um->undo();     // all of the above was one step
    EXPECT_EQ (ids(), "1234/11,1234/21");
    // A default-constructed id stands for no group and must not gather the clips that have no link
    // id.
    EXPECT_TRUE (edit->getClipsInLinkGroup ({}).isEmpty());
}

TEST_F (EditTreeWatching, TrackStatusUpdatesComeOncePerBurst)
{
    auto* ecm = ExternalControllerManager::getInstance();
    ScopedRecordingSurface surface (*ecm);
    ecm->setCurrentEdit (&edit->getViewState(), nullptr);
    surface->clear();

    // Each resend tells the surface of both channel tracks.
    edit->triggerTrackStatusUpdate();
    // The second trigger comes before any message is delivered, so both must end in a single
    // resend.
    edit->triggerTrackStatusUpdate();
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (surface->callsTo ("updateSoloAndMute 0").size(), 1);

    edit->triggerTrackStatusUpdate();
    ASSERT_TRUE (deliverPendingMessages());
    // The recorder keeps its earlier call, so a total of 2 means one more resend: the first burst
    // must not block later ones.
    EXPECT_EQ (surface->callsTo ("updateSoloAndMute 0").size(), 2);
}

//==============================================================================
TEST_F (EditTest, FixUpsJustAfterLoadingAreForgottenButUndoableChangesStay)
{
    struct Case { const char* name; bool withUndo; bool changedAfterResetter; };

    for (auto c : { Case { "fix-up", false, false }, Case { "user's change", true, true } })
    {
        SCOPED_TRACE (c.name);
        auto edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 10, ProjectItemID (77, projectNumber),
                                            writeEditFile ("<EDIT><TRACK mediaId=\"1234/10\"/></EDIT>"));
        EXPECT_FALSE (edit->hasChangedSinceSaved());

        // The undo manager is the only thing that differs between the two rows, besides the
        // value's expected fate: a change without one is taken for a fix-up, a change with one for
        // the user's. Both count as unsaved at first.
        edit->state.setProperty ("someValue", 1, c.withUndo ? &edit->getUndoManager() : nullptr);
        EXPECT_TRUE (edit->hasChangedSinceSaved());

        // A fix-up is forgotten when the resetter has run; a user's change must outlast it.
        if (c.changedAfterResetter)
            pumpFor (300);
        else
            EXPECT_TRUE (pumpUntil ([&] { return ! edit->hasChangedSinceSaved(); }));

        EXPECT_EQ (edit->hasChangedSinceSaved(), c.changedAfterResetter);

        // Only once: later changes stay.
        edit->state.setProperty ("someValue", 2, nullptr);
        pumpFor (300);      // fixed: the change must outlast the resetter's interval
        EXPECT_TRUE (edit->hasChangedSinceSaved());
    }
}

TEST_F (EditTest, PluginChangesAreStampedAndReachTheirMirrorsOnce)
{
    auto edit = openMissing (0);
    pumpFor (250);      // past the change resetter (fixed: its end shows nothing)
    edit->resetChangedStatus();

    edit->restartPluginChangeTimer();
    EXPECT_FALSE (edit->state.hasProperty (IDs::lastPluginChange));
    // Taken before messages are pumped, so it cannot be later than the stamp, which the check
    // above showed is not written yet.
    auto before = juce::Time::currentTimeMillis();
    ASSERT_TRUE (pumpUntil ([&] { return edit->state.hasProperty (IDs::lastPluginChange); }, 2000));

    // Milliseconds since 1970 do not fit into an int, hence the 64-bit cast.
    auto stamp = static_cast<juce::int64> (edit->state[IDs::lastPluginChange]);
    EXPECT_GE (stamp, before);
    EXPECT_LE (stamp, juce::Time::currentTimeMillis());
    EXPECT_TRUE (edit->hasChangedSinceSaved());

    // The changed plug-in is held until the mirrors heard of it, then let go.
    auto* master = edit->getMasterVolumeFilter();
    // Compared with relative counts because others may hold references to the filter as well.
    auto count = master->getReferenceCount();
    edit->pluginChanged (*master);
    edit->pluginChanged (*master);
    // Two reports of the same plug-in add one reference, not two, so it is queued once.
    EXPECT_EQ (master->getReferenceCount(), count + 1);
    EXPECT_TRUE (pumpUntil ([&] { return master->getReferenceCount() == count; }, 2000));
}

namespace
{
    // An owner that destroys its callback while that callback is calling it. The callback finds
    // editFinishedLoading through its template argument, so the method's name and signature must
    // stay as they are.
    struct LoadWaiter
    {
        explicit LoadWaiter (Edit& e) : callback (std::make_unique<Edit::LoadFinishedCallback<LoadWaiter>> (*this, e)) {}

        void editFinishedLoading()
        {
            ++calls;
            callback.reset();       // owners may drop their callback from inside it
        }

        std::unique_ptr<Edit::LoadFinishedCallback<LoadWaiter>> callback;
        int calls = 0;
    };
}

TEST_F (EditTest, LoadFinishedCallbacksRunOnceAfterLoading)
{
    auto edit = openMissing (0);
    // Declared after the Edit, so the waiter and its callback are gone before the Edit they refer
    // to.
    LoadWaiter waiter (*edit);

    EXPECT_EQ (waiter.calls, 0);
    ASSERT_TRUE (pumpUntil ([&] { return waiter.calls > 0; }, 1000));
    pumpFor (50);       // fixed: no second call may come
    EXPECT_EQ (waiter.calls, 1);
    // The null pointer shows that the owner really dropped its callback from within the call.
    EXPECT_EQ (waiter.callback, nullptr);
}

TEST_F (EditTest, WritingAVersionOfAnUnchangedEditLeavesItUnchanged)
{
    // Files of older versions carry no id and another version stamp: the save adds them.
    for (auto* xml : { "<EDIT appVersion=\"Fervaline 1\"><TRACK mediaId=\"1234/10\"/></EDIT>",
                       "<EDIT appVersion=\"Fervaline 1\" modifiedBy=\"x\" mediaId=\"1234/4d\"><TRACK mediaId=\"1234/10\"/></EDIT>" })
    {
        SCOPED_TRACE (xml);
        auto edit = openEdit (xml);
        pumpFor (250);      // past the change resetter (fixed: its end shows nothing)
        // From here on, only the save itself could mark the Edit as changed. The stamps it writes
        // on the EDIT node are among the properties that do not count.
        edit->resetChangedStatus();

        ASSERT_TRUE (edit->saveTempVersion (true));
        EXPECT_FALSE (edit->hasChangedSinceSaved());
        // Clears the temp file away so that nothing is left behind for the next row or test.
        EXPECT_TRUE (edit->getTempVersionFile().deleteFile());
    }
}
