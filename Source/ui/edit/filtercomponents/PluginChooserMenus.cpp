/*
 * Builds the chooser's pop-up menus and maps a chosen item id back to its type. One
 * PluginMenuTable is passed through all the sub-menus of a menu, so ids run on across them and
 * stay unique. The folder menu mirrors the type tree, while the tag menu walks the library's
 * entries and looks up each one's type in the tree.
 */
#include "PluginChooserMenus.h"

#include "misc/ApplicationHelpers.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/PredefinedGraphics.h"
#include "ui/plugins/PluginLibrary.h"

namespace
{
    // Without existing LookAndFeelInstances, or with no look set for this role, the menu keeps the
    // look it has.
    void setMenuLook (juce::PopupMenu& m)
    {
        if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
            if (auto* laf = instances->getRoles().filterMenuLookAndFeel)
                m.setLookAndFeel (laf);
    }

    std::unique_ptr<juce::Drawable> createFolderIcon()
    {
        return createIconDrawable (PredefinedGraphics::getInstance().folderIcon.get());
    }

    // Looks at direct children only; a folder of that name deeper down is not found.
    const FilterSubset* findFolder (const FilterSubset& parent, const juce::String& name)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
            if (auto* folder = dynamic_cast<const FilterSubset*> (parent.getSubItem (i)); folder != nullptr && folder->name == name)
                return folder;

        return nullptr;
    }

    void addLibraryEntryItem (juce::PopupMenu& m, const juce::ValueTree& entry, const FilterSubset& root, PluginMenuTable& table)
    {
        const auto key = entry["idString"].toString();
        // The unique name is tried before the type string, so an exact plug-in wins over a type
        // that merely shares the key.
        auto* type = root.findTypeForUniqueName (key);

        if (type == nullptr)
            type = root.findTypeForTypeString (key);

        juce::PopupMenu::Item item (entry["name"].toString());
        // A null type takes a slot as well. The item is still shown and gets an id of its own, but
        // choosing it yields nothing.
        item.itemID = table.add (type);
        item.image = getPluginFormatIcon (entry["format"].toString(), FormatNameMatch::exact);
        m.addItem (std::move (item));
    }
}

//==============================================================================
int PluginMenuTable::add (FilterType* type)
{
    // The size after adding is the id, so the first type gets 1 and 0 stays free for a dismissed
    // menu.
    types.add (type);
    return types.size();
}

FilterType* PluginMenuTable::getTypeForResult (int itemID) const
{
    // juce::Array gives null for an index out of range, so 0, which becomes -1, needs no test of
    // its own.
    return types[itemID - 1];
}

//==============================================================================
juce::PopupMenu createPluginMenu (const FilterSubset& folder, PluginMenuTable& table)
{
    juce::PopupMenu m;
    setMenuLook (m);

    // Two passes put the folders above the types, whatever their order in the tree. The folders
    // also take their ids first: with two types in a sub-folder and one directly here, that one
    // gets id 3.
    for (int i = 0; i < folder.getNumSubItems(); ++i)
        if (auto* sub = dynamic_cast<const FilterSubset*> (folder.getSubItem (i)))
            m.addSubMenu (sub->name, createPluginMenu (*sub, table), true, createFolderIcon());

    for (int i = 0; i < folder.getNumSubItems(); ++i)
    {
        if (auto* type = dynamic_cast<FilterType*> (folder.getSubItem (i)))
        {
            juce::PopupMenu::Item item (type->description.name);
            item.itemID = table.add (type);
            item.image = type->createIconDrawable();
            m.addItem (std::move (item));
        }
    }

    return m;
}

juce::PopupMenu createPluginTagMenu (const FilterSubset& root, PluginLibrary& library, bool showAll, PluginMenuTable& table)
{
    // Must come before the tags are read, or the menu could be built from an outdated list.
    library.updateTagsIfNeeded();
    const auto tags = library.getTagList();
    const auto entries = library.getAllEntries();

    juce::PopupMenu m;
    setMenuLook (m);

    // The folder is matched by its translated name, so this must be the same text the root gave
    // it.
    if (auto* racks = findFolder (root, TRANS ("Plugin Racks")))
        m.addSubMenu (racks->name, createPluginMenu (*racks, table), true, createFolderIcon());

    if (m.getNumItems() > 0)
        m.addSeparator();

    // An entry without a "disabled" property reads as false and is offered.
    auto isOffered = [showAll] (const juce::ValueTree& e) { return showAll || ! (bool) e["disabled"]; };

    juce::PopupMenu untagged;

    for (auto& e : entries)
        if (getTags (e).isEmpty() && isOffered (e))
            addLibraryEntryItem (untagged, e, root, table);

    if (untagged.getNumItems() > 0)
        m.addSubMenu (TRANS ("Untagged"), untagged);

    for (auto& tag : tags)
    {
        juce::PopupMenu sub;

        // An entry with several tags appears under each of them, every time with a new id for the
        // same type.
        for (auto& e : entries)
            if (getTags (e).contains (tag) && isOffered (e))
                addLibraryEntryItem (sub, e, root, table);

        // Only the label loses its underscores; the matching above needs the tag as stored.
        m.addSubMenu (tag.replaceCharacter ('_', ' '), sub);
    }

    return m;
}

juce::PopupMenu createTextPluginMenu()
{
    // A "T" beside three lines of text, 14 x 9.
    static const char* textIconSVG =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="14" height="9" viewBox="0 0 14 9">)"
        R"(<path fill="#ffffff" d="M0 0h6v1.5H3.75V9h-1.5V1.5H0z M7.5 2h6.5v1.5H7.5z M7.5 4.75h6.5v1.5H7.5z M7.5 7.5h6.5V9H7.5z"/></svg>)";

    juce::PopupMenu m;
    setMenuLook (m);
    juce::PopupMenu::Item item (TRANS ("Text"));
    // showPluginChooser() compares the menu's result with this id, so the two must change
    // together.
    item.itemID = 1;

    if (auto xml = juce::parseXML (textIconSVG))
        item.image = juce::Drawable::createFromSVG (*xml);

    m.addItem (std::move (item));
    return m;
}
