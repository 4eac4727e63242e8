/*
 * Draws a cross coloured from the tab button around it and, when clicked, looks up the main
 * window's content and hands it to closeTabs(), which each subclass fills in. The window is found
 * anew at each click, so a button that has moved to another window acts on that one.
 */
#include "TabCloseButton.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "ProjectTab.h"
#include "../ColourVariables.h"

namespace
{
    // Two diagonals of a unit square, 0.24 of its side thick; the button scales them to its own
    // size.
    juce::Path createCross()
    {
        juce::Path cross;
        cross.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.24f);
        cross.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.24f);
        return cross;
    }
}

TabCloseButton::TabCloseButton()
    : juce::ShapeButton ("close", juce::Colours::transparentBlack, juce::Colours::transparentBlack,
                         juce::Colours::transparentBlack)
{
    setShape (createCross(), false, true, false);
    setBorderSize (juce::BorderSize<int> (2));
    setSize (12, 12);
    // Together with the next line, this leaves the keyboard focus where it was when the cross is
    // clicked.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    updateColours();
}

TabCloseButton::~TabCloseButton() = default;

void TabCloseButton::lookAndFeelChanged()
{
    juce::ShapeButton::lookAndFeelChanged();
    updateColours();
}

void TabCloseButton::parentHierarchyChanged()
{
    juce::ShapeButton::parentHierarchyChanged();
    updateColours();
}

void TabCloseButton::updateColours()
{
    auto* button = findParentComponentOfClass<juce::TabBarButton>();

    // The constructor's call ends here, as there is no parent yet; the cross stays transparent
    // until parentHierarchyChanged() finds a tab button.
    if (button == nullptr)
        return;

    auto tabColour = button->getTabBackgroundColour();
    setColours (tabColour.contrasting (1.0f).withAlpha (0.2f), red.withAlpha (0.8f), red.withAlpha (0.9f));
}

MainWindowContent* TabCloseButton::findContent() const
{
    if (auto* window = findParentComponentOfClass<MainWindow>())
        return window->getContent();

    return nullptr;
}

void TabCloseButton::clicked()
{
    if (auto* content = findContent())
        closeTabs (*content);
}

//==============================================================================
ComponentTabCloseButton::ComponentTabCloseButton (TabBase& t)
    : tab (t)
{
}

void ComponentTabCloseButton::closeTabs (MainWindowContent& content)
{
    content.removeTab (&tab);
}

//==============================================================================
EditTabCloseButton::EditTabCloseButton (fervaline_engine::ProjectItemID id)
    : itemID (id)
{
}

void EditTabCloseButton::closeTabs (MainWindowContent& content)
{
    // Closing the window's last tab removes the window and this button with it.
    juce::Component::SafePointer<MainWindowContent> safeContent (&content);
    content.closeEditTabsFor (itemID, false, true);

    // An Edit tab that remains leaves the choice of current tab alone.
    if (safeContent != nullptr && safeContent->getFirstEditTab() == nullptr)
        if (auto* projects = safeContent->getProjectTab())
            safeContent->setCurrentTab (projects);
}
