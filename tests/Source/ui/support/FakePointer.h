#pragma once

#include "ui/plugins/FloatingComponent.h"

namespace fervaline_test
{

//==============================================================================
/**
    The pointer of floating controls in a test without a desktop: it stands where the test last
    put it (or where a floating control moved it) and records each move. Installed while it lives.

    Message thread.
*/
struct FakePointer  : public FloatingComponent::Pointer
{
    juce::Point<float> getScreenPosition (const juce::MouseInputSource&) override   { return position; }

    void moveTo (juce::MouseInputSource&, juce::Point<float> p) override
    {
        position = p;
        moves.push_back (p);
    }

    juce::Point<float> position;
    std::vector<juce::Point<float>> moves;
    FloatingComponent::ScopedPointerOverride installed { *this };
};

} // namespace fervaline_test
