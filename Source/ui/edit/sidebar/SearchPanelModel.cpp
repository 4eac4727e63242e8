#include "SearchPanelModel.h"

#include "misc/OpenWithSystemHandler.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/tags/TagDialogueBox.h"
#include "projects/PresetFiles.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

namespace IDs = fervaline_engine::IDs;

namespace
{
    const juce::Identifier pathProperty ("path"), tagsProperty ("tags");

    juce::String fileNameOf (const juce::String& path)
    {
        return path.fromLastOccurrenceOf ("/", false, false);
    }
}

SearchPanelModel::SearchPanelModel()  : SearchableTableModel (matchesText) {}
SearchPanelModel::~SearchPanelModel() = default;

//==============================================================================
int SearchPanelModel::getKindOfLibrary (const juce::ValueTree& libraryTree)
{
    if (libraryTree.hasType (IDs::PRESETS))     return presetKind;
    if (libraryTree.hasType (IDs::PLUGINS))     return pluginKind;
    return loopKind;
}

juce::String SearchPanelModel::getKindName (int kind)
{
    switch (kind)
    {
        case presetKind:    return "preset";
        case pluginKind:    return "plugin";
        default:            return "loop";
    }
}

int SearchPanelModel::getKindForName (const juce::String& name)
{
    for (int kind : { loopKind, presetKind, pluginKind })
        if (name == getKindName (kind))
            return kind;

    return -1;
}

juce::Array<SearchableTableModel::Column> SearchPanelModel::createColumns()
{
    struct Entry { int flags, width; const char* title; const char* property; };
    static const Entry entries[] = { { 31, 50,  "id",           "id" },
                                     { 21, 20,  "",             "icon" },
                                     { 31, 180, "Name",         "name" },
                                     { 30, 80,  "Format",       "format" },
                                     { 31, 180, "Tags",         "tags" },
                                     { 31, 100, "Category",     "category" },
                                     { 31, 180, "Manufacturer", "manufacturer" },
                                     { 0,  180, "",             "idString" } };

    juce::Array<Column> columns;

    for (const auto& e : entries)
    {
        const juce::String title (e.title);
        // The id column lives in the model only; its title stays as it is.
        columns.add ({ columns.size(), e.flags, e.width, columns.isEmpty() || title.isEmpty() ? title : TRANS (title),
                       juce::Identifier (e.property) });
    }

    return columns;
}

bool SearchPanelModel::matchesText (const juce::ValueTree& item, const juce::Identifier& property, const juce::String& text)
{
    if (text.isEmpty())
        return true;

    auto value = item.getProperty (property).toString();

    if (property == pathProperty)
        value = fileNameOf (value);

    return value.containsIgnoreCase (text);
}

int SearchPanelModel::getSectionKind (int index) const
{
    return getKindOfLibrary (getSectionTree (index));
}

int SearchPanelModel::findSectionOfKind (int kind) const
{
    for (int i = getNumSections(); --i >= 0;)
        if (getSectionKind (i) == kind)
            return i;

    return -1;
}

juce::Identifier SearchPanelModel::getColumnProperty (const juce::Identifier& itemType, int columnId) const
{
    auto property = SearchableTableModel::getColumnProperty (itemType, columnId);

    if (itemType == IDs::LOOP && property == IDs::name)
        return pathProperty;

    return property;
}

juce::String SearchPanelModel::getCellText (const juce::ValueTree& item, const juce::Identifier& property)
{
    const auto value = item.getProperty (property).toString();

    if (property == pathProperty && item.hasType (IDs::LOOP))
    {
        const juce::File file (value);
        return value.isNotEmpty() && file.existsAsFile() ? file.getFileName()
                                                         : "< " + TRANS ("File missing") + " >";
    }

    if (property == tagsProperty)
        return value.replaceCharacter ('_', ' ').replace ("|", ", ");

    return value;
}

//==============================================================================
void SearchPanelModel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    const auto [section, index] = getSectionAndIndexForRow (row);

    if (section < 0)
        return;

    if (index < 0)
        paintHeaderRow (g, section, width, height, selected);
    else if (selected)
        g.fillAll (mediaListHighlight);
}

void SearchPanelModel::paintHeaderRow (juce::Graphics& g, int section, int width, int height, bool selected)
{
    static const char* const titles[] = { "Loops", "Presets", "Plugins" };

    const auto colour = mediaListHeading.withMultipliedAlpha (selected ? 0.7f : 1.0f);
    g.setColour (colour);
    g.fillRect (0, 0, width, height);

    auto area = juce::Rectangle<int> (width, height);
    const auto box = area.removeFromLeft (height).reduced (2).toFloat();

    if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* looks = instances->getRoles().treeviewLookAndFeel)
            looks->drawTreeviewPlusMinusBox (g, box, colour, getSection (section)->open, false);

    g.setColour (contrastingTextColour (colour, 0.9f));
    g.setFont (font);
    g.drawText (TRANS (titles[getSectionKind (section)]), area.reduced (2), juce::Justification::centredLeft, true);
}

void SearchPanelModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    const auto item = getTreeForRow (row);

    if (! item.isValid())
        return;

    const auto text = getCellText (item, getColumnProperty (item.getType(), columnId));

    if (text.isEmpty())
        return;

    g.setColour (selected ? selectedRowText : textColour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (width, height).reduced (2), juce::Justification::centredLeft, true);
}

void SearchPanelModel::cellClicked (int row, int, const juce::MouseEvent& e)
{
    const auto [section, index] = getSectionAndIndexForRow (row);

    if (index >= 0 && e.mods.isPopupMenu())
    {
        auto* table = dynamic_cast<juce::TableListBox*> (e.eventComponent);

        if (table == nullptr && e.eventComponent != nullptr)
            table = e.eventComponent->findParentComponentOfClass<juce::TableListBox>();

        juce::Array<juce::ValueTree> items;

        if (table != nullptr)
            for (auto& item : getSelectedTrees (table->getSelectedRows()))
                if (item.isValid())
                    items.add (item);

        if (items.isEmpty())
            items.add (getTreeForRow (row));

        showItemMenu (items);
        return;
    }

    // Only the open/closed box at the left of a header row acts.
    if (section >= 0 && index < 0 && e.x < e.eventComponent->getHeight())
    {
        auto& s = *getSection (section);
        s.open = ! s.open;
        refresh();
    }
}

//==============================================================================
juce::Array<juce::ValueTree> SearchPanelModel::getSelectedTrees (const juce::SparseSet<int>& rows) const
{
    juce::Array<juce::ValueTree> trees;

    if (rows.isEmpty() || getSectionAndIndexForRow (rows[0]).first < 0)
        return trees;

    for (int i = 0; i < rows.size(); ++i)
        trees.add (getTreeForRow (rows[i]));

    return trees;
}

juce::var SearchPanelModel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    const auto trees = getSelectedTrees (rows);
    callListenersInReverse ([this] (Listener& l) { l.searchDragStarted (*this); });

    const auto first = trees.isEmpty() ? juce::ValueTree() : trees.getFirst();

    // The library's own item: whoever takes the drop makes a copy with fresh ids.
    if (first.hasType (IDs::PRESET))
        return juce::var (new fervaline_engine::ReferenceCountedValueTree (first));

    return {};
}

//==============================================================================
juce::PopupMenu SearchPanelModel::createItemMenu (const juce::Array<juce::ValueTree>& items)
{
    juce::PopupMenu menu;
    menu.addItem (setTagsEntry, TRANS ("Set Tags") + "...");

    const auto first = items.isEmpty() ? juce::ValueTree() : items.getFirst();

    if (first.hasType (IDs::LOOP))
    {
        const auto path = first[pathProperty].toString();

        if (path.isNotEmpty() && juce::File (path).exists())
            menu.addItem (showFolderEntry, TRANS ("Open the folder containing this file") + "...");
    }

    if (first.hasType (IDs::PRESET))
    {
        menu.addItem (editPresetEntry, TRANS ("Edit Preset"));
        menu.addItem (deletePresetsEntry, items.size() == 1 ? TRANS ("Delete Preset") : TRANS ("Delete Presets"));
        menu.addItem (exportPresetEntry, TRANS ("Export Preset"));
        menu.addItem (importPresetEntry, TRANS ("Import Preset"));
    }

    return menu;
}

void SearchPanelModel::showItemMenu (const juce::Array<juce::ValueTree>& items)
{
    const int entry = fervaline_engine::ApplicationServices::get().showMenu (createItemMenu (items));

    if (entry != 0)
        applyItemMenuChoice (entry, items);
}

void SearchPanelModel::applyItemMenuChoice (int entry, const juce::Array<juce::ValueTree>& items)
{
    const auto first = items.isEmpty() ? juce::ValueTree() : items.getFirst();
    auto& services = fervaline_engine::ApplicationServices::get();

    switch (entry)
    {
        case setTagsEntry:
            showTagDialogue (items);
            break;

        case showFolderEntry:
            revealWithSystemHandler (juce::File (first[pathProperty].toString()));
            break;

        case editPresetEntry:
            if (first.hasType (IDs::PRESET))
                juce::SharedResourcePointer<PresetLibrary>()->editPresetDetails (first);
            break;

        case deletePresetsEntry:
        {
            juce::Array<juce::ValueTree> presets;

            for (auto& item : items)
                if (item.hasType (IDs::PRESET))
                    presets.add (item);

            if (presets.isEmpty())
                break;

            const auto question = items.size() == 1
                ? TRANS ("Are you sure you want to remove the selected preset from all projects?")
                : TRANS ("Are you sure you want to remove the 123 selected presets from all projects?").replace ("123", juce::String (items.size()));

            if (services.showOkCancelBox (TRANS ("Confirm Preset Deletion?"), question + " " + TRANS ("Note that this is not undoable!"),
                                          TRANS ("Delete"), TRANS ("Cancel")))
                juce::SharedResourcePointer<PresetLibrary>()->removeItems (presets);

            break;
        }

        case exportPresetEntry:
            PresetFiles::exportPreset (first);
            break;

        case importPresetEntry:
            PresetFiles::importPreset (*juce::SharedResourcePointer<PresetLibrary>());
            break;

        default:
            break;
    }
}
