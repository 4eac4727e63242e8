#pragma once

#include "StripWindow.h"
#include "NoKeyboardComboBox.h"
#include "sidebar/Panel.h"

class SidePanelButton;
class StandardButton;

//==============================================================================
/**
    One side panel of the edit window, in its slot of the side-panel area, with its pages.

    It shows the page whose name the view state stores for its slot (the first page, "Files",
    while none is stored; a name no page has shows nothing), and only while the side panels are
    shown or still sliding shut. StripWindow::createSidePanel gives it its pages. Its header
    holds the show/hide button (first slot only), the close and add buttons and, for a single
    panel at the left or right, a button per page in two rows; otherwise a menu of the pages.
    Message thread only.
*/
class StripWindow::SidePanel  : public juce::Component,
                                private juce::Button::Listener,
                                private juce::ComboBox::Listener
{
public:
    class PanelButton;

    explicit SidePanel (fervaline_engine::EditViewState&);
    ~SidePanel() override;

    /** The most panels a strip holds: a larger stored count is taken as this many (each panel
        has six pages, so a damaged count must not build thousands). */
    static constexpr int maxPanels = 16;

    /** The page a slot shows while it has no page stored. */
    static constexpr const char* firstPageName = "Files";

    /** Takes the page over; it stays hidden until its slot shows it. It gets a page button and
        an item in the page menu. */
    void addPanel (std::unique_ptr<Panel>);
    const juce::OwnedArray<Panel>& getPanels() const noexcept   { return panels; }

    /** Makes the page with that index the slot's page. */
    void showPage (int pageIndex);

    const juce::OwnedArray<PanelButton>& getPageButtons() const noexcept    { return pageButtons; }
    SidePanelButton& getShowHideButton() const noexcept     { return *showHideButton; }
    StandardButton& getCloseButton() const noexcept         { return *closeButton; }
    StandardButton& getAddButton() const noexcept           { return *addButton; }
    juce::ComboBox& getPageMenu() noexcept                  { return pageMenu; }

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

    /** True when its paint fills the whole of its area opaque: open, on an opaque ground. */
    bool coversItsArea() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    fervaline_engine::EditViewState& viewState;
    std::unique_ptr<SidePanelButton> showHideButton;
    std::unique_ptr<StandardButton> closeButton, addButton;
    NoKeyboardComboBox pageMenu;
    juce::OwnedArray<Panel> panels;
    juce::OwnedArray<PanelButton> pageButtons;
    int slotIndex = 0;
    bool collapsed = false;

    juce::String getShownPageName() const;
    bool hasHorizontalHeader() const;
    void layoutPageButtons (juce::Rectangle<int> header);

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidePanel)
};
