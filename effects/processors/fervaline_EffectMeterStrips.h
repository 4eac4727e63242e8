#pragma once

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/editor/fervaline_GainMeter.h>

#include <vector>

namespace fervaline
{

//==============================================================================
/**
    The input and output level meters of a small effect's editor (-60 to 0 dB, level style), each
    reading its measurer on the shared meter timer, and the two mark columns: the input marks made
    on the last input meter, the output marks on the last output meter. The editor places them
    with the strip helpers, in the order its layout cuts. Message thread.
*/
class EffectMeterStrips
{
public:
    EffectMeterStrips (juce::Component& parent, const std::vector<LevelMeasurer*>& inputs,
                       const std::vector<LevelMeasurer*>& outputs);

    /** Each meter, last first, in a 14 px strip cut off the area's right, reduced by 2 px across
        and 10 px up and down. */
    void placeOutputMetersFromRight (juce::Rectangle<int>& area);

    /** Each meter, in order, in a 14 px strip cut off the area's left, reduced the same way. */
    void placeInputMetersFromLeft (juce::Rectangle<int>& area);

    /** A mark column's bounds (nothing for a missing one). */
    static void place (GainMarks* marks, juce::Rectangle<int> bounds)     { if (marks != nullptr) marks->setBounds (bounds); }

    /** The first count measurers of a processor's list, one per channel of a bus. */
    static std::vector<LevelMeasurer*> firstOf (std::initializer_list<LevelMeasurer*> measurers, int count);

    juce::OwnedArray<GainMeter> inputMeters, outputMeters;
    juce::OwnedArray<GainMarks> marks;     // the input marks, then the output marks

    GainMarks* getInputMarks() const noexcept     { return marks[0]; }
    GainMarks* getOutputMarks() const noexcept    { return marks[1]; }

private:
    JUCE_DECLARE_NON_COPYABLE (EffectMeterStrips)
};

} // namespace fervaline
