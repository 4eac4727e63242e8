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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditClip)
};

} // namespace fervaline_engine
