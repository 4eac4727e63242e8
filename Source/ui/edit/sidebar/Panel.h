#pragma once

#include "../../PendingPageNote.h"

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

    /** The line a page without content yet shows, or null for a page with content. */
    PendingPageNote* getPendingNote() const noexcept        { return pendingNote.get(); }

    /** @internal */
    void resized() override
    {
        if (pendingNote != nullptr)
            pendingNote->setBounds (getLocalBounds());
    }

protected:
    /** For a page whose content is still to come: says in one line what it will hold. */
    void showPendingNote (const juce::String& text)
    {
        pendingNote = std::make_unique<PendingPageNote> (text);
        addAndMakeVisible (*pendingNote);
        resized();
    }

private:
    std::unique_ptr<PendingPageNote> pendingNote;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
