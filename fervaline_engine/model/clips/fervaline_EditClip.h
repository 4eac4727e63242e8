#pragma once

#include "fervaline_AudioClipBase.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A clip that plays another Edit of the project, rendered to audio (type "edit"). The
    render, hashing and nested-Edit watching are added by the edit-clip work.

    Made by createClipFromState; reference counted; message thread.
*/
class EditClip  : public AudioClipBase
{
public:
    EditClip (const juce::ValueTree&, ClipTrack&, ProjectItemID);
    ~EditClip() override;

    juce::String getDescription() override;
    bool usesSourceFile() const override    { return false; }
    bool canUseProxy() const override       { return false; }

    /** The render, its length and hash come with the edit-clip work. */
    double getSourceLength() const override { return 0.0; }
    juce::int64 getHash() const override    { return 0; }
    void fillMissingLoopInfo() override     {}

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
    SourceInfo::Ptr sourceInfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditClip)
};

} // namespace fervaline_engine
