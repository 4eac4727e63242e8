#pragma once

#include "fervaline_AudioClipBase.h"
#include "../edit/fervaline_XmlEdit.h"

namespace fervaline_engine
{

class RenderOptions;

//==============================================================================
/**
    A clip that plays another Edit of the project (type "edit"), rendered in the background to a
    file named after a hash of everything the render depends on: the saved states of the source
    Edit and of every Edit nested under it, the clip's render options and its reverse flag. A
    change saved in any of those Edits gives a new hash and so a new render. The clip takes the
    source's tempo, time signature and root note into its loop info.

    Made by createClipFromState; reference counted; message thread. Listens to the parsed
    summaries (XmlEdit) of every Edit it depends on.
*/
class EditClip  : public AudioClipBase,
                  private SharedFile::Listener
{
public:
    EditClip (const juce::ValueTree&, ClipTrack&, ProjectItemID);
    ~EditClip() override;

    juce::String getDescription() override;
    bool usesSourceFile() const override    { return false; }
    bool canUseProxy() const override       { return false; }

    void initialise() override;
    void markChanged() override;
    void refreshSourceFilePath() override;
    void copyPropertiesFrom (const Clip&) override;

    /** The source Edit's length; 0 without one. */
    double getSourceLength() const override;
    juce::int64 getHash() const override    { return hash; }
    AudioFileInfo getWaveInfo() const override  { return waveInfo; }
    bool needsRender() const override;
    SourceRenderJob::Ptr getRenderJob (const AudioFile&) override;
    void renderComplete() override;
    juce::String getRenderMessage() override;
    juce::String getClipMessage() override;
    void fillMissingLoopInfo() override;
    bool isUsingFile (const AudioFile&) const override;

    //==============================================================================
    bool isRenderEnabled() const noexcept       { return renderEnabled.get(); }
    void setRenderEnabled (bool b)              { renderEnabled = b; }

    /** Whether a marker chosen for the loop also gives the clip its colour, and its length. */
    bool getCopyColour() const noexcept         { return copyColour.get(); }
    void setCopyColour (bool b)                 { copyColour = b; }
    bool getTrimToMarker() const noexcept       { return trimToMarker.get(); }
    void setTrimToMarker (bool b)               { trimToMarker = b; }

    /** The track selection of the render options (IDs of the source Edit's tracks). */
    void setTracksToRender (const juce::Array<ProjectItemID>&);

    RenderOptions* getRenderOptions() const noexcept    { return renderOptions.get(); }
    XmlEdit::Ptr getSourceEdit() const noexcept         { return sourceEdit; }

    /** The source Edit's item name; empty without a source the project knows. */
    juce::String getSourceName() const;

    /** The Edits the clip listens to: the source and every Edit under it. */
    const juce::ReferenceCountedArray<XmlEdit>& getReferencedEdits() const noexcept  { return referencedEdits; }

    /** XOR of the referenced Edits' change stamps and the options' hash, 768 in the low word
        when reversed; a new value clears a failed render and restarts the update. */
    juce::int64 generateHash();
    void updateReferencedEdits();
    void updateWaveInfo();
    void updateLoopInfoFromEdit (bool alsoAdjustLength);

    /** A new project item copying the source item; null without one. */
    ProjectItem::Ptr createCopyOfSource();

    /** The speed of the first block the clip plays, else its speed ratio. */
    double getEffectiveSpeedRatio();

    /** Seconds of the render when the source Edit has no length. */
    static constexpr double emptySourceLength = 5.0;

    /** The source Edit first, then every Edit its edit clips use, directly or further down, each
        once; Edits that cannot be read add nothing. Walks the project's summaries, so a loop of
        Edits using each other ends. */
    static juce::Array<ProjectItemID> getNestedEditObjects (ProjectItemID source);

    /** Why an edit clip of that source can't go into the Edit: its file can't be read, or it is
        that Edit or contains it (which would play itself for ever). Empty when it can, and for a
        source that is unset, unknown or of no length, which the clip reports itself later. */
    static juce::String checkSourceForEdit (ProjectItemID source, ProjectItemID edit);

    //==============================================================================
    /** What the clip knows of the Edit it plays: its tracks as the render settings list them
        (bit sets by track index). Made when the clip has read its source; counted, so that a
        row showing it keeps it while the clip makes a new one. */
    struct SourceInfo  : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<SourceInfo>;

        int numTracks = 0;
        juce::StringArray trackNames;
        juce::Array<ProjectItemID> trackIDs;
        juce::BigInteger listedTracks, mutedTracks, soloedTracks, soloIsolatedTracks;

        int getNumListedTracks() const      { return (listedTracks & allTracks()).countNumberOfSetBits(); }

        /** The index of the listed track at that position (counting from 0), or -1. */
        int getListedTrackIndex (int position) const;

    private:
        juce::BigInteger allTracks() const;
    };

    /** Null until the clip has read its source. */
    SourceInfo::Ptr getSourceInfo() const noexcept          { return sourceInfo; }

    /** Set by whatever reads the source Edit. */
    void setSourceInfo (SourceInfo::Ptr newInfo)            { sourceInfo = std::move (newInfo); }

private:
    juce::CachedValue<bool> copyColour, trimToMarker, renderEnabled;
    ProjectItemID lastSourceID;
    XmlEdit::Ptr sourceEdit;
    juce::ReferenceCountedArray<XmlEdit> referencedEdits;
    AudioFileInfo waveInfo;
    juce::int64 hash = 0;
    std::unique_ptr<RenderOptions> renderOptions;
    bool refreshing = false;
    SourceInfo::Ptr sourceInfo;

    struct SourceIdUpdater;
    std::unique_ptr<SourceIdUpdater> sourceIdUpdater;

    bool hasUsableSource() const;
    void resolveSource (bool evenIfUnchanged);
    void renderEnabledChanged();
    void sharedFileChanged (SharedFile&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditClip)
};

} // namespace fervaline_engine
