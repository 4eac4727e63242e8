/*
 * Computes a grid's lines and labels once and paints them from two cached layers, one per axis.
 * The setters store a value and mark the layers as stale; the next paint or resize rebuilds both
 * through rebuildIfNeeded(). Positions come from gainToY() and frequencyToProportion(), which map
 * axis values to the component's current size. Painting goes through the virtual paintGrid(), so a
 * subclass can draw the same layers differently.
 */
#include "fervaline_FrequencyGainGrid.h"
#include "fervaline_PluginLookAndFeel.h"

#include <cmath>

namespace fervaline
{

namespace
{
    // Gives silence and negative gains a floor of -100 dB, which keeps the logarithm finite. A
    // gain of 0.00125 becomes about -58.1 dB and 1.5 about 3.5 dB.
    float toDecibels (float gain)
    {
        return gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
    }

    /** A whole number without decimals, anything else as the toolkit writes it. */
    juce::String plainNumber (float v)
    {
        return v == std::floor (v) ? juce::String ((juce::int64) v) : juce::String (v);
    }

    bool isShown (juce::Colour c)       { return ! c.isTransparent(); }
}

FrequencyGainGrid::FrequencyGainGrid()
{
    setInterceptsMouseClicks (false, false);
}

// Defers the work to the next paint, so several setters in a row cost one rebuild. Code that reads
// the layers before then must call rebuildIfNeeded() first, or it sees the old ones.
void FrequencyGainGrid::markForRebuild()
{
    needsRebuild = true;
    repaint();
}

void FrequencyGainGrid::setFrequencyRange (float minimumHz, float maximumHz)   { minFrequency = minimumHz; maxFrequency = maximumHz; markForRebuild(); }
void FrequencyGainGrid::setGainRange (float minimumGain, float maximumGain)    { minGain = minimumGain; maxGain = maximumGain; markForRebuild(); }
void FrequencyGainGrid::setAxes (bool decibels, bool logFrequency)             { decibelAxis = decibels; logFrequencyAxis = logFrequency; markForRebuild(); }
void FrequencyGainGrid::setFrequencyLines (const juce::Array<float>& lines)    { frequencyLines = lines; markForRebuild(); }
void FrequencyGainGrid::setDrawLines (bool shouldDraw)                          { drawLines = shouldDraw; markForRebuild(); }
void FrequencyGainGrid::setInsets (juce::BorderSize<float> newInsets)           { insets = newInsets; markForRebuild(); }
void FrequencyGainGrid::setLineThickness (float thickness)                      { lineThickness = thickness; markForRebuild(); }
void FrequencyGainGrid::setGainLabelPosition (int p)                            { gainLabelPosition = p; markForRebuild(); }
void FrequencyGainGrid::setFrequencyLabelPosition (int p)                       { frequencyLabelPosition = p; markForRebuild(); }

// Line and label positions are in pixels, so a new size makes both layers stale. They are rebuilt
// at once, without waiting for a paint.
void FrequencyGainGrid::resized()
{
    needsRebuild = true;
    rebuildIfNeeded();
}

void FrequencyGainGrid::rebuildIfNeeded()
{
    if (! needsRebuild)
        return;

    needsRebuild = false;
    createGainLayer();
    createFrequencyLayer();
}

// Expects the value in the axis's own unit: decibels on a decibel axis, linear gain otherwise. The
// top of the range maps to 0 and the bottom to the height. An empty range puts everything at the
// bottom instead of dividing by zero.
float FrequencyGainGrid::gainToY (float value) const
{
    const auto h = (float) getHeight();
    const auto low = decibelAxis ? toDecibels (minGain) : minGain;
    const auto high = decibelAxis ? juce::jmax (toDecibels (maxGain), low) : maxGain;
    return high > low ? h - h * (value - low) / (high - low) : h;
}

float FrequencyGainGrid::frequencyToProportion (float f) const
{
    if (logFrequencyAxis)
    {
        // The lower limit of 0.001 Hz keeps zero and negative frequencies out of the logarithm.
        // With 20 to 20000 Hz, 200 Hz lies at (2.3 - 1.3) / 3, a third of the width.
        const auto logMin = std::log10 (juce::jmax (1.0e-3f, minFrequency)), logMax = std::log10 (juce::jmax (1.0e-3f, maxFrequency));
        return logMax > logMin ? (std::log10 (juce::jmax (1.0e-3f, f)) - logMin) / (logMax - logMin) : 0.0f;
    }

    return maxFrequency > minFrequency ? (f - minFrequency) / (maxFrequency - minFrequency) : 0.0f;
}

void FrequencyGainGrid::createGainLayer()
{
    gainLayer.lines.clear();
    gainLayer.labels.clear();

    const auto w = (float) getWidth(), h = (float) getHeight();
    juce::Array<float> values;

    if (decibelAxis)
    {
        const auto minDb = toDecibels (minGain), maxDb = juce::jmax (toDecibels (maxGain), minDb);
        const auto range = maxDb - minDb;
        float step = 1.0f;

        // Raises the step until fewer than six of them span the range: by 1 up to 6, then by 6.
        // The default range of about 61.6 dB passes 6 (36 dB) and stops at 12 (72 dB), giving
        // lines at 0, -12, -24, -36 and -48.
        if (range >= 6.0f)
            while (! (range < 6.0f * step))
                step += step < 6.0f ? 1.0f : 6.0f;

        // Counting starts from 0 dB in both directions, so unity gain gets a line of its own when
        // the range includes it.
        for (float v = 0.0f; v <= maxDb; v += step)
            values.add (v);

        for (float v = -step; v >= minDb; v -= step)
            values.add (v);
    }
    else if (h > 0.0f)
    {
        // Aims at one line per 50 pixels, rounded down to tenths. A range of 0 to 2 over 200
        // pixels gives 2 / 4 = 0.5; a step below 0.1 becomes zero and yields no lines.
        const auto step = std::floor ((maxGain - minGain) / (h / 50.0f) * 10.0f) / 10.0f;

        if (step > 0.0f)
            for (int k = 0; minGain + (float) k * step <= maxGain + step * 1.0e-3f; ++k)
                values.add (minGain + (float) k * step);
    }

    for (auto v : values)
    {
        const auto y = gainToY (v);

        if (drawLines)
            gainLayer.lines.addWithoutMerging ({ 0.0f, y - lineThickness / 2.0f, w, lineThickness });

        if (gainLabelPosition != 5)
        {
            const auto text = decibelAxis ? juce::String (juce::roundToInt (v)) + "dB" : juce::String (v, 1);
            // The text goes one font height below its line, so the line does not run through it.
            gainLayer.labels.addJustifiedText (labelFont, text, 0.0f, y + labelFont.getHeight(), w,
                                               gainLabelPosition == 0 ? juce::Justification::left : juce::Justification::right);
        }
    }

    // The insets trim the lines only; labels may reach into the margin.
    gainLayer.lines.clipTo (insets.subtractedFrom (getLocalBounds().toFloat()));
}

void FrequencyGainGrid::createFrequencyLayer()
{
    frequencyLayer.lines.clear();
    frequencyLayer.labels.clear();

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto fontHeight = labelFont.getHeight();
    // The default position uses unity gain in the axis's unit, which is 0 on a decibel axis and 1
    // on a linear one.
    const auto baseline = frequencyLabelPosition == 2 ? fontHeight
                        : frequencyLabelPosition == 3 ? h - fontHeight * 0.5f
                        : gainToY (decibelAxis ? 0.0f : 1.0f) + fontHeight;
    // Left-hand gain labels stand in this strip, so frequency labels that would fall within it are
    // dropped.
    const auto minimumLabelX = 1.5f * labelFont.getStringWidthFloat ("0dB");

    float lastLineX = 0.0f;
    // Far enough to the left that the first label passes the overlap test.
    float lastLabelX = -1.0e9f, lastLabelWidth = 0.0f;

    // The first and last entries are the ends of the axis and get neither line nor label, so a
    // list needs at least three entries to show anything.
    for (int i = 1; i < frequencyLines.size() - 1; ++i)
    {
        const auto f = frequencyLines.getUnchecked (i);

        if (f < minFrequency || f >= maxFrequency)
            continue;

        const auto x = w * frequencyToProportion (f) - lineThickness / 2.0f;

        // lastLineX starts at 0, so the first line also keeps 7 pixels from the left edge. A line
        // skipped here loses its label too.
        if (x < lastLineX + 7.0f)
            continue;

        lastLineX = x;

        if (drawLines)
            frequencyLayer.lines.addWithoutMerging ({ x, 0.0f, lineThickness, h });

        if (frequencyLabelPosition == 5 || x < minimumLabelX)
            continue;

        auto text = f < 1000.0f ? plainNumber (f) : plainNumber (f / 1000.0f) + "k";

        // The last entry that can be drawn carries the unit: 10000 in the default list reads
        // "10kHz".
        if (i == frequencyLines.size() - 2)
            text << "Hz";

        const auto width = labelFont.getStringWidthFloat (text);

        // lastLabelX is the previous label's centre, yet its full width is added, which leaves a
        // gap of half a label. After a 20-pixel label centred at 100, the next must start beyond
        // 120.
        if (x - width / 2.0f > lastLabelX + lastLabelWidth)
        {
            frequencyLayer.labels.addLineOfText (labelFont, text, x - width / 2.0f, baseline);
            lastLabelX = x;
            lastLabelWidth = width;
        }
    }

    frequencyLayer.lines.clipTo (insets.subtractedFrom (getLocalBounds().toFloat()));
}

juce::Colour FrequencyGainGrid::colourOrNone (int colourId) const
{
    // Outside the plug-in look-and-feels the grid's ids are nobody's: nothing is drawn.
    return isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId) ? findColour (colourId)
                                                                                       : juce::Colours::transparentBlack;
}

juce::StringArray FrequencyGainGrid::getLabelTexts (const GridLayer& layer)
{
    // Labels are runs of glyphs; a gap wider than a space starts the next one.
    juce::StringArray texts;
    juce::String current;
    auto glyphs = layer.labels;     // the toolkit hands glyphs out of a non-const arrangement only
    float lastRight = 0.0f, lastBaseline = 0.0f;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        auto& g = glyphs.getGlyph (i);

        // A glyph continues the current label if it starts within a pixel of the last one's right
        // edge on the same baseline.
        if (current.isNotEmpty() && (g.getLeft() > lastRight + 1.0f || g.getLeft() < lastRight - 1.0f || g.getBaselineY() != lastBaseline))
        {
            texts.add (current);
            current.clear();
        }

        current += juce::String::charToString (g.getCharacter());
        lastRight = g.getRight();
        lastBaseline = g.getBaselineY();
    }

    if (current.isNotEmpty())
        texts.add (current);

    return texts;
}

void FrequencyGainGrid::colourChanged()
{
    // An opaque component must cover all its pixels, so a missing or translucent background leaves
    // the parent to paint behind the grid.
    setOpaque (colourOrNone (PluginLookAndFeel::gridBackgroundColourId).isOpaque());
    repaint();
}

void FrequencyGainGrid::paint (juce::Graphics& g)
{
    rebuildIfNeeded();
    paintGrid (g, frequencyLayer, gainLayer);
}

void FrequencyGainGrid::paintGrid (juce::Graphics& g, const GridLayer& frequencies, const GridLayer& gains)
{
    const auto background = colourOrNone (PluginLookAndFeel::gridBackgroundColourId);
    const auto line = colourOrNone (PluginLookAndFeel::gridLineColourId);
    const auto text = colourOrNone (PluginLookAndFeel::gridTextColourId);

    if (isShown (background))
        g.fillAll (background);

    if (isShown (line))
    {
        g.setColour (line);
        g.fillRectList (frequencies.lines);
        g.fillRectList (gains.lines);
    }

    if (isShown (text))
    {
        g.setColour (text);
        frequencies.labels.draw (g);
        gains.labels.draw (g);
    }
}

// The ends, 20 and 20000, mark the range and are passed over by createFrequencyLayer(), which
// makes 10000 the entry labelled with the unit.
juce::Array<float> makeStandardFrequencyLines()
{
    juce::Array<float> lines;

    for (int f = 20; f <= 100; f += 10)
        lines.add ((float) f);

    for (int f = 200; f <= 1000; f += 100)
        lines.add ((float) f);

    for (int f = 2000; f <= 10000; f += 1000)
        lines.add ((float) f);

    lines.add (20000.0f);
    return lines;
}

} // namespace fervaline
