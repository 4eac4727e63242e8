/*
 * Builds and queries a menu kept as a tree of plain items. The add calls append to one level in
 * the order they are made, and a sub-menu's entries are copied into its parent. Lookup by name
 * stays on one level, while the id, text and description queries go down into sub-menus by
 * wrapping the nested entries in a temporary MenuModel and calling themselves on it.
 */
#include "fervaline_MenuModel.h"

namespace fervaline_engine
{

void MenuModel::addItem (int itemID, const juce::String& text, bool isEnabled, bool isTicked)
{
    Item i;
    i.text = text;
    i.itemID = itemID;
    i.isEnabled = isEnabled;
    i.isTicked = isTicked;
    items.push_back (std::move (i));
}

void MenuModel::addSeparator()
{
    Item i;
    i.isSeparator = true;
    items.push_back (std::move (i));
}

void MenuModel::addSubMenu (const juce::String& name, const MenuModel& subMenu, bool isEnabled)
{
    Item i;
    i.text = name;
    i.isEnabled = isEnabled;
    i.isSubMenu = true;
    // A copy, so the sub-menu must be filled before it is added; items put into the source
    // afterwards do not appear here.
    i.subMenu = subMenu.items;
    items.push_back (std::move (i));
}

int MenuModel::getNumNonSeparatorItems() const noexcept
{
    int n = 0;

    for (auto& i : items)
        if (! i.isSeparator)
            ++n;

    return n;
}

void MenuModel::removeItem (int index)
{
    // An index out of range, negative ones included, leaves the menu as it is.
    if (juce::isPositiveAndBelow (index, getNumItems()))
        items.erase (items.begin() + index);
}

MenuModel MenuModel::fromItems (const std::vector<Item>& source)
{
    MenuModel m;
    m.items = source;
    return m;
}

bool MenuModel::hasSubMenu (const juce::String& name) const
{
    for (auto& i : items)
        if (i.isSubMenu && i.text == name)
            return true;

    return false;
}

MenuModel MenuModel::getSubMenu (const juce::String& name) const
{
    for (auto& i : items)
        if (i.isSubMenu && i.text == name)
            return fromItems (i.subMenu);

    return {};
}

juce::Array<int> MenuModel::getAllItemIDs() const
{
    juce::Array<int> ids;

    for (auto& i : items)
    {
        // A sub-menu's ids land where its entry stands, and repeated ids are kept: item 1, a
        // sub-menu with 5 and 6, then item 2 give 1, 5, 6, 2.
        if (i.isSubMenu)
            ids.addArray (fromItems (i.subMenu).getAllItemIDs());
        else if (! i.isSeparator)
            ids.add (i.itemID);
    }

    return ids;
}

juce::String MenuModel::findTextForID (int itemID) const
{
    for (auto& i : items)
    {
        if (i.isSubMenu)
        {
            auto t = fromItems (i.subMenu).findTextForID (itemID);

            // An empty text means the sub-menu had nothing to offer, so the search goes on with
            // the entries after it.
            if (t.isNotEmpty())
                return t;
        }
        else if (! i.isSeparator && i.itemID == itemID)
        {
            return i.text;
        }
    }

    return {};
}

juce::String MenuModel::describe() const
{
    juce::String s;

    for (auto& i : items)
    {
        if (i.isSeparator)
            s << "---\n";
        else if (i.isSubMenu)
        {
            s << i.text << " >" << (i.isEnabled ? "" : " (disabled)") << "\n";

            // The nested text arrives already indented for its own depth and gains two more spaces
            // here, so an item two levels down starts with four.
            for (auto& line : juce::StringArray::fromLines (fromItems (i.subMenu).describe().trimEnd()))
                if (line.isNotEmpty())
                    s << "  " << line << "\n";
        }
        else
            s << i.text << " [" << i.itemID << "]" << (i.isEnabled ? "" : " (disabled)") << (i.isTicked ? " (ticked)" : "") << "\n";
    }

    return s;
}

} // namespace fervaline_engine
