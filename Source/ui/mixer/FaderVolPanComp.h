#pragma once

#include "ui/plugins/VolumeControlComponent.h"

#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

//==============================================================================
/**
    The volume fader and pan strip of a mixer strip, on the track's own volume-and-pan plug-in
    alone (unlike a plug-in block's fader, it never acts on a selection). Changes go through the
    plug-in's parameters, one undo step each.

    Owned by its FaderVolPanHolder; holds its plug-in by counted reference. Message thread only.
*/
class FaderVolPanComp  : public VolumeControlComponent
{
public:
    explicit FaderVolPanComp (fervaline_engine::VolumeAndPanFilter&);
    ~FaderVolPanComp() override;

    /** A fader position (0 .. 1, as getVolumePosition gives): stored as it is, clamped, except
        that positions at or below exp (-5.3), -100 dB, become silence (0). */
    void setVolume (float position);
    float getVolumePosition() const;

    /** To 0 dB (position exp (-0.3)). */
    void resetVolume();

    /** -0.005 .. 0.005 is centre; others clamp to -1 .. 1. */
    void setPan (float pan) override;
    float getPan() const;

    fervaline_engine::VolumeAndPanFilter& getFilter() const noexcept   { return *filter; }

    //==============================================================================
    /** @internal */
    void setFaderPosition (float position) override     { setVolume (position); }
    /** @internal */
    float getFaderPosition (bool) override              { return getVolumePosition(); }
    /** @internal */
    void resetToDefault() override                      { resetVolume(); }
    /** @internal */
    float getPan (bool) override                        { return getPan(); }
    /** @internal */
    juce::String getValueText() override;
    /** @internal */
    juce::String getVolumeTooltip() override;
    /** @internal */
    juce::String getPanTooltip() override;
    /** @internal */
    bool canBeChanged() override                        { return true; }
    /** @internal */
    juce::Colour getBackgroundColour() override         { return juce::Colours::transparentBlack; }
    /** @internal */
    void selectOwner (const juce::MouseEvent&) override {}

private:
    const fervaline_engine::VolumeAndPanFilter::Ptr filter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaderVolPanComp)
};
