/*
 * Feeds synthetic input to JUCE components and turns what they paint into images that can be
 * compared pixel by pixel. Keys go straight to the keyPressed handlers and need no window, whereas
 * mouse events enter through the native peer. Colours come from the applied scheme together with
 * the look object handed back to the caller.
 */
#include "ComponentTestHelpers.h"

#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/LightLookAndFeel.h"

namespace fervaline_test
{

bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

bool pressKey (juce::Component& focused, const juce::KeyPress& key)
{
    juce::WeakReference<juce::Component> target (&focused);

    while (target != nullptr)
    {
        // A handler may delete its component (or the parent) while it runs.
        juce::WeakReference<juce::Component> parent (target->getParentComponent());

        if (target->keyPressed (key))
            return true;

        // Null when the top of the hierarchy was reached or the handler deleted the parent; either
        // ends the loop.
        target = parent;
    }

    return false;
}

void typeText (juce::Component& focused, const juce::String& text)
{
    // The same component is used for every character, so it must survive its own handlers until
    // the last one. Characters that nobody takes are dropped silently.
    for (auto character : text)
        pressKey (focused, juce::KeyPress ((int) character, {}, character));
}

void sendMouseThroughPeer (juce::Component& window, juce::Point<int> positionInWindow, juce::ModifierKeys buttons)
{
    auto* peer = window.getPeer();
    // Goes by way of screen coordinates, because the peer expects positions relative to itself.
    auto position = peer->globalToLocal (window.localPointToGlobal (positionInWindow).toFloat());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

juce::Image paintToImage (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Image paintToWindowImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

int countDifferingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Any area without width or height counts as empty, so a zero-width strip compares the whole
    // image.
    if (area.isEmpty())
        area = a.getBounds();

    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return n;
}

std::unique_ptr<juce::LookAndFeel> applyBuiltInLook (bool light)
{
    if (light)
    {
        // The index is found among the names but used on the schemes, so both lists must keep the
        // same order.
        applyColourScheme (getBuiltInColourSchemes()[getColourSchemeNames().indexOf ("Light Scheme")]);
        return std::make_unique<LightLookAndFeel>();
    }

    applyColourScheme (ColourScheme());
    return std::make_unique<DarkLookAndFeel>();
}

} // namespace fervaline_test
