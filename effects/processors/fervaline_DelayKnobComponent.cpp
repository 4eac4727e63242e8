/*
 * Keeps a knob, its boxes and four note buttons in step with a delay line's parameters, in both
 * directions. User moves arrive through the listener callbacks and are written through the
 * parameter bindings. Parameter changes, from the host or from these controls, come back through
 * the listened-to values to refresh(), which sets the controls without notifying, so no loop
 * arises. In synced mode the time is held as a note index and a factor on that note's length; in
 * free mode it is the delay parameter alone.
 */
#include "fervaline_DelayKnobComponent.h"

#include <effects/dsp/fervaline_RampedValue.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

#include <cmath>

namespace fervaline
{

namespace
{
    juce::Path noteIcon (int shapeIndex)
    {
        auto* instances = PluginLookAndFeelInstances::getInstance();
        return instances != nullptr ? instances->getIconSet().getShape (shapeIndex) : juce::Path();
    }

    /** Round to nearest, ties to even, as the engines read list indices. */
    int roundToEven (float v)
    {
        // Halves go to the even neighbour in the default rounding mode: 0.5 gives 0, while 1.5 and
        // 2.5 give 2. NaN and infinity give 0, since converting them to int is undefined.
        return std::isfinite (v) ? (int) std::nearbyint (v) : 0;
    }

    ParameterBinding bindingFor (FervalineAudioProcessor& p, int index)
    {
        return ParameterBinding (p.getParameterState(), juce::String (p.getParameterIDText (index)));
    }

    constexpr float longestDelaySeconds = 5.0f;
}

float normaliseThroughBinding (const ParameterBinding& b, float v)
{
    // With a skew of 0.5, a value a quarter of the way up lands at 0.25 ^ 0.5 = 0.5. A range of no
    // length, or a value below the start with a fractional skew, can give a result that is not
    // finite; refresh() checks for this.
    auto p = (v - b.range.start) / (b.range.end - b.range.start);

    if (b.range.skew != 1.0f)
        p = std::pow (p, b.range.skew);

    return p;
}

//==============================================================================
DelayKnobComponent::DelayKnobComponent (FervalineAudioProcessor& p, int noteIndex, int offsetIndex, int delayIndex,
                                        int sourceIndex, PositionFunction positionFunction)
    : delayReadout (p, delayIndex, juce::Justification::centred),
      offsetReadout (p, offsetIndex, juce::Justification::centred),
      sixteenthButton (noteIcon (25), false, 0),
      eighthButton (noteIcon (24), false, 0),
      quarterButton (noteIcon (23), false, 0),
      halfButton (noteIcon (22), false, 0),
      processor (p),
      getPositionInfo (std::move (positionFunction)),
      hasSource (sourceIndex >= 0)
{
    jassert (getPositionInfo != nullptr);

    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (knob);
    knob.addListener (this);
    knob.setRange (0.0, 1.0, 0.0);

    addAndMakeVisible (timeLabel);
    timeLabel.setJustificationType (juce::Justification::centredBottom);
    addAndMakeVisible (delayReadout);
    delayReadout.setJustification (juce::Justification::centredBottom);
    addAndMakeVisible (offsetReadout);
    addAndMakeVisible (noteBox);
    noteBox.addListener (this);

    // The item order must match the note index used throughout, 0 for a half to 3 for a sixteenth.
    // The ids start at 1 because a combo box keeps id 0 for no selection; the code here works with
    // item indices instead.
    noteBox.addItemList ({ "1/2", "1/4", "1/8", "1/16" }, 1);
    noteBox.setColour (juce::ComboBox::outlineColourId, juce::Colours::white.withAlpha (0.0f));

    if (hasSource)
    {
        addAndMakeVisible (sourceBox);
        sourceBox.addItemList ({ "Off", "Left", "Right", "L + R", "L - R" }, 1);
        sourceBox.addListener (this);
        sourceBox.setColour (juce::ComboBox::outlineColourId, juce::Colours::white.withAlpha (0.0f));
    }

    for (auto* b : { &sixteenthButton, &eighthButton, &quarterButton, &halfButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    syncBinding = bindingFor (p, 1);
    noteBinding = bindingFor (p, noteIndex);
    offsetBinding = bindingFor (p, offsetIndex);
    delayBinding = bindingFor (p, delayIndex);

    if (hasSource)
        sourceBinding = bindingFor (p, sourceIndex);

    // These values serve as change notices only; the numbers are read through the bindings. They
    // are members because a listener is registered on the Value object itself, not on the
    // parameter behind it.
    syncValue.referTo (p.getParameterAsValue (1));
    noteValue.referTo (p.getParameterAsValue (noteIndex));
    offsetValue.referTo (p.getParameterAsValue (offsetIndex));
    delayValue.referTo (p.getParameterAsValue (delayIndex));

    for (auto* v : { &syncValue, &noteValue, &offsetValue, &delayValue })
        v->addListener (this);

    if (hasSource)
    {
        sourceValue.referTo (p.getParameterAsValue (sourceIndex));
        sourceValue.addListener (this);
    }

    refresh();
}

DelayKnobComponent::~DelayKnobComponent()
{
    // A component deleted in mid-drag would otherwise leave the host with a gesture that never
    // ends.
    endGestures();
}

//==============================================================================
bool DelayKnobComponent::isSynced() const
{
    return readValue (syncBinding) != 0.0f;
}

float DelayKnobComponent::readValue (const ParameterBinding& b)
{
    return b.value != nullptr ? b.value->load() : 0.0f;
}

void DelayKnobComponent::setNormalised (const ParameterBinding& b, float normalised)
{
    // A knob driven to NaN (a broken range, a host) changes nothing.
    if (b.parameter != nullptr && std::isfinite (normalised))
        b.parameter->setValueNotifyingHost (normalised);
}

float DelayKnobComponent::noteSeconds (const juce::AudioPlayHead::CurrentPositionInfo& info, int noteIndex)
{
    return getSyncedNoteSeconds (info, noteIndex);
}

juce::Range<float> DelayKnobComponent::getSyncedRange (const juce::AudioPlayHead::CurrentPositionInfo& info)
{
    // Note index 0 is a half, so twice its length is taken as the bar, and the range runs from a
    // 32nd of the bar to the whole bar. A half note of 1 s gives 0.0625 s to 2 s; one of 4 s gives
    // 0.25 s to 5 s, the upper end being capped.
    const auto bar = getSyncedNoteSeconds (info, 0) * 2.0f;
    return { juce::jlimit (0.0f, longestDelaySeconds, bar * 0.0625f * 0.5f),
             juce::jlimit (0.0f, longestDelaySeconds, bar * 0.5f * 2.0f) };
}

int DelayKnobComponent::chooseNearestNote (const std::array<float, 4>& ratios)
{
    // Ratios of 0.3, 0.6, 1.2 and 2.4 lie 0.7, 0.4, 0.2 and 1.4 away from 1, so index 2 wins. If
    // all are 0, for want of a tempo, index 0 stays.
    int chosen = 0;

    for (int i = 1; i < 4; ++i)
        if (std::abs (1.0f - ratios[(size_t) i]) < std::abs (1.0f - ratios[(size_t) chosen]))
            chosen = i;

    return chosen;
}

IconButton& DelayKnobComponent::getNoteButton (int noteIndex)
{
    switch (noteIndex)
    {
        case 1:  return quarterButton;
        case 2:  return eighthButton;
        case 3:  return sixteenthButton;
        default: return halfButton;
    }
}

//==============================================================================
void DelayKnobComponent::refresh()
{
    const bool synced = isSynced();

    for (auto* c : std::initializer_list<juce::Component*> { &timeLabel, &noteBox, &sixteenthButton, &eighthButton,
                                                             &quarterButton, &halfButton, &offsetReadout })
        c->setVisible (synced);

    delayReadout.setVisible (! synced);

    if (hasSource)
        sourceBox.setSelectedItemIndex (roundToEven (readValue (sourceBinding)), juce::dontSendNotification);

    noteBox.setSelectedItemIndex (roundToEven (readValue (noteBinding)), juce::dontSendNotification);

    if (synced)
    {
        const auto info = getPositionInfo();
        const auto range = getSyncedRange (info);
        const auto t = juce::jlimit (0.0f, longestDelaySeconds,
                                     readValue (offsetBinding) * noteSeconds (info, roundToEven (readValue (noteBinding))));
        // With this skew the short times get more of the travel: a knob value of 0.25 stands at
        // the middle of the turn.
        knob.setSkewFactor (0.5);

        // A range of no length (no tempo) leaves the knob at its start rather than at NaN.
        knob.setValue (range.getLength() > 0.0f ? (t - range.getStart()) / range.getLength() : 0.0f, juce::dontSendNotification);
        timeLabel.setText (juce::String::formatted ("%.1f ms", t * 1000.0f), juce::dontSendNotification);
    }
    else
    {
        // The parameter's own skew is already in the position computed below, so the knob must add
        // none.
        knob.setSkewFactor (1.0);
        const auto delay = readValue (delayBinding);
        const auto position = normaliseThroughBinding (delayBinding, delay);
        knob.setValue (std::isfinite (position) ? position : 0.0f, juce::dontSendNotification);
        timeLabel.setText (juce::String::formatted ("%.1f ms", delay), juce::dontSendNotification);
    }
}

void DelayKnobComponent::valueChanged (juce::Value&)
{
    refresh();
}

// In free mode the knob value is the delay parameter's normalised value as it stands. In synced
// mode it is turned into seconds, measured against all four notes and stored as the nearest note
// and the ratio to it. With notes of 1, 0.5, 0.25 and 0.125 s, a value of 0.1 is about 0.256 s, so
// the eighth is stored with a factor of 1.025.
void DelayKnobComponent::sliderValueChanged (juce::Slider*)
{
    const auto v = (float) knob.getValue();

    if (! std::isfinite (v))
        return;

    if (! isSynced())
    {
        setNormalised (delayBinding, v);
        return;
    }

    const auto info = getPositionInfo();
    const auto range = getSyncedRange (info);
    const auto t = range.getLength() * v + range.getStart();
    std::array<float, 4> ratios {};

    for (int i = 0; i < 4; ++i)
    {
        const auto length = noteSeconds (info, i);
        // Without a note length the ratio is 0, which keeps infinity and NaN out of the offset
        // parameter.
        ratios[(size_t) i] = length > 0.0f ? t / length : 0.0f;
    }

    const auto chosen = chooseNearestNote (ratios);
    noteBinding.setValue ((float) chosen);
    offsetBinding.setValue (ratios[(size_t) chosen]);
}

juce::Array<juce::RangedAudioParameter*> DelayKnobComponent::gestureParameters() const
{
    juce::Array<juce::RangedAudioParameter*> result;

    const std::array<const ParameterBinding*, 2> bindings = isSynced() ? std::array<const ParameterBinding*, 2> { &noteBinding, &offsetBinding }
                                                                       : std::array<const ParameterBinding*, 2> { &delayBinding, nullptr };

    for (auto* b : bindings)
        if (b != nullptr && b->parameter != nullptr)
            result.add (b->parameter);

    return result;
}

void DelayKnobComponent::sliderDragStarted (juce::Slider*)
{
    // Closes gestures left open by a drag whose end did not arrive, so that none is begun twice.
    endGestures();
    gesturesInProgress = gestureParameters();

    for (auto* p : gesturesInProgress)
        p->beginChangeGesture();
}

void DelayKnobComponent::sliderDragEnded (juce::Slider*)
{
    endGestures();
}

void DelayKnobComponent::endGestures()
{
    // The gestures begun, even when the mode changed during the drag: a host must see each end.
    for (auto* p : gesturesInProgress)
        p->endChangeGesture();

    gesturesInProgress.clear();
}

namespace
{
    /** A click's changes as one gesture a parameter, as a host expects of any user change. */
    void setInOneGesture (std::initializer_list<std::pair<const ParameterBinding*, float>> changes)
    {
        // All gestures are open before the first value changes and close after the last one, so a
        // note button's two changes overlap as one action.
        for (auto& [binding, value] : changes)
            if (binding->parameter != nullptr)
                binding->parameter->beginChangeGesture();

        for (auto& [binding, value] : changes)
            binding->setValue (value);

        for (auto& [binding, value] : changes)
            if (binding->parameter != nullptr)
                binding->parameter->endChangeGesture();
    }
}

void DelayKnobComponent::comboBoxChanged (juce::ComboBox* box)
{
    // Choosing a note here keeps the offset factor: at 1.5, going from a note of 0.5 s to one of
    // 0.25 s moves the delay from 0.75 s to 0.375 s.
    if (box == &noteBox)
        setInOneGesture ({ { &noteBinding, (float) noteBox.getSelectedItemIndex() } });
    else if (box == &sourceBox)
        setInOneGesture ({ { &sourceBinding, (float) sourceBox.getSelectedItemIndex() } });
}

void DelayKnobComponent::buttonClicked (juce::Button* b)
{
    // A button asks for the plain note, so the factor goes back to 1. A button that matches none
    // of the three is the half, index 0.
    const int note = b == &sixteenthButton ? 3 : b == &eighthButton ? 2 : b == &quarterButton ? 1 : 0;
    setInOneGesture ({ { &noteBinding, (float) note }, { &offsetBinding, 1.0f } });
}

//==============================================================================
void DelayKnobComponent::resized()
{
    auto r = getLocalBounds().reduced (4);

    const auto bottom = r.removeFromBottom (20).translated (0, 4);
    timeLabel.setBounds (bottom);
    delayReadout.setBounds (bottom);

    auto top = r.removeFromTop (20);
    sourceBox.setBounds (top.removeFromLeft (50));
    noteBox.setBounds (top.removeFromRight (50));
    offsetReadout.setBounds (top);

    r.removeFromTop (7);
    const auto s = juce::jmin (r.getWidth(), r.getHeight());
    knob.setBounds (r.withSizeKeepingCentre (s, s).reduced (10));

    // The ring shows where each note stands on the knob at this tempo and skew.
    const auto info = getPositionInfo();
    const auto range = getSyncedRange (info);
    // sliderBounds is relative to the knob; adding the knob's position brings it into this
    // component's coordinates, in which the buttons are placed.
    const auto area = knob.getLookAndFeel().getSliderLayout (knob).sliderBounds + knob.getPosition();
    const auto centreX = (float) (area.getX() + area.getWidth() / 2);
    const auto centreY = (float) (area.getY() + area.getHeight() / 2);
    const auto radius = (float) area.getWidth() * 0.5f + 5.0f;
    const auto rotary = knob.getRotaryParameters();

    for (int i = 0; i < 4; ++i)
    {
        const auto value = range.getLength() > 0.0f ? (noteSeconds (info, i) - range.getStart()) / range.getLength() : 0.0f;
        const auto p = (float) knob.valueToProportionOfLength (value);
        // Rotary angles count clockwise from the top, while cos and sin start at the right; taking
        // off a quarter turn joins the two. A rotary angle of 0 becomes -pi/2, which puts the
        // button straight above the centre.
        const auto angle = p * (rotary.endAngleRadians - rotary.startAngleRadians) + rotary.startAngleRadians
                             - juce::MathConstants<float>::halfPi;
        getNoteButton (i).setBounds ((int) (centreX + std::cos (angle) * radius) - 6,
                                     (int) (centreY + std::sin (angle) * radius) - 6, 12, 12);
    }
}

} // namespace fervaline
