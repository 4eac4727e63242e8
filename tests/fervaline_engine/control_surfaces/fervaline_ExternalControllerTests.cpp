/*
 * Drives external controllers from both ends: an Edit and its selection on one side, and a
 * recording surface that notes each call as text on the other. Calls such as userMovedFader act on
 * the Edit directly, while changes of the Edit or the selection come back through the message
 * loop, which is why many checks pump until a call or state shows up. MIDI travels from a sending
 * thread into the controller's bounded queue and reaches the surface when the loop is pumped.
 * Surfaces belong to the manager, so a reference from addRecorder() ends when its controller is
 * deleted. Tests that need the application's current Edit or a global setting put these back at
 * their end.
 */
#include "fervaline_ControlSurfaceTestSupport.h"
#include "support/fervaline_LogCapture.h"
#include "../plugins/fervaline_PluginTestSupport.h"
#include "../playback/fervaline_TransportTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_MarkerManager.h"
#include "fervaline_engine/model/clips/fervaline_MarkerClip.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/plugins/fervaline_AuxSendFilter.h"
#include "fervaline_engine/plugins/fervaline_FilterManager.h"
#include "fervaline_engine/plugins/vst/fervaline_VSTPlugin.h"
#include "../plugins/vst/fervaline_TestPluginBundles.h"

#include <thread>

using namespace fervaline_engine;

namespace fervaline_test
{

// Adds nothing of its own: the manager, the ports, the "Keys" input, the selection and the Edit
// come from the shared fixture.
class ExternalControllerTest  : public ControlSurfaceTest {};

//==============================================================================
TEST_F (ExternalControllerTest, AFullRefreshTellsEveryChannelThenTheTransportInOrder)
{
    openSurfaceEdit (SurfaceTestEdit().withNames ({ "Drum Overheads" }).toXml());
    audioTrack (0)->setSolo (true);
    auto& s = addRecorder ("Recorder", 2);
    selection->selectOnly (audioTrack (0));
    // Adding the surface and selecting the track may already have sent calls. They are dropped so
    // that index 0 is the first call of the refresh.
    s.clear();

    s.controller->updateDeviceState();

    // Channel 0 has the track, channel 1 none: the 0 dB position, no lights, not selected.
    juce::StringArray expected {
        "moveFader 0 0.741", "movePanPot 0 0.000", "updateSoloAndMute 0 1 1", "channelLevelChanged 0 0.000", "trackSelectionChanged 0 1",
        "moveFader 1 0.741", "movePanPot 1 0.000", "updateSoloAndMute 1 0 0", "channelLevelChanged 1 0.000", "trackSelectionChanged 1 0",
        "soloCountChanged 1" };

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (s.calls[i], expected[i]) << i;

    // The list above fills calls 0 to 10, so the master fader is call 11. Just its name is
    // compared, not its level.
    EXPECT_TRUE (s.calls[11].startsWith ("moveMasterLevelFader "));
    // Names are shortened for the display, here to "Drm Ov". The text after the bar belongs to
    // channel 1 and is empty because that channel has no track.
    EXPECT_EQ (s.calls[12], "faderBankChanged 0 Drm Ov|");
    // Compares the order of the remaining calls without their values. The two channels have no
    // sends, so clearAux comes once for each.
    EXPECT_EQ (s.describeOrder().fromFirstOccurrenceOf ("faderBankChanged, ", false, false),
               "playStateChanged, recordStateChanged, automationReadModeChanged, automationWriteModeChanged, "
               "snapChanged, loopChanged, clickChanged, punchInOutChanged, midiTimecodeSyncChanged, masterLevelsChanged, "
               "trackRecordEnabled, auxBankChanged, clearAux x2, updateMiscFeatures");

    // Without an Edit nothing is sent.
    manager->setCurrentEdit (nullptr, nullptr);
    // Emptied after the Edit is detached, so that only the three calls below could fill it again.
    s.clear();
    s.controller->updateDeviceState();
    s.controller->updateMarkers();
    s.controller->changeFaderBank (1, true);
    EXPECT_TRUE (s.calls.isEmpty()) << s.calls.joinIntoString ("\n");
}

TEST_F (ExternalControllerTest, FaderBankMovesStopAtTheLastFullBank)
{
    struct Case { int tracks, start; };
    // The default surface shows eight channels, so 10 tracks stop at 10 - 8 = 2, and 5 tracks give
    // 0 instead of -3. With 300 tracks a start of 200 would still leave a full bank, but the start
    // itself ends at 127.
    const Case cases[] = { { 300, 127 }, { 10, 2 }, { 5, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.tracks);
        openSurfaceEdit (SurfaceTestEdit().withTracks (c.tracks).withoutVolumePlugins().toXml());
        auto& s = addRecorder (juce::String (c.tracks));

        s.changeFaderBank (200);
        EXPECT_EQ (s.controller->getChannelStart(), c.start);
        EXPECT_EQ (s.callsTo ("faderBankChanged")[0].upToLastOccurrenceOf (" ", false, false),
                   "faderBankChanged " + juce::String (c.start));

        // Far more than any start reached here, so the lower end is tested: the start stops at 0
        // and does not go negative.
        s.changeFaderBank (-1000);
        EXPECT_EQ (s.controller->getChannelStart(), 0);
        // The next round opens another Edit and adds its own surface; the reference s is dead from
        // here.
        manager->deleteController (s.controller);
    }
}

TEST_F (ExternalControllerTest, AFollowingSurfaceSelectsTheFirstTrackOfItsBankAndFollowsSelections)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (4).toXml());
    auto& s = addRecorder ("Strip", 1);
    s.followsTrackSelection = true;

    // One channel wide, so moving by two puts track index 2 on the strip. The surface follows the
    // selection, and that track becomes the single selected one at once, without pumping.
    s.changeFaderBank (2);
    EXPECT_TRUE (selection->isSelected (audioTrack (2)));
    EXPECT_EQ (selection->getNumObjectsSelected(), 1);

    // Selecting a track moves the bank to it.
    selection->selectOnly (audioTrack (1));
    // In this direction the change reaches the controller through the message loop, so the bank
    // start is waited for.
    ASSERT_TRUE (pumpUntil ([&] { return s.controller->getChannelStart() == 1; }));
}

TEST_F (ExternalControllerTest, AuxBanksStayBetweenMinusOneAndSeven)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto surface = std::make_unique<RecordingControlSurface> (*manager, "Sends");
    // Set before the surface is handed over, because the controller already has its starting bank
    // when addController() returns.
    surface->startsOnAuxBankZero = true;
    auto* c = manager->addController (std::move (surface));
    auto& s = *dynamic_cast<RecordingControlSurface*> (c->getSurface());
    EXPECT_EQ (c->getAuxBank(), 0);

    s.clear();
    // From bank 0 this asks for -5 and ends at -1; the next step asks for -1 + 20 = 19 and ends at
    // 7. The surface is told the bank that was reached, not the one asked for.
    s.changeAuxBank (-5);
    EXPECT_EQ (c->getAuxBank(), -1);
    s.changeAuxBank (20);
    EXPECT_EQ (c->getAuxBank(), 7);
    EXPECT_EQ (s.callsTo ("auxBankChanged").joinIntoString (","), "auxBankChanged -1,auxBankChanged 7");

    // Without the flag a controller starts at -1, the bank that means the first send of any bus.
    EXPECT_EQ (addRecorder ("Plain").controller->getAuxBank(), -1);
}

// Each channel shows its track's send on the aux bank (-1: the first send of any bus), and the
// surface moves and mutes that send; a send whose stored bus no longer exists counts as the last
// bus. Levels the surface sets come back to it through the Edit's tree.
TEST_F (ExternalControllerTest, SurfacesShowMoveAndMuteTheSendsOfTheirAuxBank)
{
    const juce::String volume ("<FILTER type=\"volume\"/>");
    // Track 1 gets a send on bus 2 followed by one on bus 0, track 2 gets none, and track 3 gets
    // one on bus 40, which does not exist. The order on track 1 matters: bank -1 has to find bus 2
    // there, not the lowest bus.
    openSurfaceEdit (SurfaceTestEdit().withTracks (3).toXml()
                        .replace ("name=\"Track 1\">" + volume, "name=\"Track 1\">" + volume
                                    + "<FILTER type=\"auxsend\" busNum=\"2\" auxSendSliderPos=\"0.5\"/><FILTER type=\"auxsend\" busNum=\"0\"/>")
                        .replace ("name=\"Track 3\">" + volume, "name=\"Track 3\">" + volume + "<FILTER type=\"auxsend\" busNum=\"40\"/>"));
    auto& s = addRecorder ("Sends", 3);
    auto* onBusZero = audioTrack (0)->getAuxSendPlugin (0);
    ASSERT_NE (onBusZero, nullptr);
    EXPECT_EQ (audioTrack (0)->getAuxSendPlugin (-1)->getBusNumber(), 2);
    EXPECT_EQ (audioTrack (0)->getAuxSendPlugin (5), nullptr);

    // Returns the last three aux calls, one for each channel of this surface. Older calls stay in
    // the list, since it is not cleared between the bank changes; jmax keeps the start index at 0
    // when there are fewer than three.
    auto shown = [&]
    {
        juce::StringArray calls;

        for (auto& c : s.calls)
            if (c.startsWith ("moveAux ") || c.startsWith ("clearAux "))
                calls.add (c);

        return calls.joinIntoString (",", juce::jmax (0, calls.size() - 3));
    };

    s.controller->updateAuxes();
    // Labels count from one, so bus 2 reads "Bus #3". Bus 40 is taken as the last bus and appears
    // as number 16, in a shortened label. The send without a stored position sits at 0.741, the 0
    // dB position.
    EXPECT_EQ (shown(), "moveAux 0 \"Bus #3\" 0.500,clearAux 1,moveAux 2 \"Bs #16\" 0.741");
    s.changeAuxBank (1);
    // Bank 0 finds the second send of track 1. The send of track 3 is on the last bus, so its
    // channel is cleared here although bank -1 showed it.
    EXPECT_EQ (shown(), "moveAux 0 \"Bus #1\" 0.741,clearAux 1,clearAux 2");
    s.changeAuxBank (6);
    EXPECT_EQ (shown(), "clearAux 0,clearAux 1,clearAux 2");
    s.changeAuxBank (-6);
    ASSERT_EQ (s.controller->getAuxBank(), 0);

    // Moves: the -100 dB floor, and what the surface set comes back to it.
    struct Move { float position, stored; };
    const Move moves[] = { { 0.3f, 0.3f }, { -0.2f, 0.0f }, { 0.0051f, 0.0051f },    // -99.6 dB stays
                           { 0.0049f, 0.0f }, { 1.0f, 1.0f } };                       // -100.4 dB does not

    for (auto& m : moves)
    {
        SCOPED_TRACE (m.position);
        // Without this, a matching call from an earlier move could satisfy the wait below.
        s.clear();
        s.userMovedAux (0, m.position);
        // The send changes before the call returns; only the report back to the surface has to be
        // waited for.
        EXPECT_FLOAT_EQ (onBusZero->sendLevel->getCurrentValue(), m.stored);
        EXPECT_TRUE (pumpUntil ([&] { return s.callsTo ("moveAux 0").contains ("moveAux 0 \"Bus #1\" " + juce::String (m.stored, 3)); }));
    }

    // Mutes: a send above -90 dB is muted and comes back at its level; one at or below it is
    // unmuted (to 0 dB when it has no level to go back to).
    onBusZero->setGainDb (-6.0f);
    s.toggleAuxMute (0);
    EXPECT_TRUE (onBusZero->isMuted());
    // Muting is done by taking the level itself to 0, so the old level has to be remembered for
    // the next toggle to bring it back.
    EXPECT_FLOAT_EQ (onBusZero->sendLevel->getCurrentValue(), 0.0f);
    s.toggleAuxMute (0);
    EXPECT_NEAR (onBusZero->getGainDb(), -6.0f, 0.01f);

    // Track 3's send (on bank -1) first at -85 dB, then at -95 dB: the second comes back to the
    // level the first mute remembered.
    s.changeAuxBank (-1);
    auto* other = audioTrack (2)->getAuxSendPlugin (-1);
    struct Mute { float db; bool mutes; float afterDb; };
    // The rows depend on each other and must stay in this order. The first mute remembers -85 dB,
    // and the toggle at -95 dB then returns to -85, neither staying at -95 nor going to 0 dB.
    const Mute mutes[] = { { -85.0f, true, 0.0f }, { -95.0f, false, -85.0f } };

    for (auto& m : mutes)
    {
        SCOPED_TRACE (m.db);
        other->setGainDb (m.db);
        s.toggleAuxMute (2);
        EXPECT_EQ (other->isMuted(), m.mutes);

        if (m.mutes)
            EXPECT_FLOAT_EQ (other->sendLevel->getCurrentValue(), 0.0f);
        else
            EXPECT_NEAR (other->getGainDb(), m.afterDb, 0.01f);
    }

    // A channel without a send, or without a track, moves nothing.
    s.userMovedAux (1, 0.2f);
    s.toggleAuxMute (1);
    // The surface has three channels, so 7 is outside it altogether; the call has to return
    // without looking up a track.
    s.userMovedAux (7, 0.2f);
}

// The program buttons step the hosted plug-in the surface controls through its programs, never
// past either end; a built-in plug-in has none to step.
TEST_F (ExternalControllerTest, TheProgramButtonsStepTheControlledPluginsProgramsWithoutWrapping)
{
    FilterManager::resetForTests();
    FilterManager::getInstance()->initialise();
    auto gain = TestPluginBundles::describe (TestPluginBundles::gain());
    ASSERT_EQ (gain.name, "FvTest Gain");
    // The plug-in has to be in the known list before the Edit is opened, because the Edit's XML
    // refers to it.
    FilterManager::getInstance()->getKnownPluginList().addType (gain);

    // Written on one line and without an XML header, so that it can be pasted into the middle of
    // the Edit's XML as another plug-in of the track.
    const auto hostedState = VSTPlugin::createState (gain).toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml().replace ("<FILTER type=\"volume\"/>", "<FILTER type=\"volume\"/>" + hostedState));
    VSTPlugin* hosted = nullptr;

    for (auto* f : audioTrack (0)->getPluginList().getFilters())
        if (auto* v = dynamic_cast<VSTPlugin*> (f))
            hosted = v;

    ASSERT_NE (hosted, nullptr);
    ASSERT_EQ (hosted->getNumPrograms(), 4);
    auto& s = addRecorder();
    selection->selectOnly (hosted);
    ASSERT_TRUE (pumpUntil ([&] { return s.controller->getParamSource() == hosted; }));

    struct Step { int from, step, to; };

    // With four programs the valid range is 0 to 3: 2 + 5 = 7 stops at 3 and 1 - 3 = -2 stops at
    // 0, while the last two cases stay inside and move by exactly one.
    for (auto c : { Step { 2, 5, 3 }, Step { 1, -3, 0 }, Step { 0, 1, 1 }, Step { 3, -1, 2 } })
    {
        SCOPED_TRACE (juce::String (c.from) + " + " + juce::String (c.step));
        // Sets the starting program directly, so each case is independent of where the previous
        // one ended.
        hosted->setCurrentProgram (c.from, false);
        s.controller->changeParamSourceProgram (c.step);
        EXPECT_EQ (hosted->getCurrentProgram(), c.to);
    }

    auto* builtIn = audioTrack (0)->getVolumeAndPanFilter();
    selection->selectOnly (builtIn);
    ASSERT_TRUE (pumpUntil ([&] { return s.controller->getParamSource() == builtIn; }));
    s.controller->changeParamSourceProgram (1);
    // Still 2 from the last case above: with the built-in plug-in as the source, the step must not
    // reach the hosted one that was controlled before.
    EXPECT_EQ (hosted->getCurrentProgram(), 2);

    // The hosted plug-in goes with its Edit, before the plug-in formats do.
    manager->setCurrentEdit (nullptr, nullptr);
    selection.reset();
    edit.reset();
    FilterManager::resetForTests();
}

TEST_F (ExternalControllerTest, PanMovesSnapToTheCentreAndStayInRange)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto& s = addRecorder();
    auto* pan = audioTrack (0)->getVolumeAndPanFilter()->getPanParameter();

    struct Case { float moved, pan; };
    // Moves up to 0.005 either side of the centre become exactly 0, while 0.006 is kept as it is.
    // Values beyond the ends are limited, so 1.3 gives 1 and -7 gives -1.
    const Case cases[] = { { 0.004f, 0.0f }, { -0.005f, 0.0f }, { 0.3f, 0.3f }, { 0.006f, 0.006f }, { 1.3f, 1.0f }, { -7.0f, -1.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.moved);
        // Starts each case away from the centre. Otherwise the second case would pass on the 0
        // left by the first, even if its move did nothing.
        pan->applyNewValue (0.5f, false);
        s.userMovedPanPot (0, c.moved);
        EXPECT_FLOAT_EQ (pan->getCurrentValue(), c.pan);
    }

    // A channel without a track moves nothing.
    s.userMovedPanPot (5, 0.2f);
}

TEST_F (ExternalControllerTest, FaderMovesReachTheTrackAndComeBackToEverySurfaceShowingIt)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (2).toXml()
                        .replace ("</EDIT>", "<TRACK mediaId=\"1234/3\" name=\"Bare\"/></EDIT>"));
    auto& wide = addRecorder ("Wide", 8);
    auto& narrow = addRecorder ("Narrow", 1);

    // The level lands in the track's plug-in; the tree watcher sends it to both surfaces that
    // show channel 1 (the narrow one moved its bank there) on its next tick.
    narrow.changeFaderBank (1);
    wide.clear();
    // Both lists are emptied after the bank change, so that any fader call found below was caused
    // by the move.
    narrow.clear();
    wide.userMovedFader (1, 0.3f);
    // The plug-in has the new level as soon as the call returns, before any pumping.
    EXPECT_FLOAT_EQ (audioTrack (1)->getVolumeAndPanFilter()->getVolume(), 0.3f);
    ASSERT_TRUE (pumpUntil ([&] { return narrow.callsTo ("moveFader").contains ("moveFader 0 0.300"); }));
    // The surface that made the move is told as well. It shows the track as channel 1, the narrow
    // one as channel 0.
    EXPECT_TRUE (wide.callsTo ("moveFader").contains ("moveFader 1 0.300"));

    // A track without a volume plug-in has nothing to move: every fader showing it springs back.
    narrow.changeFaderBank (1);
    ASSERT_EQ (narrow.controller->getChannelStart(), 2);
    wide.clear();
    narrow.clear();
    narrow.userMovedFader (0, 0.2f);
    // The bare track is channel 0 here and channel 2 on the wide surface. Both get exactly one
    // call, at the 0 dB position 0.741 and not the 0.2 that was asked for, and both get it without
    // pumping.
    EXPECT_EQ (narrow.callsTo ("moveFader").joinIntoString (","), "moveFader 0 0.741");
    EXPECT_EQ (wide.callsTo ("moveFader").joinIntoString (","), "moveFader 2 0.741");
}

TEST_F (ExternalControllerTest, APluginsParametersFillTheSlotsAfterTheTrackAndPluginNames)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto* plugin = audioTrack (0)->getVolumeAndPanFilter();
    // Adds a third parameter with a range other than 0 to 1, so that the scaling between slot and
    // parameter shows in both directions.
    plugin->createParameter ("width", "Width", { 0.0f, 2.0f })->applyNewValue (0.5f, false);
    auto& s = addRecorder();

    selection->selectOnly (plugin);
    ASSERT_TRUE (pumpUntil ([&] { return s.controller->getParamSource() == plugin; }));

    // Two name slots, the three parameters, three slots cleared.
    auto params = s.callsTo ("parameterChanged");
    auto cleared = s.callsTo ("clearParameter");
    ASSERT_GE (params.size(), 5);
    // Earlier refreshes may have sent parameter calls too, so the last five are taken: two names
    // and three parameters.
    auto last = params.size() - 5;
    EXPECT_EQ (params[last + 0], "parameterChanged 0 \"Trk 1\" \"\" 0.000");
    EXPECT_EQ (params[last + 1], "parameterChanged 1 \"Vlm &\" \"\" 0.000");
    EXPECT_TRUE (params[last + 2].startsWith ("parameterChanged 2 "));
    EXPECT_TRUE (params[last + 4].startsWith ("parameterChanged 4 \"Width\" "));
    // The surface gets the position within the range, not the value: 0.5 in a range of 0 to 2 is
    // 0.25.
    EXPECT_TRUE (params[last + 4].endsWith (" 0.250"));
    // Five of the eight slots are filled, which leaves 5, 6 and 7 to be cleared; otherwise they
    // could keep showing an earlier plug-in.
    EXPECT_EQ (cleared.joinIntoString (",", cleared.size() - 3), "clearParameter 5,clearParameter 6,clearParameter 7");

    // A parameter slot moves its parameter over its range.
    s.userMovedParameterControl (4, 1.0f);
    // The reverse of the scaling above: position 1.0 is the top of the range, 2.0.
    EXPECT_FLOAT_EQ (plugin->getAutomatableParameterByID ("width")->getCurrentValue(), 2.0f);
    s.userMovedParameterControl (0, 1.0f);     // a name slot moves nothing

    // A plug-in that is deleted takes its parameters with it (one outside any track has an
    // empty track slot).
    auto loose = CountingFilter::create (*edit, "counting");
    loose->createParameter ("gain", "Gain", { 0.0f, 1.0f });
    selection->selectOnly (loose.get());
    ASSERT_TRUE (pumpUntil ([&] { return s.controller->getParamSource() == loose.get(); }));
    EXPECT_EQ (s.controller->getParams().size(), 3);
    EXPECT_TRUE (s.callsTo ("parameterChanged 0").contains ("parameterChanged 0 \"\" \"\" 0.000"));

    s.clear();
    // Gives up the test's reference, and the plug-in goes with it. The checks below do not pump,
    // so the controller must have forgotten the plug-in by the time this returns.
    loose = nullptr;
    EXPECT_EQ (s.controller->getParamSource(), nullptr);
    EXPECT_TRUE (s.controller->getParams().isEmpty());
    EXPECT_EQ (s.controller->getParameterAtSlot (2), nullptr);
    s.userMovedParameterControl (2, 1.0f);
}

//==============================================================================
TEST_F (ExternalControllerTest, MessagesFromAnotherThreadReachTheSurfaceInOrder)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto& s = addRecorder();

    std::thread sender ([&]
    {
        // Each message can be told from the others by channel and value: number 300 has channel 1
        // + 2 = 3 and value 300 - 256 = 44. With 2000 messages 1999 / 128 is 15, so the channel
        // ends at 16 and no pair repeats.
        for (int i = 0; i < 2000; ++i)
            s.controller->acceptMidiMessage (juce::MidiMessage::controllerEvent (1 + (i / 128) % 16, 7, i % 128));
    });

    // Nothing is pumped until the sender has finished, so the messages have to wait in the
    // controller's queue.
    sender.join();
    ASSERT_TRUE (pumpUntil ([&] { return s.received.size() == 2000; })) << s.received.size();

    for (int i = 0; i < 2000; ++i)
    {
        ASSERT_EQ (s.received[i].getControllerValue(), i % 128) << i;
        ASSERT_EQ (s.received[i].getChannel(), 1 + (i / 128) % 16) << i;
    }
}

TEST_F (ExternalControllerTest, AFloodKeepsTheNewestMessagesAndSaysSoOnce)
{
    LogCapture log;
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto& s = addRecorder();
    // Exactly 5000 more than the queue holds, which fixes both the first message that survives and
    // the number in the log line.
    const int flood = ExternalController::maxPendingMessages + 5000;

    std::thread sender ([&]
    {
        // The controller number is the low part of the index and the value the next part, so the
        // index can be worked out from the message.
        for (int i = 0; i < flood; ++i)
            s.controller->acceptMidiMessage (juce::MidiMessage::controllerEvent (1, i % 128, (i / 128) % 128));
    });

    sender.join();
    // The loop has not run since the flood began, so the queue stands exactly at its limit.
    EXPECT_EQ (s.controller->getNumPendingMessages(), ExternalController::maxPendingMessages);
    ASSERT_TRUE (pumpUntil ([&] { return s.received.size() == ExternalController::maxPendingMessages; }));

    // The oldest went: the first kept is number 5000.
    EXPECT_EQ (s.received.getFirst().getControllerNumber(), 5000 % 128);
    EXPECT_EQ (s.received.getFirst().getControllerValue(), (5000 / 128) % 128);

    int errors = 0;

    // The loss must be reported in a single line with the total, not once for each message
    // dropped.
    for (auto& line : log.getLines())
        errors += line.startsWith ("*** ERROR: ") && line.contains ("5000 messages were dropped") ? 1 : 0;

    EXPECT_EQ (errors, 1);
}

TEST_F (ExternalControllerTest, HugeSysExStaysWithinTheQueuesByteBudget)
{
    LogCapture log;
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto& s = addRecorder();

    // Builds a SysEx message whose data consists of one repeated byte, so that the byte tells
    // which message it is.
    auto sysEx = [] (size_t bytes, juce::uint8 fill)
    {
        juce::MemoryBlock data (bytes);
        data.fillWith (fill);
        return juce::MidiMessage::createSysExMessage (data.getData(), (int) bytes);
    };

    const size_t megabyte = 1024 * 1024;
    const juce::uint8 none = 0;
    // The shortest SysEx there is: no data at all, so the pointer is only there to be valid.
    s.controller->acceptMidiMessage (juce::MidiMessage::createSysExMessage (&none, 0));    // F0 F7
    s.controller->acceptMidiMessage (sysEx (5 * megabyte, 1));                               // larger than all of it

    for (juce::uint8 i = 2; i < 7; ++i)
        s.controller->acceptMidiMessage (sysEx (megabyte, i));

    // An empty queue alone would not do, since it would also be empty if everything had been
    // dropped; something must have arrived as well.
    ASSERT_TRUE (pumpUntil ([&] { return s.controller->getNumPendingMessages() == 0 && ! s.received.isEmpty(); }));

    size_t total = 0;

    // Adds up the raw sizes, which include the F0 and F7 around the data: a megabyte of data
    // counts as a megabyte and two bytes.
    for (auto& m : s.received)
        total += (size_t) m.getRawDataSize();

    EXPECT_LE (total, ExternalController::maxPendingBytes);
    EXPECT_EQ (s.received.size(), 3);
    // The fills run from 2 to 6, so 6 is the message sent last.
    EXPECT_EQ (s.received.getLast().getSysExData()[0], 6) << "the newest stays";
    EXPECT_TRUE (log.contains ("messages were dropped"));
}

//==============================================================================
namespace
{
    /** A surface driven from the "Keys" port that takes its time over every question, and
        notes a question that was still running after the surface had gone. */
    struct SlowSurface  : public RecordingControlSurface
    {
        SlowSurface (ExternalControllerManager& m) : RecordingControlSurface (m, "Slow")
        {
            needsMidiInput = true;
            // Static like the other flags, so it can still be read when the object itself is gone.
            alive = true;
        }

        ~SlowSurface() override     { alive = false; }

        // Called on the thread that delivers the port's messages. The sleep stretches each answer
        // to at least 20 ms, so that a deletion can be timed to fall inside it.
        bool wantsMessage (const juce::MidiMessage&) override
        {
            ++questions;
            inside = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

            // Reads and writes static flags only, so a late answer is noted without touching a
            // member of the deleted surface.
            if (! alive)
                usedAfterDeletion = true;

            inside = false;
            return true;
        }

        // Atomic because the delivering thread writes them while the test's thread reads them.
        static inline std::atomic<bool> alive { false }, usedAfterDeletion { false }, inside { false };
        static inline std::atomic<int> questions { 0 };
    };
}

TEST_F (ExternalControllerTest, AControllerDeletedWhileItsPortFloodsIsLetGoFirst)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    // The static flags outlive a surface, so they are put back before the new one is created.
    SlowSurface::usedAfterDeletion = false;
    SlowSurface::questions = 0;

    auto* c = manager->addController (std::make_unique<SlowSurface> (*manager));
    c->setMidiInputDevice ("Keys");
    ASSERT_EQ (keys->getExternalController(), c);

    std::atomic<bool> flooding { true };
    std::thread flood ([&]
    {
        while (flooding)
        {
            ports.sendToInput ("Keys", juce::MidiMessage::controllerEvent (1, 7, 64));
            // Sends far faster than the 20 ms the surface takes to answer, so more messages are
            // already waiting when the deletion begins.
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    // Deleted while the MIDI thread is inside the surface's answer.
    ASSERT_TRUE (pumpUntil ([] { return SlowSurface::questions > 2 && SlowSurface::inside; }));
    // Has to take the controller off the port and wait for the answer under way before it destroys
    // the surface; if it did not wait, that answer would wake up to find alive false.
    manager->deleteController (c);
    flooding = false;
    flood.join();
    // Messages still on their way are delivered before the flags are read, so a late question to
    // the deleted surface would be caught.
    ports.waitForDelivery();

    EXPECT_EQ (keys->getExternalController(), nullptr);
    EXPECT_FALSE (SlowSurface::usedAfterDeletion);
}

TEST_F (ExternalControllerTest, APortThatGoesKeepsItsNameAndIsTakenUpAgain)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto surface = std::make_unique<RecordingControlSurface> (*manager, "Pads");
    // Set before the controller is created. With it, the controller counts as enabled through its
    // input port and not through a switch of its own.
    surface->needsMidiInput = true;
    auto* c = manager->addController (std::move (surface));
    auto& s = *dynamic_cast<RecordingControlSurface*> (c->getSurface());

    // The list starts with the entry for having no device, followed by the one input there is.
    EXPECT_EQ (c->getMidiInputPorts().joinIntoString ("|"), ExternalController::getNoDeviceSelectedText() + "|Keys");
    c->setMidiInputDevice ("Keys");
    EXPECT_TRUE (c->isEnabled());
    EXPECT_EQ (keys->getExternalController(), c);

    s.clear();
    keys->setEnabled (false);
    EXPECT_FALSE (c->isEnabled());
    // The port in use is empty while the device is off, but the stored setting keeps the name.
    // That is what lets the controller connect again below without being told.
    EXPECT_EQ (c->getMidiInputPort(), juce::String());
    EXPECT_EQ (keys->getExternalController(), nullptr);
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::externControlIn ("Pads")).toString(), "Keys");

    keys->setEnabled (true);
    EXPECT_TRUE (c->isEnabled());
    EXPECT_EQ (keys->getExternalController(), c);
    // One call with 0 when the port went and one with 1 when it came back: the device is neither
    // started twice nor left running.
    EXPECT_EQ (s.callsTo ("initialiseDevice").joinIntoString (","), "initialiseDevice 0,initialiseDevice 1");

    // A surface that eats everything takes the port away from tracks.
    EXPECT_TRUE (keys->isEnabledForUse());
    s.answerEatsAll = true;
    // The input itself is still switched on; only the surface's answer changed, and it is taken
    // into account without reconnecting.
    EXPECT_FALSE (keys->isEnabledForUse());
}

TEST_F (ExternalControllerTest, TheSurfacesAnswerDecidesWhereAPortsMessageGoes)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto surface = std::make_unique<RecordingControlSurface> (*manager, "Pads");
    surface->needsMidiInput = true;
    auto* c = manager->addController (std::move (surface));
    auto& s = *dynamic_cast<RecordingControlSurface*> (c->getSurface());
    c->setMidiInputDevice ("Keys");

    s.answerWantsMessage = false;
    ports.sendToInput ("Keys", juce::MidiMessage::controllerEvent (1, 7, 1));
    ASSERT_TRUE (ports.waitForDelivery());
    pumpFor (50);   // fixed: nothing may arrive
    EXPECT_TRUE (s.received.isEmpty());

    s.answerWantsMessage = true;
    ports.sendToInput ("Keys", juce::MidiMessage::controllerEvent (1, 7, 2));
    ASSERT_TRUE (ports.waitForDelivery());
    ASSERT_TRUE (pumpUntil ([&] { return s.received.size() == 1; }));
    // The value tells the two messages apart: the refused one carried 1, so it was dropped and not
    // merely held back until the answer changed.
    EXPECT_EQ (s.received[0].getControllerValue(), 2);
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (ExternalControllerTest, SafeRecordingLocksTheSurfaceOutUntilTheRecordingStops)
{
    ScopedFakeAudioCard card;
    // A global setting that outlives the Edit, so the end of the test switches it off again.
    GlobalFunctions::setUserSetting (SettingKeys::safeRecord, true);
    openSurfaceEdit (SurfaceTestEdit().withTracks (3).toXml(), 0);
    auto& s = addRecorder ("Strips", 2);
    auto* vp = audioTrack (0)->getVolumeAndPanFilter();
    auto& transport = edit->getTransport();

    // An armed input on the first track, so that the transport records.
    transport.makeContextIfNeeded();
    auto* context = transport.getCurrentPlaybackContext();
    ASSERT_NE (context, nullptr);

    // The context may already hold an instance for this input; one is added only if it does not.
    if (context->getInputFor (keys) == nullptr)
        context->addMidiInputInstance (keys->createInstance (*context));

    auto* input = context->getInputFor (keys);
    ASSERT_NE (input, nullptr);
    input->setTargetTrack (audioTrack (0), 0);
    input->setRecordingEnabled (true, false);

    transport.record (false);
    ASSERT_TRUE (transport.isRecording());
    ASSERT_TRUE (s.isSafeRecording());

    // Tries a fader, a bank, the stop button, a solo and a guarded function, and returns how often
    // that function ran: 0 while locked, 1 otherwise.
    auto tryEverything = [&]
    {
        s.userMovedFader (0, 0.2f);
        s.changeFaderBank (1);
        s.userPressedStop();
        s.userPressedSolo (0);
        int ran = 0;
        s.performIfNotSafeRecording ([&] { ++ran; });
        return ran;
    };

    EXPECT_EQ (tryEverything(), 0);
    EXPECT_NE (vp->getVolume(), 0.2f);
    EXPECT_EQ (s.controller->getChannelStart(), 0);
    // Still recording, so the surface's own stop button was ignored too.
    EXPECT_TRUE (transport.isRecording());
    EXPECT_FALSE (audioTrack (0)->isSolo (false));

    // Unguarded helpers still work: a refresh reaches the device.
    s.clear();
    s.refreshDeviceState();
    EXPECT_FALSE (s.callsTo ("faderBankChanged").isEmpty());

    // Stopped through the transport itself, since the surface cannot do it while it is locked out.
    transport.stop ({});
    ASSERT_FALSE (s.isSafeRecording());
    EXPECT_EQ (tryEverything(), 1);
    EXPECT_FLOAT_EQ (vp->getVolume(), 0.2f);
    // Three tracks on two channels leave room for a start of 1, so the bank move from 0 goes
    // through in full.
    EXPECT_EQ (s.controller->getChannelStart(), 1);
    GlobalFunctions::setUserSetting (SettingKeys::safeRecord, false);
}

TEST_F (ExternalControllerTest, TheMarkerBankShowsMarkersAndNewOnesGoOnlyIntoTheCurrentEdit)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).withMarkers ({ "Verse marker", "" }).toXml());
    auto& s = addRecorder();
    // Asks the Edit again at each call, so it also counts the markers added later.
    auto numMarkers = [&] { return edit->getMarkerManager().getMarkers().size(); };
    ASSERT_EQ (numMarkers(), 2);

    // The marker bank: "marker" shortened to "mk", an empty name shows its number.
    s.clear();
    s.controller->updateMarkers();
    // The bank has four places: two show the markers, and the other two are cleared so that no old
    // marker stays on the display.
    EXPECT_EQ (s.calls.joinIntoString (","), "markerChanged 0 \"Vrs m\" 1 0,markerChanged 1 \"2\" 2 0,clearMarker 2,clearMarker 3");

    edit->getViewState().setCursorPosition (7.0, false);
    s.insertMarker();
    // The surface's own Edit is open, but the application has no active one, so the button adds
    // nothing.
    EXPECT_EQ (numMarkers(), 2) << "another Edit is the application's";

    services.setActiveEdit (edit.get());
    s.insertMarker();
    EXPECT_EQ (numMarkers(), 3);
    // Taken back before the fixture lets go of the Edit, so that the application is not left with
    // a pointer to it.
    services.setActiveEdit (nullptr);
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (ExternalControllerTest, ArmingTogglesTheChannelsInputsOnlyInTheCurrentEdit)
{
    ScopedFakeAudioCard card;
    openSurfaceEdit (SurfaceTestEdit().withTracks (2).toXml(), 0);
    auto& s = addRecorder();
    auto& transport = edit->getTransport();
    transport.makeContextIfNeeded();
    auto* context = transport.getCurrentPlaybackContext();
    ASSERT_NE (context, nullptr);

    if (context->getInputFor (keys) == nullptr)
        context->addMidiInputInstance (keys->createInstance (*context));

    auto* input = context->getInputFor (keys);
    ASSERT_NE (input, nullptr);
    // The input feeds the second track, so it answers to channel 1 and channel 0 has nothing to
    // arm. It starts disarmed, so a single press would show at once.
    input->setTargetTrack (audioTrack (1), 0);
    input->setRecordingEnabled (false, false);

    s.userPressedRecordArm (1, false);
    EXPECT_FALSE (input->isRecordingEnabled()) << "another Edit is the application's";

    services.setActiveEdit (edit.get());
    s.userPressedRecordArm (0, false);      // channel 0 has no input
    EXPECT_FALSE (input->isRecordingEnabled());
    s.userPressedRecordArm (1, false);
    EXPECT_TRUE (input->isRecordingEnabled());

    s.clear();
    s.controller->updateTrackRecordLights();
    // The lights show the press that worked: channel 0 off, channel 1 on. The channels beyond the
    // two tracks get no call.
    EXPECT_EQ (s.calls.joinIntoString (","), "trackRecordEnabled 0 0,trackRecordEnabled 1 1");

    // The same button again disarms the input: it toggles and does not just arm.
    s.userPressedRecordArm (1, false);
    EXPECT_FALSE (input->isRecordingEnabled());
    services.setActiveEdit (nullptr);
}

} // namespace fervaline_test
