#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The one line an empty page shows until its content exists: what the page will hold, so that
    a user who opens it does not take the empty page for a fault. It fills its page, paints the
    line in the middle and lets every click through.

    Owned by its page. Message thread only.
*/
class PendingPageNote  : public juce::Component
{
public:
    explicit PendingPageNote (const juce::String& text);

    const juce::String& getText() const noexcept    { return text; }

    /** @internal */
    void paint (juce::Graphics&) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PendingPageNote)
};
