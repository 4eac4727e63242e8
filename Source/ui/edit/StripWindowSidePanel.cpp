/*
 * Runs one side panel: its header controls, its pages and which page shows. The page is not held
 * here but stored by name in the view state under the panel's slot, so a click or menu choice goes
 * through showPage, which stores the name and then calls setSlotIndex to bring pages, buttons and
 * menu into line with it. Page i, page button i and menu item i + 1 belong together. Showing,
 * hiding, closing and adding are passed on to the view state or the window, which outlast the
 * panel.
 */
#include "StripWindowSidePanel.h"
#include "AdvancedComponentAnimator.h"
#include "SidePanelButton.h"
#include "StripWindowPanelButton.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../StandardButton.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cmath>

namespace
{
    // All panels can share one number, since a radio group links only buttons with the same
    // parent.
    constexpr int pageButtonRadioGroup = 1;

    /** The strip's icon: a square with a tall window cut out at its right. */
    juce::Path* createShowHideIcon()
    {
        auto* p = new juce::Path();
        p->addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
        p->addRectangle (40.0f, 10.0f, 50.0f, 80.0f);
        // Even-odd filling makes the inner rectangle a hole; both run the same way round, so
        // non-zero winding would fill the square solid.
        p->setUsingNonZeroWinding (false);
        return p;
    }

    int getSidePanelPosition()
    {
        return (int) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::sidePanelPosition);
    }
}

StripWindow::SidePanel::SidePanel (fervaline_engine::EditViewState& v)
    : viewState (v)
{
    auto& graphics = PredefinedGraphics::getInstance();
    showHideButton = std::make_unique<SidePanelButton> (createShowHideIcon(), TRANS ("Hide/show the browser pane, drag button to move"));
    closeButton = std::make_unique<StandardButton> ("Close", new juce::Path (graphics.crossShape), StandardButton::borderlessButton,
                                                    TRANS ("Close this pane"), 0.5f);
    addButton = std::make_unique<StandardButton> ("Add", new juce::Path (graphics.plusShape), StandardButton::borderlessButton,
                                                  TRANS ("Add another pane"), 0.5f);

    for (auto* b : { static_cast<juce::Button*> (showHideButton.get()), static_cast<juce::Button*> (closeButton.get()),
                     static_cast<juce::Button*> (addButton.get()) })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    pageMenu.addListener (this);
    addAndMakeVisible (pageMenu);
}

// Defined here because the header only forward-declares the button classes, and their owning
// pointers need the complete types to delete them.
StripWindow::SidePanel::~SidePanel() = default;

void StripWindow::SidePanel::addPanel (std::unique_ptr<Panel> page)
{
    if (page == nullptr)
        return;

    addChildComponent (*page);
    auto* button = pageButtons.add (new PanelButton (page->getName()));
    button->setRadioGroupId (pageButtonRadioGroup, juce::dontSendNotification);
    button->addListener (this);
    addAndMakeVisible (*button);
    // Taken before the page joins the array, so the first page gets ID 1; a combo box keeps 0 for
    // "nothing selected".
    pageMenu.addItem (page->getName(), panels.size() + 1);
    panels.add (page.release());
}

juce::String StripWindow::SidePanel::getShownPageName() const
{
    auto name = viewState.getSidePanelPageName (slotIndex);
    return name.isEmpty() ? juce::String (firstPageName) : name;
}

Panel* StripWindow::SidePanel::getCurrentPanel() const
{
    const auto name = getShownPageName();

    for (auto* p : panels)
        if (p->getName() == name)
            return p;

    return nullptr;
}

void StripWindow::SidePanel::showPage (int pageIndex)
{
    // The array gives null for an index out of range, so such a call changes nothing.
    if (auto* page = panels[pageIndex])
    {
        viewState.setSidePanelPageName (slotIndex, page->getName());
        // Doubles as the refresh. The name must already be stored, as setSlotIndex reads the
        // current page from it.
        setSlotIndex (slotIndex);
    }
}

// Brings everything on the panel into line with the view state, and is called for that even when
// the number stays the same.
void StripWindow::SidePanel::setSlotIndex (int index)
{
    slotIndex = index;

    // Pages stay on screen while the area slides shut.
    auto* animator = AdvancedComponentAnimator::getInstanceWithoutCreating();
    auto* window = StripWindow::findFor (this);
    // The flag is already false when the area starts to slide shut, so the running animation on
    // the window counts as shown too.
    const bool shown = viewState.sidePanelsShown.get()
                        || (animator != nullptr && window != nullptr && animator->isAnimating (window));

    auto* current = getCurrentPanel();

    for (int i = 0; i < panels.size(); ++i)
    {
        auto* p = panels.getUnchecked (i);
        const bool isCurrent = shown && p == current;
        p->setVisible (isCurrent);
        p->setSlotIndex (index);

        if (auto* b = pageButtons[i])
        {
            b->setVisible (shown);
            b->setToggleState (isCurrent, juce::dontSendNotification);
        }

        // The asynchronous notice ends in comboBoxChanged, which ignores a page that is already
        // stored. In a slot with no stored name it stores the default page's name, and the ID
        // check here then stops the round.
        if (isCurrent && pageMenu.getSelectedId() != i + 1)
            pageMenu.setSelectedId (i + 1, juce::sendNotificationAsync);
    }

    if (showHideButton->isHighlighted() != viewState.sidePanelsShown.get())
        showHideButton->setHighlighted (viewState.sidePanelsShown.get());

    // Unlike the other two it doesn't depend on shown: it has to stay reachable to open a hidden
    // strip again.
    showHideButton->setVisible (index == 0);
    closeButton->setVisible (shown);
    addButton->setVisible (shown);
}

bool StripWindow::SidePanel::setCollapsed (bool shouldBeCollapsed)
{
    if (collapsed == shouldBeCollapsed)
        return false;

    collapsed = shouldBeCollapsed;
    resized();
    return true;
}

bool StripWindow::SidePanel::hasHorizontalHeader() const
{
    // Counts the container's children, not the window's panel array, so a closing panel still
    // counts while it remains in the container.
    return getSidePanelPosition() == 2 || (getParentComponent() != nullptr && getParentComponent()->getNumChildComponents() > 1);
}

bool StripWindow::SidePanel::coversItsArea() const noexcept
{
    return ! collapsed && containerBackground.isOpaque();
}

void StripWindow::SidePanel::paint (juce::Graphics& g)
{
    if (collapsed)
        return;

    // The strip painted below spans y 4 to 26 in a horizontal header and y 4 to 34 otherwise;
    // resized uses matching numbers, so change them together.
    fervaline_engine::DirectPixelFills (g).fillAll (containerBackground);

    // The header strip, a shade off the pages' ground.
    auto header = hasHorizontalHeader() ? getLocalBounds().withTrimmedTop (4).removeFromTop (22)
                                        : getLocalBounds().removeFromTop (34).withTrimmedTop (4);
    g.setColour (containerBackground.contrasting (0.06f));
    g.fillRoundedRectangle (header.toFloat(), 2.0f);
}

void StripWindow::SidePanel::layoutPageButtons (juce::Rectangle<int> header)
{
    // Two rows: the first holds the larger half; widths differ by at most a pixel.
    const int n = pageButtons.size();
    // An odd height leaves its last pixel unused.
    const int rowHeight = header.getHeight() / 2;
    const int firstRow = (n + 1) / 2;

    for (int row = 0; row < 2; ++row)
    {
        const int k = row == 0 ? firstRow : n - firstRow;
        const auto r = row == 0 ? header.removeFromTop (rowHeight) : header.withHeight (rowHeight);
        const float w = (float) r.getWidth();

        // Edges are rounded, not widths, so neighbours meet without gaps: three buttons in 100
        // pixels get edges 0, 33, 67 and 100. A row without buttons skips the loop and its
        // division by k.
        for (int j = 0; j < k; ++j)
        {
            const int left = juce::roundToInt ((float) j * w / (float) k);
            const int right = juce::roundToInt ((float) (j + 1) * w / (float) k);
            pageButtons.getUnchecked (row == 0 ? j : firstRow + j)->setBounds (r.getX() + left, r.getY(), right - left, r.getHeight());
        }
    }
}

void StripWindow::SidePanel::resized()
{
    const auto position = getSidePanelPosition();
    juce::Rectangle<int> pageArea;

    // Only the two-row header places these again; in the other layouts they must take up no room.
    for (auto* b : pageButtons)
        b->setBounds ({});

    // Cuts the button and its gap off the header it is given, so it must run before the rest of
    // the header is shared out. With the strip on the right the open header gives the button no
    // room.
    auto placeShowHide = [this, position] (juce::Rectangle<int>& header)
    {
        if (slotIndex == 0 && (position == 0 || position == 2))
        {
            showHideButton->setBounds (header.removeFromLeft (14));
            header.removeFromLeft (4);
        }
        else
        {
            showHideButton->setBounds ({});
        }
    };

    // Here pageArea stays empty, so the pages get empty bounds at the end.
    if (collapsed)
    {
        showHideButton->setBounds (getLocalBounds().removeFromTop (34).withTrimmedTop (4).reduced (4).withTrimmedLeft (2).removeFromLeft (14));
        pageMenu.setBounds ({});
    }
    else if (hasHorizontalHeader())
    {
        pageArea = getLocalBounds().withTrimmedTop (4);
        auto header = pageArea.removeFromTop (24).reduced (6, 0).withTrimmedTop (4);
        // Moves the pages up from y 28 to 26, where the painted strip ends.
        pageArea.setTop (pageArea.getY() - 2);
        placeShowHide (header);
        closeButton->setBounds (header.removeFromRight (14).reduced (0, 3));
        addButton->setBounds (header.removeFromRight (14).reduced (0, 3));
        header.removeFromRight (4);
        pageMenu.setBounds (header);
    }
    else
    {
        pageMenu.setBounds ({});
        pageArea = getLocalBounds();
        auto header = pageArea.removeFromTop (34).withTrimmedTop (4).reduced (4);
        pageArea.removeFromTop (4);
        placeShowHide (header);
        // The column is 22 high: close takes the upper 11 pixels and add the rest.
        auto column = header.removeFromRight (14);
        closeButton->setBounds (column.removeFromTop (column.getHeight() / 2));
        addButton->setBounds (column);
        header.removeFromRight (4);
        layoutPageButtons (header);
    }

    // Every page gets the same area; setSlotIndex decides which one is visible.
    for (auto* p : panels)
        p->setBounds (pageArea);
}

void StripWindow::SidePanel::buttonClicked (juce::Button* b)
{
    if (b == showHideButton.get())
    {
        // Just flips the stored flag; the tree watcher sees the change and starts the slide.
        viewState.sidePanelsShown = ! viewState.sidePanelsShown.get();
    }
    else if (b == closeButton.get())
    {
        if (auto* window = StripWindow::findFor (this))
            window->closeSidePanel (this);
    }
    else if (b == addButton.get())
    {
        if (auto* window = StripWindow::findFor (this))
            window->addSidePanel (this);
    }
    else
    {
        for (int i = 0; i < pageButtons.size(); ++i)
            if (b == pageButtons.getUnchecked (i))
                showPage (i);
    }
}

void StripWindow::SidePanel::comboBoxChanged (juce::ComboBox* box)
{
    // With nothing selected the ID is 0, the index -1 and the page null.
    const auto index = box->getSelectedId() - 1;

    if (auto* page = panels[index])
        if (page->getName() != viewState.getSidePanelPageName (slotIndex))
            showPage (index);
}
