/*
 * Supplies the rows of a plug-in table and acts on its clicks, sorting, deletion and drags. The
 * rows come from two copied lists: plug-ins first, then blacklisted files, so a row number only
 * means something against the copies last taken by refreshRows. Text cells are painted from
 * getCellText, while the two icon columns get CustomCell components that ask the model for their
 * state as they paint. Enabled state and tags live in the plug-in library and are found by library
 * key, not by row.
 */
#include "PluginTableModel.h"
#include "PluginDragList.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"
#include "../PredefinedGraphics.h"
#include "../SafeImageDecoding.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

#include <map>

namespace
{
    const juce::Identifier disabledProperty ("disabled"), tagsProperty ("tags");

    /** Pictures bigger than this are not read for the call-out (the store writes 512 a side). */
    constexpr juce::int64 maxPictureFileBytes = 64 * 1024 * 1024;
    constexpr int maxPictureSide = 8192, calloutSide = 256;

    // Gives one of two factors: a built-in scale of 1.1 becomes 1.2, and a scale of 1.0 or less
    // becomes 1.0.
    float typefaceScale()
    {
        return LookAndFeelInstances::getBuiltInTypefaceScale() > 1.0f ? 1.2f : 1.0f;
    }

    /** A picture drawn fitted and centred into its bounds. */
    struct PictureView  : public juce::Component
    {
        explicit PictureView (const juce::Image& i)  : image (i)
        {
            // A call-out box takes its size from its content, so the view must have one before it
            // is launched.
            setSize (calloutSide, calloutSide);
        }

        void paint (juce::Graphics& g) override
        {
            g.drawImageWithin (image, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
        }

        // A juce::Image is a counted handle, so this copy shares the pixels and keeps them alive
        // as long as the view.
        juce::Image image;
    };
}

//==============================================================================
PluginTableModel::PluginTableModel (juce::PluginListComponent& listComponent, juce::KnownPluginList& knownList)
    : owner (listComponent), list (knownList)
{
    // Fills the copies at once, so row queries work before the table first asks for the number of
    // rows.
    refreshRows();
}

PluginTableModel::~PluginTableModel() = default;

void PluginTableModel::addColumns (juce::TableHeaderComponent& header)
{
    using H = juce::TableHeaderComponent;
    constexpr int all = H::visible | H::resizable | H::draggable | H::appearsOnColumnMenu | H::sortable;
    // Description and Tags have no sort method in sortOrderChanged, so their headers do not offer
    // sorting.
    constexpr int unsorted = all & ~H::sortable;

    struct Column { int id; const char* title; int width, minimum, maximum, flags; };

    const Column columns[] =
    {
        { imageColumn,        "Image",         40,  40,  40, all },
        { showColumn,         "Show",          40,  40,  40, all },
        { nameColumn,         "Name",         200, 100, 700, all | H::sortedForwards },
        { updatedColumn,      "Updated",       80,  80,  80, all | H::sortedForwards },
        { formatColumn,       "Format",        80,  80,  80, all & ~H::resizable },
        { categoryColumn,     "Category",     100, 100, 200, all },
        { manufacturerColumn, "Manufacturer", 200, 100, 300, all },
        { descriptionColumn,  "Description",   80,  50, 500, unsorted },
        { tagsColumn,         "Tags",         300, 100, 500, unsorted },
    };

    // Column ids must be unique within a header, so the old columns go before these are added.
    header.removeAllColumns();

    for (auto& c : columns)
        header.addColumn (TRANS (c.title), c.id, c.width, c.minimum, c.maximum, c.flags);

    header.setSortColumnId (nameColumn, true);
}

void PluginTableModel::refreshRows()
{
    // Both lists are taken together, because the blacklisted rows are numbered from the end of the
    // plug-in rows. Pointers from getPlugin do not outlive this call.
    types = list.getTypes();
    blacklisted = list.getBlacklistedFiles();
}

bool PluginTableModel::isBlacklistedRow (int row) const noexcept
{
    // With 10 plug-ins and 2 blacklisted files, rows 10 and 11 become 0 and 1 and pass; row 9
    // becomes -1 and row 12 becomes 2, and both fail.
    return juce::isPositiveAndBelow (row - types.size(), blacklisted.size());
}

const juce::PluginDescription* PluginTableModel::getPlugin (int row) const noexcept
{
    // Points into the model's own array, so it is for immediate use and must not be kept across a
    // refresh.
    return isPluginRow (row) ? &types.getReference (row) : nullptr;
}

juce::String PluginTableModel::getLibraryKey (int row) const
{
    if (auto* d = getPlugin (row))
        return PluginLibrary::getPluginLibraryKey (*d);

    return {};
}

juce::String PluginTableModel::formatUpdateTime (juce::Time t)
{
    // A default juce::Time lies in 1970, so a plug-in without an update time shows a blank cell.
    if (t.getYear() <= 2000)
        return {};

    return juce::String (t.getDayOfMonth()) + " " + t.getMonthName (true) + " " + juce::String (t.getYear());
}

juce::String PluginTableModel::getCellText (int row, int columnId) const
{
    // Blacklisted rows are answered first, since they have no description and getPlugin gives null
    // for them.
    if (isBlacklistedRow (row))
    {
        if (columnId == nameColumn)
            return blacklisted[row - types.size()];

        if (columnId == descriptionColumn)
            return TRANS ("Deactivated after failing to initialise correctly");

        return {};
    }

    auto* d = getPlugin (row);

    if (d == nullptr)
        return {};

    switch (columnId)
    {
        case nameColumn:            return d->name;
        case updatedColumn:         return formatUpdateTime (d->lastInfoUpdateTime);
        case formatColumn:          return d->pluginFormatName;
        case categoryColumn:        return d->category.isNotEmpty() ? d->category : juce::String ("-");
        case manufacturerColumn:    return d->manufacturerName;

        case descriptionColumn:
        {
            juce::StringArray parts;

            // The descriptive name is left out when it only repeats the Name column. Name "Echo",
            // descriptive name "Echo Delay" and version "1.2" give "Echo Delay - 1.2"; if both
            // names are "Echo", the cell shows "1.2".
            if (d->descriptiveName != d->name)
                parts.add (d->descriptiveName);

            parts.add (d->version);
            // Without this an empty version would leave a dangling " - " after the name.
            parts.removeEmptyStrings();
            return parts.joinIntoString (" - ");
        }

        case tagsColumn:
            // Stored tags are separated by bars, with underscores for spaces: "warm_pad|bass"
            // shows as "warm pad, bass". A plug-in without a library entry gives an invalid tree,
            // whose properties read as void, so the cell stays empty.
            return library->findPluginState (getLibraryKey (row))[tagsProperty].toString()
                                                                                .replaceCharacter ('_', ' ')
                                                                                .replace ("|", ", ");

        default:                    return {};
    }
}

bool PluginTableModel::isRowEnabled (int row) const
{
    // A blacklisted row counts as not enabled, and the library is not asked about it.
    return isPluginRow (row) && library->isPluginEnabled (getLibraryKey (row));
}

juce::File PluginTableModel::getExistingThumbnail (int row) const
{
    if (auto* d = getPlugin (row))
    {
        auto file = PluginLibrary::getThumbnail (*d);

        if (file != juce::File() && file.existsAsFile())
            return file;
    }

    return {};
}

int PluginTableModel::toggleEnabledOfSelectedRows()
{
    auto& table = getTable();
    const int anchor = table.getLastRowSelected();

    if (! isPluginRow (anchor))
        return 0;

    // One row decides for all, so a mixed selection ends up uniform instead of each row flipping.
    // If the anchor is enabled, another row is enabled and a third is already disabled, the first
    // two are written and the result is 2.
    const bool disable = isRowEnabled (anchor);
    const auto selected = table.getSelectedRows();
    int changed = 0;

    for (int r = 0; r < selected.getNumRanges(); ++r)
    {
        const auto range = selected.getRange (r);

        // Range ends are exclusive. Cutting them at the number of plug-ins leaves out blacklisted
        // rows caught in the selection.
        for (int row = range.getStart(); row < juce::jmin (range.getEnd(), types.size()); ++row)
        {
            auto entry = library->findPluginState (getLibraryKey (row));

            // An entry without the property reads as false, which means enabled. Plug-ins with no
            // library entry are skipped, as there is no tree to write to.
            if (entry.isValid() && (bool) entry[disabledProperty] != disable)
            {
                entry.setProperty (disabledProperty, disable, nullptr);
                ++changed;
            }
        }
    }

    // The Show cells keep no copy of the state, so they must be painted again to show the new
    // ticks.
    if (changed > 0)
        table.repaint();

    return changed;
}

//==============================================================================
int PluginTableModel::getNumRows()
{
    // The copies are renewed before counting, so the count and the cells painted afterwards agree.
    refreshRows();
    return types.size() + blacklisted.size();
}

void PluginTableModel::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (warning.withAlpha (0.8f));
}

void PluginTableModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto text = getCellText (row, columnId);

    // The icon columns have no text and end here; their CustomCell draws them.
    if (text.isEmpty())
        return;

    g.setColour (isBlacklistedRow (row) ? yellow : textColour);
    // A row 20 pixels high gets a font height of 16, or 19.2 with the larger typeface scale.
    g.setFont (0.8f * (float) height * typefaceScale());
    g.drawFittedText (text, 4, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.9f);
}

juce::Component* PluginTableModel::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (isPluginRow (row) && (columnId == showColumn || columnId == imageColumn))
    {
        // The table hands over ownership of the existing component, so it must be either returned
        // for reuse or deleted. The cast gives null for no component, and deleting null does
        // nothing.
        if (auto* cell = dynamic_cast<CustomCell*> (existing))
        {
            cell->setRowAndColumn (row, columnId);
            return cell;
        }

        delete existing;
        return new CustomCell (*this, row, columnId);
    }

    // A cell that now shows text, for instance after the list shrank, must give up its old icon
    // component.
    delete existing;
    return nullptr;
}

namespace
{
    /** The order each known list was last sorted in by a page, so that a page whose list another
        page re-sorted follows that order instead of sorting the list back. Message thread. */
    std::map<const juce::KnownPluginList*, PluginTableModel::SortOrder>& getListSortOrders()
    {
        static std::map<const juce::KnownPluginList*, PluginTableModel::SortOrder> orders;
        return orders;
    }
}

void PluginTableModel::sortOrderChanged (int columnId, bool forwards)
{
    using K = juce::KnownPluginList;

    // The rows are the list's own order (the list component's menus act on list indexes), so
    // pages over one list show one order: the last one a user chose. A page re-sorted because
    // the list changed while its own column stayed as it was takes the list's order into its
    // header; sorting the list back would start the other page again, for ever.
    const SortOrder asked { columnId, forwards };
    // The first lookup creates an entry with column 0, which means nobody has sorted this list
    // yet, so the first page's order is accepted.
    auto& listOrder = getListSortOrders()[&list];

    // Say pages A and B both sort by name and the user picks Format on B. B's request differs from
    // its applied order, so it sorts the list and records Format. When A is then asked for Name
    // again, that equals its applied order but not the list's, so A takes over Format.
    if (asked == appliedOrder && listOrder.columnId != 0 && listOrder != asked)
    {
        appliedOrder = listOrder;
        // The header answers with another call carrying this order; it now matches the list's
        // order, so it passes the test above and sorts the list as it already is.
        getTable().getHeader().setSortColumnId (listOrder.columnId, listOrder.forwards);
        return;
    }

    // Both are recorded before sorting, so a page that hears of the list's change already finds
    // the new order.
    appliedOrder = asked;
    listOrder = asked;

    switch (columnId)
    {
        case nameColumn:            list.sort (K::sortAlphabetically, forwards); break;
        case formatColumn:          list.sort (K::sortByFormat, forwards); break;
        case categoryColumn:        list.sort (K::sortByCategory, forwards); break;
        case manufacturerColumn:    list.sort (K::sortByManufacturer, forwards); break;
        case updatedColumn:         list.sort (K::sortByInfoUpdateTime, forwards); break;
        default:                    break;
    }
}

void PluginTableModel::deleteKeyPressed (int)
{
    owner.removeSelectedPlugins();
}

juce::var PluginTableModel::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    juce::StringArray keys;

    // Runs from the last selected row to the first, so rows 2, 5 and 7 give their keys in the
    // order 7, 5, 2. Blacklisted rows have no key and drop out.
    for (int i = selectedRows.size(); --i >= 0;)
        if (auto key = getLibraryKey (selectedRows[i]); key.isNotEmpty())
            keys.add (key);

    // A void description tells the table not to start a drag.
    if (keys.isEmpty())
        return {};

    return juce::var (new PluginDragList (keys));
}

//==============================================================================
PluginTableModel::CustomCell::CustomCell (PluginTableModel& m, int r, int c)
    : model (m), row (r), columnId (c)
{
}

void PluginTableModel::CustomCell::setRowAndColumn (int newRow, int newColumnId)
{
    // The table refreshes its cells often, so a repaint is asked for only when the cell moves to
    // another row or column.
    if (newRow != row || newColumnId != columnId)
    {
        row = newRow;
        columnId = newColumnId;
        repaint();
    }
}

void PluginTableModel::CustomCell::paint (juce::Graphics& g)
{
    auto& graphics = PredefinedGraphics::getInstance();
    const juce::Path* shape = nullptr;
    float side = 0.0f;
    const auto height = (float) getHeight();

    if (columnId == showColumn && model.isRowEnabled (row))
    {
        shape = &graphics.tickShape;
        // In a cell 20 pixels high the tick is 10.5 pixels a side and the picture icon 14.
        side = 0.75f * 0.7f * height;
    }
    else if (columnId == imageColumn && model.getExistingThumbnail (row) != juce::File())
    {
        shape = &graphics.mediaItemShape;
        side = 0.7f * height;
    }

    // An empty path has no size to scale from, so it is not drawn.
    if (shape == nullptr || shape->isEmpty())
        return;

    const auto area = getLocalBounds().toFloat().withSizeKeepingCentre (side, side);
    g.setColour (isMouseOver() ? juce::Colours::grey.brighter (0.5f) : juce::Colours::grey);
    g.fillPath (*shape, shape->getTransformToScaleToFit (area, true));
}

void PluginTableModel::CustomCell::mouseUp (const juce::MouseEvent& e)
{
    if (columnId == showColumn)
        clickShow (e.mods);
    else if (columnId == imageColumn)
        clickImage();
}

void PluginTableModel::CustomCell::clickShow (const juce::ModifierKeys& mods)
{
    auto& table = model.getTable();

    // A plain click on an unselected row selects it alone and then flips it. If the modifier keys
    // leave several rows selected, the click only extends the selection, and a further click on a
    // selected row flips them all.
    if (! table.isRowSelected (row))
    {
        table.selectRowsBasedOnModifierKeys (row, mods, true);

        if (table.getNumSelectedRows() > 1)
            return;
    }

    model.toggleEnabledOfSelectedRows();
}

std::unique_ptr<juce::Component> PluginTableModel::CustomCell::createPictureView (const juce::File& file)
{
    // The size is checked before loading, so an oversized file is never read into memory; a file
    // of exactly the limit still passes.
    if (! file.existsAsFile() || file.getSize() > maxPictureFileBytes)
        return {};

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return {};

    auto image = SafeImageDecoding::decodePng (data.getData(), data.getSize(), maxPictureSide);

    if (! image.isValid() || image.getWidth() < 1 || image.getHeight() < 1)
        return {};

    return std::make_unique<PictureView> (image);
}

void PluginTableModel::CustomCell::clickImage()
{
    // A missing thumbnail is an empty File, which createPictureView turns into null, so nothing
    // opens. The call-out takes ownership of the view and outlives this call; with no parent
    // component given, its target area is in screen coordinates.
    if (auto view = createPictureView (model.getExistingThumbnail (row)))
        juce::CallOutBox::launchAsynchronously (std::move (view), getScreenBounds(), nullptr);
}
