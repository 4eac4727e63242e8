/*
 * Builds and searches the tree of the plug-in chooser. Rack presets, rack types and plug-in
 * settings are first gathered into Sources; the root constructor then adds built-in types, racks
 * and known plug-ins, handing each item over to its parent folder. Rack identifiers carry
 * positions, so the name lists must keep the order of the library and the Edit. Lookups walk the
 * finished tree and return pointers to items it still owns.
 */
#include "FilterSubset.h"
#include "BuiltInPluginTypes.h"
#include "FilterTreeComponent.h"
#include "PluginChooserSettings.h"

#include "projects/LibraryManager.h"
#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    juce::PluginDescription makeDescription (const juce::String& name, const juce::String& identifier)
    {
        juce::PluginDescription d;
        d.name = name;
        d.fileOrIdentifier = identifier;
        return d;
    }
}

FilterSubset::Sources FilterSubset::Sources::fromProgram (Edit& edit)
{
    Sources s;

    juce::SharedResourcePointer<LibraryManager> libraries;
    auto& presets = libraries->getPresetLibrary();

    for (int i = 0, n = presets.getNumPresets ("rack"); i < n; ++i)
        s.rackPresetNames.add (presets.getPresetNameAt ("rack", i));

    auto racks = edit.getRackList().getState();

    // A rack without a name still gets an entry, because the position in this list becomes the
    // number in its RACK__ identifier.
    for (int i = 0; i < racks.getNumChildren(); ++i)
        s.rackTypeNames.add (racks.getChild (i)[IDs::name].toString());

    juce::SharedResourcePointer<PluginLibrary> pluginLibrary;
    s.disabledKeys = pluginLibrary->getDisabledPlugins();
    s.showAllPlugins = PluginChooserSettings::showsAllPlugins();

    for (auto& d : FilterManager::getInstance()->getKnownPluginList().getTypes())
        if (d.name.contains ("Melodyne"))
            s.melodynePlugins.add (d);

    return s;
}

//==============================================================================
FilterSubset::FilterSubset (const juce::String& folderName)  : name (folderName) {}

FilterSubset::FilterSubset (Edit& edit, const juce::KnownPluginList::PluginTree& tree, int kind)
    : FilterSubset (Sources::fromProgram (edit), tree, kind)
{
}

FilterSubset::FilterSubset (const Sources& sources, const juce::KnownPluginList::PluginTree& tree, int kind)
    : name ("Plugins")
{
    auto builtIns = std::make_unique<FilterSubset> (TRANS ("Fervaline Plugins"));
    // Every kind but 0 leaves out the Sampler, yet kind does not filter the known list's tree;
    // removeInstrumentsFromTree is what prunes one.
    builtIns->addBuiltInTypes (kind != 0);
    addSubItem (builtIns.release());

    if (kind == 0)
    {
        auto racks = std::make_unique<FilterSubset> (TRANS ("Plugin Racks"));
        auto fromPreset = std::make_unique<FilterSubset> (TRANS ("New from preset"));

        juce::OwnedArray<FilterType> presets;

        // The number is fixed before sorting, so it still gives the preset's place in the library:
        // the third preset keeps rackpreset::2 wherever it ends up in the menu.
        for (int i = 0; i < sources.rackPresetNames.size(); ++i)
            presets.add (new FilterType (makeDescription (sources.rackPresetNames[i], "rackpreset::" + juce::String (i)), "rack", false));

        // Sorted as text, so that preset 10 comes before preset 2.
        std::stable_sort (presets.begin(), presets.end(), [] (FilterType* a, FilterType* b)
                          { return a->getUniqueName().compareIgnoreCase (b->getUniqueName()) < 0; });

        // removeAndReturn gives up ownership without deleting, so each item has one owner at a
        // time, first the array and then the folder.
        while (! presets.isEmpty())
            fromPreset->addSubItem (presets.removeAndReturn (0));

        racks->addSubItem (fromPreset.release());
        racks->addSubItem (new FilterType (makeDescription (TRANS ("Create New Empty Rack"), "rackpreset::-1"), "rack", false));

        for (int i = 0; i < sources.rackTypeNames.size(); ++i)
            racks->addSubItem (new FilterType (makeDescription (sources.rackTypeNames[i], "RACK__" + juce::String (i)), "rack", false));

        addSubItem (racks.release());
    }

    // Plug-ins hidden by the format rule stay hidden even when the user asks for all plug-ins;
    // only the disabled ones come back.
    auto hidden = getHiddenMelodyneKeys (sources.melodynePlugins);

    if (! sources.showAllPlugins)
        hidden.addArray (sources.disabledKeys);

    addPluginTree (tree, hidden);
}

void FilterSubset::addBuiltInTypes (bool effectsOnly)
{
    int number = 0;

    for (auto& row : BuiltInPluginTypes::getRows())
    {
        if (effectsOnly && juce::String (row.type) == BuiltInPluginTypes::samplerType)
            continue;

        // Numbers count the items added, not the table rows: "insert" is 20_fvlnbuiltin in the
        // full list but 19_fvlnbuiltin without the Sampler. An identifier therefore depends on the
        // kind of chooser, while row.type is the same in both.
        auto d = makeDescription (TRANS (row.displayName), juce::String (++number) + "_fvlnbuiltin");
        d.isInstrument = row.isInstrument;
        addSubItem (new FilterType (d, row.type, false));
    }
}

void FilterSubset::addPluginTree (const juce::KnownPluginList::PluginTree& tree, const juce::StringArray& hiddenKeys)
{
    for (auto* folder : tree.subFolders)
    {
        auto sub = std::make_unique<FilterSubset> (folder->folder);
        sub->addPluginTree (*folder, hiddenKeys);

        // Hiding plug-ins can empty a folder at any depth. Its contents are added first, so an
        // empty one is known here and is deleted together with sub.
        if (sub->getNumSubItems() > 0)
            addSubItem (sub.release());
    }

    for (auto& d : tree.plugins)
        if (! hiddenKeys.contains (PluginLibrary::getPluginLibraryKey (d)))
            addSubItem (new FilterType (d, "vst", true));
}

juce::StringArray FilterSubset::getHiddenMelodyneKeys (const juce::Array<juce::PluginDescription>& melodyne)
{
    juce::StringArray hidden;

    if (melodyne.size() < 2)
        return hidden;

    bool anyVST3 = false;

    for (auto& d : melodyne)
        anyVST3 = anyVST3 || d.pluginFormatName.equalsIgnoreCase ("VST3");

    // With a VST and a VST3 copy the VST key is returned; with two VST copies nothing is, so this
    // rule alone never picks every copy.
    if (anyVST3)
        for (auto& d : melodyne)
            if (! d.pluginFormatName.equalsIgnoreCase ("VST3"))
                hidden.add (PluginLibrary::getPluginLibraryKey (d));

    return hidden;
}

//==============================================================================
void FilterSubset::collectTypes (juce::Array<FilterType*>& types) const
{
    // Two passes put folders first even if the items were added in another order. Types are
    // appended; the array is not cleared.
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* folder = dynamic_cast<FilterSubset*> (getSubItem (i)))
            folder->collectTypes (types);

    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* type = dynamic_cast<FilterType*> (getSubItem (i)))
            types.add (type);
}

FilterType* FilterSubset::findTypeForUniqueName (const juce::String& uniqueName) const
{
    juce::Array<FilterType*> types;
    collectTypes (types);

    for (auto* t : types)
        if (t->getUniqueName() == uniqueName)
            return t;

    return nullptr;
}

FilterType* FilterSubset::findTypeForTypeString (const juce::String& typeString) const
{
    juce::Array<FilterType*> types;
    collectTypes (types);

    // Many items share a type string: known plug-ins are all added as "vst" and rack items as
    // "rack", so for these the result is merely the first one in the tree.
    for (auto* t : types)
        if (t->type == typeString)
            return t;

    return nullptr;
}

juce::String FilterSubset::describe() const
{
    juce::String s;
    describeInto (s, {});
    return s;
}

void FilterSubset::describeInto (juce::String& s, const juce::String& indent) const
{
    for (int i = 0; i < getNumSubItems(); ++i)
    {
        if (auto* folder = dynamic_cast<FilterSubset*> (getSubItem (i)))
        {
            s << indent << folder->name << " >\n";
            folder->describeInto (s, indent + "  ");
        }
        else if (auto* t = dynamic_cast<FilterType*> (getSubItem (i)))
        {
            s << indent << t->description.name << " [" << t->type << ", " << t->description.fileOrIdentifier << "]\n";
        }
    }
}

std::unique_ptr<juce::Component> FilterSubset::createItemComponent()
{
    return std::make_unique<FilterTreeComponent> (nullptr, name);
}

//==============================================================================
int countAllSubItems (juce::TreeViewItem& item)
{
    // Folders count as well as what they hold, but the item itself does not: a root with one
    // folder of three types gives 4. FilterPopup compares this count with its limit of 50.
    int count = 0;

    for (int i = 0; i < item.getNumSubItems(); ++i)
        count += 1 + countAllSubItems (*item.getSubItem (i));

    return count;
}

void removeInstrumentsFromTree (juce::KnownPluginList::PluginTree& tree)
{
    // Running backwards keeps the remaining indices right when a folder is removed.
    for (int i = tree.subFolders.size(); --i >= 0;)
    {
        auto* folder = tree.subFolders.getUnchecked (i);
        removeInstrumentsFromTree (*folder);

        // The call above has already taken out the folder's instruments, so a folder whose
        // plug-ins were all instruments is empty by now.
        if (folder->plugins.isEmpty())
            tree.subFolders.remove (i);
    }

    tree.plugins.removeIf ([] (const juce::PluginDescription& d) { return d.isInstrument; });
}
