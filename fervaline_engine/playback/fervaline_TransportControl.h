#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>

namespace fervaline_engine
{

class Edit;
class EditViewState;
class PlayHead;
class PlayingTransportToken;
class EditPlaybackContext;

//==============================================================================
/**
    One Edit's transport: play, stop, record, the play position, scrubbing, fast-forward and
    rewind, playing a section, following another Edit, and the MIDI Machine Control messages that
    mirror these to an external machine. It owns the Edit's playback context (made on demand),
    drives the context's play head, keeps the view's cursor in step with it from a 40 ms timer,
    and tells its listener, its change listeners (play-state broadcaster) and the Edit's plug-ins
    when playing or recording starts or stops.

    Owned by the Edit; every call, the timers included, runs on the message thread, apart from
    getPosition and isRecording, which the audio thread may read.
*/
class TransportControl  : public juce::ChangeBroadcaster,
                          private juce::Timer
{
public:
    TransportControl (Edit&, EditViewState&);
    ~TransportControl() override;

    //==============================================================================
    /** The one window that shows the Edit; it sets itself and clears itself when it closes. */
    struct Listener
    {
        virtual ~Listener() = default;

        /** Every tenth timer tick while the play head moves. */
        virtual void stillPlaying() {}

        /** After a recording has been applied. */
        virtual bool recordingStopped() { return false; }

        virtual void playStateChanged (bool /*isPlaying*/) {}
        virtual void videoPositionChanged (double /*time*/, bool /*forceJump*/) {}
        virtual void videoPlay() {}
        virtual void videoStop() {}
    };

    void setListener (Listener* l) noexcept             { listener = l; }

    //==============================================================================
    /** False for Edits opened only for rendering. */
    bool canPlay() const;

    bool isPlaybackContextAllocated() const noexcept    { return playbackContext != nullptr; }

    /** The Edit's playback context, or null while there is none. */
    EditPlaybackContext* getCurrentPlaybackContext() const noexcept     { return playbackContext.get(); }

    /** The context's play head, or null without a context. */
    PlayHead* getPlayHead() const noexcept;

    //==============================================================================
    /** Starts playing from the cursor (or the loop); refused with a bubble without an open audio
        device. With machineControlFirst an MMC play goes out first and, when the Edit follows
        MIDI timecode, the external machine is left to start us. */
    void play (bool machineControlFirst);

    /** Stops, then records from the cursor (or the loop or punch range) after the count-in. */
    void record (bool machineControlFirst);

    /** How a stop goes; every flag is off unless named, e.g. stop ({ .canSendMMCStop = true }). */
    struct StopOptions
    {
        bool discardRecordings = false;
        bool clearDevices = false;
        bool canSendMMCStop = false;
        bool invertReturnToStartPosSelection = false;
    };

    /** Stops playing and recording. */
    void stop (StopOptions);

    /** The same with the flags in order. */
    void stop (bool discardRecordings, bool clearDevices, bool canSendMMCStop,
               bool invertReturnToStartPosSelection);

    /** Moves the cursor (and the play head while playing); the same time does nothing. */
    void setCurrentPosition (double time, bool snapToGrid, bool moveViewWithCursor);

    /** Moves the cursor by units of 1/50 of the visible width. */
    void scrub (double units, bool moveViewWithCursor);

    /** Plays one range from its start and stops at its end; nothing while playing. */
    void playSectionAndReset (double start, double length);

    void setUserDragging (bool);
    bool isUserDragging() const noexcept                { return userDragging; }

    void setRewindButtonDown (bool);
    void setFastForwardButtonDown (bool);
    void rewindOneStep();
    void fastForwardOneStep();

    void setMarkRangeStartToPosition();
    void setMarkRangeEndToPosition();
    void jumpToNextClipEdge();
    void jumpToPreviousClipEdge();
    void jumpToSelectionStart();
    void jumpToSelectionEnd();

    /** Lines this Edit's play head up with another Edit's (by bar, or by its loop length). */
    void syncToEdit (Edit* other, bool useOtherLoopLength);

    juce::Result applyRetrospectiveRecord();

    void stopIfRecording();

    //==============================================================================
    /** The view state of the window this transport moves. */
    EditViewState& getEditViewState() const noexcept    { return viewState; }

    bool isPlaying() const noexcept         { return playing; }
    bool isRecording() const noexcept       { return recording.load (std::memory_order_relaxed); }
    bool isSafeRecording() const noexcept   { return safeRecording; }

    /** Any input instance of the context that would record. */
    bool isAnyInputArmed() const;

    /** The transport's position: the play head's while it plays, the cursor's otherwise. */
    double getPosition() const noexcept;

    /** Takes the cursor of the view state once the loading Edit has bound it. */
    void refreshPositionFromCursor();

    /** Moves the position: the play head's while there is a context, and the cursor too while
        stopped. */
    void setPosition (double seconds);

    /** Where play or record started (the loop start when looping). */
    double getPlayStart() const noexcept    { return playStart; }

    //==============================================================================
    /** Deletes the context and clears the playing and recording flags. */
    void freePlaybackContext();
    void freePlaybackContextIfNotRecording();

    /** Clears the flags and the playing token, keeping the context. */
    void clearPlayingFlags();

    /** Makes the playback context when there is none (never while the Edit loads or for an Edit
        opened only for rendering), and builds its graph while playing, recording or monitoring
        end to end (rebuilt with forceRebuild); otherwise lets the graph go. */
    void updatePlaybackContext (bool forceRebuild);
    void makeContextIfNeeded()                          { updatePlaybackContext (false); }

    /** Rebuilds the graph, or, while a hold is taken or a recording runs, flags the rebuild for
        the timer. */
    void rebuildGraphIfPossible();
    bool isRebuildPending() const noexcept              { return rebuildPending; }

    void releaseGraphWhenStopped();
    void clearPlaybackNodes();
    void purgeOrphanFilesWhenStopped();

    //==============================================================================
    /** Holds graph rebuilds back while it lives (a drag, a wave recording); the rebuild asked
        for meanwhile is made by the timer after the last hold ends. */
    class ScopedRebuildHold
    {
    public:
        explicit ScopedRebuildHold (TransportControl&);
        ~ScopedRebuildHold();

    private:
        juce::WeakReference<TransportControl> transport;
        JUCE_DECLARE_NON_COPYABLE (ScopedRebuildHold)
    };

    int getNumRebuildHolds() const noexcept             { return rebuildHoldCount; }

    //==============================================================================
    /** Whether this process is the one the user works in; FileFlushTimer asks it. */
    struct ForegroundQuery
    {
        virtual ~ForegroundQuery() = default;
        virtual bool isForegroundProcess() = 0;
    };

    /** Installs the query (null: the toolkit's); returns the previous one. Message thread. */
    static ForegroundQuery* setForegroundQuery (ForegroundQuery*) noexcept;

    /** Every 500 ms: when the process goes to the background (or a purge is forced) open audio
        files are let go and orphaned freeze and proxy files purged; back in the foreground the
        files changed meanwhile are checked. Owned by the transport; message thread. */
    class FileFlushTimer;

    /** One per direction: while its button is held it scrubs, faster the longer it is held.
        Owned by the transport; message thread. */
    class ButtonRepeater;

    //==============================================================================
    /** Every transport of the process, in the order they were made. */
    static juce::Array<TransportControl*> getAllTransports();

    /** Stops every transport (device changes, renders, file moves). */
    static void stopAllTransports (bool releaseGraph);

    /** Lets every Edit rebuild its graph after a device or setting change: a recording is
        stopped first; with restartPlaying a playing transport stops and plays again. */
    static void restartAllTransports (bool restartPlaying);

    /** How many transports hold the screen saver off (recording ones). */
    static int getNumScreenSaverHolders() noexcept;

    /** How many fast-forward and rewind buttons are held, process-wide. */
    static int getNumHeldRepeaterButtons() noexcept;

    /** Beyond this the play head stops (48 hours), and open ranges end here. */
    static constexpr double maximumTime = 172800.0;

    /** Where positionToReturnTo stands while unset. */
    static constexpr double unsetReturnPosition = -1000.0;

    Edit& edit;

private:
    //==============================================================================
    struct ScreenSaverToken;

    Listener* listener = nullptr;
    EditViewState& viewState;
    std::unique_ptr<EditPlaybackContext> playbackContext;
    bool playing = false;
    std::atomic<bool> recording { false };      // written by the message thread, read by the device threads
    bool safeRecording = false, userDragging = false, releaseGraphOnStop = false;
    double playStart = 0.0, playEnd = maximumTime;
    double positionToReturnTo = unsetReturnPosition;
    juce::uint32 lastUserPositionChange = 0;
    double sectionStart = 0.0, sectionLength = 0.0;
    bool restoreLoopAfterSection = false;
    bool rebuildPending = false;
    int rebuildHoldCount = 0;
    int uiUpdateCountdown = 10;
    std::unique_ptr<ScreenSaverToken> screenSaverToken;
    std::unique_ptr<PlayingTransportToken> playingToken;
    bool notifiedPlaying = false, notifiedRecording = false;
    std::atomic<double> position { 0.0 };   // the cursor, for readers off the message thread
    std::unique_ptr<FileFlushTimer> fileFlushTimer;
    std::unique_ptr<ButtonRepeater> rewindRepeater, fastForwardRepeater;

    void timerCallback() override;

    void clearSectionAndRestoreLoop();
    void restoreLoopIfNeeded();
    void startedOrStopped();
    void sendMMC (const juce::MidiMessage&);
    void sendMMCCommand (int command);
    void sendMMCLocate (double time);
    bool hasMMCDestination() const;
    bool recentlyMovedByUser() const;
    void moveCursor (double time, bool followWithView);
    void refreshPlayHeadRangeFromView();
    void jumpTo (double time);
    double getCursor() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TransportControl)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportControl)
};

} // namespace fervaline_engine
