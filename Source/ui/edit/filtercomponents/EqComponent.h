#pragma once

#include "ui/plugins/FilterComponent.h"

namespace fervaline_engine { class EqualiserFilter; }

//==============================================================================
/**
    The block of an equaliser: a miniature of the equaliser's response (0 dB in the middle,
    ±18 dB at the text area's edges), rebuilt when the equaliser changes.

    Message thread only.
*/
class EqComponent  : public FilterComponent
{
public:
    EqComponent (fervaline_engine::EqualiserFilter&, fervaline_engine::SelectionManager&);
    ~EqComponent() override;

    /** The response in a 100 x 100 square (y down), closed along the bottom. */
    static juce::Path createCurve (const std::function<float (float frequencyHz)>& gainDbAt);

    /** The curve's frequency at x (0 .. 100): 20 Hz at 0, about 20 kHz at 100. */
    static float frequencyAt (float x);

    void objectChanged() override;

protected:
    void paintMiniature (juce::Graphics&) override;

private:
    juce::Path eqCurvePath;
    bool curveDirty = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqComponent)
};
