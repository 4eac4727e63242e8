#pragma once

#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <juce_gui_basics/juce_gui_basics.h>

class TabBase;
class MainWindowContent;

//==============================================================================
/**
    The small cross a tab button shows after its text. Its colours follow the background of the
    tab button it sits on (a faint contrasting cross; red under the mouse), renewed when its look
    or its place changes. The kinds below say what a click closes; outside a main window a click
    does nothing.

    Owned by the tab button it sits on. Message thread only.
*/
class TabCloseButton  : public juce::ShapeButton
{
public:
    TabCloseButton();
    ~TabCloseButton() override;

    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void parentHierarchyChanged() override;
    /** @internal */
    void clicked() override;

protected:
    /** The content of the main window the button is in, or null. */
    MainWindowContent* findContent() const;

    virtual void closeTabs (MainWindowContent&) = 0;

private:
    void updateColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabCloseButton)
};

//==============================================================================
/** Closes one tab component (the Marketplace tab). */
class ComponentTabCloseButton  : public TabCloseButton
{
public:
    explicit ComponentTabCloseButton (TabBase&);

    TabBase& getTab() const noexcept    { return tab; }

private:
    TabBase& tab;

    void closeTabs (MainWindowContent&) override;
};

//==============================================================================
/** Closes the tabs of one Edit in its own window, asking to save first; when the window is
    left without an Edit tab, its Projects tab comes to the front. */
class EditTabCloseButton  : public TabCloseButton
{
public:
    explicit EditTabCloseButton (fervaline_engine::ProjectItemID);

    fervaline_engine::ProjectItemID getItemID() const noexcept   { return itemID; }
    void setItemID (fervaline_engine::ProjectItemID newID) noexcept { itemID = newID; }

private:
    fervaline_engine::ProjectItemID itemID;

    void closeTabs (MainWindowContent&) override;
};
