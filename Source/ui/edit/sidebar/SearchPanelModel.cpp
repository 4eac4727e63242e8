#include "SearchPanelModel.h"

#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"

#include <fervaline_engine/utilities/fervaline_Identifiers.h>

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

    // Only the open/closed box at the left of a header row acts.
    if (section >= 0 && index < 0 && e.x < e.eventComponent->getHeight())
    {
        auto& s = *getSection (section);
        s.open = ! s.open;
        refresh();
    }
}
