#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    The description of a pop-up menu that engine code builds without window code: items with
    ids, separators and sub-menus, in order. ApplicationServices::showMenu shows it (the
    application turns it into the toolkit's menu) and returns the chosen item's id, so that model
    code and its tests see and answer menus without a display.

    A plain value; any thread, no lock.
*/
class MenuModel
{
public:
    MenuModel() = default;

    struct Item
    {
        juce::String text;
        int itemID = 0;                 // 0 for separators and sub-menu entries
        bool isEnabled = true;
        bool isTicked = false;
        bool isSeparator = false;
        bool isSubMenu = false;
        std::vector<Item> subMenu;      // the entries of a sub-menu entry
    };

    //==============================================================================
    /** Adds an item; ids must be non-zero to be chosen. */
    void addItem (int itemID, const juce::String& text, bool isEnabled = true, bool isTicked = false);

    void addSeparator();

    /** Adds a sub-menu under a name. */
    void addSubMenu (const juce::String& name, const MenuModel& subMenu, bool isEnabled = true);

    //==============================================================================
    const std::vector<Item>& getItems() const noexcept     { return items; }
    int getNumItems() const noexcept                        { return (int) items.size(); }
    bool isEmpty() const noexcept                           { return items.empty(); }

    /** The entries that are not separators (items and sub-menus). */
    int getNumNonSeparatorItems() const noexcept;

    bool endsWithSeparator() const noexcept                 { return ! items.empty() && items.back().isSeparator; }

    void removeItem (int index);

    /** Whether this level has a sub-menu of that name. */
    bool hasSubMenu (const juce::String& name) const;

    /** A copy of the first sub-menu with this name at this level (empty when there is none). */
    MenuModel getSubMenu (const juce::String& name) const;

    /** Every item's id, depth first (separators and sub-menu entries left out). */
    juce::Array<int> getAllItemIDs() const;

    /** The text of the item with this id anywhere in the menu, empty when there is none. */
    juce::String findTextForID (int itemID) const;

    /** One line per entry, sub-menus indented by two spaces ("name >" for a sub-menu, "---"
        for a separator, "text [id]" for an item, " (disabled)" after one that is off). For
        logs, recorded notices and tests. */
    juce::String describe() const;

private:
    static MenuModel fromItems (const std::vector<Item>&);

    std::vector<Item> items;
};

} // namespace fervaline_engine
