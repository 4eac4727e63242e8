#pragma once

#include "fervaline_AutomatableParameter.h"
#include "../../utilities/fervaline_Prefetch.h"
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    Something that owns automatable parameters and moves them along their automation: every
    plug-in and every LFO. The parameters are kept in the order they were added; the owner's
    constructor makes them and adds them.

    For playback the element keeps, per parameter, a table of the curve sampled every 10 ms
    (entries only where the value moved by 1/256 of the range), a copy of the curve's points for
    the stopped path, and the LFOs that modulate parameters. The message thread builds them
    10 ms after a burst of curve changes and swaps them in under `lock`; the audio thread reads
    only them, never a state tree, and reaches LFOs only through them.

    Part of its owner. Message thread, except updateParameterStreams, updateParametersAtTime,
    updateAutomatableParamPosition and markUpdated, which the owner's per-block update calls on
    the audio thread.
*/
class AutomatableEditElement
{
public:
    /** Binds "remapOnTempoChange" on the element's node. */
    AutomatableEditElement (Edit&, const juce::ValueTree& elementState);
    virtual ~AutomatableEditElement();

    virtual Edit& getEdit() const = 0;

    /** Whether the element's automation moves with the beats when the tempo changes. */
    juce::CachedValue<bool> remapOnTempoChange;

    //==============================================================================
    void addAutomatableParameter (AutomatableParameter::Ptr);
    void removeAutomatableParameter (AutomatableParameter*);

    /** Drops the playback tables, detaches every parameter from its saved value and clears
        the list and the tree. Owners call it first in their destructor. */
    void deleteAutomatableParameters();

    int getNumAutomatableParameters() const noexcept     { return automatableParams.size(); }
    AutomatableParameter* getAutomatableParameter (int index) const;

    /** The parameter whose id is exactly the text, or null. */
    AutomatableParameter* getAutomatableParameterByID (const juce::String&) const;
    int indexOfAutomatableParameter (const AutomatableParameter*) const;
    juce::Array<AutomatableParameter*> getAutomatableParameters() const;

    //==============================================================================
    /** The parameters grouped for display and control surfaces. */
    struct AutomatableParameterTree
    {
        struct TreeNode
        {
            enum { parameterNode = 0, groupNode = 1 };

            explicit TreeNode (const juce::String& groupName) : name (groupName), type (groupNode) {}
            explicit TreeNode (AutomatableParameter::Ptr p) : parameter (p), type (parameterNode) {}

            /** Takes ownership and becomes the node's parent. */
            void addSubNode (TreeNode*);

            juce::String name;
            AutomatableParameter::Ptr parameter;
            int type;
            juce::OwnedArray<TreeNode> subNodes;
            TreeNode* parent = nullptr;
        };

        AutomatableParameterTree() : rootNode (std::make_unique<TreeNode> ("root")) {}

        std::unique_ptr<TreeNode> rootNode;
    };

    AutomatableParameterTree& getParameterTree() noexcept    { return *parameterTree; }

    /** Replaces the tree by an empty root group "root". */
    void resetParameterTree();

    /** Fills the tree: the base puts every parameter under the root in list order; plug-ins
        that know their groups override it. */
    virtual void buildParameterTree();

    /** The tree's parameters depth first (building it once when needed). */
    void getFlattenedParameterTree (juce::Array<AutomatableParameter*>&);

    //==============================================================================
    /** One parameter's curve sampled for the playing path. */
    struct InterpolatedPoints
    {
        struct Entry
        {
            double time;
            float value;
        };

        /** The curve sampled every 10 ms up to a second past its last point, an entry wherever
            the value moved by at least 1/256 of the range (the first sample always). */
        static std::vector<Entry> sampleCurve (const AutomationCurve&, juce::Range<float> valueRange);

        /** Steps the index to the last entry before the time and applies its value, following
            the curve, only when the index moved. Audio thread: no allocation. */
        void updateTo (double time);

        AutomatableParameter::Ptr parameter;
        std::vector<Entry> entries;
        int currentIndex = -1;
    };

    /** Marks the blocks of an offline render (NodeRenderContext::isRendering) on this thread.
        While one lives, the automation reads of any element on the thread wait for `lock`
        rather than keep the previous step: a render is not real time, and every render of the
        same Edit must give the same samples. Live blocks never wait. Scopes nest. */
    class OfflineBlockScope
    {
    public:
        explicit OfflineBlockScope (bool isOfflineRender) noexcept;
        ~OfflineBlockScope() noexcept;

        /** Whether this thread is in an offline block. */
        static bool isActive() noexcept;

    private:
        const bool previous;

        JUCE_DECLARE_NON_COPYABLE (OfflineBlockScope)
    };

    /** True while a parameter has a table or names an LFO (the per-block update reads it). */
    bool isAutomationActive() const noexcept    { return automationActive.load (std::memory_order_acquire); }

    /** Moves every parameter that is not being recorded to its curve's value at the time, or
        to its LFO's value while that LFO is active. Reads the swapped-in copies of the curves,
        so it may run on the audio thread while the transport is stopped. Off the message thread
        and outside an offline block it never waits for `lock`: while the message thread holds
        it, nothing moves, and the next call for any time (the same one too) moves the
        parameters. */
    virtual void updateParametersAtTime (double time);

    /** updateParametersAtTime once per new time, while the Edit reads automation. */
    void updateAutomatableParamPosition (double time);

    /** The playing path: steps every table to the time and applies the active LFOs. Audio
        thread. It never waits for `lock`, which the message thread holds to swap or read the
        tables: a real-time thread spinning on it can keep the holder off its core for many
        blocks. A block that finds it held leaves the parameters, and the next steps to its
        own time. An offline block waits (OfflineBlockScope). */
    void updateParameterStreams (double time);

    /** Rebuilds the tables, copies and LFO list and swaps them in. */
    void updateInterpolatedPoints();

    /** Unless the Edit is loading: rebuilds the tables and, while stopped, puts the
        parameters at the transport's position. */
    void updateCurvePointsNow();

    /** Rebuilds once, 10 ms after the first of a burst of changes (a running countdown is
        left alone). Parameters call it when a curve or their LFO changes. */
    void startDeferredCurveUpdate();

    /** Drops the tables now. */
    void releasePlaybackTables();

    /** A dying LFO takes itself out of the tables, so the audio thread never reaches it. */
    void forgetLFO (LFO&);

    /** Clears every parameter's recording mark. */
    void resetRecordingStatus();

    /** The per-block update stamps the element; wasUpdatedRecently tells whether that was less
        than 150 ms ago. Any thread. */
    void markUpdated() noexcept;
    bool wasUpdatedRecently() const noexcept;

    /** Asks for the line of the flags that the per-block update reads and stamps, so that a
        pass ahead of the block (the nodes' prepare pass) takes its wait for memory. */
    void fetchBlockFlagsAhead() const noexcept              { prefetchForWriting (&lastUpdateMillis); }

    //==============================================================================
    /** A copy of the parameter's table (empty without one), for views and checks. */
    std::vector<InterpolatedPoints::Entry> getInterpolatedPoints (const AutomatableParameter&) const;

    /** The parameters the playing path treats as modulated, whether or not their LFO exists. */
    juce::Array<AutomatableParameter*> getParametersWithLFO() const;

    /** The lock over the tables, for tests that hold it as the message thread does. */
    juce::SpinLock& getTablesLockForTesting() noexcept      { return lock; }

    //==============================================================================
    /** A parameter moved by playback has a saved value to write. Any thread, lock-free. */
    void noteSavedValueWritePending() noexcept;

    /** Writes the saved values playback moved (SavedValueWriter calls it). Message thread. */
    void writePendingSavedValues();

private:
    //==============================================================================
    struct PlaybackTables;
    struct DeferredCurveUpdateTimer;

    juce::ReferenceCountedArray<AutomatableParameter> automatableParams;
    std::unique_ptr<AutomatableParameterTree> parameterTree;
    bool parameterTreeBuilt = false;
    std::atomic<bool> automationActive { false };      // written by the message thread with the tables
    std::atomic<bool> savedValuesPending { false };    // set by any thread, cleared by the message thread
    std::atomic<juce::uint32> lastUpdateMillis { 0 };  // written by the thread that processes the element
    std::atomic<double> lastTime { 0.0 };              // written by the message thread (position updates, new tables)

    juce::SpinLock lock;   // the message thread holds it to swap, patch or read the tables; other threads only try it
    std::unique_ptr<PlaybackTables> playbackTables;
    std::unique_ptr<DeferredCurveUpdateTimer> deferredCurveUpdateTimer;

    void swapPlaybackTables (std::unique_ptr<PlaybackTables>&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomatableEditElement)
};

} // namespace fervaline_engine
