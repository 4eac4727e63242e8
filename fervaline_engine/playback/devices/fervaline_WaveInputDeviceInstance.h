#pragma once

#include "fervaline_InputDeviceInstance.h"
#include "fervaline_WaveInputRecordingThread.h"
#include "../audionodes/fervaline_AudioNode.h"
#include "../../audio_files/fervaline_AudioFile.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace fervaline_engine
{

class WaveInputDevice;
class RetrospectiveInputRing;
class AudioFileWriter;
class DiskSpaceCheckTask;
class LevelMeasurer;
class Clip;
class Track;

//==============================================================================
/**
    A wave input as one Edit's playback context uses it: records takes into files and turns
    them into clips, plays the input live through its track, and places the device's
    retrospective ring on the track after the fact.

    A take: prepareToRecord opens the file (chosen by take number from the device's mask) and
    its writer; each input block that lies in the record range and has passed the trigger is
    handed, after the start adjustment, to the WaveInputRecordingThread; stop ends the take at
    once; applyLastRecordingToEdit finishes the file and makes the project item(s), the loop
    takes and the clip (abortRecording finishes and deletes it).

    Made by WaveInputDevice::createInstance and owned by the context. acceptInputBuffer and
    shouldTrackContentsBeMuted run on the audio thread; everything else on the message thread.

    Locks, each held for a few pointer moves or one block's copy:
    - contextLock guards the recording context. The audio thread takes it for every block (and
      in shouldTrackContentsBeMuted); the message thread only to read the context or move it
      in or out (files are closed and clips made after it has been taken out). Under it the
      audio thread queues the block with the WaveInputRecordingThread, whose locks come after.
    - nodeLock guards liveNodes: the audio thread feeds the nodes under it, the message thread
      adds and removes them. It is taken before a node's fifoLock and never with contextLock.
    - InputAudioNode::fifoLock guards a node's FIFO: the audio thread fills it (under nodeLock),
      the thread that renders the node (the audio thread or a mixer thread) empties it, the
      message thread resizes it while preparing.
*/
class WaveInputDeviceInstance  : public InputDeviceInstance
{
public:
    WaveInputDeviceInstance (WaveInputDevice&, EditPlaybackContext&);
    ~WaveInputDeviceInstance() override;

    WaveInputDevice& getWaveInput() const noexcept      { return waveInput; }

    //==============================================================================
    bool isLivePlayEnabled() const override;
    bool isRecordingActive() const override;
    bool shouldTrackContentsBeMuted() const override;

    juce::String prepareToRecord (double startTime, double punchInTime, double sampleRate,
                                  int blockSizeSamples, bool isLivePunch) override;
    void startRecording() override;
    bool isRecording() const override;
    void stop() override;
    void abortRecording() override;
    bool stopRecording() override;

    void applyLastRecordingToEdit (juce::Range<double> recordedRange, bool isLooping,
                                   juce::Range<double> loopRange, bool discardRecordings,
                                   SelectionManager*) override;
    bool applyRetrospectiveRecord (SelectionManager*) override;
    AudioNode* createInputAudioNode() override;

    /** The take's file, or an empty file while not recording. */
    juce::File getRecordingFile() const;

    /** The take's record start, else the transport's position. */
    double getPunchInTime() const;

    //==============================================================================
    /** Audio thread, from the device, for every input block. The meter (first instance only) and
        the ring (null while the device is paused) may be null; addToRetrospective is set for
        the first instance. */
    void acceptInputBuffer (const float* const* inputChannels, int numInputChannels, int numSamples,
                            LevelMeasurer*, RetrospectiveInputRing*, bool addToRetrospective,
                            double streamTime) noexcept;

    //==============================================================================
    /** The file a new take goes into: the first take number whose expanded name does not exist,
        its folder made and writable, an old file of that name deleted. Fails with the text the
        user sees (the reason is logged). */
    static juce::Result chooseRecordingFile (const WaveInputDevice&, const Edit&, Track* targetTrack, juce::File& result);

    /** The track's name + " Recording " + the first number no clip of the track uses (any case). */
    static juce::String getNewClipName (Track&);

    /** How many channels a take of the device delivers on a card with numDeviceInputs inputs
        (unknown: -1): 2 only when both of its channels exist. */
    static int getNumRecordedChannels (const WaveInputDevice&, int numDeviceInputs) noexcept;

    //==============================================================================
    /**
        Plays the instance's input live through its track: a FIFO of input blocks that each
        render empties, dropping a backlog of more than one block and anything older than
        150 ms, so that the monitor never lags the input.

        A sound card's block comes before every render of its callback, so a block still
        waiting when the next one comes is a callback late (blocks that came before the graph
        played, an overloaded block left unrendered) and is dropped: kept, it would leave the
        monitor, and an insert's return, one block late for the rest of the play. A track
        input's block comes during the renders, before or after this node's, so there up to
        one block may wait.

        Owned by the track's graph; registered with its instance while prepared. An instance
        that goes first (its context's device list made anew) leaves its nodes silent. Audio
        thread, except prepare and release (message thread).
    */
    class InputAudioNode  : public AudioNode
    {
    public:
        explicit InputAudioNode (WaveInputDeviceInstance&);
        ~InputAudioNode() override;

        void getNodeProperties (NodeProperties&) override;
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
        bool purgeSubNodes (bool keepAudio, bool keepMidi) override     { return keepAudio; }
        void releaseResources() override;
        void visitNodes (Visitor& v) override                           { v.visit (this); }
        bool isReadyToRender() override                                 { return true; }
        void renderOver (const NodeRenderContext& rc) override          { renderOverUsingRenderAdding (rc); }
        void renderAdding (const NodeRenderContext&) override;

        /** Audio thread: appends a block. A block longer than the whole FIFO keeps its newest
            FIFO-length samples. */
        void addBlock (const juce::AudioBuffer<float>&, int numSamples) noexcept;

        int getNumValid() const noexcept        { return numValid; }
        static constexpr juce::uint32 staleAfterMs = 150;

        /** The clock the staleness test reads (tests step it). */
        std::function<juce::uint32()> getMillisecondCounter = [] { return juce::Time::getMillisecondCounter(); };

    private:
        friend class WaveInputDeviceInstance;
        WaveInputDeviceInstance* owner;         // message thread; null once the instance is gone
        const int numChannels;
        const bool fedDuringRenders;            // a track input's
        juce::AudioBuffer<float> fifo;
        int numValid = 0;
        juce::uint32 lastRenderMs = 0;
        juce::SpinLock fifoLock;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputAudioNode)
    };

protected:
    /** A take punched in during a recording starts at the context's play head. */
    double getPunchInPosition() const override;

private:
    //==============================================================================
    struct RecordingContext;

    WaveInputDevice& waveInput;
    std::unique_ptr<RecordingContext> recordingContext;     // guarded by contextLock
    juce::AudioBuffer<float> scratch, silence;
    std::atomic<bool> insidePunchRange { false };    // written by the audio thread per block, cleared by prepareToRecord
    mutable juce::SpinLock contextLock;

    juce::Array<InputAudioNode*> liveNodes;                 // guarded by nodeLock
    juce::Array<InputAudioNode*> madeNodes;                 // every node alive; message thread
    juce::SpinLock nodeLock;

    void addLiveNode (InputAudioNode*);
    void removeLiveNode (InputAudioNode*);
    void handleBlockForRecording (RecordingContext&, int numSamples, double streamTime) noexcept;
    void queueBlock (RecordingContext&, const juce::AudioBuffer<float>&, int start, int numSamples) noexcept;
    std::unique_ptr<RecordingContext> takeRecordingContext();
    void updateRetrospectivePosition (RetrospectiveInputRing&, int numSamples, double streamTime) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveInputDeviceInstance)
};

} // namespace fervaline_engine
