/*
 * Runs the transport of an Edit on a fake audio card and checks playing, recording, cursor moves,
 * machine control output, graph rebuilds and the release of files. The fixture registers one
 * microphone and one MIDI output, then opens an Edit with known settings; a test arms the
 * microphone when it wants to record. Much of the transport's work is done by timers and messages,
 * so tests run the message loop until a state is reached, or for a fixed time when nothing is
 * supposed to happen. User settings, the device manager and the counts of playing transports
 * outlive a single Edit, which is why they are reset or checked between cases.
 */
#include "fervaline_engine/model/fervaline_EditTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/model/automation/fervaline_AutomationRecordManager.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/model/automation/fervaline_AutomationCurve.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/fervaline_PlayingTransportToken.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_TransportTestSupport.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** One playable Edit of two audio tracks on a fake card, with a microphone that can be armed
    and an output marked as the MMC destination on a loopback port. */
class TransportTest  : public EditServicesTest
{
public:
    void SetUp() override
    {
        EditServicesTest::SetUp();
        card = std::make_unique<ScopedFakeAudioCard>();
        ASSERT_TRUE (card->isOpen());

        // The device manager hears of the new card asynchronously and remakes its wave devices.
        ASSERT_TRUE (deliverPendingMessages());
        devices = fe::DeviceManager::getInstance();
        // This must follow the delivery above: the remake of the wave devices could otherwise come
        // later and undo the set built here.
        devices->clearAllDevices();
        // The manager owns the devices. The pointers kept here stay valid until the devices are
        // cleared in TearDown.
        mic = devices->addWaveInputDevice (std::make_unique<TransportTestInput> ("mic", "Mic", fe::InputDevice::waveDevice, 0, 1));
        mic->setEnabled (true);
        mmcOut = devices->addMidiOutputDevice (std::make_unique<fe::MidiOutputDevice> ("MMC Out", 0, &ports));
        mmcOut->setEnabled (true);
        mmcOut->setSendingMachineControl (true);

        freshEdit();
    }

    /** A new Edit with every setting the transport reads at its default. */
    void freshEdit()
    {
        // The old Edit goes before the settings change, so it never sees the new values and two
        // Edits do not overlap.
        edit.reset();

        // User settings are not part of the Edit, so a case that switches one on would otherwise
        // pass it to the next.
        for (auto* key : { &fe::SettingKeys::resetCursorOnStop, &fe::SettingKeys::safeRecord,
                           &fe::SettingKeys::countInMode, &fe::SettingKeys::snapCursor })
            fe::GlobalFunctions::setUserSetting (*key, 0);

        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/a\"/><TRACK mediaId=\"1234/b\"/></EDIT>", projectNumber, 0);
        edit->setMidiMachineControlDestDevice (mmcOut);
        // Cleared last, so that whatever opening the Edit sent or showed is not counted in a test.
        ports.clearSentMessages();
        services.clearShownItems();
    }

    void TearDown() override
    {
        // The Edit is taken down while its devices and the card still exist.
        edit.reset();
        devices->clearAllDevices();
        card.reset();
        EditServicesTest::TearDown();
    }

    // These go through the current Edit at each call, so they stay right after freshEdit has
    // replaced it. A reference kept from before would not.
    fe::TransportControl& transport() const     { return edit->getTransport(); }
    fe::EditViewState& view() const             { return edit->getViewState(); }
    fe::PlayHead* playHead() const              { return transport().getPlayHead(); }

    /** Arms the microphone on the first track (and stores it, so a new context arms it too). */
    void armMic()
    {
        // The context comes first, because the microphone's instance is looked up in what the Edit
        // has at present.
        transport().makeContextIfNeeded();
        auto* instance = edit->getCurrentInstanceForInputDevice (mic);
        // A failed assert only leaves this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_NE (instance, nullptr);
        instance->setTargetTrack (collectAudioTracks (*edit)[0], 0);
        instance->setRecordingEnabled (true, true);
        ASSERT_TRUE (transport().isAnyInputArmed());
    }

    juce::String lastBubble() const
    {
        // No bubble gives an empty text, which lets a case demand silence by expecting an empty
        // string.
        auto shown = services.getShownItems();
        return shown.empty() ? juce::String() : shown.back().text;
    }

    /** The MMC sent so far as hex texts ("f07f000602f7"). */
    juce::StringArray sentMMC() const
    {
        juce::StringArray s;

        for (auto& m : ports.getSentMessages ("MMC Out"))
            s.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));

        return s;
    }

    std::unique_ptr<ScopedFakeAudioCard> card;
    fe::LoopbackMidiPortBackend ports { {}, { "MMC Out" } };
    fe::DeviceManager* devices = nullptr;
    fe::WaveInputDevice* mic = nullptr;
    fe::MidiOutputDevice* mmcOut = nullptr;
    std::unique_ptr<fe::Edit> edit;
};

TEST_F (TransportTest, PlayRecordAndPositionFollowTheirRules)
{
    // The length of one audio block in seconds.
    const auto block = ScopedFakeAudioCard::blockSize / ScopedFakeAudioCard::sampleRate;
    // A pre-roll is cut down to whole blocks before it is taken off the start. With a block of 0.1
    // s, for example, 2.25 s would become 22 blocks or 2.2 s, and a start at 10 s would move to
    // 7.8 s.
    auto roundedDown = [block] (double start, double preRoll) { return start - std::floor (preRoll / block) * block; };

    struct Case
    {
        const char* name;
        // The first prepares the Edit and may be left empty; the second is the action under test.
        std::function<void (TransportTest&)> arrange, act;
        bool playing, recording;
        double playHeadAt, cursorAt;    // NAN: not checked
        const char* bubble;             // empty: none shown
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // Marks may be given in either order; the earlier one is the loop's start. On stop, the
    // setting and the toggle cancel each other: either one alone returns the cursor to 2.0, both
    // together leave it at 7.0. A count-in of 4 beats at 120 bpm lasts 2 s, and 0.25 s more makes
    // the 2.25 s. The punch case starts 1 s before the in mark at 2.0 and then takes off the usual
    // 0.2 s, so it begins just above 0.8 s or at it. A loop from 1.0 to 2.5 is 1.5 s, too short to
    // record.
    const Case cases[] =
    {
        { "play from 0 starts 0.2 s early", {}, [] (auto& t) { t.transport().play (false); },
          true, false, -0.2, 0.0, "" },
        { "play from 0.3 starts there", [] (auto& t) { t.view().setCursorPosition (0.3, false); },
          [] (auto& t) { t.transport().play (false); }, true, false, 0.3, 0.3, "" },
        { "loop with the cursor outside starts at the loop start",
          [] (auto& t) { t.view().setMarkInAndOut (3.0, 1.0); t.view().setLoopPlayback (true); t.view().setCursorPosition (5.0, false); },
          [] (auto& t) { t.transport().play (false); }, true, false, 1.0, 1.0, "" },
        { "loop with the cursor 50 ms before its end starts at the loop start",
          [] (auto& t) { t.view().setMarkInAndOut (1.0, 3.0); t.view().setLoopPlayback (true); t.view().setCursorPosition (2.95, false); },
          [] (auto& t) { t.transport().play (false); }, true, false, 1.0, 1.0, "" },
        { "a loop under 10 ms is refused and nothing moves",
          [] (auto& t) { t.view().setMarkInAndOut (1.0, 1.005); t.view().setLoopPlayback (true); t.view().setCursorPosition (5.0, false); },
          [] (auto& t) { t.transport().play (false); }, false, false, nan, 5.0,
          "Can't play in loop mode unless the in/out markers are further apart" },
        { "reaching 48 hours stops with the cursor there", {},
          [] (auto& t) { t.transport().play (false); t.playHead()->setPosition (fe::TransportControl::maximumTime);
                          // The stop is not made by the move itself, so the message loop has to
                          // run until the transport has noticed the position.
                          EXPECT_TRUE (pumpUntil ([&t] { return ! t.transport().isPlaying(); })); },
          false, false, nan, fe::TransportControl::maximumTime, "" },
        { "resetCursorOnStop returns to where play started",
          [] (auto& t) { fe::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::resetCursorOnStop, true); t.view().setCursorPosition (2.0, false); },
          [] (auto& t) { t.transport().play (false); t.view().setCursorPosition (7.0, false); t.transport().stop (false, false, true, false); },
          false, false, nan, 2.0, "" },
        { "resetCursorOnStop with the toggle stays",
          [] (auto& t) { fe::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::resetCursorOnStop, true); t.view().setCursorPosition (2.0, false); },
          [] (auto& t) { t.transport().play (false); t.view().setCursorPosition (7.0, false); t.transport().stop (false, false, true, true); },
          false, false, nan, 7.0, "" },
        { "the toggle alone returns",
          [] (auto& t) { t.view().setCursorPosition (2.0, false); },
          [] (auto& t) { t.transport().play (false); t.view().setCursorPosition (7.0, false); t.transport().stop (false, false, true, true); },
          false, false, nan, 2.0, "" },
        { "a count-in of 4 beats at 120 bpm from 10 s pre-rolls 2.25 s, in whole blocks",
          [] (auto& t) { fe::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::countInMode, 1); t.view().setCursorPosition (10.0, false); t.armMic(); },
          [] (auto& t) { t.transport().record (false); }, true, true, roundedDown (10.0, 2.25), roundedDown (10.0, 2.25), "" },
        { "punch with the cursor past the out mark starts 1 s before the in mark",
          [] (auto& t) { t.edit->recordPunchInOut = true; t.view().setMarkInAndOut (4.0, 2.0); t.view().setCursorPosition (5.0, false); t.armMic(); },
          [] (auto& t) { t.transport().record (false); }, true, true, roundedDown (1.0, 0.2), roundedDown (1.0, 0.2), "" },
        { "a cursor 4 ms from 0 records from 0",
          [] (auto& t) { t.view().setCursorPosition (0.004, false); t.armMic(); },
          [] (auto& t) { t.transport().record (false); }, true, true, roundedDown (0.0, 0.2), 0.0, "" },
        { "record with nothing armed is refused",
          [] (auto& t) { t.view().setCursorPosition (3.0, false); },
          [] (auto& t) { t.transport().record (false); }, false, false, nan, 3.0,
          "Recording is only possible when at least one active input device is assigned to a track" },
        { "a loop record under 2 s is refused",
          [] (auto& t) { t.view().setMarkInAndOut (1.0, 2.5); t.view().setLoopPlayback (true); t.armMic(); },
          [] (auto& t) { t.transport().record (false); }, false, false, nan, nan,
          "To record in loop mode, the length of loop must be greater than 2 seconds." },
        { "loop and punch together are refused",
          [] (auto& t) { t.view().setMarkInAndOut (1.0, 5.0); t.view().setLoopPlayback (true); t.edit->recordPunchInOut = true; t.armMic(); },
          [] (auto& t) { t.transport().record (false); }, false, false, nan, nan,
          "Recording can be done in either loop mode or punch in/out mode, but not both at the same time!" },
        { "setting the position while recording stops the recording",
          [] (auto& t) { t.view().setCursorPosition (3.0, false); t.armMic(); },
          [] (auto& t) { t.transport().record (false); t.transport().setCurrentPosition (6.0, false, false); },
          false, false, nan, 6.0, "" },
        { "playSectionAndReset while playing does nothing",
          [] (auto& t) { t.view().setCursorPosition (1.0, false); },
          [] (auto& t) { t.transport().play (false); t.transport().playSectionAndReset (20.0, 1.0); },
          true, false, 1.0, 1.0, "" },
        { "a played section stops at its end and gives the loop back",
          [] (auto& t) { t.view().setMarkInAndOut (1.0, 3.0); t.view().setLoopPlayback (true); },
          [] (auto& t)
          {
              t.transport().playSectionAndReset (20.0, 1.0);
              // The loop is switched off for as long as the section plays; left on, it would hold
              // the play head between the marks.
              EXPECT_FALSE (t.view().loopPlayback.get());
              // The section runs from 20 to 21, so this is past its end. The cursor is expected to
              // stay here and not go back to 21.
              t.playHead()->setPosition (21.5);
              // Both conditions are awaited together, because the stop and the return of the loop
              // setting need not fall in the same step.
              EXPECT_TRUE (pumpUntil ([&t] { return ! t.transport().isPlaying() && t.view().loopPlayback.get(); }));
              EXPECT_TRUE (t.view().loopPlayback.get());
          },
          false, false, nan, 21.5, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own Edit, so marks, cursor, armed input and punch setting start from
        // their defaults.
        freshEdit();

        if (c.arrange)
            c.arrange (*this);

        // Bubbles from the preparation are dropped, so the check below sees only what the action
        // showed.
        services.clearShownItems();
        c.act (*this);

        EXPECT_EQ (transport().isPlaying(), c.playing);
        EXPECT_EQ (transport().isRecording(), c.recording);
        // The count covers the whole process, so a playing transport left over from an earlier
        // case would show up here.
        EXPECT_EQ (fe::PlayingTransportToken::getNumPlayingTransports() > 0, c.playing);

        // NaN is never equal to anything, itself included, so the unchecked fields have to be
        // found with isnan.
        if (! std::isnan (c.playHeadAt))
        {
            ASSERT_NE (playHead(), nullptr);
            EXPECT_NEAR (playHead()->getPosition(), c.playHeadAt, 1.0e-9);
        }

        if (! std::isnan (c.cursorAt))
            EXPECT_NEAR (view().cursorPosition.get(), c.cursorAt, 1.0e-9);

        EXPECT_EQ (lastBubble(), juce::String (c.bubble));
        // The transport is stopped before the next case destroys its Edit, whatever state the
        // action left it in.
        transport().stop (false, true, false, false);
    }
}

// The transport is made before the Edit's view is read; it takes the saved cursor afterwards.
TEST_F (TransportTest, ALoadedEditsPositionIsItsSavedCursor)
{
    // The second value makes sure that a saved 0 is taken as well. Both numbers are exact in
    // binary, so they can be compared without a tolerance.
    for (auto cursor : { 12.5, 0.0 })
    {
        auto loaded = openEdit ("<EDIT><VIEWSTATE cursorpos=\"" + juce::String (cursor) + "\"/><TRACK mediaId=\"1234/a\"/></EDIT>");
        EXPECT_EQ (loaded->getTransport().getPosition(), cursor);
    }
}

TEST_F (TransportTest, NoAudioDeviceIsABubbleAndChangesNothing)
{
    // Without the card play must fail before it has any effect: no context is made, and no play
    // command is sent although this call allows it.
    card.reset();
    view().setCursorPosition (2.0, false);
    transport().play (true);

    EXPECT_FALSE (transport().isPlaying());
    EXPECT_EQ (transport().getCurrentPlaybackContext(), nullptr);
    EXPECT_EQ (lastBubble(), "No audio device is selected!\n\nPlease enable a device on the settings page");
    EXPECT_TRUE (sentMMC().isEmpty());

    // Control: with the card the same call plays.
    card = std::make_unique<ScopedFakeAudioCard>();
    transport().play (false);
    EXPECT_TRUE (transport().isPlaying());
}

TEST_F (TransportTest, MachineControlGoesToTheOneDestination)
{
    // A second output that is not marked hears nothing.
    auto* other = devices->addMidiOutputDevice (std::make_unique<fe::MidiOutputDevice> ("Other", 0, &ports));
    other->setEnabled (true);
    edit->setTimecodeFormat (fe::TimeDisplayFormat::fps25);

    transport().setCurrentPosition (3723.5, false, false);     // 01:02:03 frame 12 at 25 fps
    transport().setCurrentPosition (3723.5, false, false);     // the same time: nothing
    transport().play (true);
    transport().setFastForwardButtonDown (true);
    transport().setFastForwardButtonDown (false);
    transport().setRewindButtonDown (true);
    transport().setRewindButtonDown (false);
    // Named fields set only the permission to send the stop command; the other options keep their
    // defaults.
    transport().stop ({ .canSendMMCStop = true });

    // In order: locate, play, fast forward, play again on release, rewind, play again on release,
    // stop. The locate carries 01 02 03 for the time and 0c for frame 12, since half a second at
    // 25 fps is 12.5 frames and the fraction is dropped.
    juce::StringArray expected { "f07f0006440601010203" "0cf7", "f07f000602f7",
                                 "f07f000604f7", "f07f000602f7", "f07f000605f7", "f07f000602f7",
                                 "f07f000601f7" };

    // Moves made by the buttons locate too: compare the commands, and the first locate exactly.
    auto sent = sentMMC();
    juce::StringArray commands;

    // Keeps the first message whatever it is and drops the later locates, which leaves the
    // commands in their order.
    for (auto& s : sent)
        if (! s.startsWith ("f07f00064406") || commands.isEmpty())
            commands.add (s);

    EXPECT_EQ (commands, expected) << sent.joinIntoString (" ");
    EXPECT_TRUE (ports.getSentMessages ("Other").empty());

    // A refused record sends no record strobe; an accepted one sends it at its end.
    ports.clearSentMessages();
    // Nothing is armed yet, so the transport refuses. The strobe must not have gone out before
    // that was known.
    transport().record (false);
    EXPECT_FALSE (transport().isRecording());
    EXPECT_FALSE (sentMMC().contains ("f07f000606f7")) << sentMMC().joinIntoString (" ");

    armMic();
    // Cleared after arming, so the list holds only what this recording sends.
    ports.clearSentMessages();
    transport().record (false);
    EXPECT_TRUE (transport().isRecording());
    // The strobe comes last, after any locate made for the pre-roll. With nothing sent, getLast
    // gives an empty string and the check fails cleanly.
    EXPECT_EQ (sentMMC().strings.getLast(), "f07f000606f7") << sentMMC().joinIntoString (" ");
    // A recording keeps the screen saver off, and the stop has to give that hold back or the count
    // would stay at 1.
    EXPECT_EQ (fe::TransportControl::getNumScreenSaverHolders(), 1);
    transport().stop (false, false, true, false);
    EXPECT_EQ (fe::TransportControl::getNumScreenSaverHolders(), 0);
}

TEST_F (TransportTest, RewindIsIgnoredWhileFastForwardIsHeld)
{
    view().setVisibleTimeRange (0.0, 50.0, false);
    view().setCursorPosition (10.0, false);

    transport().setFastForwardButtonDown (true);
    // A held winding button counts as dragging until it is released.
    EXPECT_TRUE (transport().isUserDragging());
    const auto afterForward = view().cursorPosition.get();
    // Pressing may already move the cursor by a step, so only the direction is checked and the
    // place reached is kept for the comparisons below.
    EXPECT_GE (afterForward, 10.0);

    // Rewind is tried as a button and as a single step; neither may move the cursor while the
    // other button is down.
    transport().setRewindButtonDown (true);
    transport().rewindOneStep();
    EXPECT_EQ (view().cursorPosition.get(), afterForward);

    transport().setFastForwardButtonDown (false);
    transport().setRewindButtonDown (false);
    EXPECT_FALSE (transport().isUserDragging());
    // Counts the held buttons of all transports, so the ignored rewind press must not leave an
    // entry behind either.
    EXPECT_EQ (fe::TransportControl::getNumHeldRepeaterButtons(), 0);

    // Control: alone, rewind moves back.
    pumpFor (30);       // a gap only: nothing is waited for, any length will do
    // The same call that was ignored above now works, so it was the held button that blocked it.
    transport().rewindOneStep();
    EXPECT_LT (view().cursorPosition.get(), afterForward);
}

TEST_F (TransportTest, ARebuildWaitsForTheLastHoldAndForTheRecordingToEnd)
{
    transport().makeContextIfNeeded();
    // The reference is used across the whole hold part, so the rebuild must fill this context and
    // not replace it.
    auto& context = *transport().getCurrentPlaybackContext();
    // Changing this setting makes the Edit ask for a rebuild of its own. That one has to be
    // finished first, or it could be taken for the rebuild under test.
    edit->endToEnd = true;
    ASSERT_TRUE (pumpUntil ([&] { return ! edit->isGraphRebuildPending(); }));
    // Starts from a context without graphs, so that finding them built later proves that a rebuild
    // took place.
    context.clearNodes();

    {
        fe::TransportControl::ScopedRebuildHold first (transport());

        {
            // Holds are counted: the end of this inner one leaves the outer one in force.
            fe::TransportControl::ScopedRebuildHold second (transport());
            // With a hold in place the request is only remembered.
            transport().rebuildGraphIfPossible();
            EXPECT_TRUE (transport().isRebuildPending());
            EXPECT_FALSE (context.areGraphsBuilt());
        }

        pumpFor (100);      // past the rebuild timer on purpose: nothing may be built
        EXPECT_TRUE (transport().isRebuildPending()) << "one hold is left";
    }

    // The timer makes the rebuild within 40 ms of the last hold's end.
    EXPECT_TRUE (pumpUntil ([&] { return ! transport().isRebuildPending(); }, 500));
    // The pending flag alone could be cleared without any work done, so the graphs themselves are
    // checked too.
    EXPECT_TRUE (context.areGraphsBuilt());

    // While recording a rebuild is only flagged, whoever asks for it.
    edit->endToEnd = false;
    armMic();
    transport().record (false);
    ASSERT_TRUE (transport().isRecording());
    // This request goes through the Edit, not the transport, and reaches the transport only after
    // messages have been delivered.
    edit->requestGraphRebuild();
    EXPECT_TRUE (pumpUntil ([&] { return transport().isRebuildPending(); }));
    EXPECT_TRUE (transport().isRebuildPending());
    // The end of the recording lifts the block, and the remembered rebuild follows without a new
    // request.
    transport().stop (false, false, true, false);
    EXPECT_TRUE (pumpUntil ([&] { return ! transport().isRebuildPending(); }, 500));
}

TEST_F (TransportTest, AutomationRecordingHearsThePlayState)
{
    auto* volume = edit->getMasterVolumeFilter()->getVolumeParameter();
    // A flat curve at 0.1 gives a known background, so a later 0.8 can only come from the recorded
    // pass.
    volume->getCurve().addPoint (0.0, 0.1f, 0.0f);
    volume->getCurve().addPoint (10.0, 0.1f, 0.0f);
    auto& manager = edit->getAutomationRecordManager();
    // Without a glide the recorded value begins and ends sharply, and with simplifying off the
    // points stay as they were written. The value read at 3 s is then exact enough to compare.
    manager.setGlideLength (0.0);
    manager.setWritingAutomation (true);
    fe::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::simplifyAfterRecording, false);

    int changes = 0;
    struct Counter  : public juce::ChangeListener
    {
        explicit Counter (int& n) : count (n) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override  { ++count; }
        int& count;
    } counter (changes);
    // The listener sits on the stack and the transport outlives it, so it has to be removed before
    // the test ends.
    transport().addChangeListener (&counter);

    transport().play (false);
    // The pass runs from here to the move to 4.0, so the check at 3.0 falls in its middle.
    transport().setPosition (2.0);
    volume->applyNewValue (0.8f, false);
    EXPECT_TRUE (manager.isRecordingAutomation());

    transport().setPosition (4.0);
    transport().stop (false, false, false, false);

    // The stop alone punched out: the pass is on the curve and nothing is left recording.
    EXPECT_FALSE (manager.isRecordingAutomation());
    EXPECT_NEAR (volume->getCurve().getValueAt (3.0), 0.8f, 1.0e-6);
    // The message loop has not run since play, so both notices must have come directly from the
    // calls. The position moves in between add none.
    EXPECT_EQ (changes, 2);     // started, stopped: each once

    // Stopping a stopped transport changes no state and must not send a notice.
    transport().stop (false, false, false, false);
    EXPECT_EQ (changes, 2);
    transport().removeChangeListener (&counter);
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (TransportTest, FilesAreLetGoWhenTheProcessGoesToTheBackground)
{
    struct Query  : public fe::TransportControl::ForegroundQuery
    {
        // Lets the test decide whether the process is in front, without depending on the real
        // window focus.
        bool isForegroundProcess() override     { return foreground; }
        bool foreground = true;
    } query;

    struct ReleaseCounter  : public fe::AudioFileManager::Client
    {
        void releaseFile (juce::int64) override     {}
        // Only the release of everything is counted; the calls for single files are of no interest
        // here.
        void releaseAllFiles() override             { ++releases; }
        void fileChanged (juce::int64) override     {}
        int releases = 0;
    } client;

    // The query is shared by all transports and lives on the stack here, so the previous one is
    // kept and put back at the end.
    auto* previous = fe::TransportControl::setForegroundQuery (&query);
    fe::AudioFileManager::getInstance().addClient (&client);

    // The fixed waits below pass the purge check's interval: nothing may be let go meanwhile.
    pumpFor (700);
    EXPECT_EQ (client.releases, 0) << "in the foreground";

    query.foreground = false;
    // The transport finds the change on its own timer, so it is awaited; the further 700 ms show
    // that the next checks don't release again.
    EXPECT_TRUE (pumpUntil ([&] { return client.releases > 0; }, 2000));
    pumpFor (700);
    EXPECT_EQ (client.releases, 1) << "once per move to the background";

    // A forced purge purges but keeps the files.
    query.foreground = true;
    pumpFor (700);      // the check sees the foreground again: nothing shows that it has
    client.releases = 0;
    transport().purgeOrphanFilesWhenStopped();
    pumpFor (1200);
    EXPECT_EQ (client.releases, 0);

    // While playing nothing is let go; after the stop it is.
    transport().play (false);
    query.foreground = false;
    pumpFor (1200);
    EXPECT_EQ (client.releases, 0);
    transport().stop (false, false, false, false);
    EXPECT_TRUE (pumpUntil ([&] { return client.releases > 0; }, 2000));

    // Both objects end with this function, so the manager and the transports must let go of them
    // first.
    fe::AudioFileManager::getInstance().removeClient (&client);
    fe::TransportControl::setForegroundQuery (previous);
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (TransportTest, RestartingKeepsPlaybackAndEndsARecording)
{
    transport().play (false);
    // Without the flag playback goes on undisturbed, and only a rebuild of the graph is asked for.
    fe::TransportControl::restartAllTransports (false);
    EXPECT_TRUE (transport().isPlaying());
    EXPECT_TRUE (edit->isGraphRebuildPending());

    // With the flag the transport is stopped and started again within the call, so it is playing
    // when the call returns.
    fe::TransportControl::restartAllTransports (true);
    EXPECT_TRUE (transport().isPlaying()) << "stopped and played again";
    transport().stop (false, false, false, false);

    armMic();
    transport().record (false);
    ASSERT_TRUE (transport().isRecording());
    // A recording ends even without the flag and is not started again, so the transport doesn't
    // play either.
    fe::TransportControl::restartAllTransports (false);
    EXPECT_FALSE (transport().isRecording());
    EXPECT_FALSE (transport().isPlaying());
}

TEST_F (TransportTest, MarksAndJumpsMoveFromTheCursor)
{
    edit.reset();
    // The clip runs from 2 to 5, which are the two edges that the jumps below can reach.
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/a\"><CLIP type=\"midi\" start=\"2\" length=\"3\"/></TRACK></EDIT>", projectNumber, 0);

    view().setMarkInAndOut (2.0, 8.0);
    view().setCursorPosition (5.0, false);
    // The range 2 to 8 is cut at the cursor, so the end moves to 5 and the start stays.
    transport().setMarkRangeEndToPosition();
    EXPECT_EQ (view().markIn.get(), 2.0);
    EXPECT_EQ (view().markOut.get(), 5.0);

    view().setMarkInAndOut (2.0, 8.0);
    view().setCursorPosition (3.0, false);
    transport().setMarkRangeStartToPosition();
    // Which of the two marks holds the start is left open here, so the smaller and the larger
    // value are compared.
    EXPECT_EQ (juce::jmin (view().markIn.get(), view().markOut.get()), 3.0);
    EXPECT_EQ (juce::jmax (view().markIn.get(), view().markOut.get()), 8.0);

    // The clip's edges, forward then back; a jump sends one locate.
    view().setCursorPosition (0.0, false);
    // Cleared after the cursor is put at 0, so the three jumps alone account for the three
    // messages.
    ports.clearSentMessages();
    transport().jumpToNextClipEdge();
    EXPECT_EQ (view().cursorPosition.get(), 2.0);
    transport().jumpToNextClipEdge();
    EXPECT_EQ (view().cursorPosition.get(), 5.0);
    // The cursor is on the edge at 5, and the jump goes to the one before it, not to the edge it
    // stands on.
    transport().jumpToPreviousClipEdge();
    EXPECT_EQ (view().cursorPosition.get(), 2.0);
    EXPECT_EQ (sentMMC().size(), 3);

    // Nothing selected: the Edit's own start and end.
    transport().jumpToSelectionStart();
    EXPECT_EQ (view().cursorPosition.get(), 0.0);
    // The Edit's end is the end of its last clip, 2 + 3 = 5.
    transport().jumpToSelectionEnd();
    EXPECT_EQ (view().cursorPosition.get(), 5.0);
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (TransportTest, SyncingFollowsAnotherEditOnlyWhenBothHaveContexts)
{
    auto leader = openEdit ("<EDIT><TRACK mediaId=\"1234/x\"/></EDIT>", projectNumber, 0);
    // This side has a context from here on, so the first attempt can fail only on the leader's
    // side.
    transport().makeContextIfNeeded();

    // Without the leader's context there is nothing to follow.
    transport().syncToEdit (leader.get(), false);
    EXPECT_FALSE (transport().getCurrentPlaybackContext()->isFollowing());

    // Playing gives the leader its context, which was all that the first attempt lacked.
    leader->getTransport().play (false);
    transport().syncToEdit (leader.get(), false);
    EXPECT_TRUE (transport().getCurrentPlaybackContext()->isFollowing());

    transport().syncToEdit (nullptr, false);
    EXPECT_TRUE (transport().getCurrentPlaybackContext()->isFollowing()) << "a null Edit changes nothing";
    // The leader is stopped, then the following context is freed, and only then is the leader
    // destroyed, so that nothing still follows an Edit that is gone.
    leader->getTransport().stop (false, true, false, false);
    transport().freePlaybackContext();
    leader.reset();
}

} // namespace fervaline_test
