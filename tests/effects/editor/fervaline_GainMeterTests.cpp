/*
 * Steers each meter through a plain float that its callback reads, then checks what comes out:
 * rendered pixels, normalised levels, repaint strips and the rows of the scale texts. No test
 * waits for a timer; where a new level matters, updateLevel or updateAllMeters fetches it by hand.
 * The updater count is shared between meters, so they live as locals and are gone when their test
 * ends.
 */
#include "../../Source/ui/PixelProbe.h"

#include <gtest/gtest.h>

#include <effects/editor/fervaline_GainMeter.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    struct MeterOf
    {
        // The callback holds this, so a MeterOf has to stay where it was built. level is declared
        // before meter and thus already has its value if the meter calls back during construction.
        MeterOf (float start, float end, int style, int w = 10, int h = 100)
            : meter ([this] { return level; }, start, end, 0.0f, 1.0f, style)
        {
            meter.setBounds (0, 0, w, h);
        }

        // Lies below every range used here, so an untouched meter reads 0 after clamping.
        float level = -100.0f;
        GainMeter meter;
    };

    /** Whether the bar covers the pixel (0.8 alpha) or only the faint background (0.05). */
    bool barAt (const PixelProbe& probe, int x, int y)
    {
        // 204 for the bar against about 13 for the background leaves 128 well between the two.
        return probe.getPixel (x, y).getAlpha() > 128;
    }
}

TEST (GainMeter, BarsFollowTheirStyleAndClampToTheRange)
{
    // A barPixel of -1 expects no bar at all, an emptyPixel of -1 a bar over the full length.
    // Otherwise the two pixels lie on either side of the edge: -30 dB in -60..0 is 0.5, so the
    // edge is at row 50, row 60 is covered and row 40 is not.
    struct Case { int style; float start, end, level; int w, h; juce::Point<int> barPixel, emptyPixel; const char* what; };
    const Case cases[] =
    {
        { 0, -60.0f, 0.0f, -80.0f, 10, 100, { -1, -1 }, { 5, 99 }, "below the range: empty" },
        { 0, -60.0f, 0.0f,  12.0f, 10, 100, { 5, 0 },   { -1, -1 }, "above the range: full" },
        { 0, -60.0f, 0.0f, -30.0f, 10, 100, { 5, 60 },  { 5, 40 }, "half, from the bottom" },
        { 0, -60.0f, 0.0f, -30.0f, 100, 10, { 40, 5 },  { 60, 5 }, "half, wide, from the left" },
        { 1, -30.0f, 0.0f,   0.0f, 10, 100, { -1, -1 }, { 5, 0 },  "gain reduction at 0 dB: empty" },
        { 1, -30.0f, 0.0f, -30.0f, 10, 100, { 5, 0 },   { -1, -1 }, "gain reduction at -30 dB: full from the top" },
        { 1, -30.0f, 0.0f, -15.0f, 10, 100, { 5, 40 },  { 5, 60 }, "gain reduction half, from the top" },
        { 2, -24.0f, 24.0f, 12.0f, 10, 100, { 5, 40 },  { 5, 60 }, "centred boost: above the middle" },
        { 2, -24.0f, 24.0f, -12.0f, 10, 100, { 5, 60 }, { 5, 40 }, "centred cut: below the middle" },
    };

    for (auto& c : cases)
    {
        MeterOf m (c.start, c.end, c.style, c.w, c.h);
        m.level = c.level;
        m.meter.updateLevel();
        auto probe = PixelProbe::ofComponent (m.meter);

        if (c.barPixel.x < 0)
        {
            EXPECT_EQ (probe.countChangedPixels(), c.w * c.h) << c.what;   // the faint background everywhere

            for (int y = 0; y < c.h; y += 9)
                EXPECT_FALSE (barAt (probe, c.w / 2, y)) << c.what << " y " << y;
        }
        else
        {
            EXPECT_TRUE (barAt (probe, c.barPixel.x, c.barPixel.y)) << c.what;
        }

        if (c.emptyPixel.x < 0)
        {
            for (int y = 0; y < c.h; y += 9)
                EXPECT_TRUE (barAt (probe, c.w / 2, y)) << c.what << " y " << y;
        }
        else
        {
            EXPECT_FALSE (barAt (probe, c.emptyPixel.x, c.emptyPixel.y)) << c.what;
        }
    }
}

TEST (GainMeter, OwnColoursAndTheParentsGradientShowThrough)
{
    juce::Component parent;
    parent.setSize (10, 200);
    parent.setColour (PluginLookAndFeel::backgroundTopColourId, juce::Colours::blue);
    parent.setColour (PluginLookAndFeel::backgroundBottomColourId, juce::Colours::red);

    MeterOf m (-60.0f, 0.0f, 0, 10, 100);
    parent.addAndMakeVisible (m.meter);
    m.meter.setTopLeftPosition (0, 100);   // the lower half of the parent

    EXPECT_EQ (m.meter.findColour (GainMeter::meterHighColourId), juce::Colour (0xFFFF4D4D));
    EXPECT_EQ (m.meter.findColour (GainMeter::meterLowColourId), juce::Colour (0xFF41D980));

    auto probe = PixelProbe::ofComponent (m.meter);
    auto top = probe.getPixel (5, 0), bottom = probe.getPixel (5, 99);
    EXPECT_EQ (top.getAlpha(), 255);   // opaque over the parent's background
    // The meter's top is row 100 of 200, so red is near 128. The level is still at the bottom, so
    // just the faint layer covers the gradient and shifts it by 13 at most.
    EXPECT_NEAR (top.getRed(), 128, 12) << top.toString();   // half way down the parent's gradient
    EXPECT_GT (bottom.getRed(), 230) << bottom.toString();
}

TEST (GainMeter, AMoveRepaintsOnlyTheStripItsEdgeCrossed)
{
    MeterOf tall (-60.0f, 0.0f, 0, 10, 100);
    // Level 0.2 has its edge at row 80 and 0.5 at row 50; one pixel more on both sides gives rows
    // 49 to 80, 32 in all. With no move the two margin pixels remain.
    EXPECT_EQ (tall.meter.getStripBetween (0.2f, 0.5f), juce::Rectangle<int> (0, 49, 10, 32));
    EXPECT_EQ (tall.meter.getStripBetween (0.5f, 0.5f), juce::Rectangle<int> (0, 49, 10, 2));

    MeterOf wide (-60.0f, 0.0f, 0, 100, 10);
    EXPECT_EQ (wide.meter.getStripBetween (0.2f, 0.5f), juce::Rectangle<int> (19, 0, 32, 10));

    // In the centred style 0.5 is the middle, row 50, and 0.75 is row 25: rows 24 to 50 make 27.
    // The falling order of the arguments must not matter.
    MeterOf centred (-24.0f, 24.0f, 2, 10, 100);
    EXPECT_EQ (centred.meter.getStripBetween (0.75f, 0.5f), juce::Rectangle<int> (0, 24, 10, 27));
}

TEST (GainMeter, OneCountedUpdaterServesEveryMeterAndGoesWithTheLast)
{
    EXPECT_EQ (GainMeter::getNumUpdaters(), 0);

    {
        // On the heap, so that it can go while b still needs the updater.
        auto a = std::make_unique<MeterOf> (-60.0f, 0.0f, 0);
        MeterOf b (-60.0f, 0.0f, 0);
        EXPECT_EQ (GainMeter::getNumUpdaters(), 1);
        EXPECT_EQ (GainMeter::getNumMetersServed(), 2);

        b.level = -30.0f;
        GainMeter::updateAllMeters();
        EXPECT_FLOAT_EQ (b.meter.getNormalisedLevel(), 0.5f);
        EXPECT_FLOAT_EQ (a->meter.getNormalisedLevel(), 0.0f);

        a.reset();
        EXPECT_EQ (GainMeter::getNumMetersServed(), 1);
    }

    EXPECT_EQ (GainMeter::getNumUpdaters(), 0);
}

TEST (GainMarks, TextsSitAtTheirMetersRows)
{
    juce::Component parent;
    parent.setSize (40, 140);

    MeterOf m (-60.0f, 0.0f, 0, 10, 120);
    GainMarks marks (m.meter);
    parent.addAndMakeVisible (m.meter);
    parent.addAndMakeVisible (marks);
    m.meter.setTopLeftPosition (0, 10);
    marks.setBounds (10, 0, 30, 140);
    marks.setColour (PluginLookAndFeel::gainMarksTextColourId, juce::Colours::white);

    EXPECT_EQ (marks.getMarkY (0.0f), 10);
    EXPECT_EQ (marks.getMarkY (-60.0f), 130);
    // Level -20 is two thirds up the range, so 120 / 3 = 40 px below the meter's top, plus the
    // meter's own offset of 10.
    EXPECT_EQ (marks.getMarkY (-20.0f), 50);
    EXPECT_EQ (GainMarks::markText (-20.0f), "-20");
    EXPECT_EQ (GainMarks::markText (2.5f), "2.5");

    auto probe = PixelProbe::ofComponent (marks);

    for (int y : { 10, 50, 90, 130 })
        EXPECT_GT (probe.countChangedPixels ({ 0, y - 5, 30, 10 }), 5) << y;

    EXPECT_EQ (probe.countChangedPixels ({ 0, 25, 30, 10 }), 0);   // between -0 and -20: nothing

    MeterOf reduction (-30.0f, 0.0f, 1);
    GainMarks reductionMarks (reduction.meter);
    reductionMarks.setBounds (0, 0, 30, 100);
    // Style 1 has 0 dB at the top as well: -10 of -30 is a third of 100 px, which gives 33.
    EXPECT_EQ (reductionMarks.getMarkY (-10.0f), 33);
}

} // namespace fervaline_test
