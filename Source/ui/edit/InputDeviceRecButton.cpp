/*
 * Builds an arrow-shaped path in resized() and fills it in one of two colour pairs chosen by the
 * toggle state. The path, its outline and the arrow depth change together, because setArrowDepth()
 * reruns resized(), and paintButton() only reads them. The track is asked of the owning block at
 * each call, so no copy of it can go stale here.
 */
#include "InputDeviceRecButton.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

InputDeviceComponent::RecButton::RecButton (InputDeviceComponent& o)
    : juce::Button ("Record"), owner (o)
{
    setOwnerComponent (this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    setTooltip (TRANS ("Click to enable/disable recording from this input device"));
    addParameter (TRANS ("Arm"), 1300);
}

fervaline_engine::Track* InputDeviceComponent::RecButton::getTrack()
{
    return owner.getTrack();
}

juce::String InputDeviceComponent::RecButton::getAssignableName()
{
    // Without a track the name is just the translated "Arm", with no prefix.
    auto* track = owner.getTrack();
    return (track != nullptr ? getTrackPrefix (*track) : juce::String()) + TRANS ("Arm");
}

void InputDeviceComponent::RecButton::setArrowDepth (float depth)
{
    if (depth != arrowDepth)
    {
        arrowDepth = depth;
        resized();
    }
}

void InputDeviceComponent::RecButton::resized()
{
    // The inset of 1 leaves room for the outline, which reaches half a pixel beyond the path.
    auto r = getLocalBounds().toFloat().reduced (1.0f);

    shapePath.clear();
    shapePath.startNewSubPath (r.getX(), r.getY());
    shapePath.lineTo (r.getRight() - arrowDepth, r.getY());
    shapePath.lineTo (r.getRight(), r.getY() + r.getHeight() / 2.0f);
    shapePath.lineTo (r.getRight() - arrowDepth, r.getBottom());
    shapePath.lineTo (r.getX(), r.getBottom());
    shapePath.closeSubPath();

    shapeOutline.clear();
    juce::PathStrokeType (1.0f).createStrokedPath (shapeOutline, shapePath);
}

void InputDeviceComponent::RecButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool on = getToggleState();
    const auto fill = on ? muteButton : light;
    const auto dot = on ? textColour : muteButton;
    const auto bounds = shapePath.getBounds();

    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawInputIndicator (g, bounds, shapePath, shapeOutline, fill, on);
    else
    {
        g.setColour (fill);
        g.fillPath (shapePath);
    }

    // The dot is half the height across but at most 6: a height of 10 gives 5, a height of 20
    // gives 6. It sits 2 pixels left of the centre, away from the arrow's point.
    const auto d = (float) juce::jmin (juce::roundToInt (getHeight() / 2.0), 6);
    g.setColour (dot);
    g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (bounds.getCentre()).translated (-2.0f, 0.0f));

    if (isMouseOver || isButtonDown)
    {
        g.setColour (light.withAlpha (0.2f));
        g.fillPath (shapePath);
    }

    paintOverlay (g, getLocalBounds());
}
