/*
 * Checks which kinds of deferred work a change to the edit or the view marks in the window's tree
 * watcher, and that an update then handles them. A test opens a small edit, changes a value tree
 * or a view property, reads the pending kinds and then lets the update run. Marks pile up until
 * that update, so tests call update() first to clear what opening the edit or an earlier step left
 * behind. Counters and the list of last handled kinds show how often, and in which order, the work
 * was done.
 */
#include "EditWindowTestFixture.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;
using Kind = StripWindow::TreeWatcher::Kind;

namespace
{
    // Track a1 stands alone with clip c1, while track a2 with clip c2 sits in folder f2 inside
    // folder f1. One edit thus covers a clip with no folder above it and a clip with two.
    juce::String watchedEdit()
    {
        return "<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/><TIMESIG numerator=\"4\" denominator=\"4\" startBeat=\"0\"/></TEMPOSEQUENCE>"
               "<MASTERVOLUME><FILTER type=\"volume\" volume=\"0.5\"/></MASTERVOLUME>"
               + EditWindowTest::track ("a1", EditWindowTest::clip (1.0, 2.0, "c1"))
               + EditWindowTest::folder ("f1", EditWindowTest::folder ("f2", EditWindowTest::track ("a2", EditWindowTest::clip (0.0, 1.0, "c2"))))
               + "</EDIT>";
    }

    // Searches depth first and tests a node before its children, so the root itself can be the
    // answer and the first match in document order wins. An empty name matches any node of the
    // type. Without a match the result is an invalid tree.
    juce::ValueTree find (const juce::ValueTree& root, const juce::Identifier& type, const juce::String& name = {})
    {
        if (root.hasType (type) && (name.isEmpty() || root[IDs::name].toString() == name))
            return root;

        for (auto c : root)
            if (auto found = find (c, type, name); found.isValid())
                return found;

        return {};
    }
}

class StripWindowTreeWatcherTest  : public EditWindowTest
{
protected:
    StripWindow::TreeWatcher& watcher() const   { return window->getTreeWatcher(); }

    // Collects the kinds by rising enum value, so expected lists must be written in that order
    // too: vectors are compared element by element, and { markers, timeRange } would not equal {
    // timeRange, markers }.
    std::vector<Kind> pendingKinds() const
    {
        std::vector<Kind> kinds;

        for (int i = 0; i < Kind::numKinds; ++i)
            if (watcher().isPending ((Kind) i))
                kinds.push_back ((Kind) i);

        return kinds;
    }
};

//==============================================================================
TEST_F (StripWindowTreeWatcherTest, EachChangeMarksTheKindsOfItsTable)
{
    open (watchedEdit());
    auto state = edit->state;
    auto viewTree = view().state;
    // A ValueTree is a handle to a shared node, so this one still refers to the same track after
    // the "track name" case has renamed it. A new search for "a1" would then fail.
    auto trackTree = find (state, IDs::TRACK, "a1");
    auto clipTree = find (trackTree, IDs::CLIP);
    auto masterFilter = find (find (state, IDs::MASTERVOLUME), IDs::FILTER);
    auto tempo = find (state, IDs::TEMPO);
    ASSERT_TRUE (trackTree.isValid() && clipTree.isValid() && masterFilter.isValid() && tempo.isValid());

    struct Case
    {
        const char* name;
        juce::ValueTree tree;
        juce::Identifier property;
        juce::var value;
        std::vector<Kind> kinds;
    };

    // The cases run in order on one edit and their changes stay in place: the minimal transport
    // bar is tried with the controls already hidden by the row above it. A value must differ from
    // the one the tree holds, because ValueTree reports no change when a property is set to an
    // equal value. An empty list says only that nothing waits for the update; the rows named "at
    // once" have their effect outside it.
    const Case cases[] = {
        { "side panels shown",      viewTree,     IDs::sidePanelsShown, false, { Kind::panelsShown, Kind::trackLayout, Kind::markers } },
        { "side panels width",      viewTree,     IDs::sidePanelsWidth, 0.5, { Kind::panelsLayout, Kind::trackLayout } },
        { "marker mode",            viewTree,     IDs::markerMode, 2, { Kind::panelsLayout, Kind::trackLayout, Kind::timeRange } },
        { "track top",              viewTree,     IDs::tracktop, -10.0, { Kind::trackLayout } },
        { "panel count",            viewTree,     IDs::sidePanelsCount, 2, { Kind::panelsCount } },
        { "view left",              viewTree,     IDs::viewleft, 1.0, { Kind::timeRange } },
        { "cursor",                 viewTree,     IDs::cursorpos, 3.0, { Kind::markers } },
        { "mark out",               viewTree,     IDs::markOut, 4.0, { Kind::markers } },
        { "filters shown",          viewTree,     IDs::filtersVisible, false, { Kind::filtersVisible } },
        { "inputs shown",           viewTree,     IDs::inputsVisible, false, { Kind::inputsVisible } },
        { "tags shown",             viewTree,     IDs::showTaggedTracks, true, { Kind::trackList } },
        { "controls shown",         viewTree,     IDs::controlsVisible, false, { Kind::controlsVisible } },
        { "minimal bar, controls hidden", viewTree, IDs::minimalTransportBar, true, {} },
        { "an unknown view property", viewTree,   "somethingElse", 1, {} },
        { "clip start",             clipTree,     IDs::start, 1.5, { Kind::timeRange } },
        { "clip colour (at once)",  clipTree,     IDs::colour, "ff00ff00", {} },
        { "track mute",             trackTree,    IDs::mute, true, { Kind::muteSolo } },
        { "track height",           trackTree,    IDs::height, 80.0, { Kind::trackLayout } },
        { "track name",             trackTree,    IDs::name, "renamed", { Kind::trackLayout, Kind::trackList } },
        { "track hidden",           trackTree,    IDs::hidden, true, { Kind::trackList } },
        { "track input",            trackTree,    IDs::inputDevice2, "in", { Kind::inputDevices } },
        { "tempo",                  tempo,        "bpm", 100.0, { Kind::timeRange, Kind::markers } },
        { "master volume",          masterFilter, IDs::volume, 0.7, { Kind::masterVolume } },
        { "a master fade (at once)", find (state, IDs::MASTERVOLUME), IDs::fadeIn, 1.0, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears the marks of the previous case, which would otherwise show up in this one's list.
        update();
        // The case is const and setProperty is not, so it is called on a copy of the handle. The
        // copy shares the node, so the open edit itself changes.
        juce::ValueTree (c.tree).setProperty (c.property, c.value, nullptr);
        EXPECT_EQ (pendingKinds(), c.kinds);
    }

    update();
    EXPECT_GE (watcher().getNumImmediateRepaints(), 1);   // the clip colour
}

TEST_F (StripWindowTreeWatcherTest, ChildrenAddedOrRemovedMarkWhatTheyChange)
{
    open (watchedEdit());
    auto state = edit->state;
    auto trackTree = find (state, IDs::TRACK, "a1");
    auto clipTree = find (trackTree, IDs::CLIP);

    struct Case { const char* name; juce::ValueTree parent; juce::Identifier childType; std::vector<Kind> kinds; };

    // The children are bare nodes without properties, so only their type and parent decide the
    // marks. The same FILTER marks trackList under the track but nothing under the clip, although
    // that clip lies inside the track.
    const Case cases[] = {
        { "a plug-in on a track",       trackTree, IDs::FILTER, { Kind::trackList } },
        { "a plug-in on a clip",        clipTree,  IDs::FILTER, {} },
        { "a rack on a track",          trackTree, IDs::RACKFILTER, { Kind::trackList } },
        { "an LFO",                     trackTree, IDs::LFO, { Kind::trackList, Kind::lfos } },
        { "a tempo change",             find (state, IDs::TEMPOSEQUENCE), IDs::TEMPO, { Kind::timeRange, Kind::markers } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        update();
        juce::ValueTree child (c.childType);
        juce::ValueTree (c.parent).appendChild (child, nullptr);
        EXPECT_EQ (pendingKinds(), c.kinds);
        // Without this update the marks from adding would still be pending, and the check after
        // the removal would pass even if removing marked nothing.
        update();
        juce::ValueTree (c.parent).removeChild (child, nullptr);
        EXPECT_EQ (pendingKinds(), c.kinds) << "removed";
    }
}

TEST_F (StripWindowTreeWatcherTest, ABurstOfChangesIsOneUpdatePerKindInTheTablesOrder)
{
    auto& w = open (watchedEdit());
    update();
    auto before = w.getNumVisibleRangeChanges();

    for (int i = 1; i <= 10; ++i)
        view().viewLeft = i * 0.1;

    // This change comes last, yet its panelsShown is expected first below: handling follows the
    // order of the kinds, not the order of the changes.
    view().sidePanelsShown = false;
    EXPECT_EQ (w.getNumVisibleRangeChanges(), before);   // nothing until the update

    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (w.getNumVisibleRangeChanges(), before + 1);
    // The union of both changes: sidePanelsShown gives panelsShown, trackLayout and markers, and
    // the ten viewLeft changes give a single timeRange.
    EXPECT_EQ (watcher().getLastHandledKinds(),
               (std::vector<Kind> { Kind::panelsShown, Kind::trackLayout, Kind::timeRange, Kind::markers }));
    EXPECT_FALSE (watcher().isAnyPending());
}

TEST_F (StripWindowTreeWatcherTest, MutingAClipQueuesEveryFolderAboveItOnce)
{
    open (watchedEdit());
    update();
    auto clip2 = find (find (edit->state, IDs::TRACK, "a2"), IDs::CLIP);

    // The clip ends up unmuted, but both changes count on their way up through f2 and f1. The
    // expected size of 2, not 4, shows that a folder already queued is not added again.
    clip2.setProperty (IDs::mute, true, nullptr);
    clip2.setProperty (IDs::mute, false, nullptr);

    auto queued = watcher().getQueuedFolders();
    ASSERT_EQ (queued.size(), 2u);
    // The nearest folder is queued first and the outer one after it.
    EXPECT_EQ (queued[0][IDs::name].toString(), "f2");
    EXPECT_EQ (queued[1][IDs::name].toString(), "f1");

    auto handled = watcher().getNumTimesHandled (Kind::folderLanes);
    update();
    // Two queued folders are one handling of the kind, so the count rises by 1.
    EXPECT_EQ (watcher().getNumTimesHandled (Kind::folderLanes), handled + 1);
    EXPECT_TRUE (watcher().getQueuedFolders().empty());

    // A clip outside any folder queues nothing.
    find (find (edit->state, IDs::TRACK, "a1"), IDs::CLIP).setProperty (IDs::mute, true, nullptr);
    EXPECT_TRUE (watcher().getQueuedFolders().empty());
    EXPECT_FALSE (watcher().isPending (Kind::folderLanes));
}

TEST_F (StripWindowTreeWatcherTest, InputDisplaysRefreshOnceWhenADeviceComesAndOnRequest)
{
    auto& w = open (watchedEdit());
    update();
    // This may add the DEVICESEX node, which is a change in itself, so an update settles it before
    // the count is taken.
    auto devices = edit->state.getOrCreateChildWithName (IDs::DEVICESEX, nullptr);
    update();
    auto handled = watcher().getNumTimesHandled (Kind::inputDevices);

    devices.appendChild (juce::ValueTree (IDs::INPUTDEVICE), nullptr);
    update();
    EXPECT_EQ (watcher().getNumTimesHandled (Kind::inputDevices), handled + 1);

    // A change of the view alone must leave the input displays as they are.
    view().viewLeft = 2.0;
    update();
    EXPECT_EQ (watcher().getNumTimesHandled (Kind::inputDevices), handled + 1);

    // Requests only mark their kinds; the count reaches handled + 2 with the update further down.
    w.requestInputDisplayUpdate();
    watcher().requestTrackViewRebuild();
    EXPECT_TRUE (watcher().isPending (Kind::inputDevices));
    EXPECT_TRUE (watcher().isPending (Kind::trackList));
    update();
    EXPECT_EQ (watcher().getNumTimesHandled (Kind::inputDevices), handled + 2);
}

TEST_F (StripWindowTreeWatcherTest, TheCursorLineFollowsCursorPosThroughTheMarkersKind)
{
    auto& w = open (watchedEdit());
    view().cursorPosition = 2.0;
    // Settles the line at 2 s, so that the first previousX below is a position already laid out.
    update();
    // As the transport moves the position while playing, the line moves with each update.
    for (double t : { 3.0, 4.0, 5.0 })
    {
        SCOPED_TRACE (t);
        auto previousX = w.getCursor().getX();
        view().cursorPosition = t;
        EXPECT_EQ (w.getCursor().getX(), previousX) << "moves only in the update";
        update();
        // The view spans 10 s from 0, and the component starts 2 pixels left of the time it shows.
        // With a time bar at x 100 and 1000 wide, 3 s would give 100 + 300 - 2 = 398.
        EXPECT_EQ (w.getCursor().getX(), juce::roundToInt (w.getTimeBar().getX() + t * w.getTimeBar().getWidth() / 10.0) - 2);
    }
}
