/*
 * Turns the combined magnitude of a set of filters into a stroke path and a closed fill path in
 * the pixels of a shared scale. Whatever changes the filters, the scale or the fill mode sets
 * needsRebuild, and the next rebuild recomputes both paths before drawCurve uses them. Single
 * points can be computed without the paths. FilterResponseGraph adds the marking on parameter
 * changes.
 */
#include "fervaline_MagnitudeResponseCurve.h"

namespace fervaline
{

MagnitudeResponseCurve::MagnitudeResponseCurve (const FrequencyGainScale& s, FilterCollectionBase& c)
    : scale (s), collection (c)
{
    strokePath.setUsingNonZeroWinding (true);
    fillPath.setUsingNonZeroWinding (true);
}

juce::Array<FilterBase*> MagnitudeResponseCurve::getShownFilters() const
{
    juce::Array<FilterBase*> shown;

    // Null entries are dropped here, so magnitudeAt can dereference what it gets.
    for (auto* f : filters)
        if (f != nullptr && visibleFilters.contains (f))
            shown.add (f);

    return shown;
}

float MagnitudeResponseCurve::magnitudeAt (float x, const juce::Array<FilterBase*>& shown) const
{
    const auto rate = collection.getSampleRate();
    const auto f = (double) scale.xToFrequency (x);
    // Starts at unity gain, so with no filter shown the curve is a flat line there. The filters
    // take the frequency as a fraction of the sample rate, which therefore must not be 0.
    double m = 1.0;

    for (auto* filter : shown)
        m *= getMagnitude (*filter, f / rate);

    return (float) m;
}

float MagnitudeResponseCurve::getYForX (float x) const
{
    // Without a sample rate the answer is the unity gain line, which avoids the division by zero.
    if (collection.getSampleRate() == 0.0)
        return scale.gainToY (1.0f);

    return scale.gainToY (magnitudeAt (x, getShownFilters()));
}

void MagnitudeResponseCurve::rebuild()
{
    // With no sample rate the mark stays set, so a later call tries again.
    if (! needsRebuild || collection.getSampleRate() == 0.0)
        return;

    const auto shown = getShownFilters();
    strokePath.clear();

    for (int x = 0; (float) x < scale.width; ++x)
    {
        const auto y = scale.gainToY (magnitudeAt ((float) x, shown));

        if (x == 0)
            strokePath.startNewSubPath ((float) x, y);
        else
            strokePath.lineTo ((float) x, y);
    }

    fillPath = strokePath;

    if (! strokePath.isEmpty())
    {
        // The points stop before the scale's width (0 to 299 for 300), so the fill runs on to the
        // right edge, back along the closing line to x = 0 and up.
        const auto closeAt = fillToBottom ? scale.height : scale.gainToY (1.0f);
        fillPath.lineTo (scale.width, closeAt);
        fillPath.lineTo (0.0f, closeAt);
        fillPath.closeSubPath();
    }

    needsRebuild = false;
}

void MagnitudeResponseCurve::drawCurve (juce::Graphics& g, float fillAlpha)
{
    const auto fill = (active ? style.activeFill : style.inactiveFill);

    if (! fill.isTransparent() && ! g.getClipBounds().isEmpty() && ! fillPath.isEmpty())
    {
        // fillAlpha scales the fill alone: a fill of alpha 0.3 at 0.5 draws at 0.15, and at 0 just
        // the stroke remains.
        g.setColour (fill.withMultipliedAlpha (fillAlpha));
        g.fillPath (fillPath);
    }

    const auto stroke = active ? style.activeStroke : style.inactiveStroke;

    if (! stroke.isTransparent())
    {
        g.setColour (stroke);
        g.strokePath (strokePath, active ? style.activeStrokeType : style.inactiveStrokeType);
    }
}

//==============================================================================
FilterResponseGraph::FilterResponseGraph (const FrequencyGainScale& s, FilterCollectionBase& c, ValueTreeAudioProcessor& p,
                                          const juce::Array<juce::String>& watchedIDs, const juce::Array<FilterBase*>& filterList)
    : MagnitudeResponseCurve (s, c), broadcaster (p, watchedIDs)
{
    filters = filterList;
    visibleFilters = filterList;
    broadcaster.addListener (this);
}

FilterResponseGraph::~FilterResponseGraph()
{
    broadcaster.removeListener (this);
}

} // namespace fervaline
