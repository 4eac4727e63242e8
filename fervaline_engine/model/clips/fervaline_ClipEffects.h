#pragma once

#include "fervaline_ClipEffect.h"

#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/utilities/fervaline_ValueTreeObjectList.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The effect chain of one audio clip, kept in step with the clip's EFFECTS node: one ClipEffect
    per EFFECT child, in child order (the first works on the clip's source).

    A change of any effect cancels the clip's running render and restarts a 500 ms timer, so a
    burst of edits re-renders once, after the last; while render holds are taken (a control
    being dragged) the timer keeps ticking without acting. When it acts, every cached effect
    file name is dropped and the listeners hear effectsChanged; the clip then renders again.

    Owned by its AudioClipBase while the clip has an EFFECTS child and may use a proxy.
    Message thread.
*/
class ClipEffects  : public ValueTreeObjectList<ClipEffect>,
                     private juce::Timer
{
public:
    ClipEffects (const juce::ValueTree& effectsNode, AudioClipBase&);
    ~ClipEffects() override;

    /** A new empty EFFECTS node. */
    static juce::ValueTree create();

    //==============================================================================
    /** One job that renders every effect that has no file yet, in chain order, then copies
        the last file to the destination. */
    RenderManager::Job::Ptr createRenderJob (const AudioFile& destination, const AudioFile& source);

    /** True when the file is one of the effects' files. */
    bool isUsingFile (const AudioFile&) const;

    /** The part of the source the clip uses, in seconds at the clip's speed, and that speed. */
    struct ClipTiming
    {
        juce::Range<double> range;
        double speedRatio = 1.0;
    };

    const ClipTiming& getClipTiming();

    /** The last effect's chain hash (cached), or -1 for an empty chain. */
    juce::int64 getHash();

    /** Cancels the clip's running render and restarts the re-render timer. */
    void effectChanged();

    /** True while the re-render timer runs: a change waits to be rendered. */
    bool isRenderPending() const                    { return isTimerRunning(); }

    /** Drops the chain hash and every effect's cached file name. */
    void invalidateAllEffects();

    /** The effect viewing the node, or null. */
    ClipEffect* getEffectForState (const juce::ValueTree&) const;

    //==============================================================================
    /** Postpones re-rendering while it lives (a control being dragged). */
    class RenderHold
    {
    public:
        explicit RenderHold (ClipEffects&);
        ~RenderHold();

    private:
        juce::WeakReference<ClipEffects> list;
        JUCE_DECLARE_NON_COPYABLE (RenderHold)
    };

    int getNumRenderHolds() const noexcept      { return renderHolds; }

    //==============================================================================
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void effectsChanged() {}
        virtual void effectAdded (ClipEffect&) {}
        virtual void effectRemoved (ClipEffect&) {}
        virtual void effectsReordered() {}
        virtual void effectsRendered() {}
    };

    void addListener (Listener* l)              { listeners.add (l); }
    void removeListener (Listener* l)           { listeners.remove (l); }

    /** Tells the listeners that the clip's render of the chain has arrived. */
    void sendEffectsRendered();

    /** Lets every effect write live plug-in state into its node. */
    void flushStateToValueTree();

    //==============================================================================
    AudioClipBase& clip;
    juce::ValueTree state;

    /** The re-render wait after the last change. */
    static constexpr int rerenderDelayMs = 500;

private:
    //==============================================================================
    /** Follows the clip's timing: a move or trim drops the timing and the hash; a change of
        speed, loop or tempo following also drops every effect's file (fades depend on it). */
    class ClipPropertyWatcher  : private juce::ValueTree::Listener,
                                 private juce::AsyncUpdater
    {
    public:
        ClipPropertyWatcher (ClipEffects&, const juce::ValueTree& clipState);
        ~ClipPropertyWatcher() override;

    private:
        ClipEffects& owner;
        juce::ValueTree clipState;

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void handleAsyncUpdate() override;
    };

    std::unique_ptr<ClipPropertyWatcher> watcher;
    std::unique_ptr<ClipTiming> clipTiming;
    juce::int64 hash = -1;
    int renderHolds = 0;
    juce::ListenerList<Listener> listeners;

    void invalidateTiming();

    bool isSuitableType (const juce::ValueTree&) const override;
    ClipEffect* createNewObject (const juce::ValueTree&) override;
    void deleteObject (ClipEffect*) override;
    void newObjectAdded (ClipEffect*) override;
    void objectRemoved (ClipEffect*) override;
    void objectOrderChanged() override;
    void timerCallback() override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ClipEffects)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipEffects)
};

} // namespace fervaline_engine
