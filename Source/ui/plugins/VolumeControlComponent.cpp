#include "VolumeControlComponent.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"

VolumeControlComponent::VolumeControlComponent (bool withPanStrip)
    : withPan (withPanStrip)
{
    setRepaintsOnMouseActivity (true);
}

VolumeControlComponent::~VolumeControlComponent()
{
    closeFloatingControls();
}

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
/** The floating fader: the owner's position; an Alt-press resets it. As the floating control
    starts listening during the owner's own mouse-down, an Alt-click on the fader itself resets. */
class VolumeControlComponent::FloatingVol  : public FloatingVolumeControl
{
public:
    explicit FloatingVol (VolumeControlComponent& o) : owner (o) {}

    float getFaderPosition() override               { return owner.getVolumeFaderPosition(); }

    void setFaderPosition (float p) override
    {
        owner.setVolumeFaderPosition (juce::jlimit (0.0f, 1.0f, p));
        owner.repaint();
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isAltDown())
        {
            owner.resetVolume();
            owner.repaint();
        }
    }

private:
    VolumeControlComponent& owner;
};

/** The floating pan slider: 0..1 over the owner's pan -1..1, filled from the centre. */
class VolumeControlComponent::FloatingPanControl  : public FloatingHorizontalPopupDragger
{
public:
    explicit FloatingPanControl (VolumeControlComponent& o) : owner (o)   { setCentredMode (true); }

    double getValue() override                      { return (owner.getPan() + 1.0) / 2.0; }

    void setValue (double v) override
    {
        owner.setPan (juce::jlimit (-1.0f, 1.0f, (float) (2.0 * v - 1.0)));
        owner.repaint();
    }

    juce::String getText() override                 { return TRANS ("Pan") + ": " + juce::String (owner.getPan(), 2); }

private:
    VolumeControlComponent& owner;
};

//==============================================================================
FloatingComponent* VolumeControlComponent::getOpenFloatingControl() const noexcept
{
    if (auto* v = getFloatingVolume())
        return v;

    return getFloatingPan();
}

void VolumeControlComponent::closeFloatingControls()
{
    delete floatingVolume.getComponent();
    delete floatingPan.getComponent();
}

void VolumeControlComponent::showFloatingVolume (const juce::MouseEvent& press)
{
    closeFloatingControls();
    auto* floating = new FloatingVol (*this);
    floatingVolume = floating;
    floating->showAt (press, *getTopLevelComponent());
    floatingDragStarted = true;
}

void VolumeControlComponent::showFloatingPan (const juce::MouseEvent& press)
{
    closeFloatingControls();
    auto* floating = new FloatingPanControl (*this);
    floatingPan = floating;
    floating->showAt (press, *getTopLevelComponent());
}

void VolumeControlComponent::mouseDown (const juce::MouseEvent& e)
{
    floatingDragStarted = false;
    pressOnPan = getPanArea().contains (e.getPosition());
    selectOwner();

    if (! pressOnPan)
    {
        showFloatingVolume (e);
        return;
    }

    if (e.mods.isAltDown())
        setPan (0.0f);
    else
        showFloatingPan (e);
}

void VolumeControlComponent::mouseDrag (const juce::MouseEvent& e)
{
    juce::Thread::yield();

    if (! floatingDragStarted && ! pressOnPan)
        showFloatingVolume (e);
}

void VolumeControlComponent::mouseUp (const juce::MouseEvent&)
{
    closeFloatingControls();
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
