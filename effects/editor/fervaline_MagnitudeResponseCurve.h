#pragma once

#include <effects/dsp/fervaline_FilterCollection.h>
#include <effects/dsp/fervaline_FrequencyGainScale.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

/** How a response curve is drawn, active (its band on) or not. */
struct CurveStyle
{
    juce::Colour activeStroke { juce::Colours::black }, inactiveStroke { juce::Colours::black.withAlpha (0.5f) };
    juce::Colour activeFill { juce::Colours::transparentBlack }, inactiveFill { juce::Colours::transparentBlack };
    juce::PathStrokeType activeStrokeType { 1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt };
    juce::PathStrokeType inactiveStrokeType { 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt };
};

//==============================================================================
/**
    The magnitude response of some filters (the product of theirs) as a stroke and a fill
    (down to the 0 dB line, or to the bottom), one point per pixel column of the scale; the filters
    drawn are those of `filters` that are also in `visibleFilters`. Rebuilt only when marked and
    the collection has a sample rate. Message thread only.
*/
class MagnitudeResponseCurve
{
public:
    MagnitudeResponseCurve (const FrequencyGainScale&, FilterCollectionBase&);
    virtual ~MagnitudeResponseCurve() = default;

    void rebuild();
    /** The curve's y at x, computed for that x alone. */
    float getYForX (float x) const;
    virtual void drawCurve (juce::Graphics&, float fillAlpha);

    const juce::Path& getStrokePath() const noexcept    { return strokePath; }
    const juce::Path& getFillPath() const noexcept      { return fillPath; }

    const FrequencyGainScale& scale;
    FilterCollectionBase& collection;
    CurveStyle style;
    bool active = true, fillToBottom = false;
    juce::Array<FilterBase*> filters, visibleFilters;
    bool needsRebuild = true;

protected:
    juce::Path strokePath, fillPath;

private:
    float magnitudeAt (float x, const juce::Array<FilterBase*>& shown) const;
    juce::Array<FilterBase*> getShownFilters() const;
};

//==============================================================================
/** A curve marked for rebuild whenever one of the watched parameters changes. */
class FilterResponseGraph  : public MagnitudeResponseCurve,
                             private ParameterChangeBroadcaster::Listener
{
public:
    FilterResponseGraph (const FrequencyGainScale&, FilterCollectionBase&, ValueTreeAudioProcessor&,
                         const juce::Array<juce::String>& watchedIDs, const juce::Array<FilterBase*>& filterList);
    ~FilterResponseGraph() override;

private:
    ParameterChangeBroadcaster broadcaster;
    void parametersChanged() override   { needsRebuild = true; }
};

} // namespace fervaline
