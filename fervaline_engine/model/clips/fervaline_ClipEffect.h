#pragma once

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/utilities/fervaline_ValueTreeAllEventListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{

class AudioClipBase;
class AudioFilter;
class ClipEffects;
class Edit;
class SelectionManager;

//==============================================================================
/**
    One offline effect of an audio clip's effect chain, viewing one EFFECT node of the clip's
    EFFECTS node. Its rendered output lives in the Edit's temporary folder under a name made
    from the hash of this effect, every effect before it, its place and the clip's ID, so an
    unchanged start of the chain keeps its files.

    Owned by the clip's ClipEffects, which makes and deletes the effects as the EFFECT children
    come and go. Any change in or below the node tells the list, which re-renders later.
    Message thread, except the render jobs it makes (see ClipEffectRenderJob).
*/
class ClipEffect  : public ValueTreeAllEventListener
{
public:
    /** The stored "type" names are the types' names below. */
    enum class EffectType
    {
        none = 0,
        volume,
        fadeInOut,
        tapeStartStop,
        stepVolume,
        pitchShift,
        warpTime,
        normalise,
        makeMono,
        reverse,
        invert,
        filter
    };

    ClipEffect (const juce::ValueTree&, ClipEffects&);
    ~ClipEffect() override;

    //==============================================================================
    /** One step of the chain's render: reads source, writes destination (the effect's file).
        Made on the message thread; runs on a render pool thread, one call at a time. */
    class ClipEffectRenderJob  : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ClipEffectRenderJob>;

        ClipEffectRenderJob (const AudioFile& destination, const AudioFile& source);

        /** True when the step can run. */
        virtual bool setUpRender() = 0;

        /** True when the step is finished. */
        virtual bool renderNextBlock() = 0;

        /** True when the step succeeded. */
        virtual bool completeRender() = 0;

        const AudioFile destination, source;
        std::atomic<float> progress { 0.0f };

    private:
        JUCE_DECLARE_NON_COPYABLE (ClipEffectRenderJob)
    };

    //==============================================================================
    /** The step that renders this effect of the source, or null when there is nothing to do
        (the chain then passes the same input on). */
    virtual ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) = 0;

    /** The chain's job that runs the step this effect just made (a plug-in stays on for it). */
    virtual void renderJobCreated (const juce::ReferenceCountedObjectPtr<RenderManager::Job>&) {}

    /** True for effects with settings the properties button shows. */
    virtual bool hasProperties()                                { return false; }
    virtual void propertiesButtonPressed (SelectionManager&)    {}

    /** The clip's source has changed (warp markers follow it). */
    virtual void sourceMediaChanged()                           {}

    /** Writes live plug-in state into the node before saving. */
    virtual void flushStateToValueTree()                        {}

    /** The hash of this effect's own settings. */
    virtual juce::int64 getIndividualHash();

    /** Tells the list; effects edited by dragging also take a render hold. */
    void valueTreeChanged() override;

    //==============================================================================
    /** A new EFFECT node of the type (a void "type" for none), made without undo. */
    static juce::ValueTree create (EffectType);

    /** The effect for the node, or null for a type no effect class serves. */
    static std::unique_ptr<ClipEffect> createEffect (const juce::ValueTree&, ClipEffects&);

    /** An unknown name reads as none. */
    static EffectType typeFromName (const juce::String&);

    /** A void value for none or any number outside the table. */
    static juce::var typeToName (EffectType);
    static juce::String getTypeDisplayName (EffectType);

    EffectType getType() const;

    /** The four sections of effect types; item IDs are the type numbers. */
    static void addEffectTypesToMenu (juce::PopupMenu&);

    /** Inserts the chosen type at the index, with undo. The plug-in type asks choosePlugin (the
        plug-in chooser the window shows) first and, when none is chosen and the chain is empty,
        drops the EFFECTS node and the clip's "effectsVisible". */
    static void createFromMenuResult (juce::ValueTree effectsNode, int insertIndex, Edit&, int menuResult,
                                      const std::function<juce::ReferenceCountedObjectPtr<AudioFilter>()>& choosePlugin);

    //==============================================================================
    AudioClipBase& getClip() const;
    juce::UndoManager* getUndoManager() const;

    /** The previous effect's file, or the clip's source for the first effect. */
    AudioFile getSourceFile() const;

    /** "clip_<clip id>_<chain hash in hex>.wav" in the Edit's temporary folder; cached. */
    AudioFile getDestinationFile() const;

    /** The chain hash: this effect, the effects before it, its place and the clip's ID. */
    juce::int64 getHash() const;

    bool isUsingFile (const AudioFile&) const;

    /** Drops the cached file name (the hash is worked out again when asked). */
    void invalidateDestination();

    //==============================================================================
    /** The seeded hash of a tree: its place and type, its property values (not names) and
        its children, last first. */
    static juce::int64 hashValueTree (juce::int64 seed, const juce::ValueTree&);

    /** The hash of a plug-in's parameters: their automation curves, or their values. */
    static juce::int64 hashFilter (const juce::ValueTree& effectState, AudioFilter&);

    /** The 64-bit text hash the effect hashes use (× 101 plus each code point). */
    static juce::int64 hashText (const juce::String&) noexcept;

    Edit& edit;
    juce::ValueTree state;
    ClipEffects& clipEffects;

protected:
    mutable AudioFile destinationFile;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipEffect)
};

} // namespace fervaline_engine
