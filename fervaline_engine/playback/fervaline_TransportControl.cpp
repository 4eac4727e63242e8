/*
 * Drives one Edit's playback: play, record, stop and the position calls set the state flags here
 * and then act on the play head, which is reached through the playback context. A timer copies a
 * moving head's position to the view state's cursor and puts a stopped head back onto the cursor;
 * it leaves both alone while the user drags or has just moved the position. Graph rebuilds asked
 * for during a recording or a hold stay pending until that timer can make them. State flags have
 * to be changed before startedOrStopped runs, because it announces only a difference from what it
 * last announced.
 */
#include "fervaline_TransportControl.h"
#include "fervaline_PlayingTransportToken.h"
#include "fervaline_EditPlaybackContext.h"
#include "devices/fervaline_DeviceManager.h"
#include "devices/fervaline_MidiOutputDevice.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/view/fervaline_EditViewState.h"
#include "../model/tempo/fervaline_TempoSequence.h"
#include "../model/tempo/fervaline_TimeText.h"
#include "../model/automation/fervaline_AutomationRecordManager.h"
#include "../model/clips/fervaline_Clip.h"
#include "../model/tracks/fervaline_ClipTrack.h"
#include "../audio_files/fervaline_AudioFileManager.h"
#include "../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../utilities/fervaline_ApplicationServices.h"
#include "../utilities/fervaline_GlobalFunctions.h"
#include "../utilities/fervaline_CrashTracer.h"

#include <optional>
#include <utility>

namespace fervaline_engine
{

namespace
{
    // Guards the list below, which constructors add to and destructors remove from.
    juce::CriticalSection allTransportsLock;
    juce::Array<TransportControl*> allTransports;

    int numScreenSaverHolders = 0;      // message thread
    int numHeldRepeaterButtons = 0;     // message thread

    struct ToolkitForegroundQuery  : public TransportControl::ForegroundQuery
    {
        bool isForegroundProcess() override     { return juce::Process::isForegroundProcess(); }
    };

    // Returns a reference to the pointer, so that setForegroundQuery can swap it in place. Null
    // means that the toolkit's own answer is used.
    TransportControl::ForegroundQuery*& installedForegroundQuery()
    {
        static TransportControl::ForegroundQuery* query = nullptr;
        return query;
    }

    TransportControl::ForegroundQuery& getForegroundQuery()
    {
        static ToolkitForegroundQuery toolkitQuery;
        auto* q = installedForegroundQuery();
        return q != nullptr ? *q : toolkitQuery;
    }

    bool isAudioDeviceOpen()
    {
        // Asks without creating, so a mere check does not bring a device manager into being.
        auto* dm = DeviceManager::getInstanceWithoutCreating();
        return dm != nullptr && dm->getAudioDeviceManager().getCurrentAudioDevice() != nullptr;
    }

    bool isUserSettingOn (const UserSetting& key)
    {
        return static_cast<bool> (GlobalFunctions::getUserSetting (key));
    }
}

//==============================================================================
/** Counts the transports that record: the application keeps the screen saver off while any do. */
struct TransportControl::ScreenSaverToken
{
    ScreenSaverToken()      { ++numScreenSaverHolders; }
    ~ScreenSaverToken()     { --numScreenSaverHolders; }
    JUCE_DECLARE_NON_COPYABLE (ScreenSaverToken)
};

int TransportControl::getNumScreenSaverHolders() noexcept     { return numScreenSaverHolders; }
int TransportControl::getNumHeldRepeaterButtons() noexcept    { return numHeldRepeaterButtons; }

TransportControl::ForegroundQuery* TransportControl::setForegroundQuery (ForegroundQuery* q) noexcept
{
    // Only the pointer is kept, so the query has to outlive its time here. The previous one is
    // returned so that the caller can put it back; null brings back the toolkit's query.
    return std::exchange (installedForegroundQuery(), q);
}

//==============================================================================
class TransportControl::FileFlushTimer  : private juce::Timer
{
public:
    explicit FileFlushTimer (TransportControl& t)  : transport (t)   { startTimer (500); }
    ~FileFlushTimer() override                                     { stopTimer(); }

    void forcePurge() noexcept      { forcedPurge = true; }

private:
    TransportControl& transport;
    bool lastForeground = true, forcedPurge = false;

    // Acts on a change between foreground and background, not on the state itself: coming to the
    // front flushes pending file changes, going to the back releases files and purges orphans.
    void timerCallback() override
    {
        if (transport.edit.isLoading())
            return;

        bool foreground = getForegroundQuery().isForegroundProcess();

        // A forced purge while the application is in front is made to look like a switch to the
        // background, so it passes the change test below. The following tick then sees the
        // foreground again and flushes the pending file changes.
        if (foreground && forcedPurge)
        {
            lastForeground = true;
            foreground = false;
        }

        // lastForeground is not updated on this way out, so a change or a forced purge that
        // arrives during playback is handled by the first tick after it stops.
        if (foreground == lastForeground || transport.isPlaying() || transport.isRecording())
            return;

        lastForeground = foreground;

        if (foreground)
        {
            AudioFileManager::getInstance().flushPendingFileChanges();
            return;
        }

        if (! forcedPurge)
            AudioFileManager::getInstance().releaseAllFiles();

        transport.edit.purgeOrphanFreezeAndProxyFiles();
        forcedPurge = false;
    }

    JUCE_DECLARE_NON_COPYABLE (FileFlushTimer)
};

//==============================================================================
class TransportControl::ButtonRepeater  : private juce::Timer
{
public:
    ButtonRepeater (TransportControl& t, bool rewind)  : transport (t), isRewind (rewind) {}
    ~ButtonRepeater() override
    {
        // A repeater destroyed while held gives back its count; otherwise the dragging state
        // derived from the count would stay on for the remaining repeaters.
        if (buttonDown)
            --numHeldRepeaterButtons;
    }

    bool isButtonDown() const noexcept      { return buttonDown; }

    void setButtonDown (bool down)
    {
        // Reset even when the button state does not change, so a repeated press starts again at
        // the slow speed.
        speed = 1.0;
        lastTickTime = juce::Time::getMillisecondCounterHiRes();

        if (down == buttonDown)
            return;

        buttonDown = down;

        if (down)
        {
            firstStepPending = true;
            pressTime = lastTickTime;
            ++numHeldRepeaterButtons;
            startTimer (20);
            tick();
        }
        else
        {
            --numHeldRepeaterButtons;
            stopTimer();
        }

        // The count covers both directions, so letting go of one button while the other is still
        // held keeps the drag going.
        transport.setUserDragging (numHeldRepeaterButtons > 0);
    }

    /** One press, one tick and one release. */
    void oneStep()
    {
        setButtonDown (true);
        tick();
        setButtonDown (false);
    }

    /** The other direction's repeater: rewind stays put while fast-forward is held. */
    ButtonRepeater* other = nullptr;

private:
    TransportControl& transport;
    const bool isRewind;
    double speed = 1.0;
    bool buttonDown = false, firstStepPending = false;
    double pressTime = 0.0, lastTickTime = 0.0;

    void timerCallback() override   { tick(); }

    void tick()
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const auto elapsed = (now - lastTickTime) / 1000.0;
        // Stamped before the early returns below, so time spent blocked by the other button or
        // waiting for the repeat to begin does not turn into one large move later.
        lastTickTime = now;

        if (isRewind && other != nullptr && other->isButtonDown())
            return;

        auto& vs = transport.viewState;

        // With snapping on, a press moves by one snap step at once and then rests until it has
        // been held for half a second; after that the continuous movement below takes over.
        if (vs.snapToTimecode.get() && now - pressTime < 500.0)
        {
            if (std::exchange (firstStepPending, false))
            {
                const auto cursor = vs.cursorPosition.get();
                // The small nudge takes the cursor off a snap line it already sits on, so the
                // search does not return the same line.
                const auto t = isRewind ? vs.snapTimeDown (cursor - 0.00001, false)
                                        : vs.snapTimeUp (cursor + 0.00001);
                transport.setCurrentPosition (t, true, false);
            }

            return;
        }

        // The engine sees no keyboard: the view is not scrolled along (the shift-key variant).
        transport.scrub ((isRewind ? -1.0 : 1.0) * speed * elapsed * 10.0, false);
        // From 1.0 this reaches the limit of 6.0 after 50 moving ticks, about one second at 20 ms
        // each. A 20 ms tick asks scrub for 0.2 units at speed 1.0 and for 1.2 units at speed 6.0.
        speed = juce::jmin (6.0, speed + 0.1);
    }

    JUCE_DECLARE_NON_COPYABLE (ButtonRepeater)
};

//==============================================================================
TransportControl::ScopedRebuildHold::ScopedRebuildHold (TransportControl& t)  : transport (&t)
{
    // Holds are counted, so they can nest: rebuildGraphIfPossible defers its work until the last
    // one has gone.
    ++t.rebuildHoldCount;
}

TransportControl::ScopedRebuildHold::~ScopedRebuildHold()
{
    // The timer makes the rebuild asked for meanwhile.
    if (auto* t = transport.get())
        --t->rebuildHoldCount;
}

//==============================================================================
TransportControl::TransportControl (Edit& e, EditViewState& v)
    : edit (e), viewState (v)
{
    // The view state is bound later, while the Edit loads: refreshPositionFromCursor follows.
    rewindRepeater = std::make_unique<ButtonRepeater> (*this, true);
    fastForwardRepeater = std::make_unique<ButtonRepeater> (*this, false);
    // Only the rewind side gets a partner. On the fast-forward side the pointer stays null, so
    // with both buttons held the position moves forward.
    rewindRepeater->other = fastForwardRepeater.get();
    fileFlushTimer = std::make_unique<FileFlushTimer> (*this);
    startTimer (40);

    // Listed last, once the repeaters and timers exist, because getAllTransports hands this
    // pointer to callers that use it right away.
    const juce::ScopedLock sl (allTransportsLock);
    allTransports.add (this);
}

TransportControl::~TransportControl()
{
    {
        // Taken off the list first, so stopAllTransports and restartAllTransports no longer pick
        // up a transport that is going away.
        const juce::ScopedLock sl (allTransportsLock);
        allTransports.removeAllInstancesOf (this);
    }

    fileFlushTimer.reset();
    // Runs while the playback context still exists, so a recording in progress is finished and its
    // inputs are written to the state before the context is destroyed.
    stop ({ .clearDevices = true, .canSendMMCStop = true });
    rewindRepeater.reset();
    fastForwardRepeater.reset();
    screenSaverToken.reset();
    playingToken.reset();
    playbackContext.reset();
    stopTimer();
    // Weak references to this transport give null from here on.
    masterReference.clear();
}

//==============================================================================
juce::Array<TransportControl*> TransportControl::getAllTransports()
{
    // The list is copied under the lock, so callers loop over the copy and call stop or play
    // without holding it.
    const juce::ScopedLock sl (allTransportsLock);
    return allTransports;
}

void TransportControl::stopAllTransports (bool releaseGraph)
{
    for (auto* t : getAllTransports())
        t->stop ({ .clearDevices = releaseGraph, .canSendMMCStop = true });
}

void TransportControl::restartAllTransports (bool restartPlaying)
{
    for (auto* t : getAllTransports())
    {
        // Read before stop, which clears the flag.
        const auto wasPlaying = restartPlaying && t->isPlaying();

        // A recording is stopped in either mode, since a rebuild cannot happen while one runs.
        // Plain playback goes on when restartPlaying is false.
        if (restartPlaying)
            t->stop ({ .clearDevices = true, .canSendMMCStop = true });
        else if (t->isRecording())
            t->stop ({ .canSendMMCStop = true });

        t->edit.requestGraphRebuild();

        if (wasPlaying)
            t->play (false);
    }
}

bool TransportControl::canPlay() const
{
    return (edit.getOpenFlags() & Edit::noPlayback) == 0;
}

PlayHead* TransportControl::getPlayHead() const noexcept
{
    return playbackContext != nullptr ? &playbackContext->getPlayHead() : nullptr;
}

double TransportControl::getPosition() const noexcept
{
    // Lock-free for the audio thread: the play head's edit time at its current block.
    if (auto* ph = getPlayHead(); ph != nullptr && ph->isPlaying())
        return ph->streamTimeToEditTime (ph->getCurrentStreamTime());

    // The atomic copy of the cursor serves whenever the head is missing or not playing, so a
    // reader on another thread does not have to touch the view state.
    return position.load (std::memory_order_relaxed);
}

// The bare way to move: unlike setCurrentPosition it does not limit or snap the time, end a
// recording, or tell the listener or an external machine. During playback the cursor is left to
// the timer, which brings it to the head's new place.
void TransportControl::setPosition (double seconds)
{
    if (auto* ph = getPlayHead())
        ph->setPosition (seconds);

    // Stopped, the position is the cursor's: the timer puts a stopped play head back onto it.
    if (! playing)
        moveCursor (seconds, false);

    position = seconds;
}

double TransportControl::getCursor() const
{
    return viewState.cursorPosition.get();
}

void TransportControl::refreshPositionFromCursor()
{
    position = getCursor();
}

void TransportControl::moveCursor (double time, bool followWithView)
{
    viewState.setCursorPosition (time, followWithView);
    // Read back from the view state rather than taken from the argument, so the atomic copy holds
    // the value that was actually stored.
    position = getCursor();
}

bool TransportControl::isAnyInputArmed() const
{
    // Without a context there are no inputs to ask and the answer is false, which is why record
    // makes a context before it calls this.
    if (playbackContext != nullptr)
        for (auto* in : playbackContext->getAllInputs())
            if (in->isRecordingActive())
                return true;

    return false;
}

//==============================================================================
void TransportControl::restoreLoopIfNeeded()
{
    // The exchange clears the flag before the view state changes, so the loop is switched back on
    // once and not again by a later call.
    if (std::exchange (restoreLoopAfterSection, false))
        viewState.setLoopPlayback (true);
}

void TransportControl::clearSectionAndRestoreLoop()
{
    // A zero length turns off the timer's check for the end of a section.
    sectionStart = 0.0;
    sectionLength = 0.0;
    restoreLoopIfNeeded();
}

//==============================================================================
void TransportControl::play (bool machineControlFirst)
{
    FERVALINE_CRASH_TRACER
    clearSectionAndRestoreLoop();

    // The section has been cleared by now, so pressing play during a section does not restart
    // anything but lets playback run on past the section's end.
    if (playing || ! canPlay())
        return;

    if (! isAudioDeviceOpen())
    {
        GlobalFunctions::showBubbleMessage (TRANS("No audio device is selected!") + "\n\n"
                                              + TRANS("Please enable a device on the settings page"));
        return;
    }

    if (machineControlFirst && hasMMCDestination())
    {
        // 0x02 is the machine-control play command. When timecode is enabled the method ends here,
        // and nothing is started locally by this call.
        sendMMCCommand (0x02);

        if (edit.midiTimecodeEnabled.get())
            return;
    }

    const bool looped = viewState.loopPlayback.get();

    if (looped)
    {
        // The two markers may be in either order, so the loop runs from the smaller to the larger.
        const auto loopStart = juce::jmin (viewState.markIn.get(), viewState.markOut.get());
        const auto loopEnd = juce::jmax (viewState.markIn.get(), viewState.markOut.get());

        // Refused before anything moves: a refusal changes nothing.
        if (loopStart + 0.01 > loopEnd)
        {
            GlobalFunctions::showBubbleMessage (TRANS("Can't play in loop mode unless the in/out markers are further apart"));
            return;
        }

        // A cursor outside the loop or in its last 100 ms begins at the loop start: with a loop
        // from 4 to 8, a cursor at 7.95 goes to 4, while one at 7.5 stays.
        if (getCursor() < loopStart || getCursor() > loopEnd - 0.1)
            moveCursor (loopStart, false);

        playStart = loopStart;
        playEnd = loopEnd;
    }
    else
    {
        playStart = getCursor();
        // Without a loop the head runs on until the timer finds it at maximumTime and stops it.
        playEnd = maximumTime;
    }

    // The flags are set before updatePlaybackContext, which keeps a graph only while something
    // plays, records or is monitored end to end; with the flag still false it could clear the
    // nodes instead.
    playing = true;
    recording = false;
    safeRecording = false;
    playingToken = std::make_unique<PlayingTransportToken>();

    // A value below -100 marks the return position as unset. One that was chosen while stopped, or
    // set by record, is kept.
    if (positionToReturnTo < -100.0)
        positionToReturnTo = getCursor();

    updatePlaybackContext (false);

    // There is no head when the context could not be made, for instance because the Edit is still
    // loading.
    if (auto* ph = getPlayHead())
    {
        ph->play (playStart, playEnd, looped);

        if (looped)
            ph->setPosition (getCursor());
        else if (playStart < 0.2)
            ph->setPosition (playStart - 0.2);   // 200 ms of lead-in from the very start
        else
            ph->setPosition (playStart);
    }

    // Sent as a pair, so the listener gets a change to playing on each start.
    if (listener != nullptr)
    {
        listener->playStateChanged (false);
        listener->playStateChanged (true);
    }

    startedOrStopped();
}

//==============================================================================
void TransportControl::stop (StopOptions options)
{
    FERVALINE_CRASH_TRACER
    const bool wasPlaying = playing;
    sectionStart = 0.0;
    sectionLength = 0.0;
    screenSaverToken.reset();
    restoreLoopIfNeeded();
    ApplicationServices::get().closeSafeRecordWindow();

    // Without a context there is no head to halt and no recording to finish, so only the flags are
    // cleared. The notification, the return to the start position and the machine-control stop
    // below are skipped.
    if (playbackContext == nullptr)
    {
        clearPlayingFlags();
        return;
    }

    // While the mouse button is down the drag is still going on, so it is not ended here; record
    // checks for this after its own call to stop.
    if (! ApplicationServices::get().isMouseButtonDown())
        setUserDragging (false);

    auto& playHead = playbackContext->getPlayHead();

    if (recording)
    {
        double recordEnd, headPosition;

        {
            // Both positions are read under one hold of the head's lock, so they belong to the
            // same moment.
            const juce::ScopedLock sl (playHead.getLock());
            recordEnd = playHead.streamTimeToUnloopedEditTime (playHead.getCurrentStreamTime());
            headPosition = playHead.getPosition();
        }

        // The inputs get their last blocks meanwhile.
        if (DeviceManager::getInstanceWithoutCreating() != nullptr)
            juce::Thread::sleep (200);

        clearPlayingFlags();
        playHead.stop();

        // The range never ends before it starts: a recording due to start at 10 and stopped at
        // 9.5, still in the pre-roll, gives the empty range from 10 to 10.
        playbackContext->recordingFinished ({ playStart, juce::jmax (playStart, recordEnd) }, options.discardRecordings);
        edit.writeInputDevicesToState();

        // A discarded take puts the cursor back at the record start. In loop mode the cursor goes
        // to the head's own position rather than to the unlooped end time, and otherwise to the
        // end of the take.
        if (options.discardRecordings)
            moveCursor (playStart, false);
        else if (viewState.loopPlayback.get())
            moveCursor (headPosition, false);
        else
            moveCursor (recordEnd, false);

        if (listener != nullptr)
            listener->recordingStopped();
    }
    else
    {
        if (options.discardRecordings)
            GlobalFunctions::showBubbleMessage (TRANS("Can only abort a recording when something's actually recording."));

        clearPlayingFlags();
        playHead.stop();
    }

    // With end-to-end monitoring on, the graph is kept so that live inputs stay audible after the
    // stop. A caller that asks to clear the devices, or an earlier releaseGraphWhenStopped,
    // overrides that and the nodes are cleared.
    if (! options.clearDevices && edit.endToEnd.get() && ! releaseGraphOnStop)
        updatePlaybackContext (false);
    else if (playbackContext != nullptr)
        playbackContext->clearNodes();

    releaseGraphOnStop = false;
    startedOrStopped();

    if (wasPlaying)
    {
        // The comparison works as an exclusive or: the option turns the user setting round for
        // this one stop, whether it is on or off.
        const bool returnToStart = isUserSettingOn (SettingKeys::resetCursorOnStop) != options.invertReturnToStartPosSelection;

        // The test for zero or more also leaves out the unset value. The flags are already
        // cleared, so setCurrentPosition does not call stop again.
        if (returnToStart && positionToReturnTo >= 0.0)
            setCurrentPosition (positionToReturnTo, false, false);
    }

    if (options.canSendMMCStop)
        sendMMCCommand (0x01);
}

void TransportControl::stop (bool discardRecordings, bool clearDevices, bool canSendMMCStop,
                             bool invertReturnToStartPosSelection)
{
    stop (StopOptions { discardRecordings, clearDevices, canSendMMCStop, invertReturnToStartPosSelection });
}

void TransportControl::stopIfRecording()
{
    if (recording)
        stop ({ .canSendMMCStop = true });
}

//==============================================================================
void TransportControl::record (bool machineControlFirst)
{
    FERVALINE_CRASH_TRACER

    if (! canPlay())
        return;

    clearSectionAndRestoreLoop();
    stop ({ .canSendMMCStop = true });

    // Still set when stop left a running drag alone; a recording does not start in the middle of
    // one.
    if (userDragging)
    {
        startedOrStopped();
        return;
    }

    // Remembers whether the record command has gone out already, so it is sent once: here when the
    // external machine comes first, otherwise at the end when the recording is running.
    bool strobeSent = false;

    if (machineControlFirst && hasMMCDestination())
    {
        sendMMCCommand (0x06);
        strobeSent = true;

        if (edit.midiTimecodeEnabled.get())
            return;
    }

    // The inputs are known only once a context exists.
    makeContextIfNeeded();

    if (! isAnyInputArmed())
    {
        // Nothing records: no announcement and no record strobe to an external machine.
        GlobalFunctions::showBubbleMessage (TRANS("Recording is only possible when at least one active input device is assigned to a track"));
        return;
    }

    const auto cursor = getCursor();
    const auto earlierMark = juce::jmin (viewState.markIn.get(), viewState.markOut.get());
    const auto laterMark = juce::jmax (viewState.markIn.get(), viewState.markOut.get());
    const bool looped = viewState.loopPlayback.get();
    auto newPlayStart = cursor;

    if (looped)
    {
        if (laterMark - earlierMark < 2.0)
        {
            GlobalFunctions::showBubbleMessage (TRANS("To record in loop mode, the length of loop must be greater than 2 seconds."));
            return;
        }

        if (edit.recordPunchInOut.get())
        {
            GlobalFunctions::showBubbleMessage (TRANS("Recording can be done in either loop mode or punch in/out mode, but not both at the same time!"));
            return;
        }

        newPlayStart = earlierMark;
    }
    else if (edit.recordPunchInOut.get())
    {
        // A cursor past the punch range starts one second before it: with markers at 10 and 14, a
        // cursor at 15 gives 9. A cursor before or inside the range is used as it is.
        if (cursor >= laterMark + 0.1)
            newPlayStart = earlierMark - 1.0;
    }
    else if (std::abs (cursor) < 0.005)
    {
        newPlayStart = 0.0;
    }

    playStart = newPlayStart;
    playEnd = maximumTime;

    const auto countIn = edit.getNumCountInBeats();
    auto& tempo = edit.getTempoSequence();
    // The count-in is measured in beats through the tempo sequence, with half a beat added. At a
    // steady 120 beats a minute, four beats before 10 s means 4.5 beats or 2.25 s, so the pre-roll
    // starts at 7.75.
    const auto preRollStart = countIn > 0 ? tempo.beatsToTime (tempo.timeToBeats (playStart) - (countIn + 0.5))
                                          : playStart - 0.2;

    // The pre-roll is whole device blocks, so the record start falls on a block boundary.
    double sampleRate = 44100.0;
    // Stand-by values for the block arithmetic below when there is no device manager.
    int blockSize = 16;

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
    {
        sampleRate = dm->getSampleRate();
        blockSize = dm->getBlockSize();
    }

    const auto blockLength = blockSize / sampleRate;
    // Rounded down, so the start is not earlier than the wanted pre-roll. With 512 samples at
    // 48000 Hz, 0.2 s holds 18.75 blocks; 18 are used, and a record start of 10 gives a play start
    // of 9.808.
    const auto numBlocks = std::floor (juce::jmax (playStart - preRollStart, 0.0) / blockLength);
    const auto playFrom = playStart - numBlocks * blockLength;

    positionToReturnTo = cursor;

    // The new context's inputs are armed from the stored state: keep what is armed now.
    edit.writeInputDevicesToState();
    freePlaybackContext();
    // Made after freePlaybackContext, which drops the token and clears the flags; safeRecording
    // and the playing and recording flags have to be set after it for the same reason.
    playingToken = std::make_unique<PlayingTransportToken>();
    safeRecording = isUserSettingOn (SettingKeys::safeRecord);

    edit.updateMidiSyncDevices();
    playbackContext = std::make_unique<EditPlaybackContext> (viewState);
    auto& playHead = playbackContext->getPlayHead();

    if (countIn > 0)
        playHead.setLoopTimes (playStart, playStart + maximumTime, true);

    // Gives the new context's inputs the armed state written above, and so has to come before the
    // recording is begun.
    edit.updateInputDevicesFromEdit();
    playing = true;
    recording = true;

    if (looped)
        playHead.setRollInToLoop (playFrom);

    if (! playbackContext->buildAndBeginRecording (playFrom, playStart))
    {
        // An input failed to prepare (the context shows why): back to stopped, never a
        // recording without inputs.
        clearPlayingFlags();
        playbackContext->clearNodes();
        playHead.stop();
        startedOrStopped();
        return;
    }

    // Started without looping even in loop mode. The timer's regular call to
    // refreshPlayHeadRangeFromView hands the loop range to the head once it is moving.
    playHead.play (playFrom, playEnd, false);
    playHead.setPosition (playFrom);
    moveCursor (playFrom, false);

    if (listener != nullptr)
        listener->playStateChanged (true);

    // Taken only after the inputs have started, so a failed attempt does not hold the screen saver
    // off.
    screenSaverToken = std::make_unique<ScreenSaverToken>();
    startedOrStopped();

    if (! strobeSent)
        sendMMCCommand (0x06);

    if (safeRecording)
        ApplicationServices::get().openSafeRecordWindow (*this);
}

//==============================================================================
void TransportControl::setCurrentPosition (double time, bool snapToGrid, bool moveViewWithCursor)
{
    clearSectionAndRestoreLoop();

    // Infinite and not-a-number times are ignored, as is a move to where the cursor already is; in
    // both cases a running recording goes on.
    if (! std::isfinite (time) || time == getCursor())
        return;

    // Comes before the position changes, so automation recording does not carry on across the
    // jump.
    edit.getAutomationRecordManager().punchOut (false);

    if (recording)
        stop ({ .canSendMMCStop = true });

    // Fetched after the stop above, which can change the playback context.
    auto* ph = getPlayHead();

    // While a loop plays, the target is kept inside it: with a loop from 4 to 8, a request for 10
    // gives 8. Otherwise it is kept between 0 and maximumTime.
    if (ph != nullptr && ph->isPlaying() && ph->isLooping())
        time = ph->getLoopTimes().clipValue (time);
    else
        time = juce::jlimit (0.0, maximumTime, time);

    if (snapToGrid)
        time = viewState.getSnappedTime (time, false);

    // Only a move made while stopped becomes the new return position, so jumping around during
    // playback does not change where stop goes back to.
    if (playing && ph != nullptr)
        ph->setPosition (time);
    else if (! playing)
        positionToReturnTo = time;

    // The view scrolls by the distance the cursor really moved, read back after the move, so
    // limits and snapping are accounted for.
    const auto before = getCursor();
    moveCursor (time, false);

    if (moveViewWithCursor)
        viewState.scrollTimeBy (getCursor() - before);

    juce::Thread::yield();

    // Starts the short pause during which the timer neither moves the cursor to the head nor the
    // head to the cursor. During a drag the userDragging flag does the same job.
    if (! userDragging)
        lastUserPositionChange = juce::Time::getMillisecondCounter();

    if (listener != nullptr)
        listener->videoPositionChanged (time, true);

    sendMMCLocate (time);
}

void TransportControl::scrub (double units, bool moveViewWithCursor)
{
    // One unit is a fiftieth of the visible width, so scrubbing feels the same at any zoom: with
    // 100 s in view, 0.5 units move the cursor by 1 s.
    const auto width = viewState.viewRight.get() - viewState.viewLeft.get();
    auto newTime = getCursor() + units * width / 50.0;

    // Snaps in the direction of travel; snapping to the nearest line could pull a small step back
    // to where it began.
    if (viewState.snapToTimecode.get())
        newTime = units > 0.0 ? viewState.snapTimeUp (newTime) : viewState.snapTimeDown (newTime, false);

    const bool snap = userDragging && isUserSettingOn (SettingKeys::snapCursor);
    setCurrentPosition (newTime, snap, moveViewWithCursor);
}

void TransportControl::playSectionAndReset (double start, double length)
{
    if (playing)
        return;

    const bool wasLooping = viewState.loopPlayback.get();
    moveCursor (start, true);

    // play reads this flag to choose its range, so looping has to be off before the call.
    if (wasLooping)
        viewState.setLoopPlayback (false);

    play (false);
    // Set after play, because play begins by clearing any section and restoring the loop. Set
    // earlier, these values would be lost.
    sectionStart = start;
    sectionLength = length;
    restoreLoopAfterSection = wasLooping;
}

void TransportControl::setUserDragging (bool dragging)
{
    if (auto* ph = getPlayHead())
    {
        // Passed to the head on each call, also when the dragging flag itself does not change.
        ph->touchUserInteraction();
        ph->setScrubbing (dragging);
    }

    if (dragging == userDragging)
        return;

    // When a drag ends during playback the head takes up the cursor's position, so playback goes
    // on from where the user let go.
    if (! dragging && playing)
    {
        edit.getAutomationRecordManager().punchOut (false);

        if (auto* ph = getPlayHead())
            ph->setPosition (getCursor());
    }

    userDragging = dragging;

    if (dragging)
        lastUserPositionChange = juce::Time::getMillisecondCounter();
}

//==============================================================================
void TransportControl::setRewindButtonDown (bool down)
{
    clearSectionAndRestoreLoop();
    rewindRepeater->setButtonDown (down);
    // Rewind is 0x05 while held. On release the external machine gets play (0x02) or stop (0x01),
    // whichever matches the state here.
    sendMMCCommand (down ? 0x05 : (playing ? 0x02 : 0x01));
}

void TransportControl::setFastForwardButtonDown (bool down)
{
    clearSectionAndRestoreLoop();
    fastForwardRepeater->setButtonDown (down);
    sendMMCCommand (down ? 0x04 : (playing ? 0x02 : 0x01));
}

void TransportControl::rewindOneStep()
{
    clearSectionAndRestoreLoop();
    rewindRepeater->oneStep();
}

void TransportControl::fastForwardOneStep()
{
    clearSectionAndRestoreLoop();
    fastForwardRepeater->oneStep();
}

//==============================================================================
void TransportControl::setMarkRangeEndToPosition()
{
    const auto p = juce::jmax (getCursor(), 0.0);
    const auto earlier = juce::jmin (viewState.markIn.get(), viewState.markOut.get());
    // With markers at 4 and 8, a cursor at 10 gives 4 to 10. A cursor at 2 lies before both, so
    // the range shrinks to nothing at 2.
    viewState.setMarkInAndOut (juce::jmin (p, earlier), p);
}

void TransportControl::setMarkRangeStartToPosition()
{
    const auto p = juce::jmax (getCursor(), 0.0);
    const auto later = juce::jmax (viewState.markIn.get(), viewState.markOut.get());
    // The markers can end up in reverse order: with 4 and 8 and the cursor at 6 this stores 8 and
    // 6. Code that reads them here takes the smaller as the start.
    viewState.setMarkInAndOut (juce::jmax (p, later), p);
}

void TransportControl::jumpTo (double time)
{
    setCurrentPosition (time, false, false);
}

void TransportControl::jumpToNextClipEdge()
{
    // The millisecond steps past an edge the cursor already stands on, so repeated calls move on
    // from edge to edge.
    jumpTo (edit.getNextClipEdge (getCursor() + 0.001));
}

void TransportControl::jumpToPreviousClipEdge()
{
    jumpTo (edit.getPreviousClipEdge (getCursor() - 0.001));
}

namespace
{
    /** The start and end of what the Edit's selections cover, or nothing when no clip is selected. */
    std::optional<std::pair<double, double>> getSelectedTimeRange (Edit& edit)
    {
        // The range starts out inside out, so the first clip sets both ends.
        double start = TransportControl::maximumTime, end = 0.0;
        bool any = false;

        auto include = [&] (const Clip& c)
        {
            start = juce::jmin (start, c.getStart());
            end = juce::jmax (end, c.getEnd());
            any = true;
        };

        for (SelectionManager::Iterator i; i.next();)
        {
            auto* sm = i.get();

            if (sm == nullptr || ! sm->isForEdit (&edit))
                continue;

            for (auto* c : sm->getSelectedObjectsOf<Clip>())
                include (*c);

            // A selected track counts as if each of its clips were selected. A clip that is also
            // selected itself is included twice, which does not change the range.
            for (auto* t : sm->getSelectedObjectsOf<ClipTrack>())
                for (auto* c : t->getClips())
                    include (*c);
        }

        if (! any)
            return std::nullopt;

        return std::pair<double, double> { start, end };
    }
}

// With nothing selected these go to the Edit's own start and end: the empty range's 48 hours would
// leave the cursor far past every clip, where play is silent.
void TransportControl::jumpToSelectionStart()
{
    auto range = getSelectedTimeRange (edit);
    jumpTo (range ? range->first : 0.0);
}

void TransportControl::jumpToSelectionEnd()
{
    auto range = getSelectedTimeRange (edit);
    auto end = range ? range->second : edit.getLength();

    // When the cursor is already at the end of the selection, a second call goes on to the end of
    // the Edit.
    if (std::abs (getCursor() - end) < 0.001)
        end = edit.getLength();

    jumpTo (end);
}

//==============================================================================
void TransportControl::syncToEdit (Edit* other, bool useOtherLoopLength)
{
    if (playbackContext == nullptr || other == nullptr || other == &edit)
        return;

    auto* otherContext = other->getTransport().getCurrentPlaybackContext();

    if (otherContext == nullptr)
        return;

    const auto otherCursor = other->getViewState().cursorPosition.get();
    auto& tempo = other->getTempoSequence();
    auto& otherHead = otherContext->getPlayHead();
    // A looping target is measured from its loop start, one that does not loop from its cursor.
    const auto reference = otherHead.isLooping() ? otherHead.getLoopTimes().getStart() : otherCursor;

    int bar = 0;
    double beats = 0.0;
    tempo.timeToBarsBeats (reference, bar, beats);
    // Beat 0 of the bar that holds the reference, so the offset lies on a bar line even when the
    // reference is in the middle of a bar.
    const auto offset = tempo.barsBeatsToTime (bar, 0.0);

    auto* tempoSetting = tempo.getTempoAt (otherCursor);
    auto* timeSig = tempo.getTimeSigAt (otherCursor);
    const auto bpm = tempoSetting != nullptr ? tempoSetting->getBpm() : 120.0;
    const auto numerator = timeSig != nullptr ? timeSig->getNumerator() : 4;

    // Without the loop length a cycle is one bar: 120 beats a minute with four beats give 60 / 120
    // * 4 = 2 s.
    const auto period = useOtherLoopLength ? otherHead.getLoopTimes().getLength()
                                           : 60.0 / bpm * numerator;

    playbackContext->followContext (otherContext, offset, period);
}

juce::Result TransportControl::applyRetrospectiveRecord()
{
    if (static_cast<double> (GlobalFunctions::getUserSetting (SettingKeys::retrospectiveRecord)) == 0.0)
        return juce::Result::fail (TRANS("Retrospective record is currently disabled"));

    makeContextIfNeeded();

    if (playbackContext == nullptr)
        return juce::Result::fail (TRANS("Retrospective record is currently disabled"));

    return playbackContext->applyRetrospectiveRecord();
}

//==============================================================================
void TransportControl::freePlaybackContext()
{
    // Announces nothing by itself. record starts again straight away and does not need it, while
    // freePlaybackContextIfNotRecording calls startedOrStopped afterwards.
    playbackContext.reset();
    clearPlayingFlags();
}

void TransportControl::freePlaybackContextIfNotRecording()
{
    if (playbackContext != nullptr && ! recording)
    {
        freePlaybackContext();
        startedOrStopped();
    }
}

void TransportControl::clearPlayingFlags()
{
    playing = false;
    recording = false;
    safeRecording = false;
    playingToken.reset();
}

void TransportControl::updatePlaybackContext (bool forceRebuild)
{
    if (edit.isLoading() || ! canPlay())
        return;

    // A new context takes its inputs from the Edit before the first build, so the graph is built
    // with them in place.
    if (playbackContext == nullptr)
    {
        playbackContext = std::make_unique<EditPlaybackContext> (viewState);
        edit.updateInputDevicesFromEdit();
        playbackContext->buildAndStart (getCursor());
    }

    // The graph stays only while something needs it. A stopped transport without end-to-end
    // monitoring keeps its context but has the nodes cleared.
    if (playing || recording || edit.endToEnd.get())
    {
        if (forceRebuild)
            playbackContext->buildAndStart (getCursor());
        else
            playbackContext->buildAndStartIfNeeded (getCursor());
    }
    else
    {
        playbackContext->clearNodes();
    }
}

void TransportControl::rebuildGraphIfPossible()
{
    // A rebuild in the middle of a take would disturb it, so the request is only noted; the timer
    // tries again on each tick until nothing stands in the way.
    if (rebuildHoldCount > 0 || recording)
    {
        rebuildPending = true;
        return;
    }

    // Cleared even when there is no context, since a context made later is built from the state of
    // that time anyway.
    rebuildPending = false;

    if (playbackContext != nullptr)
    {
        updatePlaybackContext (true);

        if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
            ecm->updateAllDevices();
    }
}

void TransportControl::releaseGraphWhenStopped()
{
    // Makes the next stop clear the nodes even with end-to-end monitoring on; stop resets the
    // flag, so it works once.
    releaseGraphOnStop = true;

    // During playback the release waits for the stop. When already stopped, the graph is cleared
    // at once and then built afresh if end-to-end monitoring wants one.
    if (! playing)
    {
        stop ({ .clearDevices = true, .canSendMMCStop = true });
        updatePlaybackContext (false);
    }
}

void TransportControl::clearPlaybackNodes()
{
    if (playbackContext != nullptr)
        playbackContext->clearNodes();
}

void TransportControl::purgeOrphanFilesWhenStopped()
{
    // Only sets a flag: the purge is made by a later tick of the file timer, once nothing plays or
    // records.
    fileFlushTimer->forcePurge();
}

//==============================================================================
void TransportControl::startedOrStopped()
{
    const bool nowRecording = recording;

    // Callers can call this freely, as a call without a change of state since the last
    // announcement does nothing.
    if (playing == notifiedPlaying && nowRecording == notifiedRecording)
        return;

    // Stored before anyone is told, so a listener that calls back into the transport does not set
    // off the same announcement again.
    notifiedPlaying = playing;
    notifiedRecording = nowRecording;

    // The automation recorder and the control surfaces hear the play state here.
    sendSynchronousChangeMessage();
    edit.sendStartStopMessageToFilters();

    if (listener != nullptr)
    {
        if (playing)
        {
            listener->videoPositionChanged (getCursor(), true);
            listener->videoPlay();
        }
        else
        {
            listener->videoStop();
        }
    }
}

bool TransportControl::recentlyMovedByUser() const
{
    // 200 ms is about five ticks of the 40 ms timer.
    return juce::Time::getMillisecondCounter() - lastUserPositionChange < 200;
}

void TransportControl::refreshPlayHeadRangeFromView()
{
    auto* ph = getPlayHead();

    if (ph == nullptr)
        return;

    if (viewState.loopPlayback.get())
    {
        const auto earlier = juce::jmin (viewState.markIn.get(), viewState.markOut.get());
        const auto later = juce::jmax (viewState.markIn.get(), viewState.markOut.get());
        // A loop handed to the head is at least 1 ms long, even when both markers are at the same
        // place.
        ph->setLoopTimes (earlier, juce::jmax (later, earlier + 0.001), true);
    }
    else
    {
        ph->setLoopTimes (getCursor(), maximumTime, false);
    }
}

void TransportControl::timerCallback()
{
    if (playbackContext == nullptr)
        return;

    if (rebuildPending)
        rebuildGraphIfPossible();

    auto* ph = getPlayHead();

    if (ph == nullptr)
        return;

    // Running into the end is an ordinary stop, after which the cursor is set to exactly
    // maximumTime.
    if (playing && ph->getPosition() >= maximumTime)
    {
        stop ({ .canSendMMCStop = true });
        moveCursor (maximumTime, true);
        return;
    }

    if (ph->isPlaying())
    {
        // Left out while the user has hold of the position; otherwise the cursor would be pulled
        // back to the head's place during a drag or just after a jump.
        if (! userDragging && ! recentlyMovedByUser())
        {
            const auto pos = ph->getPosition();

            if (listener != nullptr)
                listener->videoPositionChanged (pos, false);

            moveCursor (pos, true);
        }

        // Every tenth tick, about 400 ms apart, so a change to the markers or the loop switch
        // during playback reaches the head with that much delay at most under normal timing.
        if (--uiUpdateCountdown <= 0)
        {
            uiUpdateCountdown = 10;

            if (listener != nullptr)
                listener->stillPlaying();

            refreshPlayHeadRangeFromView();
        }
    }
    else
    {
        // The head has come to rest while a recording is still marked as running. A full stop is
        // needed so that the inputs finish their takes.
        if (recording)
        {
            stop ({ .canSendMMCStop = true });
            return;
        }

        // For plain playback there is nothing to finish, so clearing the flags and announcing the
        // change is enough.
        if (playing)
        {
            clearPlayingFlags();
            startedOrStopped();
        }

        // Keeps a resting head on the cursor, so cursor changes made directly in the view state
        // reach it too.
        if (! userDragging && ! recentlyMovedByUser())
            ph->setPosition (getCursor());
    }

    // The cursor follows the head once per tick, so a section ends at the first tick past its end:
    // start 5 and length 2 stop at the first cursor value above 7.
    if (sectionLength > 0.0 && getCursor() > sectionStart + sectionLength)
        stop ({ .canSendMMCStop = true });
}

//==============================================================================
bool TransportControl::hasMMCDestination() const
{
    // Uses the same test as sendMMC, so a true result means that a command would find an output at
    // this moment.
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        for (int i = dm->getNumMidiOutputDevices(); --i >= 0;)
            if (auto* out = dm->getMidiOutputDevice (i); out != nullptr && out->isEnabled() && out->isSendingMachineControl())
                return true;

    return false;
}

void TransportControl::sendMMC (const juce::MidiMessage& m)
{
    // One destination: the last enabled output marked for machine control.
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
    {
        for (int i = dm->getNumMidiOutputDevices(); --i >= 0;)
        {
            if (auto* out = dm->getMidiOutputDevice (i); out != nullptr && out->isEnabled() && out->isSendingMachineControl())
            {
                out->sendMessageNow (m);
                return;
            }
        }
    }
}

void TransportControl::sendMMCCommand (int command)
{
    // A system exclusive message in the machine-control format, with the command as the last byte
    // before the closing 0xf7.
    const juce::uint8 bytes[] = { 0xf0, 0x7f, 0x00, 0x06, (juce::uint8) command, 0xf7 };
    sendMMC (juce::MidiMessage (bytes, (int) sizeof (bytes)));
}

void TransportControl::sendMMCLocate (double time)
{
    // A negative sum becomes zero. The tiny amount added keeps a time that is meant to lie on a
    // frame line, but was rounded slightly below it, from being floored to the frame before.
    const auto t = juce::jmax (0.0, edit.midiTimecodeOffset.get() + time) + 1.0 / 1920000.0;
    const auto format = edit.getTimecodeFormat();
    const int fps = format == TimeDisplayFormat::fps25 ? 25 : (format == TimeDisplayFormat::fps30 ? 30 : 24);

    const auto hours = (int) std::floor (t / 3600.0);
    const auto minutes = (int) std::floor (t / 60.0) % 60;
    const auto seconds = (int) std::floor (t) % 60;
    // At 25 frames a second, 3661.5 s gives 1 hour, 1 minute, 1 second and frame 12.
    const auto frames = (int) std::floor (t * fps) % fps;

    const juce::uint8 bytes[] = { 0xf0, 0x7f, 0x00, 0x06, 0x44, 0x06, 0x01,
                                  (juce::uint8) hours, (juce::uint8) minutes, (juce::uint8) seconds,
                                  (juce::uint8) frames, 0xf7 };
    sendMMC (juce::MidiMessage (bytes, (int) sizeof (bytes)));
}

} // namespace fervaline_engine
