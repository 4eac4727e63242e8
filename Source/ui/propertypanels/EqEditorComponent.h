#pragma once

#include "PropertyComp.h"

#include <fervaline_engine/plugins/fervaline_EqualiserFilter.h>

#include <array>
#include <memory>

class EqPoint;

//==============================================================================
/**
    The equaliser panel's editor: the first selected equaliser's response over a frequency axis
    (20 Hz to 20 kHz across the graph, -20 to +20 dB up the height), a dB and Hz grid, one
    draggable EqPoint per band, and a status text right of the graph that the points fill.

    The graph takes 70 % of the width; the rest holds the dB labels and the status text. Part of
    the panel's set; owns its points, holds the equaliser weakly; message thread.
*/
class EqEditorComponent  : public PropertyComp,
                           private juce::Timer
{
public:
    explicit EqEditorComponent (const fervaline_engine::SelectableList&);
    ~EqEditorComponent() override;

    /** The edited equaliser, or null when the first selected object is none or has gone. */
    fervaline_engine::EqualiserFilter* getEqualiser() const      { return equaliser.get(); }

    int getGraphWidth() const noexcept                            { return graphWidth; }
    float getPixelsPerDecibel() const noexcept                    { return pixelsPerDecibel; }

    /** The frequency at an x of the graph: 20 Hz at x <= 2, about 19953 Hz at the graph's width - 2. */
    static float xToFrequency (float x, int graphWidth);

    /** Where a frequency lies across the graph, 0 .. about 1 (inverse of xToFrequency, up to
        the small difference of the two scales it is built from). */
    static float frequencyToProportion (float frequency);

    float xToFrequency (float x) const                           { return xToFrequency (x, graphWidth); }

    /** The y of the response curve at an x of the graph, kept 2 pixels inside the editor. */
    float getResponseY (float x) const;

    /** The point of band 0 (low shelf) .. 3 (high shelf). */
    EqPoint& getPoint (int band) const                           { return *points[(size_t) band]; }

    /** Shown right of the graph; the points set it while the mouse is on them. */
    void setStatusText (const juce::String&);
    const juce::String& getStatusText() const noexcept           { return statusText; }

    /** Whether the editor is large enough to draw and hit-test anything. */
    bool isBigEnough() const noexcept                            { return getWidth() >= 8 && getHeight() >= 8 && graphWidth > 4; }

    /** Lays the points out again from the parameters and repaints. */
    void refresh() override;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    fervaline_engine::SafeSelectable<fervaline_engine::EqualiserFilter> equaliser;
    std::array<std::unique_ptr<EqPoint>, fervaline_engine::EqualiserFilter::numBands> points;
    float pixelsPerDecibel = 0.0f;
    int graphWidth = 0;
    juce::String statusText;

    void layOut();
    void paintGrid (juce::Graphics&) const;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqEditorComponent)
};
