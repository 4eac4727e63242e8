#pragma once

#include "fervaline_RackFilterConnection.h"
#include "../fervaline_AudioFilter.h"
#include "../fervaline_PluginWindowState.h"
#include "../../selection/fervaline_ReferenceCountedSelectable.h"
#include "../../utilities/fervaline_AudioThreadHandover.h"
#include "../../utilities/fervaline_ValueTreeObjectList.h"

#include <atomic>
#include <functional>
#include <memory>

namespace fervaline_engine
{

class Edit;
class Track;
class RackFilter;
class SelectionManager;

//==============================================================================
/**
    A rack type: a named graph of plug-ins and connections kept in a RACKFILTER node under the
    Edit's RACKFILTERS. Rack plug-ins (RackFilter, type "rack") in any chain play it; one rack
    type may be played by many of them.

    The model side (pins, plug-ins, connections, its tree) runs on the message thread. process()
    runs on the audio or a render thread; everything it reads is guarded by rackLock, which the
    message thread takes only to set flags, renumber pins or resize the pin buffers. The render
    graph is built off the audio thread after every change and handed over (renderGraphs), so
    process() neither builds nor frees one.

    Held by counted references: the Edit's rack list holds one, every rack plug-in another.
*/
class RackFilterType  : public ReferenceCountedSelectable,
                        private juce::ValueTree::Listener
{
public:
    RackFilterType (const juce::ValueTree& state, Edit&);
    ~RackFilterType() override;

    using Ptr = juce::ReferenceCountedObjectPtr<RackFilterType>;

    juce::String getDescription() override                  { return TRANS ("Plugin Rack"); }

    //==============================================================================
    /** The editor window's remembered bounds and lock flag. */
    struct WindowState  : public PluginWindowState
    {
        explicit WindowState (RackFilterType& r)  : rack (r) {}
        juce::String getWindowTitle() const override        { return rack.name.get(); }

        RackFilterType& rack;
    };

    /** One plug-in in the rack and its FILTERINSTANCE node (x, y). */
    struct FilterInfo
    {
        AudioFilter::Ptr filter;
        juce::ValueTree state;
    };

    //==============================================================================
    juce::Array<AudioFilter*> getFilters() const;
    AudioFilter* findFilterForID (ProjectItemID) const;
    juce::Array<RackFilterConnection*> getConnections() const;

    //==============================================================================
    /** Pin 0 of each kind is the MIDI pin; pin p of 1 or more is audio channel p - 1. */
    juce::StringArray getOutputNames() const;
    juce::StringArray getInputNames() const;

    /** "1. midi input", "2. input 1 (left)", ... */
    juce::StringArray getOutputPinLabels() const;
    juce::StringArray getInputPinLabels() const;

    static constexpr int maxPinsPerKind = 64;

    /** Inserts an output pin at that pin number (an index below 0 appends), moving the wires to
        later pins along; -1 when the rack already has 64 outputs, else the new pin's number. */
    int addOutput (int index, const juce::String& name);

    /** Appends an input pin (the index is not used); -1 when refused, else its number. */
    int addInput (int index, const juce::String& name);

    /** An empty name is stored as "Unnamed"; a pin that does not exist is left alone. */
    void renameOutput (int pin, const juce::String& newName);
    void renameInput (int pin, const juce::String& newName);

    /** Removes the pin and every wire to it, and moves the wires of later pins down by one.
        Returns the child index the pin had, or -1 when there is no such pin. */
    int removeOutputPin (int pin);
    int removeInputPin (int pin);

    //==============================================================================
    /** Writes the window's bounds and lock flag into the tree (no undo). */
    void saveWindowState();

    /** A deep copy of the rack's tree, with the plug-ins' live state flushed into it first and
        every AUTOMATIONCURVE taken out: what a rack file holds. */
    juce::ValueTree createStateCopy();

    /** Replaces the rack's tree by a copy of another RACKFILTER (keeping this rack's id), with
        undo; other trees are ignored. */
    void loadStateFrom (const juce::ValueTree& newState);

    /** Recounts the rack plug-ins and hands a freshly built render graph to the audio thread
        (not while the Edit loads). */
    void triggerUpdate();
    void countInstancesInEdit();

    /** Removes the wires whose rack-side pin does not exist. */
    void removeBadConnections();

    /** Removes the wires of a rack tree that lead from or to a missing plug-in or rack pin. */
    static void removeBrokenConnections (juce::ValueTree& rackState, juce::UndoManager*);

    /** Removes, each with an error line, the wires canConnect would have refused when they were
        made one after the other in their order: a plug-in wired to itself, a wire closing a loop,
        a pin the plug-in or the rack does not have (a plug-in missing on this machine keeps its
        wires). A rack read from a file is put right with this, so that it never plays a loop.
        Returns the number removed. */
    int removeRefusedConnections (juce::UndoManager*);

    //==============================================================================
    /** Whether the wire may be made: pins within range, no plug-in feeding itself, no loop. */
    bool canConnect (ProjectItemID source, int sourcePin, ProjectItemID destination, int destinationPin) const;

    /** Adds the wire when allowed and not present yet. */
    void addConnection (ProjectItemID source, int sourcePin, ProjectItemID destination, int destinationPin);

    /** Removes the last wire with these four values. */
    void removeConnection (ProjectItemID source, int sourcePin, ProjectItemID destination, int destinationPin);

    bool isConnectedDownstream (ProjectItemID from, ProjectItemID to, int depth) const;
    juce::Array<ProjectItemID> getDestinationsOf (ProjectItemID) const;

    static constexpr int maxLoopSearchDepth = 99;

    /** Moves the plug-in into the rack at (x, y); with autoConnect and an empty rack it is wired
        to the rack's pins (output pins are added for a plug-in with more outputs). */
    void addFilter (const AudioFilter::Ptr&, bool autoConnect, float x, float y);

    juce::Point<float> getFilterPosition (const AudioFilter*) const;
    juce::Point<float> getFilterPosition (int index) const;
    void setFilterPosition (int index, float x, float y);

    /** Finds the rack editor showing a rack: installed by the user interface. Gives the editor's
        selection manager, or null when no editor shows the rack. */
    using RackEditorLookup = std::function<SelectionManager* (RackFilterType&)>;
    static void setRackEditorLookup (RackEditorLookup);

    /** Pastes the plug-ins of the clipboard into the rack shown in an open rack editor; false
        when no editor shows this rack or nothing was placed. */
    bool pasteFilters();

    //==============================================================================
    /** A new rack in the Edit holding the plug-ins (a run of one chain, in chain order), taken
        out of their chain and wired in series between the rack's pins. */
    static Ptr createWrapperRack (const juce::ReferenceCountedArray<AudioFilter>&, Edit&);

    /** Feeds the source track's channels (bit 0 left, bit 1 right) into the destination
        plug-in's pins through side-chain input pins and a rack plug-in on the source track. */
    void createSidechainInput (Track& sourceTrack, const juce::BigInteger& channels,
                               ProjectItemID destination, int destinationPin);

    //==============================================================================
    // Render side.

    void registerInstance (RackFilter*, const NodePrepareInfo&);
    void deregisterInstance (RackFilter*);
    void initialiseFilters (const NodePrepareInfo&);
    void updateTempBuferSizes();

    /** Gains are linear, each pair the previous and the current block's; pins of 0 or less
        mean none. The delay line, when given, delays the rack plug-in's own signal. */
    void process (const NodeRenderContext&,
                  int leftTo, float lastLeftIn, float leftIn,
                  int rightTo, float lastRightIn, float rightIn,
                  int leftFrom, float lastLeftOut, float leftOut,
                  int rightFrom, float lastRightOut, float rightOut,
                  float dryGain, juce::AudioBuffer<float>* delayLine, int* delayPosition);

    /** The largest sum of plug-in latencies along any path to the plug-in (null: the rack's
        outputs). */
    double getMaxUpstreamLatency (const AudioFilter*, int depth) const;
    double getLatencySeconds();

    /** Adds one block when several rack plug-ins share the rack. */
    double getLatencySeconds (int blockSize, double sampleRate);

    void updateFilterParametersAtTime (double editTime);

    int getInstanceCount() const noexcept                   { return instanceCount.load(); }

    /** Set at each block's start by the playback context (or offline by the rack plug-in). */
    std::atomic<bool> renderPending { false };

    //==============================================================================
    std::unique_ptr<WindowState> windowState;
    Edit& edit;
    juce::ValueTree state;
    int rackID = 0;
    juce::CachedValue<juce::String> name;

    juce::CriticalSection rackLock;

private:
    //==============================================================================
    struct FilterList;
    struct ConnectionList;
    struct RenderNode;
    struct RenderGraph;

    std::unique_ptr<FilterList> filterList;
    std::unique_ptr<ConnectionList> connectionList;

    // Builders (message thread, a render's preparation) take graphBuildLock before rackLock.
    AudioThreadHandover<RenderGraph> renderGraphs;
    juce::CriticalSection graphBuildLock;

    /** Held by an edit that renumbers pins or resizes the pin buffers: both locks in the
        builders' order, since the tree callbacks the edit sets off offer a new graph on this
        thread (taking graphBuildLock again). Taking rackLock alone there could meet a builder
        on another thread that holds graphBuildLock and waits for rackLock. */
    struct EditLock
    {
        explicit EditLock (RackFilterType& r)  : build (r.graphBuildLock), rack (r.rackLock) {}

        const juce::ScopedLock build, rack;
    };

    juce::Array<RackFilter*> instances;
    std::atomic<int> instanceCount { 0 };
    double sampleRate = 0.0;
    int blockSize = 0;
    juce::AudioBuffer<float> outputBuffer, inputBuffer;
    juce::Array<juce::MidiMessage> midiOut, midiIn;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override  {}
    void valueTreeParentChanged (juce::ValueTree&) override                 { triggerUpdate(); }
    void valueTreeRedirected (juce::ValueTree&) override                    { triggerUpdate(); }

    juce::ValueTree getPinTree (const juce::Identifier& kind, int pin) const;
    juce::StringArray getPinNames (const juce::Identifier& kind) const;
    void renamePin (const juce::Identifier& kind, int pin, const juce::String& newName);
    int removePin (const juce::Identifier& kind, int pin);
    int getNumPins (const juce::Identifier& kind) const     { return getPinNames (kind).size(); }
    int getNumChannels (ProjectItemID, bool inputs) const;
    void markInstancesChanged();
    void loadWindowState();

    /** Builds the graph for the current lists and offers it; nothing while no instance plays. */
    void offerRenderGraph();
    std::unique_ptr<RenderGraph> buildRenderGraph();
    void renderGraph (RenderGraph&, const NodeRenderContext&, juce::Range<double> editTime);
    void gatherInput (const NodeRenderContext&, bool monoFeedsBoth,
                      int leftTo, float lastLeftIn, float leftIn, int rightTo, float lastRightIn, float rightIn);
    void writeOutput (const NodeRenderContext&, int leftFrom, float lastLeftOut, float leftOut,
                      int rightFrom, float lastRightOut, float rightOut,
                      float dryGain, juce::AudioBuffer<float>* delayLine, int* delayPosition);
    void sizePinBuffers (int numSamples);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackFilterType)
};

} // namespace fervaline_engine
