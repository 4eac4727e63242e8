#pragma once

#include "PassToParentComponent.h"

//==============================================================================
/**
    A small warning sign whose text shows as a bubble while the mouse rests on it. Its owner adds
    it, places it and calls setWarningText whenever the warning may have changed; the sign is
    visible exactly while it has a text. Clicks and drags go on to the parent.

    Owned by the component that warns (a track row, a clip editor). Message thread only.
*/
class WarningComponent  : public PassToParentComponent
{
public:
    WarningComponent() = default;

    /** Stores a text that differs from the one held and shows the sign only while the text is
        not empty; the same text again changes nothing, not even a visibility set by the owner.
        Returns whether the text changed. */
    bool setWarningText (const juce::String&);

    const juce::String& getWarningText() const noexcept     { return warningText; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::String warningText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarningComponent)
};
