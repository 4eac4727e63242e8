#include "StripWindowSidePanel.h"
#include "AdvancedComponentAnimator.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

StripWindow::SidePanel::SidePanel (fervaline_engine::EditViewState& v)
    : viewState (v)
{
}

StripWindow::SidePanel::~SidePanel() = default;

void StripWindow::SidePanel::addPanel (std::unique_ptr<Panel> page)
{
    if (page == nullptr)
        return;

    addChildComponent (*page);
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

void StripWindow::SidePanel::setSlotIndex (int index)
{
    slotIndex = index;

    // Pages stay on screen while the area slides shut.
    auto* animator = AdvancedComponentAnimator::getInstanceWithoutCreating();
    auto* window = StripWindow::findFor (this);
    const bool shown = viewState.sidePanelsShown.get()
                        || (animator != nullptr && window != nullptr && animator->isAnimating (window));

    auto* current = getCurrentPanel();

    for (auto* p : panels)
    {
        p->setVisible (shown && p == current);
        p->setSlotIndex (index);
    }
}

bool StripWindow::SidePanel::setCollapsed (bool shouldBeCollapsed)
{
    if (collapsed == shouldBeCollapsed)
        return false;

    collapsed = shouldBeCollapsed;
    resized();
    return true;
}

void StripWindow::SidePanel::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}

void StripWindow::SidePanel::resized()
{
    // Below the header: a row of 26 pixels over several panels or along the top, else 38.
    const auto position = (int) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::sidePanelPosition);
    const auto headerHeight = (position == 2 || (getParentComponent() != nullptr && getParentComponent()->getNumChildComponents() > 1)) ? 26 : 38;
    const auto pageArea = collapsed ? juce::Rectangle<int>() : getLocalBounds().withTrimmedTop (headerHeight);

    for (auto* p : panels)
        p->setBounds (pageArea);
}
