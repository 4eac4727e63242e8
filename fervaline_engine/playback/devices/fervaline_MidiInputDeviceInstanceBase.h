#pragma once

#include "fervaline_InputDeviceInstance.h"
#include "../audionodes/fervaline_AudioNode.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace fervaline_engine
{

class MidiInputDevice;

//==============================================================================
/**
    A MIDI input as one playback context uses it: it records the device's messages (in Edit
    seconds) while the transport records, writes the take onto the target track when recording
    ends, places the device's retrospective buffer on request, and plays the input live through
    its InputAudioNodes.

    Made by the device's createInstance and owned by the playback context; it joins the device's
    instance list while it lives. Recording is driven on the message thread; messages arrive on
    the MIDI thread under the device's lock and never wait for the message thread: the recorded
    sequence is only tried on that side, and the message thread touches it only while no take
    runs (before the start, after the stop).

    Locks, in the order they are taken (each held for a few moves or one message):
    - the device's lock (MidiInputDevice), held by the MIDI thread around handleIncomingMidiMessage;
    - sequenceLock guards the recorded sequence: the MIDI thread only tries it, the message
      thread takes it while no take runs;
    - nodeLock guards liveNodes: the MIDI thread hands each message to the nodes under it, the
      message thread adds and removes nodes (and clears their instance when it goes);
    - a node's pendingLock, then (released first) its loopLock: taken by the MIDI thread under
      nodeLock, by the message thread while preparing, and only tried by the thread that renders
      the node, so that a render never waits for the MIDI thread.
*/
class MidiInputDeviceInstanceBase  : public InputDeviceInstance
{
public:
    MidiInputDeviceInstanceBase (MidiInputDevice&, EditPlaybackContext&);
    ~MidiInputDeviceInstanceBase() override;

    MidiInputDevice& getMidiInput() const noexcept      { return midiInput; }

    //==============================================================================
    /** A message stamped in stream seconds (MIDI thread, under the device lock). True when the
        instance used it: it is recording, or it has live nodes. */
    bool handleIncomingMidiMessage (const juce::MidiMessage&);

    /** Machine control and timecode for the physical kind's timecode reader. */
    virtual void handleMMCMessage (const juce::MidiMessage&)   {}
    virtual bool handleMTCMessage (const juce::MidiMessage&)   { return false; }

    /** Audio thread, each block: the edit time while the play head moves, the time since it
        stopped otherwise (for a retrospective record just after a stop). */
    void updateTimeSinceStop (double streamTime, double blockLength) noexcept;
    double getLastEditTime() const noexcept         { return lastEditTime.load (std::memory_order_relaxed); }
    double getSecondsSinceStop() const noexcept     { return secondsSinceStop.load (std::memory_order_relaxed); }

    /** A copy of what the running or last take holds (message thread). */
    juce::MidiMessageSequence getRecordedSequence() const;

    //==============================================================================
    bool isLivePlayEnabled() const override;
    bool isRecordingActive() const override;
    bool shouldTrackContentsBeMuted() const override;
    juce::String prepareToRecord (double recordStart, double punchIn, double sampleRate,
                                  int blockSizeSamples, bool isLivePunch) override;
    bool isRecording() const override               { return recording.load(); }
    void stop() override;
    void abortRecording() override;
    bool stopRecording() override;
    double getPunchInTime() const noexcept          { return startTime; }

    void applyLastRecordingToEdit (juce::Range<double> recorded, bool isLooping, juce::Range<double> loopRange,
                                   bool discardRecordings, SelectionManager*) override;
    bool applyRetrospectiveRecord (SelectionManager*) override;

    /** A live node for the target track's graph, owned by the caller. */
    AudioNode* createInputAudioNode() override;

    //==============================================================================
    /**
        Injects the input's messages into a track's graph as they arrive: up to 128 messages
        wait between two blocks, and while a loop recording merges, what earlier passes
        recorded is heard again in later passes.

        Owned by the graph; registers with its instance while prepared. addMessage runs on the
        MIDI thread, the render on the audio thread, which only tries the locks (a message that
        misses a block goes out with the next).
    */
    class InputAudioNode  : public AudioNode
    {
    public:
        explicit InputAudioNode (MidiInputDeviceInstanceBase&);
        ~InputAudioNode() override;

        /** MIDI thread. */
        void addMessage (const juce::MidiMessage&);

        void getNodeProperties (NodeProperties&) override;
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
        bool purgeSubNodes (bool, bool keepMidi) override   { return keepMidi; }
        void releaseResources() override;
        void visitNodes (Visitor& v) override               { v.visit (this); }
        bool isReadyToRender() override                     { return true; }
        void renderOver (const NodeRenderContext& rc) override  { renderOverUsingRenderAdding (rc); }
        void renderAdding (const NodeRenderContext&) override;

        static constexpr int maxPendingMessages = 128;

    private:
        friend class MidiInputDeviceInstanceBase;
        void renderSection (const NodeRenderContext&, juce::Range<double> editTime);
        juce::MidiMessage withDeviceChannel (const juce::MidiMessage&) const;

        // The instance may go before the graph does (a device's own instance takes a plain one's
        // place): it clears this, under its node lock, when it is deleted.
        MidiInputDeviceInstanceBase* instance;
        MidiInputDevice& device;

        juce::SpinLock pendingLock;
        std::array<juce::MidiMessage, maxPendingMessages> pending;
        int pendingCount = 0;
        juce::MidiMessage programChange;
        bool hasProgramChange = false;
        double timeoutMs = 100.0, lastRenderMs = 0.0;

        juce::SpinLock loopLock;
        std::vector<std::pair<double, juce::MidiMessage>> loopEvents;
        int loopEventsToPlay = 0;
        double lastBlockStart = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputAudioNode)
    };

protected:
    // Written by the message thread (prepareToRecord, beginTake, stop), read by the MIDI and audio threads.
    std::atomic<bool> recording { false }, loopRecording { false };
    double startTime = 0.0;

    /** Sets recording, after a time update at the take's start. */
    void beginTake();

private:
    friend class InputAudioNode;

    void registerNode (InputAudioNode*);
    void unregisterNode (InputAudioNode*);

    MidiInputDevice& midiInput;

    mutable juce::SpinLock sequenceLock;
    juce::MidiMessageSequence recordedSequence;

    juce::CriticalSection nodeLock;
    juce::Array<InputAudioNode*> liveNodes;

    // Written by the audio thread (updateTimeSinceStop); a retrospective record resets lastEditTime.
    std::atomic<double> lastEditTime { -1.0 }, secondsSinceStop { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputDeviceInstanceBase)
};

} // namespace fervaline_engine
