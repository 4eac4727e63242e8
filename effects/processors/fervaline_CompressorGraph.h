#pragma once

#include "fervaline_DynamicsProcessor.h"

#include <effects/framework/fervaline_ParameterBinding.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

//==============================================================================
/**
    The square transfer-curve display of the dynamics editors: the static input-to-output
    curve of the settings on -60..0 dB axes, the live input and output levels as two
    translucent bands, and handles for the threshold and the ratio (the knee by a modified
    drag or the wheel over the threshold handle).

    It follows five Values (mode, threshold, ratio, knee, limit) into a private
    DynamicsProcessor that never processes audio, and edits through three bindings, which tell
    the host. A binding without a parameter simply loses its gesture. Message thread only; the
    level sources are read without locks.
*/
class CompressorGraph  : public juce::Component,
                         private juce::Value::Listener,
                         private juce::Timer
{
public:
    enum ValueIndex { modeValueIndex, thresholdValueIndex, ratioValueIndex, kneeValueIndex, limitValueIndex };
    enum HandleIndex { thresholdHandle, ratioHandle, kneeHandle, noHandle };

    /** Five values (mode, threshold, ratio, knee, limit) and three bindings (threshold, ratio, knee). */
    CompressorGraph (const juce::Array<juce::Value>& values, const juce::Array<ParameterBinding>& bindings);
    ~CompressorGraph() override;

    /** Starts the 33 ms level bands when either source is given, stops them when both are null. */
    void setLevelSources (LevelMeasurer* input, LevelMeasurer* output);

    /** Where a handle sits (threshold or ratio); nothing for any other index. */
    std::optional<juce::Point<float>> getHandlePosition (int index) const;

    /** The handle whose 5 x 5 box holds the point: threshold before ratio; noHandle otherwise. */
    int hitTestHandles (juce::Point<float>) const;

    /** The curve's model, from the five values. */
    const DynamicsProcessor& getModel() const noexcept      { return model; }

    int getInputLevelX() const noexcept     { return inputLevelX; }
    int getOutputLevelY() const noexcept    { return outputLevelY; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    //==============================================================================
    int dragMode = noHandle;
    juce::Value modeValue, thresholdValue, ratioValue, kneeValue, limitValue;
    ParameterBinding handles[3];
    DynamicsProcessor model;
    float kneeAtMouseDown = 0.0f;
    juce::RangedAudioParameter* gestureParameter = nullptr;
    LevelMeasurer* inputLevelSource = nullptr;
    LevelMeasurer* outputLevelSource = nullptr;
    int inputLevelX = -1, outputLevelY = -1;

    juce::Rectangle<float> getGraphArea() const;
    void updateModel();
    void dragStep (const juce::MouseEvent&);
    void drawHandle (juce::Graphics&, int index, juce::Point<float> mouse);
    float getNormalisedValue (const ParameterBinding&) const;
    void setNormalisedValue (const ParameterBinding&, float normalised);
    static float readFinite (const juce::Value&, float fallback, float lowest, float highest);

    void valueChanged (juce::Value&) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorGraph)
};

} // namespace fervaline
