#pragma once

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/editor/fervaline_GainMeter.h>

namespace fervaline
{

//==============================================================================
/**
    The meter strip of the dynamics editors: a level meter per main input channel, an optional
    sidechain meter, a gain-reduction meter, a level meter per main output channel, and the
    marks of the last input meter, the last output meter and the gain meter. It adds them to
    its editor and lays them out around the transfer graph. Message thread only; the measurers
    outlive it.
*/
class DynamicsEditorMeters
{
public:
    struct Sources
    {
        LevelMeasurer* inputs = nullptr;
        int numInputs = 0;
        LevelMeasurer* outputs = nullptr;
        int numOutputs = 0;
        LevelMeasurer* gain = nullptr;
        LevelMeasurer* sidechain = nullptr;   // null: no sidechain meter
    };

    DynamicsEditorMeters (juce::Component& editor, const Sources&);

    /** Where the input marks sit: outside the input meters (left of them), or inside, between
        the input (and sidechain) meters and the graph. */
    enum class InputMarks { beforeMeters, afterMeters };

    /** Cuts the meters off the area: from the right the output marks, output meters (last
        first), a gap of 5, gain marks and gain meter; from the left the input meters with the
        input marks, and the sidechain meter (after a gap of 5) when shown, else given empty
        bounds. Gives the rest, reduced by (2, 10), for the graph. */
    juce::Rectangle<int> layOut (juce::Rectangle<int> area, InputMarks, bool showSidechain);

    juce::OwnedArray<GainMeter> inputMeters, outputMeters;
    std::unique_ptr<GainMeter> sidechainMeter, gainMeter;
    juce::OwnedArray<GainMarks> marks;   // input, output, gain

    static constexpr int meterWidth = 14, marksWidth = 25, gap = 5;

private:
    static std::unique_ptr<GainMeter> makeMeter (LevelMeasurer&, float start, int style);

    JUCE_DECLARE_NON_COPYABLE (DynamicsEditorMeters)
};

} // namespace fervaline
