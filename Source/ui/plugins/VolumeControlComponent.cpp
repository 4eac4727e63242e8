#include "VolumeControlComponent.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"

VolumeControlComponent::VolumeControlComponent (bool withPanStrip)
    : withPan (withPanStrip)
{
    setRepaintsOnMouseActivity (true);
}

VolumeControlComponent::~VolumeControlComponent() = default;

juce::Rectangle<int> VolumeControlComponent::getPanArea() const
{
    return withPan ? getLocalBounds().removeFromTop (getHeight() / 5) : juce::Rectangle<int>();
}

juce::Rectangle<int> VolumeControlComponent::getVolumeArea() const
{
    return getLocalBounds().withTrimmedTop (getPanArea().getHeight());
}

juce::String VolumeControlComponent::getTooltip()
{
    auto mouse = getMouseXYRelative();
    return getPanArea().contains (mouse) ? getPanTooltip() : getVolumeTooltip();
}

//==============================================================================
void VolumeControlComponent::paint (juce::Graphics& g)
{
    g.setColour (getBackgroundColour());
    g.fillRect (getLocalBounds());

    auto* lookAndFeel = FervalineLookAndFeel::getFor (this);

    if (lookAndFeel == nullptr)
        return;

    if (withPan)
        lookAndFeel->drawPanBar (g, getPanArea().reduced (1), getPan());

    auto area = getVolumeArea().reduced (1);
    lookAndFeel->drawVolumeBar (g, area, juce::jlimit (0.0f, 1.0f, getVolumeFaderPosition()));

    g.setColour (textColour);
    g.setFont (juce::jlimit (8.0f, 13.0f, (float) area.getWidth() * 0.3f));
    g.drawFittedText (getVolumeText(), area, juce::Justification::centred, 2, 0.7f);
}

//==============================================================================
void VolumeControlComponent::mouseDown (const juce::MouseEvent& e)
{
    selectOwner();

    const bool onPan = getPanArea().contains (e.getPosition());

    if (e.mods.isAltDown())
    {
        if (onPan)
            setPan (0.0f);
        else
            resetVolume();

        drag = Drag::none;
        return;
    }

    drag = onPan ? Drag::pan : Drag::volume;
    valueAtDragStart = onPan ? getPan() : getVolumeFaderPosition();
}

void VolumeControlComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto moved = (float) -e.getDistanceFromDragStartY() / dragRangePixels;

    if (drag == Drag::volume)
        setVolumeFaderPosition (juce::jlimit (0.0f, 1.0f, valueAtDragStart + moved));
    else if (drag == Drag::pan)
        setPan (juce::jlimit (-1.0f, 1.0f, valueAtDragStart + 2.0f * moved));
}

void VolumeControlComponent::mouseUp (const juce::MouseEvent&)
{
    drag = Drag::none;
}

void VolumeControlComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! handlesMouseWheel())
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }

    selectOwner();
    const auto delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;

    if (getPanArea().contains (e.getPosition()))
        setPan (juce::jlimit (-1.0f, 1.0f, getPan() + 0.15f * delta));
    else
        setVolumeFaderPosition (juce::jlimit (0.0f, 1.0f, getVolumeFaderPosition() + 0.1f * delta));
}
