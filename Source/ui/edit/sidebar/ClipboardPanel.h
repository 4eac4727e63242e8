#pragma once

#include "Panel.h"

class ClipboardContentsComponent;

//==============================================================================
/**
    The side panels' "Clipboard" page: the clipboard's contents under a heading that counts
    them ("Clipboard (2 Items)"), both following the clipboard's changes.

    Owned by its side-panel slot. Message thread only.
*/
class ClipboardPanel  : public Panel,
                        private juce::ChangeListener
{
public:
    ClipboardPanel();
    ~ClipboardPanel() override;

    static constexpr const char* pageName = "Clipboard";

    ClipboardContentsComponent& getContents() const noexcept    { return *contents; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<ClipboardContentsComponent> contents;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipboardPanel)
};
