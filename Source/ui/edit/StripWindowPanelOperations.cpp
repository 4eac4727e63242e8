/*
 * Adds, closes and slides the edit window's side panels, and keeps the hover zone that opens them.
 * Adding or closing changes the panel array, the view state's slots and the stored panel count
 * together, then renumbers the panels. The operations start no animation themselves: the tree
 * watcher answers a changed count with animateSidePanelSlots and a changed sidePanelsShown with
 * animateSidePanelArea. A closed panel waits in closingSidePanels while it shrinks, with its old
 * slot number in closingSlots.
 */
#include "StripWindow.h"
#include "AdvancedComponentAnimator.h"
#include "AutoShowZone.h"
#include "TrackComponentHolder.h"
#include "StripWindowSidePanel.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/HoverZones.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cmath>

namespace
{
    constexpr int slotAnimationMs = 333;

    bool isTopArrangement()
    {
        // With 2 the strip lies along the top and its panels stand side by side; with any other
        // value they are stacked.
        return (int) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::sidePanelPosition) == 2;
    }
}

void StripWindow::renumberSidePanels()
{
    // A panel finds its page by slot number, so one that has moved along must be told its new
    // number to go on showing the right page.
    for (int i = 0; i < sidePanels.size(); ++i)
        sidePanels.getUnchecked (i)->setSlotIndex (i);
}

void StripWindow::storeSidePanelsCount()
{
    if (viewState.sidePanelsCount.get() != sidePanels.size())
        viewState.sidePanelsCount = sidePanels.size();
}

StripWindow::SidePanel* StripWindow::addSidePanel (SidePanel* after)
{
    if (sidePanels.size() >= SidePanel::maxPanels)
        return nullptr;

    if (after == nullptr)
        after = sidePanels.getLast();

    // With no panels, after is still null here, indexOf gives -1 and the new panel goes in at 0.
    // Added after slot 1 of 0 to 2, it becomes slot 2 and the old slot 2 becomes 3.
    const int index = sidePanels.indexOf (after) + 1;
    auto* panel = sidePanels.insert (index, createSidePanel().release());
    sidePanelContainer->addAndMakeVisible (panel);
    // Must come before renumberSidePanels, because setSlotIndex looks up each panel's stored page
    // by the new number.
    viewState.insertSidePanelSlot (index);
    storeSidePanelsCount();
    renumberSidePanels();

    // It grows out of a sliver beside the panel it follows.
    if (after != nullptr)
        panel->setBounds (isTopArrangement() ? juce::Rectangle<int> (after->getRight(), 0, 0, after->getHeight())
                                             : juce::Rectangle<int> (0, after->getBottom(), after->getWidth(), 0));

    return panel;
}

void StripWindow::closeSidePanel (SidePanel* panel)
{
    const int index = sidePanels.indexOf (panel);

    // Also catches a second close of a panel that is already shrinking: it has left the array.
    if (index < 0)
        return;

    // The last panel stays: closing it hides the strip.
    if (sidePanels.size() == 1)
    {
        viewState.sidePanelsShown = false;
        return;
    }

    viewState.removeSidePanelSlot (index);
    // The panel must outlive this call, which comes from its own close button's click, and it
    // still has to shrink on screen.
    closingSidePanels.add (sidePanels.removeAndReturn (index));
    // The number from before the renumbering, from which animateSidePanelSlots finds the slot in
    // front.
    closingSlots[panel] = index;
    storeSidePanelsCount();
    renumberSidePanels();
}

std::vector<juce::Rectangle<int>> StripWindow::getSidePanelSlotTargets() const
{
    auto area = sidePanelContainer->getLocalBounds();
    // At least 1, so that an empty strip doesn't divide by zero. Whole-number division leaves the
    // odd pixels at the end: 1000 high with three panels gives 333 each and one spare.
    const int n = juce::jmax (1, sidePanels.size());
    const int wEach = area.getWidth() / n, hEach = area.getHeight() / n;
    std::vector<juce::Rectangle<int>> targets;

    for (int i = 0; i < sidePanels.size(); ++i)
        targets.push_back (isTopArrangement() ? area.removeFromLeft (juce::jmin (wEach, StripWindowLayout::maxTopPanelWidth))
                                              : area.removeFromTop (hEach));

    return targets;
}

void StripWindow::animateSidePanelSlots()
{
    auto* animator = AdvancedComponentAnimator::getInstance();
    const auto targets = getSidePanelSlotTargets();
    const auto container = sidePanelContainer->getLocalBounds();

    for (int i = 0; i < sidePanels.size() && i < (int) targets.size(); ++i)
        animator->animateComponent (sidePanels.getUnchecked (i), targets[(size_t) i], 1.0f, slotAnimationMs, false, 1.0, 1.0);

    // A closing panel shrinks into the end of the slot before its old one.
    for (auto* closing : closingSidePanels)
    {
        // Closing slot 2 of three in a container 900 high leaves two targets of 450; before is 1,
        // so the panel shrinks to zero height at y = 900. Closing slot 0 gives -1, and the end
        // stays an empty rectangle at the origin.
        const int before = closingSlots.count (closing) != 0 ? closingSlots.at (closing) - 1 : -1;
        juce::Rectangle<int> end;

        if (before >= 0 && before < (int) targets.size())
        {
            const auto& t = targets[(size_t) before];
            end = isTopArrangement() ? juce::Rectangle<int> (t.getRight(), 0, 0, container.getHeight())
                                     : juce::Rectangle<int> (0, t.getBottom(), container.getWidth(), 0);
        }

        animator->animateComponent (closing, end, 1.0f, slotAnimationMs, false, 1.0, 1.0);
    }
}

void StripWindow::animateSidePanelArea()
{
    const bool opening = viewState.sidePanelsShown.get();
    juce::Component::SafePointer<StripWindow> frame (this);

    // Runs on the window itself, the component setSlotIndex and the watcher's panelsLayout ask
    // about with isAnimating. Opening eases out (halfway in time it is about 0.71 open), closing
    // is linear. The safe pointer covers a window deleted during the slide.
    AdvancedComponentAnimator::getInstance()->animateWithCallback (this, [frame, opening] (juce::Component*, float p)
    {
        if (frame != nullptr)
            frame->updateLayout (opening ? std::sin (p * juce::MathConstants<float>::halfPi) : 1.0f - p);

        return frame != nullptr;
    }, slotAnimationMs, 1.0, 1.0);
}

void StripWindow::updatePanelHoverZone (int position)
{
    auto* tab = findParentComponentOfClass<EditTab>();

    if (tab == nullptr)
        return;

    auto& zones = tab->getHoverZones();

    // Registered once, and not before the window sits in an Edit tab; the areas below are set
    // again at each call, as they depend on the size.
    if (! panelHoverZoneRegistered)
    {
        // Resting at the strip's edge opens it (when panels may show by themselves); leaving
        // the area it covers closes it again. With the strip on the right, the plug-in area's
        // zone joins it.
        panelHoverZoneRegistered = true;
        setAutoShowZone (zones, panelHoverZone, *this, viewState.sidePanelsShown, TrackComponentHolder::filtersZone);
    }

    const int W = getWidth(), H = getHeight();
    const auto proportion = getSidePanelsProportion();
    const int pw = juce::roundToInt (proportion * (float) W), ph = juce::roundToInt (proportion * (float) H);

    switch (position)
    {
        // Each pair is the edge that opens the strip, then the area that keeps it open. On the
        // right with W = 1000 and pw = 250, the edge spans x 990 to 1010 and the area 740 to 1010.
        case 0:  zones.setZoneAreas (panelHoverZone, *this, { -10, 0, 20, H }, { -10, 0, pw + 10, H }); break;
        case 1:  zones.setZoneAreas (panelHoverZone, *this, { W - 10, 0, 20, H }, { W - pw - 10, 0, pw + 20, H }); break;
        case 2:  zones.setZoneAreas (panelHoverZone, *this, { 0, -100, W, 100 }, { 0, -100, W, ph + 100 }); break;
        default: break;
    }
}
