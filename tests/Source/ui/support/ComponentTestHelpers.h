#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_test
{

//==============================================================================
/** Delivers a key press as the toolkit does to a focused component: to it first, then to each
    parent until one takes it. True when one took it. */
bool pressKey (juce::Component& focused, const juce::KeyPress& key);

/** Types text into a component, one key press per character. */
void typeText (juce::Component& focused, const juce::String& text);

/** Whether an X display is there for windows ($DISPLAY is set). */
bool hasDisplay();

/** A mouse event through the window's peer, as the toolkit delivers a real one: the mouse
    source follows it (what a button asks to count a click), and the global mouse listeners hear
    it. The position is in the window's coordinates; the window is on the desktop. */
void sendMouseThroughPeer (juce::Component& window, juce::Point<int> positionInWindow, juce::ModifierKeys buttons);

/** The component painted (with its children) into an image of its size, at the scale. */
juce::Image paintToImage (juce::Component& component, float scale = 1.0f);

/** The component painted as its window paints it: into an image of four bytes a pixel (a
    snapshot of an opaque component has three, on which no pixel is written straight). */
juce::Image paintToWindowImage (juce::Component& component);

/** How many pixels differ between two images of the same size, inside the area (the whole of
    the first image when empty). */
int countDifferingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {});

/** Applies the dark default colour scheme or the built-in "Light Scheme", and makes the look
    that goes with it (for checks that must hold in both looks). */
std::unique_ptr<juce::LookAndFeel> applyBuiltInLook (bool light);

} // namespace fervaline_test
