#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A page of an edit window's side-panel slot. Its component name is its page name: the key the
    view state stores per slot ("currentSidePanel"), so it is set once, never translated and
    holds no comma.

    Owned by its slot (StripWindow::SidePanel), which shows one page at a time. Message thread.
*/
class Panel  : public juce::Component
{
public:
    explicit Panel (const juce::String& pageName)   { setName (pageName); }

    /** Stops any audio preview the page plays. */
    virtual void stopPreview() {}

    /** The page's selected files that can be placed in an Edit. */
    virtual juce::Array<juce::File> getSelectedFiles()      { return {}; }

    /** The slot the page sits in, after every change of the slots. */
    virtual void setSlotIndex (int /*slot*/) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
