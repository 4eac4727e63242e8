#pragma once

#include "FilterSubset.h"

class PluginLibrary;

//==============================================================================
/**
    The types a chooser menu offers, by item id: the id is the type's place in this table plus
    one. (Ids made from name hashes could collide, or come out as 0, which reads as dismissed.)
    A slot may hold null: an item that names no type, which chooses nothing.

    Lives while its menu is shown; message thread only.
*/
class PluginMenuTable
{
public:
    /** The id of a new item for the type (which may be null). */
    int add (FilterType*);

    /** The type of a chosen id; null for 0, an unknown id, or an item of no type. */
    FilterType* getTypeForResult (int itemID) const;

    int size() const noexcept                               { return types.size(); }

private:
    juce::Array<FilterType*> types;
};

//==============================================================================
/** The pop-up menu of a folder: a sub-menu per child folder (folder icon), then an item per
    child type with its icon. */
juce::PopupMenu createPluginMenu (const FilterSubset&, PluginMenuTable&);

/** The tag menu: the root's "Plugin Racks" (when it has them), a separator, "Untagged" when some
    entry has no tags, then a sub-menu per tag of the library (underscores shown as spaces, empty
    ones too), each with the library's entries of that tag, disabled ones only with showAll. An
    entry chooses the root's type of its key (by unique name, else by type string). */
juce::PopupMenu createPluginTagMenu (const FilterSubset& root, PluginLibrary&, bool showAll, PluginMenuTable&);

/** The one-item menu of a place that takes only text plug-ins: "Text", id 1, with its icon. */
juce::PopupMenu createTextPluginMenu();
