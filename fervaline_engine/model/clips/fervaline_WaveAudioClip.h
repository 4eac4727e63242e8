#pragma once

#include "fervaline_AudioClipBase.h"

namespace fervaline_engine
{

class WaveCompManager;

//==============================================================================
/**
    An audio clip that plays an audio file of the project (type "wave"), with the takes recorded
    over it: a TAKES child of TAKE nodes ("mediaId" in the slash form, "isComp"), one of which is
    current (the last whose "mediaId" text equals the clip's "source"). A reversed clip plays a
    reversed render of its source made by a ReverseRenderJob.

    A comp (sections of takes put together) is kept and rendered by the clip's WaveCompManager;
    while a comp is current the clip plays the comp's rendered file.

    Made by createClipFromState; reference counted; message thread.
*/
class WaveAudioClip  : public AudioClipBase
{
public:
    WaveAudioClip (const juce::ValueTree&, ClipTrack&, ProjectItemID);
    ~WaveAudioClip() override;

    juce::String getDescription() override;
    bool usesSourceFile() const override    { return true; }

    /** With takes, also makes the comp manager (on the message thread; an Edit loading elsewhere
        makes it in its load-finished step), so that a current comp plays its file. */
    void initialise() override;

    //==============================================================================
    /** Appends a take of the item at the end of TAKES (made when missing), with undo. */
    void appendTake (ProjectItemID);

    /** One ID per TAKE that has a "mediaId", in take order. */
    juce::Array<ProjectItemID> getTakes() const override;

    bool hasAnyTakes() const override;

    /** With comps, every TAKE; without, the takes before the first comp. */
    int getNumTakes (bool includeComps) const override;

    /** The last take whose "mediaId" text equals the "source" text, or -1. */
    int getCurrentTake() const override;

    /** Clamps the index; plays the take when its item exists (or it is a comp), otherwise
        removes the dangling TAKE. */
    void setCurrentTake (int) override;

    bool isCurrentTakeComp() const override;

    /** "1. name", "2. Comp #1", "3. <Deleted>", ... */
    juce::StringArray getTakeDescriptions() const override;

    /** Drops TAKES (with undo); the clip keeps playing its current source. */
    void clearTakes() override;

    /** Asks (with showWarning), then removes the takes no clip of the Edit uses, deleting their
        items and files when asked, and drops the take list. */
    void deleteAllUnusedTakes (EditViewState&, bool showWarning, bool deleteSourceFiles) override;

    /** Puts each plain take as a clip of its own on the audio tracks below the clip's track,
        or on new tracks (always with toNewTracks); the new clips. */
    juce::ReferenceCountedArray<Clip> unpackTakes (EditViewState&, bool toNewTracks) override;

    /** Also true for the file of the current comp (paths compared exactly). */
    bool isUsingFile (const AudioFile&) const override;

    /** The comp manager, made on first call for a clip with takes. Made on the message thread
        only: elsewhere (an Edit loading on a pool thread) null until the Edit's load-finished
        step asks. */
    WaveCompManager* getCompManager() const;

    /** The file of a rendered comp: "comp_<clip id>_<hex hash>.wav" in the Edit's temporary folder. */
    juce::File getCompFileFor (juce::int64 takeHash) const;

    /** The question of deleteAllUnusedTakes, with the "Delete Source Files?" toggle; 1 for OK. */
    static int showDeleteTakesDialog (const juce::String& title, const juce::String& message, bool& deleteSourceFiles);

    //==============================================================================
    /** The length of the source (cached; cleared when a render completes or the source changes). */
    double getSourceLength() const override;

    /** The source path's hash, with 768 mixed in when reversed (and the warp and effects hashes
        once those render). */
    juce::int64 getHash() const override;

    /** True for a reversed (or warped) clip whose source is a readable file; never in mode 5. */
    bool needsRender() const override;

    /** The running job for the destination, else a reverse job when reversed; null otherwise. */
    SourceRenderJob::Ptr getRenderJob (const AudioFile& destination) override;

    /** "Reversing: 43%" (or "Reversing...") while the rendered source is being made. */
    juce::String getRenderMessage() override;

    void renderComplete() override;
    void refreshSourceFilePath() override;
    /** A missing time signature comes from the Edit at the clip's start, missing beats from
        the tempo there and the source length. */
    void fillMissingLoopInfo() override;

    /** The audio properties and, where this clip has a TAKES node, the other's takes. */
    void copyPropertiesFrom (const Clip&) override;

    using AudioClipBase::reassignReferencedItem;

    /** With takes, the take at the index gets the new item (and the clip, when it is current). */
    void reassignReferencedItem (int takeIndex, ProjectItemID newID, double trimStart) override;

    /** The hash 768 that reversing mixes into the source hash. */
    static constexpr juce::int64 reversedHashBits = 768;

protected:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;

private:
    mutable double cachedSourceLength = 0.0;
    mutable int cachedCurrentTake = -2;
    mutable juce::ReferenceCountedObjectPtr<WaveCompManager> compManager;
    mutable bool makingCompManager = false;

    juce::ValueTree getTakesTree() const    { return state.getChildWithName (IDs::TAKES); }
    bool isTakeComp (int index) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveAudioClip)
};

} // namespace fervaline_engine
