/*
 * Draws the two draggable markers above the sampler keyboard and turns their drags into key range
 * and root note changes. A drag converts the mouse position to a key, highlights it on the
 * keyboard and writes it to the sampler if a valid sound is selected. The drag handlers do not
 * move the markers themselves: positions come only from setRange and setNote. Releasing the mouse
 * clears the highlight.
 */
#include "SamplerKeyMarkers.h"
#include "PropertyComp.h"
#include "SamplerComponent.h"

#include "ui/ColourVariables.h"

using namespace fervaline_engine;

namespace
{
    /** The key under the mouse of a marker's drag, from the keyboard's left edge. */
    int keyUnderDrag (const juce::MouseEvent& e, juce::Component& marker, const SamplerKeyboardComp& keyboard)
    {
        // Also the divisor below, so a keyboard that has not been laid out yet gives -1 instead of
        // a division by zero.
        const auto w = keyboard.getWidth();

        if (w <= 0 || dynamic_cast<SamplerComponent*> (marker.getParentComponent()) == nullptr)
            return -1;

        // Measured in the parent's coordinates, which the keyboard's position also uses and which
        // stay put if the marker moves during the drag.
        const auto x = e.getEventRelativeTo (marker.getParentComponent()).getPosition().x;
        // With a keyboard 1280 wide, 606 pixels from its left edge gives 606 * 128 / 1280 = key
        // 60. Positions beyond either edge are held at key 0 or 127.
        return juce::jlimit (0, 127, (x - keyboard.getX()) * 128 / w);
    }

    /** Highlights the one key, repainting only when the highlight changes. */
    void showOnlyKey (SamplerKeyboardComp& keyboard, int key)
    {
        juce::BigInteger keys;
        keys.setBit (key);

        if (keyboard.getShownKeys() != keys)
            keyboard.setShownKeys (keys);
    }

    /** The selected sound while both it and the sampler exist, else -1. */
    int validSound (SamplerFilter* s, const std::function<int()>& getSelectedSound)
    {
        // The index is asked for on each call and checked against the current number of sounds,
        // since sounds can be removed while a marker still exists.
        const auto index = getSelectedSound != nullptr ? getSelectedSound() : -1;
        return s != nullptr && index >= 0 && index < s->getNumSounds() ? index : -1;
    }
}

//==============================================================================
RangeSelectionComp::RangeSelectionComp (SamplerFilter* s, SamplerKeyboardComp& k, std::function<int()> selected)
    : sampler (s), keyboard (k), getSelectedSound (std::move (selected))
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

juce::String RangeSelectionComp::getTooltip()
{
    return TRANS ("Click and drag here to move the range of notes over which this sample is active") + "$samplerrange";
}

void RangeSelectionComp::setRange (int minKey, int maxKey)
{
    if (minKey < 0 || maxKey < 0)
    {
        leftEnd = rightEnd = -1;
        setBounds ({});
        return;
    }

    const auto kx = keyboard.getX(), kw = keyboard.getWidth(), top = keyboard.getY();
    // Aims at the middle of the key. With a keyboard at x 0 and 1280 wide, key 60 gives 600 + 5 +
    // 1 = 606, which keyUnderDrag maps back to 60.
    leftEnd = kx + minKey * kw / 128 + (kw / 128) / 2 + 1;
    rightEnd = kx + maxKey * kw / 128 + (kw / 128) / 2 + 1;

    const auto y = (2 * top) / 3;
    // The 32 pixels beyond each end leave room for the arrow heads and keep a one-key range wide
    // enough to grab. The bottom reaches 6 pixels into the keyboard: with top 90, y is 60 and the
    // height 36.
    setBounds (leftEnd - 32, y, rightEnd - leftEnd + 64, top - y + 6);
    repaint();
}

void RangeSelectionComp::paint (juce::Graphics& g)
{
    if (leftEnd < 0 || rightEnd < 0)
        return;

    const auto h = (float) getHeight();
    // The ends are stored in the parent's coordinates, so the marker's own x is taken off before
    // drawing.
    const auto left = (float) (leftEnd - getX()), right = (float) (rightEnd - getX());

    g.setColour (juce::Colours::white);

    for (auto x : { left, right })
    {
        juce::Path arrow;
        arrow.addArrow ({ x, h * 0.25f - 0.5f, x, h - 1.0f }, 5.0f, 15.0f, 15.0f);
        g.fillPath (arrow);
    }

    g.drawLine (left - 2.5f, h * 0.25f - 2.5f, right + 2.5f, h * 0.25f - 2.5f, 5.0f);
}

void RangeSelectionComp::mouseDown (const juce::MouseEvent& e)
{
    // The half of the marker that is pressed decides which end moves, so the press need not hit an
    // arrow.
    grabbedLeft = e.x < getWidth() / 2;
    keptKey = -1;

    // The opposite end is remembered once for the whole drag. With a range of 40 to 60 and the
    // left end dragged to 70, the sampler holds 60 to 70; rereading its maximum then would lose
    // the fixed 60.
    if (auto* s = sampler.get())
        if (auto index = validSound (s, getSelectedSound); index >= 0)
            keptKey = grabbedLeft ? s->getMaxKey (index) : s->getMinKey (index);
}

void RangeSelectionComp::mouseDrag (const juce::MouseEvent& e)
{
    const auto key = keyUnderDrag (e, *this, keyboard);
    auto* s = sampler.get();
    const auto index = validSound (s, getSelectedSound);

    if (key < 0)
        return;

    // Without a sound to edit the highlight still follows the mouse.
    showOnlyKey (keyboard, key);

    // keptKey is still -1 if no valid sound was selected when the mouse went down, so selecting
    // one during the drag changes nothing.
    if (index < 0 || keptKey < 0)
        return;

    PropertyComp::startUndoTimerForUserChange (*this);

    // The sampler stores the lower of the two as the minimum, so an end dragged past the other
    // simply becomes the other end.
    if (grabbedLeft)
        s->setSoundKeyRange (index, s->getKeyNote (index), key, keptKey);
    else
        s->setSoundKeyRange (index, s->getKeyNote (index), keptKey, key);
}

void RangeSelectionComp::mouseUp (const juce::MouseEvent&)
{
    keyboard.setShownKeys ({});
}

//==============================================================================
RootNoteComp::RootNoteComp (SamplerFilter* s, SamplerKeyboardComp& k, std::function<int()> selected)
    : sampler (s), keyboard (k), getSelectedSound (std::move (selected))
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

juce::String RootNoteComp::getTooltip()
{
    return TRANS ("Click and drag this to move the root note for this sample") + "$samplerrootnote";
}

void RootNoteComp::setNote (int key)
{
    // The marker's size is taken from the parent's height, so without a parent it is hidden just
    // as for a negative key.
    auto* parent = getParentComponent();

    if (key < 0 || parent == nullptr)
    {
        rootX = -1;
        setBounds ({});
        return;
    }

    const auto kw = keyboard.getWidth();
    rootX = keyboard.getX() + key * kw / 128 + kw / 256 + 1;

    const auto e = juce::roundToInt (parent->getHeight() * 0.1);
    const auto f = juce::roundToInt (parent->getHeight() * 0.12);
    // Centred on the root's x, with its lower edge 3 pixels inside the keyboard. A parent 400 high
    // gives a marker 40 wide and 48 high.
    setBounds (rootX - e / 2, keyboard.getY() - f + 3, e, f);
    repaint();
}

void RootNoteComp::paint (juce::Graphics& g)
{
    if (rootX < 0)
        return;

    juce::Path triangle;
    // The tip points down at the root key and the flat side runs along the top.
    triangle.addTriangle ((float) (rootX - getX()), (float) getHeight() - 1.0f,
                          1.0f, 1.0f, (float) getWidth() - 1.0f, 1.0f);
    g.setColour (glow.withAlpha (0.4f));
    g.fillPath (triangle);
}

void RootNoteComp::mouseDrag (const juce::MouseEvent& e)
{
    const auto key = keyUnderDrag (e, *this, keyboard);
    auto* s = sampler.get();
    const auto index = validSound (s, getSelectedSound);

    if (key < 0)
        return;

    showOnlyKey (keyboard, key);

    if (index < 0)
        return;

    PropertyComp::startUndoTimerForUserChange (*this);
    // The stored range is passed back as it is, so the drag asks for a new root only.
    s->setSoundKeyRange (index, key, s->getMinKey (index), s->getMaxKey (index));
}

void RootNoteComp::mouseUp (const juce::MouseEvent&)
{
    keyboard.setShownKeys ({});
}
