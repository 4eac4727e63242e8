#pragma once

#include "fervaline_PlayHead.h"
#include "fervaline_PlayHeadFollower.h"
#include "fervaline_LevelMeasurer.h"
#include "fervaline_PlayerToken.h"
#include "fervaline_MidiNoteDispatcher.h"
#include "devices/fervaline_DevicePlaybackContext.h"
#include "devices/fervaline_OutputDeviceInstance.h"
#include "devices/fervaline_WaveOutputDeviceInstance.h"
#include "devices/fervaline_MidiOutputDeviceInstance.h"
#include "devices/fervaline_InputDeviceInstance.h"

#include <functional>
#include <memory>

namespace fervaline_engine
{

class Edit;
class EditViewState;
class DeviceManager;
class InputDevice;

//==============================================================================
/**
    The playable form of one Edit: its play head, one instance of every enabled output and
    input device, one node graph per output device, which the device manager's audio
    callback asks it to fill block by block, and the dispatcher that sends the MIDI outputs'
    blocks at their due time.

    Graphs are built from scratch on the message thread (createPlaybackAudioNode), prepared,
    then swapped into the output instances under the device manager's lock and each instance's
    own lock; the old graphs are deleted after both locks are let go, so the audio thread never
    waits on a destruction.

    Owned by the Edit's transport (tests own their own). Everything is message thread except
    fillNextAudioBlock, which the device manager calls on the audio thread under its context
    lock, so a context is never added, removed or deleted during a block.
*/
class EditPlaybackContext  : public DevicePlaybackContext
{
public:
    using NodeWrapper = std::function<AudioNode* (AudioNode*)>;

    /** Builds the device lists and, unless the Edit was opened without playback, registers with
        the device manager (by default the process's one, when it exists). */
    explicit EditPlaybackContext (EditViewState&);
    EditPlaybackContext (EditViewState&, DeviceManager*);
    ~EditPlaybackContext() override;

    Edit& getEdit() const noexcept                      { return edit; }
    EditViewState& getEditViewState() const noexcept    { return editViewState; }
    PlayHead& getPlayHead() noexcept                    { return playHead; }
    LevelMeasurer& getLevelMeasurer() noexcept          { return levelMeasurer; }
    MidiNoteDispatcher& getMidiDispatcher() noexcept    { return midiDispatcher; }
    bool isRegisteredWithDeviceManager() const noexcept { return registered; }

    /** Applied to the top of every graph's master section; the identity unless set. */
    void setNodeWrapper (NodeWrapper);

    //==============================================================================
    /** Builds a graph for every output instance and swaps it in. Unless told not to wait, the
        swap waits (briefly, on this thread) until the clips' files are mapped where they start. */
    void createAudioNodes (double startTime, bool addAntiDenormalNoise, bool waitForFiles = true);

    /** Prepares the outputs, takes a player token and starts the MIDI outputs. */
    void startOutputs (double startTime);

    void buildAndStart (double startTime);

    /** buildAndStart unless graphs are built already. */
    void buildAndStartIfNeeded (double startTime);

    /** createAudioNodes and startOutputs at the play head's current position. */
    void rebuildNodesAtCurrentPosition();

    void prepareOutputDevices (double startTime);

    bool areGraphsBuilt() const noexcept                { return graphsBuilt; }
    bool hasPlayerToken() const noexcept                { return playerToken != nullptr; }

    //==============================================================================
    /** Clears graphsBuilt while it lives (when rebuildAfterwards), releases the device list and
        builds it again at its end (when rebuildAfterwards). */
    struct DeviceListReleaseScope
    {
        DeviceListReleaseScope (EditPlaybackContext&, bool rebuildAfterwards);
        ~DeviceListReleaseScope();

        EditPlaybackContext& context;
        const bool rebuild;
    };

    int getNumWaveOutputs() const noexcept              { return waveOutputs.size(); }
    WaveOutputDeviceInstance* getWaveOutput (int i) const noexcept  { return waveOutputs[i]; }
    int getNumMidiOutputs() const noexcept              { return midiOutputs.size(); }
    MidiOutputDeviceInstance* getMidiOutput (int i) const noexcept  { return midiOutputs[i]; }

    /** The instance of the given output device, or null. */
    OutputDeviceInstance* getOutputInstanceFor (const OutputDevice&) const;

    /** Wave inputs first, then MIDI inputs. */
    juce::Array<InputDeviceInstance*> getAllInputs() const;

    /** The wave or MIDI input instance of the device (wave inputs searched first), or null. */
    InputDeviceInstance* getInputFor (const InputDevice*) const;

    /** Adds an instance made by the device's input work, in place of the device's plain one;
        rebuilds the graphs when they exist. */
    void addWaveInputInstance (std::unique_ptr<InputDeviceInstance>);
    void addMidiInputInstance (std::unique_ptr<InputDeviceInstance>);

    //==============================================================================
    /** Lines this Edit's play head up with another context's, or (null) stops following. */
    void followContext (EditPlaybackContext* target, double offset, double period);
    bool isFollowing() const noexcept                   { return followTarget != nullptr; }

    //==============================================================================
    /** Prepares the inputs that record, starts the outputs and the takes; a failing input
        aborts every take and shows "Record Error". False then, so that the transport does not
        stay in the recording state without a take. */
    bool beginRecording (double playStart, double punchIn);
    bool buildAndBeginRecording (double playStart, double punchIn);

    /** Stops every input and has each apply its take. */
    void recordingFinished (juce::Range<double> recorded, bool discardTake);
    void stopRecording (InputDeviceInstance&, juce::Range<double> recorded, bool discardTake);

    /** Puts what the inputs heard recently onto their tracks. */
    juce::Result applyRetrospectiveRecord();

    //==============================================================================
    // DevicePlaybackContext
    void fillNextAudioBlock (juce::Range<double> streamTime, float* const* outputs,
                             int numOutputChannels, int numSamples) override;
    void releaseDeviceList() override;
    void rebuildDeviceList() override;
    void clearNodesCreatedFlag() override               { graphsBuilt = false; }
    void clearNodes() override;
    int getNumNodeClears() const noexcept               { return numNodeClears; }
    void requestGraphRebuild() override;
    void updateInputDevicesFromEdit() override;
    void deviceAboutToStart (double streamTime) override;

private:
    //==============================================================================
    Edit& edit;
    EditViewState& editViewState;
    DeviceManager* deviceManager;
    PlayHead playHead;
    LevelMeasurer levelMeasurer;
    NodeWrapper nodeWrapper;
    bool graphsBuilt = false, registered = false;
    int numNodeClears = 0;      // how often the graph was let go (a rebuild's count, for diagnostics)
    std::unique_ptr<PlayerToken> playerToken;

    juce::OwnedArray<InputDeviceInstance> waveInputs, midiInputs;
    juce::OwnedArray<WaveOutputDeviceInstance> waveOutputs;
    juce::OwnedArray<MidiOutputDeviceInstance> midiOutputs;
    MidiNoteDispatcher midiDispatcher;    // after the outputs: it is told of them and stops first

    juce::WeakReference<EditPlaybackContext> followTarget;
    PlayHeadFollower follower;

    /** The Edit's rack types as this context marks them at each block's start. */
    struct RackTypesForBlocks;
    std::unique_ptr<RackTypesForBlocks> rackTypesForBlocks;

    /** Every output instance: MIDI outputs first, then wave outputs (the order graphs are made in). */
    juce::Array<OutputDeviceInstance*> getOutputsInBuildOrder() const;

    void addInputInstance (juce::OwnedArray<InputDeviceInstance>&, std::unique_ptr<InputDeviceInstance>);
    void applyTake (InputDeviceInstance&, juce::Range<double> recorded, bool discardTake);
    double getSampleRate() const;
    int getBlockSize() const;
    void followTargetForBlock();

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditPlaybackContext)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditPlaybackContext)
};

//==============================================================================
/**
    One output device's graph for an Edit: its audio tracks routed to the device (or the Edit's
    freeze files for that device when tracks are frozen), its submix folders, then the master
    plug-ins (audio devices only), the master volume, the wrapper, the master fades and, for a
    preview Edit, the preview meter. Null when nothing goes to the device. The live inputs come
    from the given context (by default the Edit's transport's). Message thread.
*/
AudioNode* createPlaybackAudioNode (EditViewState&, OutputDevice&, bool addAntiDenormalNoise,
                                    EditPlaybackContext::NodeWrapper nodeWrapper = {},
                                    EditPlaybackContext* liveInputsContext = nullptr);

/** Lets every context of the device manager go of its device instances while it lives, and has
    them make them afresh (graphs too, where they had graphs) when it ends. Message thread. */
struct ContextDeviceListRebuildScope
{
    explicit ContextDeviceListRebuildScope (DeviceManager&);
    ~ContextDeviceListRebuildScope();

    DeviceManager& deviceManager;
    JUCE_DECLARE_NON_COPYABLE (ContextDeviceListRebuildScope)
};

/** The device manager's wave input devices plus its MIDI input devices. */
int countInputDevices (const DeviceManager&);

/** Below the wave input count a wave input, then the MIDI inputs; anything else null. */
InputDevice* inputDeviceAt (const DeviceManager&, int index);

} // namespace fervaline_engine
