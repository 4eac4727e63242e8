/*
 * Drives the controller manager through recording surfaces and checks what it passes on to them,
 * such as joined refreshes, position reports, level changes and mute states, as well as the
 * extender settings and track colours it works out itself. Where an Edit is needed it is opened
 * first, then a recorder is added whose text log of calls the expectations read. The log is
 * cleared between steps, so a check sees only the calls of its own step. Work that depends on time
 * is reached by replacing the manager's clock or by pumping messages until a condition holds.
 */
#include "fervaline_ControlSurfaceTestSupport.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerEditTreeWatcher.h"
#include "fervaline_engine/model/tempo/fervaline_TimeText.h"
#include "fervaline_engine/utilities/fervaline_Identifiers.h"

#include <map>
#include <thread>

using namespace fervaline_engine;

namespace fervaline_test
{

class ControllerManagerTest  : public ControlSurfaceTest {};

//==============================================================================
TEST_F (ControllerManagerTest, RefreshRequestsAreJoinedIntoOnePerQuarterSecond)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (2).toXml());
    auto& s = addRecorder();
    juce::uint32 now = 100000;
    // The lambda holds a reference to the local variable, so adding to it moves the manager's
    // time. The clock has to be taken out again before the variable goes out of scope, which the
    // last line does.
    manager->setClockForTesting ([&now] { return now; });
    // One refresh reaches this single recorder as one faderBankChanged call, so the number of
    // those calls stands for the number of refreshes.
    auto refreshes = [&] { return s.callsTo ("faderBankChanged").size(); };

    manager->updateAllDevices();            // 0 ms: at once
    EXPECT_EQ (refreshes(), 1);

    now += 100;
    manager->updateAllDevices();            // 100 ms: the timer, for the 150 ms left
    now += 20;
    manager->updateAllDevices();            // 120 ms: already due
    EXPECT_EQ (refreshes(), 1);

    // 120 + 130 = 250 ms, the whole period on the replaced clock. The joined refresh still comes
    // from a real timer, so messages must be pumped before it can arrive.
    now += 130;
    ASSERT_TRUE (pumpUntil ([&] { return refreshes() == 2; }));
    pumpFor (400);                          // fixed: no third may come
    EXPECT_EQ (refreshes(), 2);

    // A request after the period refreshes at once again; one refresh is the three passes.
    now += 1000;
    s.clear();
    manager->updateAllDevices();
    EXPECT_EQ (refreshes(), 1);
    EXPECT_FALSE (s.callsTo ("clearParameter").isEmpty());
    EXPECT_EQ (s.callsTo ("clearMarker").size(), 4);
    manager->setClockForTesting ({});
}

TEST_F (ControllerManagerTest, ThePositionReportSplitsTheTimeInTheEditsFormat)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto& s = addRecorder();

    // The report is compared with the whole log, so a second call would fail the case as much as a
    // wrong number.
    struct Case { TimeDisplayFormat format; double time; const char* report; };
    // At 120 bpm 2.25 s is 4.5 beats, which is one bar of four and half a beat: bar 2, beat 1, 480
    // of 960 ticks. 3723.5 s is 1 h 2 min 3 s with 500 ms left, or 12 whole frames at 25 fps, the
    // half frame being dropped. The last two numbers mark the format: 1 0 for bars and beats, 0 1
    // for frames, 0 0 for milliseconds.
    const Case cases[] =
    {
        { TimeDisplayFormat::barsBeats, 0.0,    "timecodeChanged 1 1 0 0 1 0" },
        { TimeDisplayFormat::barsBeats, 2.25,   "timecodeChanged 2 1 480 0 1 0" },     // 120 bpm, 4/4
        { TimeDisplayFormat::millisecs, 3723.5, "timecodeChanged 1 2 3 500 0 0" },
        { TimeDisplayFormat::fps25,     3723.5, "timecodeChanged 1 2 3 12 0 1" },
        { TimeDisplayFormat::fps30,     0.1,    "timecodeChanged 0 0 0 3 0 1" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.report);
        edit->setTimecodeFormat (c.format);
        s.clear();
        manager->editPositionChanged (c.time, edit.get());
        EXPECT_EQ (s.calls.joinIntoString (","), c.report);
    }

    s.clear();
    // A position that comes without an Edit is dropped before it reaches a surface.
    manager->editPositionChanged (1.0, nullptr);
    EXPECT_TRUE (s.calls.isEmpty());
}

TEST_F (ControllerManagerTest, ExtenderSettingsAreReadInRange)
{
    // Unit 0 is the main unit and the extenders count from 1, so the result has count + 1 entries.
    // The text lists units in chain order, while the result gives the chain position for each
    // unit. With "1 2" and two extenders, unit 1 gets position 0, unit 2 gets 1 and the unlisted
    // unit 0 follows at 2, which reads { 2, 0, 1 }.
    struct Case { const char* indices; int count; juce::Array<int> positions; };
    const Case cases[] =
    {
        { "2 0 1 3",        1, { 0, 1 } },          // tokens above the count go
        { "0 1 2 3",        3, { 0, 1, 2, 3 } },
        { "3 2 1 0",        3, { 3, 2, 1, 0 } },
        { "x 1 -4 0 junk",  1, { 1, 0 } },          // tokens that are no number go too
        { "",               2, { 0, 1, 2 } },       // units left out follow in order
        { "1 2",            2, { 2, 0, 1 } },       // the main unit too
        { "1 1 0",          2, { 1, 0, 2 } },       // a repeated unit counts once
        { "03 1",           3, { 2, 1, 3, 0 } },
    };

    for (auto& c : cases)
        EXPECT_EQ (ExternalControllerManager::getXTChainPositions (c.indices, c.count), c.positions) << c.indices;

    struct Stored { int value, read; };
    // A stored count is brought into the range 0 to 3 when it is read: -2 gives 0 and 9 gives 3.
    const Stored counts[] = { { -2, 0 }, { 9, 3 }, { 2, 2 } };

    for (auto& c : counts)
    {
        GlobalFunctions::setSettingValue (SettingKeys::xtCount, c.value);
        EXPECT_EQ (manager->getXTCount(), c.read) << c.value;
    }
}

TEST_F (ControllerManagerTest, ExtendersAreAddedAfterTheOthersAndTheLastOnesGoFirst)
{
    // Stand-ins for the Mackie types: the MCU and its extenders are recorders by name.
    std::map<juce::String, int> chainPositions;
    ExternalControllerManager::MackieTypes types;
    types.createMcu = [this] { return std::make_unique<RecordingControlSurface> (*manager, "MCU"); };
    // The index counts from zero while the name counts from one, so index 0 makes "XT #1".
    types.createExtender = [this] (int index) { return std::make_unique<RecordingControlSurface> (*manager, "XT #" + juce::String (index + 1)); };
    // Both tests go by the description, so they must agree with the names given in the two create
    // functions. "Pads" matches neither and is treated as an ordinary controller.
    types.isMcu = [] (const ControlSurface& s) { return s.deviceDescription == "MCU"; };
    types.isExtender = [] (const ControlSurface& s) { return s.deviceDescription.startsWith ("XT #"); };
    types.setChainPosition = [&chainPositions] (ControlSurface& s, int position) { chainPositions[s.deviceDescription] = position; };

    // "xtIndices" holding "2 0 1 3" with one extender: the MCU first in the chain, then XT #1.
    GlobalFunctions::setSettingValue (SettingKeys::xtCount, 1);
    GlobalFunctions::setSettingValue (SettingKeys::xtIndices, "2 0 1 3");
    // The count, the order and the types must all be in place before initialise, which makes the
    // controllers from them.
    manager->setMackieTypes (types);
    manager->initialise();
    ASSERT_TRUE (manager->createCustomController ("Pads"));
    EXPECT_EQ (manager->getAllControllerNames().joinIntoString (","), "MCU,XT #1,Pads");
    EXPECT_EQ (chainPositions["MCU"], 0);
    EXPECT_EQ (chainPositions["XT #1"], 1);

    // "Pads" is already in the list, so the two new extenders have to be inserted before it. With
    // three extenders the whole of "2 0 1 3" counts, and unit 3 comes last, at position 3.
    manager->setXTCount (3);
    EXPECT_EQ (manager->getAllControllerNames().joinIntoString (","), "MCU,XT #1,XT #2,XT #3,Pads");
    EXPECT_EQ (chainPositions["XT #3"], 3);

    // Down to one: the controllers at positions 3 and 2 go.
    manager->setXTCount (1);
    EXPECT_EQ (manager->getAllControllerNames().joinIntoString (","), "MCU,XT #1,Pads");
    EXPECT_EQ (manager->getXTCount(), 1);

    // Without the MCU first the count stays.
    manager->deleteController (manager->getControllers()[0]);
    manager->setXTCount (2);
    EXPECT_EQ (manager->getXTCount(), 1);
    // The position hook refers to the local map, so the hooks are replaced with empty ones before
    // the map is destroyed.
    manager->setMackieTypes ({});
}

TEST_F (ControllerManagerTest, LevelChangesFromAnyThreadReachTheSurfacesOnTheWatchersTick)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (2).toXml());
    auto& s = addRecorder();
    // The watcher belongs to the manager and lives only as long as the Edit is followed, so this
    // pointer must not be used after the current Edit is cleared below.
    auto* watcher = manager->getEditTreeWatcher();
    ASSERT_NE (watcher, nullptr);
    // A ValueTree is a handle to shared data, so writing through this copy changes the filter's
    // own state and calls its listeners.
    auto filterState = audioTrack (1)->getVolumeAndPanFilter()->state;

    // The property callback runs on the changing thread and only queues (once per tree).
    std::thread automation ([&]
    {
        filterState.setProperty (IDs::volume, 0.5f, nullptr);
        filterState.setProperty (IDs::pan, -0.25f, nullptr);
    });

    // The thread is joined before messages are pumped, so both changes are queued and none has
    // been delivered yet. Two properties of one tree make a single pending entry.
    automation.join();
    EXPECT_EQ (watcher->getNumPendingFilters(), 1);
    EXPECT_TRUE (s.callsTo ("moveFader").isEmpty());

    // The fader is sent before the pan pot, so once the pan call is in the log the fader call is
    // there too.
    ASSERT_TRUE (pumpUntil ([&] { return ! s.callsTo ("movePanPot").isEmpty(); }));
    EXPECT_EQ (s.calls.joinIntoString (","), "moveFader 1 0.500,movePanPot 1 -0.250");
    EXPECT_EQ (watcher->getNumPendingFilters(), 0);

    // The master's level goes to the master faders.
    s.clear();
    edit->getMasterVolumeFilter()->setVolumeDb (-6.0f);
    // Delivers the queue at once instead of waiting for the next tick.
    watcher->flushPendingChanges();
    ASSERT_EQ (s.callsTo ("moveMasterLevelFader").size(), 1);
    // A total of one call shows that the master's change was not also sent as a track fader move.
    EXPECT_EQ (s.calls.size(), 1);

    // The watcher follows the Edit and goes with it.
    manager->setCurrentEdit (nullptr, nullptr);
    EXPECT_EQ (manager->getEditTreeWatcher(), nullptr);
}

TEST_F (ControllerManagerTest, StatesSetThroughAFolderBlinkAndTheOthersStay)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).withExtraTrackXml (
                        "<FOLDERTRACK mediaId=\"1234/900\" name=\"Group\" mute=\"1\">"
                        "<TRACK mediaId=\"1234/901\" name=\"Inside\"><FILTER type=\"volume\"/></TRACK></FOLDERTRACK>").toXml());
    auto& s = addRecorder();
    // The plain track, the folder and the track inside it each take a channel.
    ASSERT_EQ (manager->getNumChannelTracks(), 3);
    auto inside = manager->getChannelForTrack (edit->findTrackForID (ProjectItemID ("1234/901")));
    ASSERT_GE (inside, 0);

    manager->sendSoloAndMuteStates (false);
    EXPECT_EQ (s.callsTo ("updateSoloAndMute").size(), 3);

    // The blink timer resends only the track muted through its folder, flipping the phase.
    s.clear();
    // The prefix fixes the channel and the state but stops before the rest of the call, where the
    // blink phase may differ.
    const auto prefix = "updateSoloAndMute " + juce::String (inside) + " 16 ";
    ASSERT_TRUE (pumpUntil ([&] { return s.calls.size() >= 2; }, 4000));
    EXPECT_TRUE (s.calls[0].startsWith (prefix));
    EXPECT_TRUE (s.calls[1].startsWith (prefix));
    EXPECT_NE (s.calls[0], s.calls[1]);

    // A call for either of the other two channels would break the prefix, so this also shows that
    // they were not resent.
    for (auto& c : s.calls)
        EXPECT_TRUE (c.startsWith (prefix)) << c;
}

TEST_F (ControllerManagerTest, ColouringLaysEachShowingControllersColourOverTheTrack)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (4).toXml());
    auto& first = addRecorder ("First", 2);
    auto& second = addRecorder ("Second", 2);
    first.controller->setShowSelection (true);
    first.controller->setSelectionColour (juce::Colours::blue);
    second.controller->setShowSelection (true);
    second.controller->setSelectionColour (juce::Colours::yellow);
    // The first bank covers tracks 0 and 1, and moving the second by one makes it cover 1 and 2.
    // Track 1 is therefore shown by both and track 3 by neither.
    second.changeFaderBank (1);

    // The manager takes an index into the Edit's full track list, which need not be the same as
    // the number among the audio tracks.
    auto index = [&] (int track) { return audioTrack (track)->getIndexInEditTrackList(); };

    EXPECT_EQ (manager->getTrackColour (index (0)), juce::Colours::blue);
    // The order of the controllers matters: the later one's colour goes on top at 0.8 alpha, so
    // yellow dominates over blue.
    EXPECT_EQ (manager->getTrackColour (index (1)), juce::Colours::blue.overlaidWith (juce::Colours::yellow.withAlpha (0.8f)));
    EXPECT_EQ (manager->getTrackColour (index (2)), juce::Colours::yellow);
    EXPECT_EQ (manager->getTrackColour (index (3)), juce::Colour());
    EXPECT_TRUE (manager->shouldTrackBeColoured (index (2)));
    EXPECT_FALSE (manager->shouldTrackBeColoured (index (3)));

    // Showing the selection is still switched on for this controller, but a disabled one adds no
    // colour. Track 0 had only this one, so it falls back to the transparent default.
    first.controller->setEnabled (false);
    EXPECT_EQ (manager->getTrackColour (index (0)), juce::Colour());
}

} // namespace fervaline_test
