#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

/** The lines and labels of one axis of a grid. */
struct GridLayer
{
    juce::RectangleList<float> lines;
    juce::GlyphArrangement labels;
};

//==============================================================================
/**
    The frequency and gain grid behind spectra and response curves: gain lines in dB steps of
    1 to 6 and then 12, 18, 24... (or linear tenths, about one per 50 pixels), frequency lines at
    the given frequencies at least 7 pixels apart, and their labels where they do not overlap.
    Colours: the look-and-feel's grid background, line and text ids; a fully transparent one is
    not drawn. Ignores the mouse. Message thread only.
*/
class FrequencyGainGrid  : public juce::Component
{
public:
    FrequencyGainGrid();

    void setFrequencyRange (float minimumHz, float maximumHz);
    /** Linear gains. */
    void setGainRange (float minimumGain, float maximumGain);
    float getMinGain() const noexcept           { return minGain; }
    float getMaxGain() const noexcept           { return maxGain; }
    void setAxes (bool decibels, bool logFrequency);
    void setFrequencyLines (const juce::Array<float>&);
    void setDrawLines (bool);
    void setInsets (juce::BorderSize<float>);
    void setLineThickness (float);
    /** 0 left, anything else right, 5 none. */
    void setGainLabelPosition (int);
    /** 2 top, 3 bottom, 5 none, anything else under the unity-gain line. */
    void setFrequencyLabelPosition (int);

    /** Makes the layers again when marked (paint and resized do it). */
    void rebuildIfNeeded();
    const GridLayer& getFrequencyLayer() const noexcept     { return frequencyLayer; }
    const GridLayer& getGainLayer() const noexcept          { return gainLayer; }

    /** The label texts of a layer, in order. */
    static juce::StringArray getLabelTexts (const GridLayer&);

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void colourChanged() override;

protected:
    virtual void paintGrid (juce::Graphics&, const GridLayer& frequencies, const GridLayer& gains);

private:
    float minFrequency = 20.0f, maxFrequency = 20000.0f, minGain = 0.00125f, maxGain = 1.5f;
    bool decibelAxis = true, logFrequencyAxis = true, drawLines = true, needsRebuild = true;
    juce::Array<float> frequencyLines { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
    GridLayer frequencyLayer, gainLayer;
    juce::Font labelFont { 12.0f };
    float lineThickness = 1.0f;
    juce::BorderSize<float> insets;
    int gainLabelPosition = 0, frequencyLabelPosition = 3;

    void markForRebuild();
    void createGainLayer();
    void createFrequencyLayer();
    float gainToY (float value) const;
    float frequencyToProportion (float f) const;
    juce::Colour colourOrNone (int colourId) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyGainGrid)
};

/** 20 to 100 Hz every 10, 200 to 1000 every 100, 2000 to 10000 every 1000, and 20000: 28 lines. */
juce::Array<float> makeStandardFrequencyLines();

} // namespace fervaline
