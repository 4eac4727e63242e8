/*
 * Lays out and paints a small fader with an optional pan strip and value label, and turns presses
 * and wheel steps into new values through the subclass's hooks. The values live behind those
 * hooks, so no level is stored here. resized() sets the three areas that painting, hit-testing and
 * tooltips read. mouseDown selects the owner, notes whether the press hit the pan strip and opens
 * a floating control, which writes back to this component until mouseUp deletes it.
 */
#include "VolumeControlComponent.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/edit/trackitems/SelectableComponent.h"

VolumeControlComponent::VolumeControlComponent (bool withPanStrip)
    : withPan (withPanStrip)
{
    setRepaintsOnMouseActivity (true);
}

VolumeControlComponent::~VolumeControlComponent()
{
    // The floating controls hold a plain reference to this component, so they have to go before it
    // does.
    closeFloatingControls();
}

juce::String VolumeControlComponent::getTooltip()
{
    auto mouse = getMouseXYRelative();
    return panArea.contains (mouse) ? getPanTooltip() : getVolumeTooltip();
}

// A block that is already selected gets no second press, so touching its fader leaves the current
// selection as it is. Nothing happens unless the direct parent is a SelectableComponent.
void VolumeControlComponent::selectOwner (const juce::MouseEvent& press)
{
    if (auto* block = dynamic_cast<SelectableComponent*> (getParentComponent()))
        if (! block->isShownSelected())
            block->userPressedMouse (press);
}

//==============================================================================
void VolumeControlComponent::resized()
{
    auto area = getLocalBounds();
    const auto spare = getWidth() - getHeight();
    labelArea = {};

    // A wide control keeps its fader square; past 45 spare pixels the label takes a strip.
    if (spare > 0)
    {
        if (spare < 46)
        {
            area.reduce (spare / 2, 0);
        }
        else
        {
            // For 100 x 40, spare is 60: 7 pixels go from each side, the label strip takes 45 of
            // the remaining 86, and the fader keeps 41 x 40.
            area.reduce ((spare - 45) / 2, 0);
            labelArea = area.removeFromRight (45).withTrimmedLeft (3);
        }
    }

    panArea = {};

    if (withPan)
    {
        panArea = area.removeFromTop ((int) (getHeight() * 0.2f));
        area.removeFromTop (1);
    }

    faderArea = area;
}

// Tests x alone: the strips beside the fader, the label included, let the mouse through to
// whatever lies behind, while the pan strip shares the fader's columns and still responds.
bool VolumeControlComponent::hitTest (int x, int)
{
    return x >= faderArea.getX() && x < faderArea.getRight();
}

void VolumeControlComponent::paint (juce::Graphics& g)
{
    g.setColour (getBackgroundColour());
    g.fillRect (getLocalBounds());

    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
    {
        if (withPan)
            lookAndFeel->drawPanBar (g, panArea.reduced (1), (getPan (false) + 1.0f) / 2.0f);   // the bar's 0 .. 1

        lookAndFeel->drawVolumeBar (g, faderArea.reduced (1), juce::jlimit (0.0f, 1.0f, getFaderPosition (false)));
    }

    if (! labelArea.isEmpty())
    {
        g.setColour (textColour);
        g.setFont (10.0f);
        g.drawFittedText (getValueText(), labelArea, juce::Justification::centredRight, 2, 0.9f);
    }
}

//==============================================================================
/** The floating fader: the owner's position; an Alt-press resets it. As the floating control
    starts listening during the owner's own mouse-down, an Alt-click on the fader itself resets. */
class VolumeControlComponent::FloatingVol  : public FloatingVolumeControl
{
public:
    explicit FloatingVol (VolumeControlComponent& o) : owner (o) {}

    float getFaderPosition() override               { return owner.getFaderPosition (true); }

    void setFaderPosition (float p) override
    {
        owner.setFaderPosition (juce::jlimit (0.0f, 1.0f, p));
        owner.repaint();
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isAltDown())
        {
            owner.resetToDefault();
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

    double getValue() override                      { return (owner.getPan (false) + 1.0) / 2.0; }

    void setValue (double v) override
    {
        // Slider 0.75 becomes pan 0.5, and slider 0.5 the centre.
        owner.setPan (juce::jlimit (-1.0f, 1.0f, (float) (2.0 * v - 1.0)));
        owner.repaint();
    }

    juce::String getText() override                 { return TRANS ("Pan") + ": " + juce::String (owner.getPan (false), 2); }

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
    // The pointers turn null once their control is deleted, and deleting null does nothing, so
    // this can be called repeatedly or with nothing open.
    delete floatingVolume.getComponent();
    delete floatingPan.getComponent();
}

void VolumeControlComponent::showFloatingVolume (const juce::MouseEvent& press)
{
    closeFloatingControls();
    auto* floating = new FloatingVol (*this);
    floatingVolume = floating;
    floating->showAt (press, *getTopLevelComponent());
    // Keeps mouseDrag from opening a second fader during the same press.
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
    // Remembered for the whole press, so a drag that leaves the pan strip does not open the fader.
    pressOnPan = panArea.contains (e.getPosition());
    selectOwner (e);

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
    if (! canBeChanged())
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }

    selectOwner (e);
    const auto delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;

    // At position 0.5 a delta of 0.2 gives 0.52; pan 0.95 with a delta of 0.5 would reach 1.025
    // and stops at 1.
    if (panArea.contains (e.getPosition()))
        setPan (juce::jlimit (-1.0f, 1.0f, getPan (false) + 0.15f * delta));
    else
        setFaderPosition (juce::jlimit (0.0f, 1.0f, getFaderPosition (true) + 0.1f * delta));
}
