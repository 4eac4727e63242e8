/*
 * Gives the search table its loop, preset and plug-in behaviour on top of the base model, which
 * holds the sections and runs the search. Searching, sorting, measuring and painting all ask
 * getColumnProperty() which property a column reads, and it sends a loop's name column to the file
 * path. Clicks and Return become listener calls, a right-click becomes a menu whose choice is
 * applied to the selected items, and a drag becomes a description chosen by the first selected
 * item. Sorting reorders the base's result arrays in place, so it lasts until the next refresh
 * rebuilds them.
 */
#include "SearchPanelModel.h"
#include "AudioFileList.h"

#include "misc/ApplicationHelpers.h"
#include "misc/OpenWithSystemHandler.h"
#include "projects/PresetFiles.h"
#include "projects/TrackPresets.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/PredefinedGraphics.h"
#include "ui/edit/FilePreviewSet.h"
#include "ui/edit/StripWindow.h"
#include "ui/plugins/NewPluginDragSource.h"
#include "ui/tags/TagDialogueBox.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_FileDragList.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

#include <algorithm>
#include <vector>

namespace IDs = fervaline_engine::IDs;

namespace
{
    // Built once, because making an Identifier from text looks it up in a shared string pool,
    // while comparing two of them is a pointer comparison.
    const juce::Identifier pathProperty ("path"), tagsProperty ("tags"), iconProperty ("icon"),
                           formatProperty ("format"), idStringProperty ("idString");

    // These are column ids, which are positions in the table that createColumns() builds. Moving
    // an entry there means changing these and the range check in sortOrderChanged().
    constexpr int iconColumn = 1, nameColumn = 2, formatColumn = 3;
}

// matchesText is static, so it can be handed to the base before this object is constructed.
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
    // Asks getKindName() for each kind, so the names are spelled in one place. A name that belongs
    // to none of them ends at -1, not at the loop fallback.
    for (int kind : { loopKind, presetKind, pluginKind })
        if (name == getKindName (kind))
            return kind;

    return -1;
}

juce::Array<SearchableTableModel::Column> SearchPanelModel::createColumns()
{
    struct Entry { int flags, width; const char* title; const char* property; };
    // The position of an entry is its column id: the id is taken from columns.size() before the
    // entry is added, giving 0 for "id" up to 7 for "idString". The base search looks at the
    // property of each column, so an entry here also makes its property searchable, whether or not
    // the table shows the column.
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

    // The string has to outlive start, which points into its text. For "/Loops/Kick 01.wav" the
    // last slash is at index 6, so start moves 7 characters on; "kick" is then found at 0 and
    // "loops" is not found. Without a slash lastIndexOfChar() gives -1 and start stays at the
    // beginning.
    const auto value = item.getProperty (property).toString();
    auto start = value.getCharPointer();

    // The file name is looked at in place: a search visits every loop, and a copy of each
    // name would cost more than the comparison.
    if (property == pathProperty)
        start += value.lastIndexOfChar ('/') + 1;

    return juce::CharacterFunctions::indexOfIgnoreCase (start, text.getCharPointer()) >= 0;
}

int SearchPanelModel::getSectionKind (int index) const
{
    // An index out of range gives an invalid tree, which has no type and so falls through to the
    // loop kind.
    return getKindOfLibrary (getSectionTree (index));
}

int SearchPanelModel::findSectionOfKind (int kind) const
{
    for (int i = getNumSections(); --i >= 0;)
        if (getSectionKind (i) == kind)
            return i;

    return -1;
}

// The base search calls this virtual too, so the redirect applies to matching as well as to cells:
// matchesText() and getCellText() recognise a loop's name column by receiving pathProperty.
juce::Identifier SearchPanelModel::getColumnProperty (const juce::Identifier& itemType, int columnId) const
{
    auto property = SearchableTableModel::getColumnProperty (itemType, columnId);

    if (itemType == IDs::LOOP && property == IDs::name)
        return pathProperty;

    return property;
}

// Asks the disk about a loop's file each time its name is painted or measured, so a file that
// disappears shows as missing at the next paint. A path on another item type is returned as
// stored.
juce::String SearchPanelModel::getCellText (const juce::ValueTree& item, const juce::Identifier& property)
{
    const auto value = item.getProperty (property).toString();

    if (property == pathProperty && item.hasType (IDs::LOOP))
    {
        const juce::File file (value);
        return value.isNotEmpty() && file.existsAsFile() ? file.getFileName()
                                                         : "< " + TRANS ("File missing") + " >";
    }

    // Tags are stored joined by bars, with underscores for spaces: "drum_kit|dry" is shown as
    // "drum kit, dry".
    if (property == tagsProperty)
        return value.replaceCharacter ('_', ' ').replace ("|", ", ");

    return value;
}

void SearchPanelModel::setEditWindow (StripWindow* window)
{
    editWindow = window;
}

// The window is held through a SafePointer, which turns null when the component is deleted.
// Callers have to handle null, as getDragSourceDescription() does by dragging the rows' own files.
StripWindow* SearchPanelModel::getEditWindow() const noexcept
{
    return dynamic_cast<StripWindow*> (editWindow.getComponent());
}

juce::Path SearchPanelModel::getItemIcon (const juce::ValueTree& item)
{
    const auto& graphics = PredefinedGraphics::getInstance();

    if (item.hasType (IDs::LOOP))
    {
        const auto path = item[pathProperty].toString();
        const juce::File file (path);

        // exists() is true for folders too, so a folder gets past this test and receives its own
        // shape below.
        if (path.isEmpty() || ! file.exists())
            return {};

        if (file.isDirectory())
            return graphics.folderShape;

        return file.hasFileExtension ("mid;rmi;rmid;midi") ? graphics.fileListMidiShape : graphics.fileListAudioShape;
    }

    if (item.hasType (IDs::PRESET))
    {
        switch (TrackPresets::getPresetContentKind (item))
        {
            case TrackPresets::ContentKind::track:  return graphics.trackPresetShape;
            case TrackPresets::ContentKind::clip:   return graphics.clipPresetShape;
            default:                                return graphics.presetShape;
        }
    }

    if (item.hasType (IDs::PLUGIN))
    {
        const auto format = item[formatProperty].toString();

        // LV2 stands in for VST on this platform, so its plug-ins take the VST shape.
        switch (format == "LV2" ? PluginFormatIcon::vst : getPluginFormatIconKind (format, FormatNameMatch::exact))
        {
            case PluginFormatIcon::audioUnit:   return graphics.auFormatShape;
            case PluginFormatIcon::vst3:        return graphics.vst3FormatShape;
            case PluginFormatIcon::vst:         return graphics.vstFormatShape;
            case PluginFormatIcon::internal:    return graphics.builtInFormatShape;
            case PluginFormatIcon::none:        break;
        }
    }

    // Reached for a plug-in format without a shape and for item types that have no icon, an
    // invalid tree among them.
    return {};
}

// A tree without an absolute path is dropped before a File is made from it. That covers the
// invalid trees which header rows leave in a selection.
juce::Array<juce::File> SearchPanelModel::getFilesForTrees (const juce::Array<juce::ValueTree>& trees)
{
    juce::Array<juce::File> files;

    for (auto& tree : trees)
        if (const auto path = tree[pathProperty].toString(); juce::File::isAbsolutePath (path))
            files.add (juce::File (path));

    // The filter works on a selection of indices, so a range from 0 up to, but not including,
    // files.size() offers it the whole list.
    juce::SparseSet<int> all;
    all.addRange ({ 0, files.size() });
    return AudioFileList::filterDraggableFiles (files, all);
}

//==============================================================================
void SearchPanelModel::sortOrderChanged (int columnId, bool forwards)
{
    for (int i = getNumSections(); --i >= 0;)
    {
        auto& results = getSection (i)->results;

        // The first result is read below, so an empty section has to be skipped here.
        if (results.isEmpty())
            continue;

        const auto type = results.getReference (0).getType();
        auto column = columnId;

        // Sorting by column 1 reads column 3 for plug-ins and column 2 for the rest.
        if (column == iconColumn)
            column = type == IDs::PLUGIN ? formatColumn : nameColumn;

        const auto property = getColumnProperty (type, column);

        // An unknown column has no property in any section, so the whole sort ends here. The range
        // check below concerns known columns: ids 0 and 7 have properties but leave the order
        // alone.
        if (property.isNull())
            return;

        if (columnId < 1 || columnId > 6)
            continue;

        const int direction = forwards ? 1 : -1;

        // Each value is read once, not once per comparison.
        std::vector<std::pair<juce::String, juce::ValueTree>> keyed;
        // The keys are the stored values, not the text a cell shows, so sorting does not touch the
        // disk. A ValueTree refers to shared data, so moving the pairs about does not copy the
        // items.
        keyed.reserve ((size_t) results.size());

        for (auto& item : results)
            keyed.emplace_back (item[property].toString(), item);

        // Multiplying by direction swaps unequal values only; equal ones compare as 0 either way,
        // so the stable sort keeps their previous order in both directions. Forwards, "Loop 2"
        // comes before "Loop 10", because compareNatural() reads runs of digits as numbers.
        std::stable_sort (keyed.begin(), keyed.end(), [direction] (const auto& a, const auto& b)
        {
            return direction * a.first.compareNatural (b.first) < 0;
        });

        for (size_t n = 0; n < keyed.size(); ++n)
            results.setUnchecked ((int) n, keyed[n].second);
    }
}

// Closed sections are measured as well, so opening one needs no wider column. A widest text of
// 61.2 gives 62 + 8 = 70, and a table without results gives 8.
int SearchPanelModel::getColumnAutoSizeWidth (int columnId)
{
    if (columnId == iconColumn)
        return 0;

    float widest = 0.0f;

    for (int i = 0; i < getNumSections(); ++i)
        for (auto& item : getSection (i)->results)
            widest = juce::jmax (widest, font.getStringWidthFloat (getCellText (item, getColumnProperty (item.getType(), columnId))));

    return (int) std::ceil (widest) + 8;
}

//==============================================================================
void SearchPanelModel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    // A header row has index -1 and is drawn whole from here, since paintCell() draws nothing on
    // it. An item row gets a background only while it is selected.
    const auto [section, index] = getSectionAndIndexForRow (row);

    if (section < 0)
        return;

    if (index < 0)
        paintHeaderRow (g, section, width, height, selected);
    else if (selected)
        fillHighlightBox (g, { width, height }, mediaListHighlight);
}

void SearchPanelModel::fillHighlightBox (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    // Without this look and feel the box becomes a plain filled rectangle, so a highlight still
    // shows.
    if (auto* looks = FervalineLookAndFeel::getFor (nullptr))
    {
        looks->drawListRowBox (g, area, colour);
        return;
    }

    g.setColour (colour);
    g.fillRect (area);
}

void SearchPanelModel::paintHeaderRow (juce::Graphics& g, int section, int width, int height, bool selected)
{
    // Indexed by kind, so the order has to follow the Kind enum. getSectionKind() gives 0, 1 or 2
    // whatever the tree, which keeps the index in range.
    static const char* const titles[] = { "Loops", "Presets", "Plugins" };

    const auto colour = mediaListHeading.withMultipliedAlpha (selected ? 0.7f : 1.0f);
    fillHighlightBox (g, { width, height }, colour);

    auto area = juce::Rectangle<int> (width, height);
    // A square as wide as the row is high is cut off the left, and the title uses what remains. A
    // row 20 high gives a box of 16 by 16 at (2, 2). cellClicked() takes the same square, margin
    // included, as the place that opens and closes the section, so the two have to change
    // together.
    const auto box = area.removeFromLeft (height).reduced (2).toFloat();

    // Painting does not create the look-and-feel instances. While there are none the header
    // appears without its box, though a click there still works.
    if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* looks = instances->getRoles().treeviewLookAndFeel)
            looks->drawTreeviewPlusMinusBox (g, box, containerBackground.overlaidWith (colour), getSection (section)->open, false);

    // The text has to contrast with the blend that is seen, so the heading colour, which is more
    // transparent when selected, is first laid over the container background.
    g.setColour (contrastingTextColour (containerBackground.overlaidWith (colour), 0.9f));
    g.setFont (font);
    g.drawText (TRANS (titles[getSectionKind (section)]), area.reduced (2), juce::Justification::centredLeft, true);
}

void SearchPanelModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    const auto item = getTreeForRow (row);

    if (! item.isValid())
        return;

    const auto property = getColumnProperty (item.getType(), columnId);
    const auto colour = selected ? selectedRowText : textColour;

    // The icon is fitted into a square of the row's height with its proportions kept, whatever the
    // column's width. Returning here even without an icon keeps the raw property from being drawn
    // as text.
    if (property == iconProperty)
    {
        const auto icon = getItemIcon (item);

        if (! icon.isEmpty())
        {
            g.setColour (colour.withMultipliedAlpha (0.6f));
            g.fillPath (icon, icon.getTransformToScaleToFit (juce::Rectangle<float> ((float) height, (float) height).reduced (2.0f), true));
        }

        return;
    }

    const auto text = getCellText (item, property);

    if (text.isEmpty())
        return;

    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (width, height).reduced (2), juce::Justification::centredLeft, true);
}

void SearchPanelModel::cellClicked (int row, int, const juce::MouseEvent& e)
{
    const auto [section, index] = getSectionAndIndexForRow (row);

    if (index >= 0 && e.mods.isPopupMenu())
    {
        // The event may come from the table itself or from a component inside it, so both are
        // tried. The table's selection decides what the menu acts on.
        auto* table = dynamic_cast<juce::TableListBox*> (e.eventComponent);

        if (table == nullptr && e.eventComponent != nullptr)
            table = e.eventComponent->findParentComponentOfClass<juce::TableListBox>();

        juce::Array<juce::ValueTree> items;

        if (table != nullptr)
            for (auto& item : getSelectedTrees (table->getSelectedRows()))
                if (item.isValid())
                    items.add (item);

        // With no table, or no item among the selected rows, the menu acts on the clicked row,
        // which is an item because index is not negative.
        if (items.isEmpty())
            items.add (getTreeForRow (row));

        showItemMenu (items);
        return;
    }

    if (index >= 0)
    {
        callListenersInReverse ([&] (Listener& l) { l.searchItemChosen (*this, row); });
        return;
    }

    // Only the open/closed box at the left of a header row acts.
    if (section >= 0 && e.x < e.eventComponent->getHeight())
    {
        // Opening or closing leaves the results as they are but changes getNumRows(); the refresh
        // sends the change message. It neither adds nor removes sections, so the reference stays
        // valid.
        auto& s = *getSection (section);
        s.open = ! s.open;
        refresh();
    }
}

void SearchPanelModel::returnKeyPressed (int row)
{
    // A header row gives an invalid tree, so Return on it is ignored.
    if (getTreeForRow (row).isValid())
        callListenersInReverse ([&] (Listener& l) { l.searchItemChosen (*this, row); });
}

//==============================================================================
juce::Array<juce::ValueTree> SearchPanelModel::getSelectedTrees (const juce::SparseSet<int>& rows) const
{
    juce::Array<juce::ValueTree> trees;

    // A SparseSet is in ascending order, so when its first row lies past the end the others do
    // too. After this test the result has one entry per row, in step with the selection.
    if (rows.isEmpty() || getSectionAndIndexForRow (rows[0]).first < 0)
        return trees;

    for (int i = 0; i < rows.size(); ++i)
        trees.add (getTreeForRow (rows[i]));

    return trees;
}

juce::var SearchPanelModel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // The items are collected before the listeners are told, so a listener that changes the search
    // does not change which items are dragged.
    const auto trees = getSelectedTrees (rows);
    callListenersInReverse ([this] (Listener& l) { l.searchDragStarted (*this); });

    // The first row decides the kind of drag. With a header row at the top of the selection this
    // tree is invalid and nothing is dragged, even if items follow.
    const auto first = trees.isEmpty() ? juce::ValueTree() : trees.getFirst();

    if (first.hasType (IDs::LOOP))
    {
        // Selected previews are deselected and playing ones stopped before the files are handed
        // over. Shift matters only in this block, because the other panels are reached through the
        // window.
        if (auto* window = getEditWindow())
        {
            auto& selection = window->getSelectionManager();

            if (! selection.getSelectedObjectsOf<FilePreviewSet>().isEmpty())
                selection.deselectAll();

            window->stopPreviewsInPanels();

            if (juce::ModifierKeys::getCurrentModifiers().isShiftDown())
                return fervaline_engine::FileDragList::toVar (window->getSelectedFilesInPanels(), 1);
        }

        return fervaline_engine::FileDragList::toVar (getFilesForTrees (trees), 0);
    }

    // The library's own item: whoever takes the drop makes a copy with fresh ids.
    if (first.hasType (IDs::PRESET))
        return juce::var (new fervaline_engine::ReferenceCountedValueTree (first));

    // As with presets, one item is carried however many rows are selected: the first.
    if (first.hasType (IDs::PLUGIN))
        return createNewPluginDragDescription (first[idStringProperty].toString());

    return {};
}

//==============================================================================
juce::PopupMenu SearchPanelModel::createItemMenu (const juce::Array<juce::ValueTree>& items)
{
    // The first item decides which commands appear, while the number of items picks the wording of
    // the delete entry. An empty list gets the tag entry alone.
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

    // Zero means that no entry was chosen, which is why the entry ids start at 1.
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

        // The type is tested again because this method is public and can be called with an entry
        // that createItemMenu() would not have offered for these items.
        case editPresetEntry:
            if (first.hasType (IDs::PRESET))
                juce::SharedResourcePointer<PresetLibrary>()->editPresetDetails (first);
            break;

        case deletePresetsEntry:
        {
            juce::Array<juce::ValueTree> presets;

            // Other item types in a mixed selection are left out of the removal. If no preset
            // remains, no question is asked.
            for (auto& item : items)
                if (item.hasType (IDs::PRESET))
                    presets.add (item);

            if (presets.isEmpty())
                break;

            // The number goes in after translation, in place of 123, so a translation can put it
            // wherever its grammar needs. Three items give "the 3 selected presets".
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
            // The temporary shared pointer lives until the call ends, which keeps the library
            // alive while importPreset() uses it.
            PresetFiles::importPreset (*juce::SharedResourcePointer<PresetLibrary>());
            break;

        default:
            break;
    }
}
