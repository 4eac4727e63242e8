/*
 * Forwards the mouse callbacks through one shared helper, so the whole of a gesture reaches the
 * parent by the same route.
 */
#include "PassToParentComponent.h"

namespace
{
    // The callback is a pointer to a virtual member of juce::Component, so calling through it runs
    // the parent's own override.
    template <typename Callback>
    void passOn (juce::Component& c, const juce::MouseEvent& e, Callback callback)
    {
        // For a child at (10, 20), a click at (3, 4) arrives as (13, 24).
        if (auto* parent = c.getParentComponent())
            (parent->*callback) (e.getEventRelativeTo (parent));
    }
}

void PassToParentComponent::mouseMove (const juce::MouseEvent& e)         { passOn (*this, e, &juce::Component::mouseMove); }
void PassToParentComponent::mouseEnter (const juce::MouseEvent& e)        { passOn (*this, e, &juce::Component::mouseEnter); }
void PassToParentComponent::mouseExit (const juce::MouseEvent& e)         { passOn (*this, e, &juce::Component::mouseExit); }
void PassToParentComponent::mouseDown (const juce::MouseEvent& e)         { passOn (*this, e, &juce::Component::mouseDown); }
void PassToParentComponent::mouseDrag (const juce::MouseEvent& e)         { passOn (*this, e, &juce::Component::mouseDrag); }
void PassToParentComponent::mouseUp (const juce::MouseEvent& e)           { passOn (*this, e, &juce::Component::mouseUp); }
void PassToParentComponent::mouseDoubleClick (const juce::MouseEvent& e)  { passOn (*this, e, &juce::Component::mouseDoubleClick); }
