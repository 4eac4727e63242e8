#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace fervaline_engine
{

class Edit;
class EditViewState;
class PlayingTransportToken;
class EditPlaybackContext;

//==============================================================================
/**
    Play, stop, record and positions of one Edit. The playback subsystem adds the playback
    context and the play state; the model needs the object to exist and to let go of its
    context when the Edit is torn down.

    Owned by the Edit; message thread.
*/
class TransportControl
{
public:
    TransportControl (Edit&, EditViewState&);
    ~TransportControl();

    /** Deletes the playback context, if any, and clears the playing and recording flags. */
    void freePlaybackContext();

    /** False for Edits opened without playback. */
    bool canPlay() const;

    bool isPlaybackContextAllocated() const noexcept    { return playbackContext != nullptr; }

    /** The Edit's playback context, or null while there is none. */
    EditPlaybackContext* getCurrentPlaybackContext() const noexcept     { return playbackContext.get(); }

    //==============================================================================
    /** Starts playing; refused for Edits opened without playback. */
    void play (bool justSendMMCIfRemote);

    /** Starts recording (which also plays); refused for Edits opened without playback. */
    void record (bool justSendMMCIfRemote);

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

    bool isPlaying() const noexcept         { return playing; }
    bool isRecording() const noexcept       { return recording; }

    /** Makes the playback context when there is none (not while the Edit loads, never for an
        Edit opened without playback) and applies the Edit's input-device state to it. */
    void updatePlaybackContext (bool rebuildNow);

    /** Rebuilds the playback graph of the context, when there is one. */
    void rebuildGraphIfPossible();

    //==============================================================================
    /** Every transport of the process, in the order they were made. */
    static juce::Array<TransportControl*> getAllTransports();

    /** Stops every transport (device changes, renders, file moves). */
    static void stopAllTransports (bool releaseGraph);

    /** Lets every Edit rebuild its graph after a device or setting change: a recording is
        stopped first; with restartPlaying a playing transport stops and plays again. */
    static void restartAllTransports (bool restartPlaying);

    /** The transport's position in seconds. */
    double getPosition() const noexcept     { return position; }

    /** Moves the position (the play head moves it while playing). */
    void setPosition (double seconds) noexcept  { position = seconds; }

    Edit& edit;

private:
    EditViewState& viewState;
    std::unique_ptr<EditPlaybackContext> playbackContext;
    bool playing = false, recording = false;
    double position = 0.0;
    std::unique_ptr<PlayingTransportToken> playingToken;   // counts this transport as playing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportControl)
};

} // namespace fervaline_engine
