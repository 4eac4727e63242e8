#pragma once

#include "PropertyComp.h"

#include <fervaline_engine/model/edit/fervaline_LFO.h>

//==============================================================================
/**
    The LFO panel's picture of the first selected LFO's output over 1.5 s, with the settings
    in force at the edit cursor. It keeps nothing of the LFO: every paint reads it again, and
    without an Edit view around it (no cursor) it paints only its background. Message thread.
*/
class LFOWaveForm  : public PropertyComp
{
public:
    explicit LFOWaveForm (const fervaline_engine::SelectableList& selection);

    static constexpr double span = 1.5;
    static constexpr int margin = 2;

    /** The output's path in the area, from time 0 to the span, for the settings and the
        tempo; its vertical extent is the area's height (0 at the bottom, 1 at the top). */
    static juce::Path createWavePath (const fervaline_engine::LFO::LFOParameters&, fervaline_engine::TempoPosition&,
                                      juce::Rectangle<float> area);

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void refresh() override                             { repaint(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOWaveForm)
};
