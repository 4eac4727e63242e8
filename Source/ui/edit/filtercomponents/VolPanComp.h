#pragma once

#include "ui/plugins/VolumeControlComponent.h"

#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

namespace fervaline_engine { class SelectionManager; }

//==============================================================================
/**
    The fader and pan strip inside a volume-and-pan plug-in's block. A change made through it
    acts on the whole selection of volume-and-pan plug-ins: the first selected one takes the
    level (or pan) and the others move by the same amount, keeping their offsets to it; Alt
    takes the first to 0 dB (or centre) in the same relative way. The wheel acts only while the
    block's plug-in is selected; otherwise it scrolls the parent.

    Owned by its block; holds its plug-in by counted reference. Message thread only.
*/
class VolPanComp  : public VolumeControlComponent
{
public:
    explicit VolPanComp (fervaline_engine::VolumeAndPanFilter&);
    ~VolPanComp() override;

    /** The text the value label shows: "+6.0 dB", "+0.0 dB", "-INF dB". */
    static juce::String formatLevel (float faderPosition);

    /** Sets the level of the first selected volume-and-pan plug-in and moves the other selected
        ones by the same number of decibels; nothing when the first selected object is not one. */
    static void setLevelOfSelection (fervaline_engine::SelectionManager&, float dB);

    /** The same for the pan (each limited to -1 .. 1). */
    static void setPanOfSelection (fervaline_engine::SelectionManager&, float pan);

    //==============================================================================
    void setFaderPosition (float position) override;
    float getFaderPosition (bool throughSelection) override;
    void resetToDefault() override;
    juce::String getValueText() override;
    void setPan (float pan) override;
    float getPan (bool throughSelection) override;
    juce::String getVolumeTooltip() override;
    juce::String getPanTooltip() override;
    bool canBeChanged() override;
    juce::Colour getBackgroundColour() override;

    /** The right button shows the block's menu, as it does on the rest of the block. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    const juce::ReferenceCountedObjectPtr<fervaline_engine::VolumeAndPanFilter> filter;

    fervaline_engine::SelectionManager* findSelectionManager();
    fervaline_engine::VolumeAndPanFilter* firstSelectedFader();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolPanComp)
};
