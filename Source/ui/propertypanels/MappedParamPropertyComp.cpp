/*
 * Shows one automatable parameter as a bar the user drags, in a property row that draws the
 * parameter's MIDI assignments over it. Changes arrive by listener call, timer or drag and go
 * through refresh(), which repaints when the shown share or the text differs. A press on the bar
 * reaches both the bar, which notes where the drag starts, and the row, which listens to the bar's
 * mouse events and removes an assignment on a Shift-click.
 */
#include "MappedParamPropertyComp.h"
#include "ui/ColourVariables.h"
#include "ui/RenderingHelpers.h"

#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>

using fervaline_engine::AutomatableParameter;

//==============================================================================
MappedParamPropertyComp::MappedParamSlider::MappedParamSlider (AutomatableParameter::Ptr p)
    : parameter (std::move (p))
{
    if (parameter != nullptr)
    {
        minimum = parameter->valueRange.getStart();
        // An end below the start is raised to the start; that makes an empty range, which
        // getProportion() reports as 0.
        maximum = juce::jmax (parameter->valueRange.getStart(), parameter->valueRange.getEnd());
        parameter->addListener (this);
    }

    // The limits must be set by now, since refresh() works out the share from them.
    // shownProportion starts at -1, which no real share equals, so the first refresh with a
    // parameter takes hold.
    refresh();
    startTimer (83);
}

MappedParamPropertyComp::MappedParamSlider::~MappedParamSlider()
{
    if (parameter != nullptr)
        parameter->removeListener (this);
}

float MappedParamPropertyComp::MappedParamSlider::getProportion() const
{
    // With a range of -10 to 30 and a value of 10 this gives 20 / 40 = 0.5. An empty range must be
    // caught before the division.
    const auto range = maximum - minimum;

    if (parameter == nullptr || range <= 0.0f)
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, (parameter->getCurrentValue() - minimum) / range);
}

void MappedParamPropertyComp::MappedParamSlider::refresh()
{
    if (parameter == nullptr)
        return;

    const auto proportion = getProportion();
    const auto newText = parameter->getParameterName() + ": " + parameter->getCurrentValueAsString() + " " + parameter->getLabel();

    // The text is compared as well, since it can change while the share stays the same.
    if (proportion != shownProportion || newText != text)
    {
        shownProportion = proportion;
        text = newText;
        repaint();
    }
}

void MappedParamPropertyComp::MappedParamSlider::timerCallback()
{
    // Compares the share alone, so an idle tick builds no strings.
    if (getProportion() != shownProportion)
        refresh();
}

void MappedParamPropertyComp::MappedParamSlider::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().reduced (2);

    g.setGradientFill (juce::ColourGradient (glow.withAlpha (0.2f), (float) area.getX(), 0.0f,
                                             glow.withAlpha (0.05f), (float) area.getRight(), 0.0f, false));
    // Without a parameter the share stays at -1, which must count as an empty bar and not as a
    // negative width.
    g.fillRoundedRectangle (area.withWidth (juce::roundToInt (juce::jmax (0.0f, shownProportion) * (float) area.getWidth())).toFloat(), 2.0f);

    g.setColour (glow);
    g.setFont (getFontForRowHeight (area.getHeight()));
    g.drawText (text, area.withTrimmedLeft (4), juce::Justification::centredLeft, true);
}

void MappedParamPropertyComp::MappedParamSlider::mouseDown (const juce::MouseEvent& e)
{
    lastMouseX = e.x;
    proportionAtDragStart = proportionAtMouseDown = shownProportion;
}

void MappedParamPropertyComp::MappedParamSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (parameter == nullptr || e.x == lastMouseX)
        return;

    // Lets the audio and drawing threads in between the drag's many changes.
    juce::Thread::yield();

    const auto width = (float) juce::jmax (1, getWidth());
    float p;

    if (e.mods.isShiftDown() || e.mods.isCtrlDown())
    {
        // Fine steps add to the share last shown instead of following the mouse position. At a
        // width of 200, 1 pixel since the last event moves it by 1 * 0.5 / 40000 = 0.0000125, and
        // 10 pixels by 98 * 0.5 / 40000 = 0.001225.
        const auto d = juce::jlimit (-width, width, (float) (e.x - lastMouseX));
        const auto step = juce::jmax (d * d - 2.0f, 1.0f) * 0.5f / (width * width);
        p = juce::jlimit (0.0f, 1.0f, shownProportion + (d > 0 ? step : -step));
    }
    else if (std::abs (e.getDistanceFromDragStartY()) > cancelDistance)
    {
        p = proportionAtMouseDown;
    }
    else
    {
        p = juce::jlimit (0.0f, width, (float) e.x) / width;
    }

    parameter->applyNewValue (minimum + (maximum - minimum) * p, false);
    lastMouseX = e.x;
    refresh();
}

juce::String MappedParamPropertyComp::MappedParamSlider::getTooltip()
{
    if (auto* row = findParentComponentOfClass<MappedParamPropertyComp>())
        return row->getTooltip();

    return {};
}

//==============================================================================
MappedParamPropertyComp::MappedParamPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                                  const fervaline_engine::SelectableList& newSelection,
                                                  AutomatableParameter::Ptr p)
    : LabeledPropertyComp (newId, newTooltip, newSelection, 4.0f),
      parameter (std::move (p))
{
    if (parameter != nullptr)
    {
        learnControl = std::make_unique<MidiLearnControl>();
        learnControl->setParameter (parameter.get());
    }

    setEditor (slider = new MappedParamSlider (parameter));
    // Lets presses on the bar reach the row's own mouseDown(); the destructor takes the listener
    // off again.
    slider->addMouseListener (this, true);
}

MappedParamPropertyComp::~MappedParamPropertyComp()
{
    slider->removeMouseListener (this);
    learnControl = nullptr;
}

void MappedParamPropertyComp::paintOverChildren (juce::Graphics& g)
{
    LabeledPropertyComp::paintOverChildren (g);

    if (learnControl != nullptr)
        if (auto* learn = fervaline_engine::MidiLearn::getInstanceWithoutCreating(); learn != nullptr && learn->isActive())
            learnControl->drawAssignments (g, getLocalBounds());
}

void MappedParamPropertyComp::mouseDown (const juce::MouseEvent& e)
{
    auto* learn = fervaline_engine::MidiLearn::getInstanceWithoutCreating();

    // Only assignments that are drawn can be clicked away.
    if (learnControl == nullptr || ! e.mods.isShiftDown() || learn == nullptr || ! learn->isActive())
        return;

    // The event may come from the bar and carry its coordinates, while the assignments are laid
    // out in the row's bounds.
    const auto local = e.getEventRelativeTo (this);
    learnControl->removeAssignmentAtPoint (getLocalBounds(), local.x, local.y);
}
