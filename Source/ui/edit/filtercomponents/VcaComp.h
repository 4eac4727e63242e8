#pragma once

#include "ui/plugins/VolumeControlComponent.h"

#include <fervaline_engine/plugins/fervaline_VcaFilter.h>

namespace fervaline_engine { class SelectionManager; }

//==============================================================================
/**
    The fader inside a folder's VCA block. A change acts on every selected VCA: the first
    selected one takes the level and the others keep their offsets to it; Alt takes every
    selected VCA to 0 dB. The wheel acts only while the block's VCA is selected.

    Owned by its block; holds its plug-in by counted reference. Message thread only.
*/
class VcaComp  : public VolumeControlComponent
{
public:
    explicit VcaComp (fervaline_engine::VcaFilter&);
    ~VcaComp() override;

    //==============================================================================
    void setFaderPosition (float position) override;
    float getFaderPosition (bool throughSelection) override;
    void resetToDefault() override;
    juce::String getValueText() override;
    void setPan (float) override                    {}
    float getPan (bool) override                    { return 0.0f; }
    juce::String getVolumeTooltip() override;
    juce::String getPanTooltip() override           { return {}; }
    bool canBeChanged() override;
    juce::Colour getBackgroundColour() override     { return juce::Colours::transparentBlack; }

    /** The right button shows the block's menu, as it does on the rest of the block. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    const juce::ReferenceCountedObjectPtr<fervaline_engine::VcaFilter> filter;

    fervaline_engine::SelectionManager* findSelectionManager();
    juce::Array<fervaline_engine::VcaFilter*> selectedVcas();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VcaComp)
};
