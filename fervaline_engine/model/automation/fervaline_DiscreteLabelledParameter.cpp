/*
 * Converts between a float parameter value and one of a fixed number of evenly spaced states, and
 * finds the label for a value. The parameter's range and the state count fix the spacing: the
 * first state sits at the range's start, the last at its end. The label lookup goes through the
 * value-to-state conversion, which does not clamp, so the lookup checks bounds itself. The factory
 * at the end takes the state count from the label list, so there each state has a label.
 */
#include "fervaline_DiscreteLabelledParameter.h"
#include "fervaline_AutomatableEditElement.h"

#include <cmath>

namespace fervaline_engine
{

// The default rounding mode rounds halves to the even neighbour.
static int roundHalfToEven (float v)
{
    return static_cast<int> (std::nearbyint (v));
}

// A negative count becomes 0, which makes isDiscrete() false and turns the conversions below into
// constant results.
DiscreteLabelledParameter::DiscreteLabelledParameter (const juce::String& id, const juce::String& name,
                                                      AutomatableEditElement& o, juce::Range<float> range,
                                                      int states, const juce::StringArray& stateLabels)
    : AutomatableParameter (id, name, o, range),
      numStates (juce::jmax (0, states)),
      labels (stateLabels)
{
}

float DiscreteLabelledParameter::getValueForState (int state) const
{
    if (numStates == 0)
        return 0.0f;

    // A single state has no spacing; the formula below would divide by numStates - 1, which is 0.
    if (numStates == 1)
        return valueRange.getStart();

    // With range 0..1 and 5 states, state 3 gives 0 + 1 * 3 / 4 = 0.75. The state is not clamped,
    // so 5 would give 1.25.
    return valueRange.getStart() + valueRange.getLength() * (float) state / (float) (numStates - 1);
}

int DiscreteLabelledParameter::getStateForValue (float value) const
{
    if (numStates == 0 || valueRange.getLength() == 0.0f || ! std::isfinite (value))
        return 0;

    // With range 0..1 and 3 states, 0.25 scales to 0.5 and gives state 0, while 0.75 scales to 1.5
    // and gives state 2. A value outside the range gives a state outside 0..numStates - 1.
    return roundHalfToEven ((float) (numStates - 1) * (value - valueRange.getStart()) / valueRange.getLength());
}

juce::String DiscreteLabelledParameter::getLabelForValue (float value) const
{
    auto state = getStateForValue (value);

    // The label list is tested separately because the constructor accepts fewer labels than
    // states.
    if (state >= 0 && state < numStates && state < labels.size())
        return labels[state];

    return {};
}

float DiscreteLabelledParameter::snapToState (float value) const
{
    if (numStates == 0 || ! std::isfinite (value))
        return 0.0f;

    return getValueForState (juce::jlimit (0, numStates - 1, roundHalfToEven (value)));
}

AutomatableParameter* createDiscreteLabelledParameter (AutomatableEditElement& owner,
                                                       const juce::String& paramID, const juce::String& name,
                                                       juce::Range<float> valueRange,
                                                       const juce::StringArray& labels,
                                                       juce::CachedValue<float>& savedValue)
{
    AutomatableParameter::Ptr p (new DiscreteLabelledParameter (paramID, name, owner, valueRange,
                                                                labels.size(), labels));
    owner.addAutomatableParameter (p);
    p->attachToCurrentValue (savedValue);
    // The local reference ends on return, so the raw pointer is valid only while another
    // reference, such as the owner's, keeps the parameter alive.
    return p.get();
}

} // namespace fervaline_engine
