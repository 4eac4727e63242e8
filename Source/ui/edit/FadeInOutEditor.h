#pragma once

#include "ClipEffectEditor.h"

namespace fervaline_engine { class FadeInOutEffect; }

//==============================================================================
/**
    The row of a fade in/out or tape stop/start effect: the two fade shapes over the waveform in
    the fade colour, and a handle at each fade's inner end; dragging a handle sets that fade's
    length (one undo step per drag), a right-click chooses its curve type. Message thread only.
*/
class FadeInOutEditor  : public ClipEffectEditor,
                         private juce::Value::Listener
{
public:
    FadeInOutEditor (fervaline_engine::FadeInOutEffect&, juce::Colour fadeColour);
    ~FadeInOutEditor() override;

    class FadeDragger;
    FadeDragger& getFadeInDragger() const noexcept      { return *fadeInDragger; }
    FadeDragger& getFadeOutDragger() const noexcept     { return *fadeOutDragger; }

    /** The x of a source time in the row. */
    int sourceTimeToX (double t) const;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int handleSize = 8, minSizeForHandles = 17;

private:
    fervaline_engine::FadeInOutEffect& fadeEffect;
    juce::Value fadeIn, fadeOut, fadeInType, fadeOutType;
    juce::Colour fadeColour;
    std::unique_ptr<FadeDragger> fadeInDragger, fadeOutDragger;

    /** The clip's content in source time. */
    juce::Range<double> getContent() const;
    void updateDraggerPos();
    void valueChanged (juce::Value&) override;

    JUCE_DECLARE_NON_COPYABLE (FadeInOutEditor)
};

//==============================================================================
class FadeInOutEditor::FadeDragger  : public juce::Component,
                                      public juce::TooltipClient
{
public:
    FadeDragger (FadeInOutEditor&, bool isFadeIn);

    /** The curve types, the handle's own ticked. */
    juce::PopupMenu createTypeMenu() const;
    void applyTypeResult (int result);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override     { repaint(); }
    void mouseExit (const juce::MouseEvent&) override      { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    FadeInOutEditor& row;
    const bool isFadeIn;
    int mouseDownX = 0;
    double lengthAtMouseDown = 0.0;
    bool dragging = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FadeDragger)
    JUCE_DECLARE_NON_COPYABLE (FadeDragger)
};
