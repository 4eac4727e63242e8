#pragma once

#include "fervaline_CentredTextEditor.h"

#include <effects/framework/fervaline_ParameterBinding.h>

namespace fervaline
{

class FervalineAudioProcessor;

//==============================================================================
/**
    The value under a knob, as text in the accent colour (faint while disabled). It follows the
    parameter at most once per message-loop turn; a drag moves the value like a knob (right or
    up, 250 pixels for the whole range); a double-click opens a CentredTextEditor over it to type
    a value, committed by Return, by the focus going, or by a click anywhere else, and dropped by
    Escape.

    Every value it sets reaches the host through the parameter object inside a change gesture,
    clamped to 0..1; a typed text that reads as no finite number changes nothing. Destroyed while
    typing, it drops the typing and stops listening to the desktop's clicks. Message thread only.
*/
class ParamReadout  : public juce::Component,
                      private juce::AsyncUpdater,
                      private juce::Value::Listener,
                      private CentredTextEditor::Listener
{
public:
    ParamReadout (FervalineAudioProcessor&, int parameterIndex, juce::Justification);
    ~ParamReadout() override;

    /** The parameter's own text when it has one, else the plain value with 0, 1 or 2 decimals
        (by the interval) and the label. */
    juce::String getValueText() const;

    /** Ends typing: with commit the text becomes the value. */
    void hideValueEditor (bool commit);

    void setJustification (juce::Justification);

    /** The open typing box, or null. */
    CentredTextEditor* getValueEditor() const noexcept  { return valueEditor.get(); }
    int getParameterIndex() const noexcept              { return parameterIndex; }

    //==============================================================================
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void enablementChanged() override       { repaint(); }
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    FervalineAudioProcessor& processor;
    const int parameterIndex;
    juce::Value value;
    ParameterBinding binding;
    juce::Justification justification;
    std::unique_ptr<CentredTextEditor> valueEditor;
    float dragStartProportion = 0.0f;
    bool gestureOpen = false, listeningToDesktop = false;

    juce::RangedAudioParameter* getParameterObject() const;
    float getNormalisedValue() const;
    void showValueEditor();
    void commitText (const juce::String&);
    void endGesture();

    void handleAsyncUpdate() override       { repaint(); }
    void valueChanged (juce::Value&) override;
    void textEditorReturnKeyPressed (CentredTextEditor&) override   { hideValueEditor (true); }
    void textEditorEscapeKeyPressed (CentredTextEditor&) override   { hideValueEditor (false); }
    void textEditorFocusLost (CentredTextEditor&) override          { hideValueEditor (true); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamReadout)
};

} // namespace fervaline
