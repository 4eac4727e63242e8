#include "fervaline_EffectMeterStrips.h"

namespace fervaline
{

EffectMeterStrips::EffectMeterStrips (juce::Component& parent, const std::vector<LevelMeasurer*>& inputs,
                                      const std::vector<LevelMeasurer*>& outputs)
{
    auto addMeters = [&parent] (juce::OwnedArray<GainMeter>& meters, const std::vector<LevelMeasurer*>& measurers)
    {
        for (auto* m : measurers)
            parent.addAndMakeVisible (meters.add (new GainMeter ([m] { return m->getLevel(); }, -60.0f, 0.0f)));
    };

    addMeters (inputMeters, inputs);
    addMeters (outputMeters, outputs);

    for (auto* meters : { &inputMeters, &outputMeters })
        marks.add (meters->isEmpty() ? nullptr : new GainMarks (*meters->getLast()));

    for (auto* m : marks)
        if (m != nullptr)
            parent.addAndMakeVisible (m);
}

std::vector<LevelMeasurer*> EffectMeterStrips::firstOf (std::initializer_list<LevelMeasurer*> measurers, int count)
{
    std::vector<LevelMeasurer*> result;

    for (auto* m : measurers)
        if ((int) result.size() < count)
            result.push_back (m);

    return result;
}

void EffectMeterStrips::placeOutputMetersFromRight (juce::Rectangle<int>& area)
{
    for (int i = outputMeters.size(); --i >= 0;)
        outputMeters[i]->setBounds (area.removeFromRight (14).reduced (2, 10));
}

void EffectMeterStrips::placeInputMetersFromLeft (juce::Rectangle<int>& area)
{
    for (auto* m : inputMeters)
        m->setBounds (area.removeFromLeft (14).reduced (2, 10));
}

} // namespace fervaline
