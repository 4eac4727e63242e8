#pragma once

#include "StripWindow.h"
#include "sidebar/Panel.h"

//==============================================================================
/**
    One side panel of the edit window, in its slot of the side-panel area, with its pages.

    It shows the page whose name the view state stores for its slot (the first page, "Files",
    while none is stored; a name no page has shows nothing), and only while the side panels are
    shown or still sliding shut. StripWindow::createSidePanel gives it its pages; the header
    buttons and the page menu are still to come. Message thread only.
*/
class StripWindow::SidePanel  : public juce::Component
{
public:
    explicit SidePanel (fervaline_engine::EditViewState&);
    ~SidePanel() override;

    /** The page a slot shows while it has no page stored. */
    static constexpr const char* firstPageName = "Files";

    /** Takes the page over; it stays hidden until its slot shows it. */
    void addPanel (std::unique_ptr<Panel>);
    const juce::OwnedArray<Panel>& getPanels() const noexcept   { return panels; }

    /** The slot, and with it the page shown: every page is told the slot. */
    void setSlotIndex (int index);
    int getSlotIndex() const noexcept               { return slotIndex; }

    /** The page the slot's stored name names, or null. */
    Panel* getCurrentPanel() const;

    /** The slot's first page of that class, or null. */
    template <typename PageType>
    PageType* findPanel() const
    {
        for (auto* p : panels)
            if (auto* page = dynamic_cast<PageType*> (p))
                return page;

        return nullptr;
    }

    /** Returns true when the state changed (the panel then lays itself out again). */
    bool setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept               { return collapsed; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    fervaline_engine::EditViewState& viewState;
    juce::OwnedArray<Panel> panels;
    int slotIndex = 0;
    bool collapsed = false;

    juce::String getShownPageName() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidePanel)
};
