#pragma once

#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

//==============================================================================
/**
    A volume plug-in (type "PreviewVolume" in its state) whose fader follows the preview level
    of one side-panel slot ("previewIndex", 0 when missing); PreviewVolume sets it. Answers as
    the volume plug-in it is built on.

    Owned by its preview Edit's plug-in cache; it registers itself with PreviewVolume for its
    life, from whichever thread makes or releases it.
*/
class PreviewVolumeFilter  : public fervaline_engine::VolumeAndPanFilter
{
public:
    explicit PreviewVolumeFilter (const fervaline_engine::FilterCreationInfo&);
    ~PreviewVolumeFilter() override;

    static constexpr const char* typeName = "PreviewVolume";
    static const juce::Identifier previewIndexProperty;

    /** A preview plug-in for a state of type "PreviewVolume"; null for any other type. The
        application's plug-in creator for types the engine does not know. */
    static fervaline_engine::AudioFilter::Ptr createFor (const fervaline_engine::FilterCreationInfo&);

    int getPreviewSlot() const noexcept         { return previewSlot; }

private:
    const int previewSlot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewVolumeFilter)
};
