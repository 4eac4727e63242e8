/*
 * Shows a short text label beside a point and removes it once the mouse is over another component.
 * A label joins a shared static list when built and leaves it when destroyed, which is how it can
 * be found by its owner. Its timer compares the component now under the mouse with the one noted
 * at construction.
 */
#include "RackTooltip.h"
#include "ui/ColourVariables.h"

namespace RackEditorClasses
{

namespace
{
    juce::Component* componentUnderMainMouse()
    {
        return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    }
}

RackTooltip::RackTooltip (juce::Component& o, const juce::String& text, bool leftOfPoint, int x, int y)
    : juce::Component (text), owner (&o), componentUnderMouseAtStart (componentUnderMainMouse()),
      font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold)
{
    // A text 43.2 wide gives 44 + 10 = 54; placed on the left, the label then starts 60 before the
    // point and ends 6 short of it.
    const int width = (int) std::ceil (font.getStringWidthFloat (text)) + 10;
    auto* top = o.getTopLevelComponent();
    const auto p = top->getLocalPoint (&o, juce::Point<int> (x, y));
    setBounds (leftOfPoint ? p.x - (width + gap) : p.x + gap, p.y - juce::roundToInt (font.getAscent()), width, 20);
    // Otherwise the label could itself become the component under the mouse, and the timer would
    // take it away.
    setInterceptsMouseClicks (false, false);

    glow.setGlowProperties (2.0f, juce::Colours::black.withAlpha (0.8f));
    top->addAndMakeVisible (this);
    setComponentEffect (&glow);
    startTimer (checkIntervalMs);
    getAllTooltips().add (this);
}

RackTooltip::~RackTooltip()
{
    getAllTooltips().removeAllInstancesOf (this);
    // Also sweeps out entries whose label is already gone.
    getAllTooltips().removeIf ([] (auto& w) { return w == nullptr; });
}

juce::Array<juce::WeakReference<RackTooltip>>& RackTooltip::getAllTooltips()
{
    static juce::Array<juce::WeakReference<RackTooltip>> tooltips;
    return tooltips;
}

RackTooltip* RackTooltip::findTooltipFor (juce::Component* c)
{
    auto& all = getAllTooltips();

    // New labels are appended, so counting down meets the newest first.
    for (int i = all.size(); --i >= 0;)
        if (auto* t = all.getReference (i).get(); t != nullptr && t->owner.getComponent() == c)
            return t;

    return nullptr;
}

void RackTooltip::dismissTooltipFor (juce::Component* c)
{
    delete findTooltipFor (c);
}

void RackTooltip::paint (juce::Graphics& g)
{
    g.setColour (light);
    g.setFont (font);
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, false);
}

void RackTooltip::timerCallback()
{
    if (componentUnderMainMouse() == componentUnderMouseAtStart.getComponent())
        return;

    stopTimer();

    // The animator fades a snapshot of the label, not the label itself, so the label can be
    // deleted at once. After the delete no member may be touched.
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMs);

    setVisible (false);
    delete this;
}

} // namespace RackEditorClasses
