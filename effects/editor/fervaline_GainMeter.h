#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline
{

//==============================================================================
/**
    A level bar read from a function (a processor's measurer) by one 30 ms timer that every meter
    of every open editor shares. Style 0 grows from the bottom (from the left when wider than
    high), 1 shows a gain reduction hanging from the top (from the right), 2 runs from the
    middle. A change repaints only the strip the bar's edge moved through.

    The meter is opaque: it paints its parent's background gradient behind the bar. Message
    thread.
*/
class GainMeter  : public juce::Component
{
public:
    enum ColourIds
    {
        meterHighColourId   = 0x4000020,
        meterMidColourId    = 0x4000021,
        meterLowColourId    = 0x4000022
    };

    enum Style
    {
        levelStyle          = 0,
        gainReductionStyle  = 1,
        centredStyle        = 2
    };

    GainMeter (std::function<float()> levelSource, float rangeStart, float rangeEnd,
               float interval = 0.0f, float skew = 1.0f, int style = levelStyle);
    ~GainMeter() override;

    /** Reads the level and repaints the strip between the old and the new bar edge. */
    void updateLevel();

    /** The level mapped into the range's 0..1 (skewed, clamped). */
    float normalise (float level) const;

    /** The pixel (along the meter) of a normalised level. */
    int levelToPixel (float normalised) const;

    /** The area updateLevel repaints for a move between the two normalised levels. */
    juce::Rectangle<int> getStripBetween (float oldNormalised, float newNormalised) const;

    float getNormalisedLevel() const noexcept                   { return normalisedLevel; }
    int getStyle() const noexcept                               { return style; }
    const juce::NormalisableRange<float>& getRange() const noexcept  { return range; }

    void paint (juce::Graphics&) override;

    /** Paints the background and the bar into the level area. */
    virtual void paintMeter (juce::Graphics&, juce::Rectangle<float> levelArea);

    //==============================================================================
    /** The timer behind every meter: one per process, made by the first meter and gone with
        the last. */
    class MeterUpdater;

    /** How many shared updaters are alive (0 or 1) and how many meters they serve. */
    static int getNumUpdaters();
    static int getNumMetersServed();

    /** Runs the shared updater's tick at once (what its timer does every 30 ms). */
    static void updateAllMeters();

private:
    std::function<float()> levelSource;
    MeterUpdater* updater = nullptr;
    juce::NormalisableRange<float> range;
    float normalisedLevel = 0.0f;
    int style = levelStyle;

    bool isWide() const     { return getWidth() > getHeight(); }
    juce::Rectangle<float> getLevelArea() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainMeter)
};

//==============================================================================
/**
    The dB values beside a meter, each at the meter's row for it: an explicit list, or the list
    of the meter's style (level {0, -20, -40, -60}, gain reduction {0, -10, -20, -30}, centred
    {24, 12, 6, 0, -6, -12, -24}).
*/
class GainMarks  : public juce::Component
{
public:
    GainMarks (GainMeter&, juce::Array<float> marks);
    explicit GainMarks (GainMeter&);

    /** The text of a mark: whole numbers without decimals. */
    static juce::String markText (float);

    /** Where a mark's text is centred, in this component. */
    int getMarkY (float mark) const;

    void paint (juce::Graphics&) override;

    static const juce::Array<float> levelMarks, centredMarks, gainReductionMarks;

private:
    GainMeter& meter;
    juce::Array<float> marks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainMarks)
};

} // namespace fervaline
