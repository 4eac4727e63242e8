/*
 * Builds an editor's meters and mark columns as children of the parent component, then cuts their
 * places off a shrinking rectangle. Both public constructors end in the private one, which fixes
 * the order of the marks list that the layout reads by index. The placing methods take the area by
 * reference, so each call starts where the last one stopped and the order of calls decides the
 * order on screen.
 */
#include "fervaline_EffectMeterStrips.h"

namespace fervaline
{

namespace
{
    // The meter polls the measurer through a captured reference and copies no level here.
    std::unique_ptr<GainMeter> makeMeter (LevelMeasurer& source, float start, int style)
    {
        return std::make_unique<GainMeter> ([&source] { return source.getLevel(); }, start, 0.0f, 0.0f, 1.0f, style);
    }
}

EffectMeterStrips::EffectMeterStrips (juce::Component& parent, const std::vector<LevelMeasurer*>& inputs,
                                      const std::vector<LevelMeasurer*>& outputs)
    : EffectMeterStrips (parent, inputs, outputs, nullptr, nullptr)
{
}

EffectMeterStrips::EffectMeterStrips (juce::Component& parent, const std::vector<LevelMeasurer*>& inputs,
                                      const std::vector<LevelMeasurer*>& outputs, LevelMeasurer& gainReduction,
                                      LevelMeasurer* sidechain)
    : EffectMeterStrips (parent, inputs, outputs, &gainReduction, sidechain)
{
}

EffectMeterStrips::EffectMeterStrips (juce::Component& parent, const std::vector<LevelMeasurer*>& inputs,
                                      const std::vector<LevelMeasurer*>& outputs, LevelMeasurer* gainReduction,
                                      LevelMeasurer* sidechain)
{
    auto addMeters = [&parent] (juce::OwnedArray<GainMeter>& meters, const std::vector<LevelMeasurer*>& measurers)
    {
        // release() hands the meter to the owned array, whose add returns the same pointer for the
        // parent to show.
        for (auto* m : measurers)
            parent.addAndMakeVisible (meters.add (makeMeter (*m, -60.0f, GainMeter::levelStyle).release()));
    };

    addMeters (inputMeters, inputs);

    if (sidechain != nullptr)
    {
        sidechainMeter = makeMeter (*sidechain, -60.0f, GainMeter::levelStyle);
        parent.addAndMakeVisible (*sidechainMeter);
    }

    if (gainReduction != nullptr)
    {
        gainMeter = makeMeter (*gainReduction, -30.0f, GainMeter::gainReductionStyle);
        parent.addAndMakeVisible (*gainMeter);
    }

    addMeters (outputMeters, outputs);

    // Each made on its meter alone, so that its marks follow the meter's style.
    for (auto* meters : { &inputMeters, &outputMeters })
        marks.add (meters->isEmpty() ? nullptr : new GainMarks (*meters->getLast()));

    // This lands at index 2 because the loop above adds an entry, if only a null one, for both
    // lists. Without a gain meter the array ends at 1, and reading index 2 gives null, which
    // place() skips.
    if (gainMeter != nullptr)
        marks.add (new GainMarks (*gainMeter));

    for (auto* m : marks)
        if (m != nullptr)
            parent.addAndMakeVisible (m);
}

std::vector<LevelMeasurer*> EffectMeterStrips::firstOf (std::initializer_list<LevelMeasurer*> measurers, int count)
{
    std::vector<LevelMeasurer*> result;

    // A count above the list's length gives the whole list; zero or less gives an empty one.
    for (auto* m : measurers)
        if ((int) result.size() < count)
            result.push_back (m);

    return result;
}

std::vector<LevelMeasurer*> EffectMeterStrips::firstOf (LevelMeasurer* measurers, int count)
{
    std::vector<LevelMeasurer*> result;

    // Nothing here knows the array's length, so count must not exceed it.
    for (int i = 0; i < count; ++i)
        result.push_back (measurers + i);

    return result;
}

void EffectMeterStrips::placeOutputMetersFromRight (juce::Rectangle<int>& area)
{
    // Going last first keeps the channels in reading order: in an area 100 wide, meter 1 gets x 86
    // to 100 and meter 0 gets 72 to 86, before the reduction.
    for (int i = outputMeters.size(); --i >= 0;)
        outputMeters[i]->setBounds (area.removeFromRight (meterWidth).reduced (2, 10));
}

void EffectMeterStrips::placeInputMetersFromLeft (juce::Rectangle<int>& area)
{
    for (auto* m : inputMeters)
        m->setBounds (area.removeFromLeft (meterWidth).reduced (2, 10));
}

// The columns for the marks and the gain meter are cut even when the component is null. With two
// inputs, two outputs and a shown sidechain, 400 px lose 97 on the right and 72 on the left; the
// graph gets 231, or 227 after the reduction.
juce::Rectangle<int> EffectMeterStrips::layOutAroundGraph (juce::Rectangle<int> area, InputMarks inputMarks, bool showSidechain)
{
    auto placeComponent = [] (juce::Component* c, juce::Rectangle<int> r) { if (c != nullptr) c->setBounds (r); };

    place (getOutputMarks(), area.removeFromRight (marksWidth));
    placeOutputMetersFromRight (area);

    area.removeFromRight (gap);
    place (getGainMarks(), area.removeFromRight (marksWidth));
    placeComponent (gainMeter.get(), area.removeFromRight (meterWidth).reduced (2, 10));

    if (inputMarks == InputMarks::beforeMeters)
        place (getInputMarks(), area.removeFromLeft (marksWidth));

    placeInputMetersFromLeft (area);

    if (sidechainMeter != nullptr)
    {
        if (showSidechain)
        {
            area.removeFromLeft (gap);
            sidechainMeter->setBounds (area.removeFromLeft (meterWidth).reduced (2, 10));
        }
        else
        {
            // Empty bounds hide the meter without removing it from the parent, so a later layout
            // can show it again.
            sidechainMeter->setBounds ({});
        }
    }

    if (inputMarks == InputMarks::afterMeters)
        place (getInputMarks(), area.removeFromLeft (marksWidth));

    return area.reduced (2, 10);
}

} // namespace fervaline
