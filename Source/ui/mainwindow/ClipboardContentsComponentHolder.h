#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ClipboardContentsComponent;

//==============================================================================
/**
    The clipboard's contents under a heading that counts its items ("Clipboard (2 Items)"), at
    the bottom right of the Projects tab.

    Owned by the Projects tab. Message thread only.
*/
class ClipboardContentsComponentHolder  : public juce::Component,
                                          private juce::ChangeListener
{
public:
    ClipboardContentsComponentHolder();
    ~ClipboardContentsComponentHolder() override;

    /** "Clipboard (n Items)", or "(1 Item)" for one. */
    static juce::String getHeading (int numItems);

    ClipboardContentsComponent& getContents() const noexcept    { return *contents; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    std::unique_ptr<ClipboardContentsComponent> contents;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipboardContentsComponentHolder)
};
