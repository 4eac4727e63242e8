#pragma once

#include "ClipEffectEditor.h"

#include <fervaline_engine/model/clips/fervaline_LevelClipEffects.h>

//==============================================================================
/**
    The row of a step volume effect: a strip of cells over the waveform, one per step of the
    effect's note length from where the source starts to the clip's end, lit where the pattern
    is on. A click flips a cell, Ctrl clears it, Shift sets it, and a drag paints the same value
    over the cells passed.

    The steps follow the beats of the Edit's tempo, so they are laid out only inside a clip
    strip (elsewhere the last layout stays). Message thread only.
*/
class StepVolumeEditor  : public ClipEffectEditor,
                          private juce::Value::Listener
{
public:
    explicit StepVolumeEditor (fervaline_engine::StepVolumeEffect&);
    ~StepVolumeEditor() override;

    class VariationComponent;
    VariationComponent& getVariationComponent() const noexcept     { return *variation; }

    fervaline_engine::StepVolumeEffect& getStepEffect() const noexcept { return stepEffect; }

    void resized() override;

private:
    fervaline_engine::StepVolumeEffect& stepEffect;
    juce::Value noteLength, pattern;
    std::unique_ptr<VariationComponent> variation;

    void valueChanged (juce::Value&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepVolumeEditor)
};

//==============================================================================
class StepVolumeEditor::VariationComponent  : public juce::Component,
                                              public juce::TooltipClient
{
public:
    explicit VariationComponent (StepVolumeEditor&);

    /** The right edge of each step, in this component's coordinates, in step order. */
    void setStepEnds (juce::Array<float>);
    const juce::Array<float>& getStepEnds() const noexcept  { return stepEnds; }

    int getHoveredStep() const noexcept                     { return hoveredStep; }

    /** The step under an x, or -1 left of the first and past the last. */
    int getStepAt (float x) const;

    /** The cell of a step, full height. */
    juce::Rectangle<float> getCellBounds (int step) const;

    void updatePaths();

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    StepVolumeEditor& editor;
    juce::Array<float> stepEnds;
    int hoveredStep = -1;
    fervaline_engine::StepVolumeEffect::Pattern pattern;
    juce::Path onPath;
    bool paintValue = false;

    /** True when the hovered step changed. */
    bool updateHoveredStep (float x);

    JUCE_DECLARE_NON_COPYABLE (VariationComponent)
};
