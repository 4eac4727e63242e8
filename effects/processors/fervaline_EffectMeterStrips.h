#pragma once

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/editor/fervaline_GainMeter.h>

#include <vector>

namespace fervaline
{

//==============================================================================
/**
    The meter strips of an effect's editor: a level meter (-60 to 0 dB) per input and per output
    channel, each reading its measurer on the shared meter timer, and the mark columns: the input
    marks made on the last input meter, the output marks on the last output meter. The dynamics
    effects add a gain-reduction meter (-30 to 0 dB) with marks of its own and, when they have a
    sidechain, its level meter.

    The small effects place the strips with the strip helpers, in the order their layouts cut;
    the dynamics effects lay them out around their graph. Message thread only; the measurers
    outlive it.
*/
class EffectMeterStrips
{
public:
    /** Level meters alone. */
    EffectMeterStrips (juce::Component& parent, const std::vector<LevelMeasurer*>& inputs,
                       const std::vector<LevelMeasurer*>& outputs);

    /** Level meters with a gain-reduction meter and, given its measurer, a sidechain meter. */
    EffectMeterStrips (juce::Component& parent, const std::vector<LevelMeasurer*>& inputs,
                       const std::vector<LevelMeasurer*>& outputs, LevelMeasurer& gainReduction,
                       LevelMeasurer* sidechain);

    //==============================================================================
    /** Each meter, last first, in a 14 px strip cut off the area's right, reduced by 2 px across
        and 10 px up and down. */
    void placeOutputMetersFromRight (juce::Rectangle<int>& area);

    /** Each meter, in order, in a 14 px strip cut off the area's left, reduced the same way. */
    void placeInputMetersFromLeft (juce::Rectangle<int>& area);

    /** A mark column's bounds (nothing for a missing one). */
    static void place (GainMarks* marks, juce::Rectangle<int> bounds)     { if (marks != nullptr) marks->setBounds (bounds); }

    /** Where the dynamics layout puts the input marks: outside the input meters (left of them),
        or inside, between the input (and sidechain) meters and the graph. */
    enum class InputMarks { beforeMeters, afterMeters };

    /** The dynamics layout. Cuts the meters off the area: from the right the output marks,
        output meters (last first), a gap of 5, gain marks and gain meter; from the left the
        input meters with the input marks, and the sidechain meter (after a gap of 5) when shown,
        else given empty bounds. Gives the rest, reduced by (2, 10), for the graph. */
    juce::Rectangle<int> layOutAroundGraph (juce::Rectangle<int> area, InputMarks, bool showSidechain);

    //==============================================================================
    /** The first count measurers of a processor's list, one per channel of a bus. */
    static std::vector<LevelMeasurer*> firstOf (std::initializer_list<LevelMeasurer*> measurers, int count);
    /** The same from a processor's array of measurers. */
    static std::vector<LevelMeasurer*> firstOf (LevelMeasurer* measurers, int count);

    juce::OwnedArray<GainMeter> inputMeters, outputMeters;
    std::unique_ptr<GainMeter> sidechainMeter, gainMeter;
    juce::OwnedArray<GainMarks> marks;     // the input marks, the output marks (null without meters), then any gain marks

    GainMarks* getInputMarks() const noexcept     { return marks[0]; }
    GainMarks* getOutputMarks() const noexcept    { return marks[1]; }
    GainMarks* getGainMarks() const noexcept      { return marks[2]; }

    static constexpr int meterWidth = 14, marksWidth = 25, gap = 5;

private:
    EffectMeterStrips (juce::Component& parent, const std::vector<LevelMeasurer*>& inputs,
                       const std::vector<LevelMeasurer*>& outputs, LevelMeasurer* gainReduction,
                       LevelMeasurer* sidechain);

    JUCE_DECLARE_NON_COPYABLE (EffectMeterStrips)
};

} // namespace fervaline
