/*
 * Builds the media list as a tree of three levels, roots holding category folders and folders
 * holding one row per project item, and paints, sorts and handles clicks on those rows. A row
 * reads its file's dates, size and preview path when it is made and keeps them; row heights,
 * column texts and sorting use the kept values until the next refresh. Folders start such a
 * refresh when a row is added or the rows are sorted and enough time has passed since the last
 * one. Sorting takes its column and direction from the list's header, so the folders must be
 * sorted again after the header changes. Selecting a row only schedules the list's selection
 * update, which reads the outcome later.
 */
#include "MediaListItems.h"
#include "MediaPreviewComponent.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeelMethods.h"
#include "../PredefinedGraphics.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

using fervaline_engine::ProjectItem;
using fervaline_engine::ProjectManager;

namespace
{
    // Null when the item is not in a tree yet, or when the tree's look-and-feel does not implement
    // these methods; callers need a fallback for both.
    FervalineLookAndFeelMethods* findMethods (juce::TreeViewItem& item)
    {
        auto* view = item.getOwnerView();
        return view != nullptr ? dynamic_cast<FervalineLookAndFeelMethods*> (&view->getLookAndFeel()) : nullptr;
    }

    void drawColouredBox (juce::TreeViewItem& item, juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
    {
        if (auto* methods = findMethods (item))
            methods->drawListRowBox (g, area, colour);
        else
            g.setColour (colour), g.fillRect (area);
    }

    // Goes by the file extension, not the project item's type, because it decides whether the file
    // is parsed as XML.
    bool isEditFile (const juce::File& f)   { return f.hasFileExtension (".fervalineedit;.fvlnedit"); }

    constexpr int typeColumn = MediaListColumns::type;
}

//==============================================================================
MediaListComponent::RootItem::RootItem (MediaListComponent& l, juce::Array<int> c)
    : list (l), categories (std::move (c))
{
    setLinesDrawnForSubItems (false);
    setOpen (true);
}

// An empty category list means no restriction, so such a root takes every category.
bool MediaListComponent::RootItem::acceptsCategory (int category) const
{
    return categories.isEmpty() || categories.contains (category);
}

// Deletes the old folders together with their rows, so no pointer to either may be kept across
// this call. The new folders are empty until rows are added again.
void MediaListComponent::RootItem::rebuildFolders()
{
    clearSubItems();

    for (auto category : categories.isEmpty() ? getDefaultCategories() : categories)
        addSubItem (new FolderItem (list, category));
}

// Looks for the folder of the item's category; a row without a project item counts as category 0.
// If no folder matches, the second one is used, and the result is null when the root has fewer
// than two folders.
MediaListComponent::FolderItem* MediaListComponent::RootItem::findFolderFor (const MediaItem& item) const
{
    auto category = item.getProjectItem() != nullptr ? item.getProjectItem()->getCategory() : 0;

    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* folder = dynamic_cast<FolderItem*> (getSubItem (i)); folder != nullptr && folder->getCategory() == category)
            return folder;

    return dynamic_cast<FolderItem*> (getSubItem (1));
}

void MediaListComponent::RootItem::sortAllFolders()
{
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* folder = dynamic_cast<FolderItem*> (getSubItem (i)))
            folder->sortItems();

    // Sorting may have refreshed the file details, and a preview that appeared or vanished changes
    // a row's height, so the tree has to lay itself out again.
    treeHasChanged();

    if (auto* view = getOwnerView())
        view->repaint();
}

//==============================================================================
MediaListComponent::FolderItem::FolderItem (MediaListComponent& l, int c)
    : list (l), category (c)
{
    setLinesDrawnForSubItems (false);
    setDrawsInLeftMargin (true);
    setOpen (true);
}

juce::String MediaListComponent::FolderItem::getCategoryName (int category)
{
    switch (category)
    {
        case 0:  return TRANS ("None");
        case 1:  return TRANS ("Edits");
        case 2:  return TRANS ("Recorded Audio");
        case 3:  return TRANS ("Exported Audio/MIDI");
        case 4:  return TRANS ("Archived");
        case 5:  return TRANS ("Imported Audio/MIDI");
        case 6:  return TRANS ("Rendered Audio/MIDI");
        case 7:  return TRANS ("Frozen");
        case 8:  return TRANS ("Movies");
        default: return {};
    }
}

juce::String MediaListComponent::FolderItem::getCategoryName() const
{
    return getCategoryName (category);
}

juce::Colour MediaListComponent::FolderItem::getColour() const
{
    // The selected state is shown by a see-through heading colour. Painting therefore blends it
    // over the background before choosing a text or button colour.
    return mediaListHeading.withMultipliedAlpha (isSelected() ? 0.7f : 1.0f);
}

void MediaListComponent::FolderItem::refreshAllFileInfo()
{
    lastFileInfoRefresh = juce::Time::getCurrentTime();

    for (int i = getNumSubItems(); --i >= 0;)
        if (auto* row = dynamic_cast<MediaItem*> (getSubItem (i)))
            row->refreshFileInfo();
}

// Inserts the row at its sorted place, which is right only while the folder's rows are already in
// the header's current order. The folder then owns the row.
void MediaListComponent::FolderItem::addItemSorted (MediaItem* item)
{
    // Reading file details touches the disk for each row, so a long run of additions repeats it
    // only after the interval. The new row is up to date in any case, as its constructor has just
    // read its own file.
    if (juce::Time::getCurrentTime() > lastFileInfoRefresh + juce::RelativeTime::milliseconds (refreshOnAddMs))
        refreshAllFileInfo();

    MediaItemComparator comparator (list.getHeader());
    addSubItemSorted (comparator, item);
}

void MediaListComponent::FolderItem::sortItems()
{
    if (juce::Time::getCurrentTime() > lastFileInfoRefresh + juce::RelativeTime::milliseconds (refreshOnSortMs))
        refreshAllFileInfo();

    MediaItemComparator comparator (list.getHeader());

    // The toolkit's sort of sub-items is not stable: the rows are taken out, sorted and put back.
    std::vector<MediaItem*> rows;

    while (getNumSubItems() > 0)
    {
        rows.push_back (dynamic_cast<MediaItem*> (getSubItem (getNumSubItems() - 1)));
        // False keeps the row alive: until it is added back below, only this vector refers to it,
        // so nothing may return early in between.
        removeSubItem (getNumSubItems() - 1, false);
    }

    // The rows were taken from the end, so A B C arrived as C B A. Turning them round restores the
    // old order, which the stable sort then keeps for rows that compare equal.
    std::reverse (rows.begin(), rows.end());
    std::stable_sort (rows.begin(), rows.end(), [&] (MediaItem* a, MediaItem* b) { return comparator.compareElements (*a, *b) < 0; });

    for (auto* row : rows)
        addSubItem (row);
}

void MediaListComponent::FolderItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto colour = getColour();
    // The box starts 16 pixels left of the item, which works because the constructor allows
    // drawing in the left margin.
    drawColouredBox (*this, g, { -16, 0, width + 16, height }, colour);

    g.setColour (contrastingTextColour (background.overlaidWith (colour), 0.9f));
    g.setFont (list.getItemFont());
    g.drawText (getCategoryName(), juce::Rectangle<int> (width, height).reduced (2, 0), juce::Justification::centredLeft, true);
    g.drawText (getItemCountText (getNumSubItems()), juce::Rectangle<int> (width, height).reduced (4, 0),
                juce::Justification::centredRight, true);
}

void MediaListComponent::FolderItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area,
                                                           juce::Colour, bool isMouseOver)
{
    if (auto* view = getOwnerView())
        view->getLookAndFeel().drawTreeviewPlusMinusBox (g, area, background.overlaidWith (getColour()),
                                                         isOpen(), isMouseOver);
}

//==============================================================================
MediaListComponent::MediaItem::MediaItem (MediaListComponent& l, bool forDetailedView, fervaline_engine::ProjectItemID id)
    : list (l), itemID (id),
      projectItem ([id] { auto* m = ProjectManager::getInstanceWithoutCreating(); return m != nullptr ? m->getProjectItem (id) : nullptr; }()),
      detailed (forDetailedView)
{
    setLinesDrawnForSubItems (false);
    setDrawsInLeftMargin (true);
    refreshFileInfo();
}

void MediaListComponent::MediaItem::refreshFileInfo()
{
    auto file = projectItem != nullptr ? projectItem->getSourceFile() : juce::File();

    if (file == juce::File() || ! file.existsAsFile())
    {
        created = modified = juce::Time();
        size = -1;
        previewFilePath = {};
        hasPreview = false;
        return;
    }

    created = file.getCreationTime();
    previewFilePath = {};
    hasPreview = false;

    if (isEditFile (file))
    {
        // Only the outer element: an Edit's creation time is one of its attributes.
        juce::String error;

        // The attribute holds milliseconds and replaces the file system's creation time, which can
        // change when the file is copied. If the file cannot be parsed or lacks the attribute, the
        // file's own time stays.
        if (auto outer = fervaline_engine::OutsideXml::parseOuterElement (file, error); outer != nullptr && outer->hasAttribute ("creationTime"))
            created = juce::Time (outer->getStringAttribute ("creationTime").getLargeIntValue());

        auto preview = projectItem->getPreviewFile();
        previewFilePath = preview.getFullPathName();
        hasPreview = preview != juce::File() && preview.existsAsFile();
    }

    modified = file.getLastModificationTime();
    // A size below 0 is reserved for a missing file, so the size of an existing one is kept at 0
    // or more.
    size = juce::jmax ((juce::int64) 0, file.getSize());
}

juce::String MediaListComponent::MediaItem::getTypeName() const
{
    return projectItem != nullptr ? projectItem->getType() : juce::String();
}

juce::File MediaListComponent::MediaItem::getPreviewFileForEdit() const
{
    return hasPreview && getTypeName() == "edit" ? juce::File (previewFilePath) : juce::File();
}

// Dates and size come from the last refresh, while name, description, type and length are asked of
// the project item on each call.
juce::String MediaListComponent::MediaItem::getColumnText (int columnID) const
{
    if (projectItem == nullptr)
        return {};

    switch (columnID)
    {
        case MediaListColumns::name:         return projectItem->getName();
        // Only the first line fits in a row. An empty description has no lines, and the array then
        // returns an empty string for index 0.
        case MediaListColumns::description:  return juce::StringArray::fromLines (projectItem->getItemDescription())[0];
        case MediaListColumns::project:
        {
            auto* manager = ProjectManager::getInstanceWithoutCreating();
            auto owner = manager != nullptr ? manager->getProject (itemID.getProjectNumber()) : nullptr;
            return owner != nullptr ? owner->getName() : juce::String();
        }
        case MediaListColumns::type:         return projectItem->getType();
        case MediaListColumns::created:      return formatMediaDate (created);
        case MediaListColumns::modified:     return formatMediaDate (modified);
        case MediaListColumns::size:         return size < 0 ? "??" : juce::File::descriptionOfSizeInBytes (size);
        case MediaListColumns::length:
            return juce::RelativeTime (projectItem->getLength()).getDescription (TRANS ("0 secs"));
        default:                             return {};
    }
}

juce::Path MediaListComponent::MediaItem::getIcon() const
{
    auto& graphics = PredefinedGraphics::getInstance();
    auto type = getTypeName();

    if (type == "edit")                     return graphics.mediaItemShape;
    if (type == "wave" || type == "video")  return graphics.fileListAudioShape;
    if (type == "midi")                     return graphics.fileListMidiShape;

    return {};
}

// Only Edit rows of the detailed view are taller than 18 pixels: 60 with a preview, 36 without.
// The value depends on the last file refresh, not on the disk at the time of the call.
int MediaListComponent::MediaItem::getItemHeight() const
{
    if (! detailed || getTypeName() != "edit")
        return 18;

    return hasPreview ? 60 : 36;
}

void MediaListComponent::MediaItem::paintItem (juce::Graphics& g, int width, int height)
{
    const bool selected = isSelected();

    if (selected)
        drawColouredBox (*this, g, { -32, 0, width + 32, height }, mediaListHighlight);

    const int m = juce::jmin (height, 18);
    auto icon = getIcon();

    if (! icon.isEmpty() && ! g.getClipBounds().isEmpty())
    {
        g.setColour (selected ? selectedRowText : textColour);
        // With m = 18 the icon box runs from x = -30 to 6, and from -27 to 3 after the margin of
        // 3. The icon is scaled into it with its proportions kept.
        g.fillPath (icon, icon.getTransformToScaleToFit (juce::Rectangle<int> (-30, 0, 2 * m, m).reduced (3).toFloat(), true));
    }

    // An Edit row of the detailed view draws its texts in its row component.
    if (detailed && getTypeName() == "edit")
        return;

    const int textHeight = height;
    auto colour = getMediaItemTextColour (projectItem.get(), selected);
    auto& header = list.getHeader();
    const int n = header.getNumColumns (true);
    const int typeIndex = header.getIndexOfColumnId (typeColumn, true);
    // Width of the type column, or 0 while that column is hidden, in which case the detailed view
    // shifts nothing.
    const int tw = typeIndex >= 0 ? header.getColumnPosition (typeIndex).getWidth() : 0;

    for (int j = 0; j < n; ++j)
    {
        const int id = header.getColumnIdOfIndex (j, true);

        if (detailed && id == typeColumn)
            continue;

        auto col = header.getColumnPosition (j);
        // Keeps text clear of the icon, which ends at 2 * 18 - 30 = 6: a column from 0 to 100
        // starts at 6 and is 94 wide. The width cannot go negative, even for a column that ends
        // before that point.
        int x = juce::jmax (col.getX(), 2 * m - 30);
        const int cw = juce::jmax (x, col.getRight()) - x;

        if (detailed)
            x -= tw;

        // Tints every second visible column. The index also counts a skipped type column, so the
        // tint follows the header's columns.
        if ((j & 1) != 0)
        {
            g.setColour (colour.withAlpha (0.06f));
            g.fillRect (x, 0, cw, height);
        }

        g.setColour (colour);
        g.setFont (list.getItemFont());
        g.drawFittedText (getColumnText (id), juce::Rectangle<int> (x, 0, cw, textHeight).reduced (2, 0),
                          juce::Justification::centredLeft, 1, 0.85f);
    }
}

void MediaListComponent::MediaItem::itemDoubleClicked (const juce::MouseEvent&)
{
    auto* manager = ProjectManager::getInstanceWithoutCreating();
    // Looks the item up afresh by ID instead of using the kept pointer, so double-clicking a row
    // whose item has left its project does nothing.
    auto item = manager != nullptr ? manager->getProjectItem (itemID) : nullptr;

    if (item == nullptr)
        return;

    auto type = item->getType();

    // Audio and MIDI play in the item panel's preview row.
    if (type == "wave" || type == "midi")
    {
        if (auto& rows = MediaPreviewComponent::getActivePreviews(); ! rows.empty())
            rows.front()->startPlaying();

        return;
    }

    auto* window = MainWindow::findMainWindowOf (&list);

    // The list may not be inside a main window at this moment; the active or first one is used
    // then.
    if (window == nullptr)
        if (auto* windows = WindowManager::getInstance())
            window = windows->getActiveOrFirstMainWindow();

    if (window != nullptr)
        if (auto* content = window->getContent())
            content->openEdit (item);
}

void MediaListComponent::MediaItem::itemSelectionChanged (bool)
{
    // The list is changing the selection itself, and reacting here would schedule another update
    // for its own change.
    if (list.isUpdatingSelection())
        return;

    // Without the command key a click starts a new selection, so rows selected in the other panels
    // are cleared; with it, the selection can span panels. The row's parent is its folder and the
    // folder's parent is the root.
    if (! juce::ModifierKeys::currentModifiers.isCommandDown())
        list.deselectInOtherTrees (dynamic_cast<RootItem*> (getParentItem() != nullptr ? getParentItem()->getParentItem() : nullptr));

    // Each call restarts the timer, so a burst of changes, as when a range is selected, ends in
    // one update.
    list.scheduleSelectionUpdate (50);
}

juce::var MediaListComponent::MediaItem::getDragSourceDescription()
{
    // A description that is not void lets the tree start a drag. The text is the same for each
    // row, so it does not tell which items are dragged.
    return MediaListComponent::dragDescription;
}

//==============================================================================
MediaItemComparator::MediaItemComparator (int column, int dir)
    : sortColumnID (column), direction (dir)
{
}

// Copies the header's sort state at this moment; with no sorted column (ID 0) the default column
// and direction stay.
MediaItemComparator::MediaItemComparator (const juce::TableHeaderComponent& header)
{
    // The header keeps one sorted column at most.
    if (auto id = header.getSortColumnId(); id != 0)
    {
        sortColumnID = id;
        direction = header.isSortedForwards() ? 1 : -1;
    }
}

// The overload the tree's sorted insertion calls. Items that are not media rows come first,
// whatever the direction: null against a row gives -1, a row against null 1, two nulls 0.
int MediaItemComparator::compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b) const
{
    auto* ma = dynamic_cast<MediaListComponent::MediaItem*> (a);
    auto* mb = dynamic_cast<MediaListComponent::MediaItem*> (b);

    if (ma == nullptr || mb == nullptr)
        return (ma == nullptr ? -1 : 0) + (mb == nullptr ? 1 : 0);

    return compareElements (*ma, *mb);
}

int MediaItemComparator::compareElements (const MediaListComponent::MediaItem& a, const MediaListComponent::MediaItem& b) const
{
    auto* ia = a.getProjectItem().get();
    auto* ib = b.getProjectItem().get();

    // Rows without a project item return before the direction is applied, so they stay at the top
    // in both sort directions.
    if (ia == nullptr)  return ib != nullptr ? -1 : 0;
    if (ib == nullptr)  return 1;

    auto sign = [] (auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    int r = 0;

    switch (sortColumnID)
    {
        case MediaListColumns::description:
            r = ia->getItemDescription().compareNatural (ib->getItemDescription());
            break;
        case MediaListColumns::project:
            r = a.getColumnText (MediaListColumns::project).compareNatural (b.getColumnText (MediaListColumns::project));
            break;
        case MediaListColumns::type:        r = ia->getType().compare (ib->getType()); break;
        case MediaListColumns::created:     r = sign (a.getCreated(), b.getCreated()); break;
        case MediaListColumns::modified:    r = sign (a.getModified(), b.getModified()); break;
        case MediaListColumns::size:        r = sign (a.getSize(), b.getSize()); break;
        case MediaListColumns::length:      r = sign (ia->getLength(), ib->getLength()); break;
        default:                            break;
    }

    // Equal values, and the name column, which has no case above, are ordered by name. The
    // direction applies to this step too, so a descending sort also reverses names within equal
    // values.
    if (r == 0)
        r = ia->getName().compareNatural (ib->getName());

    return juce::jlimit (-1, 1, r) * direction;
}

//==============================================================================
juce::String formatMediaDate (juce::Time t, juce::Time now)
{
    if (t.toMilliseconds() == 0)
        return "??";

    // Negative for a time in the future, which therefore skips both short forms and gets the full
    // date.
    const double days = (now - t).inDays();

    // Less than a day ago is not enough: at 10:00, a file from 23:00 the evening before is 11
    // hours old but has another day of the month, so it gets the weekday form.
    if (days > 0.0 && days < 1.0 && t.getDayOfMonth() == now.getDayOfMonth())
        return TRANS ("Today") + " " + t.formatted ("%H:%M");

    if (days > 0.0 && days < 6.0)
        return t.formatted ("%a %H:%M");

    // From six days on a weekday name could be mistaken for a more recent one, so the date is
    // shown, with the year only if it differs from the current one.
    return t.formatted (t.getYear() == now.getYear() ? "%d %b %H:%M" : "%d %b %Y %H:%M");
}

juce::String getItemCountText (int n)
{
    if (n == 1)
        return TRANS ("1 item").replace ("1", juce::String (n));

    // The number replaces a placeholder inside the translated phrase, so a translation must keep
    // the digits 123 but may place them anywhere. Zero also takes this form: "0 items".
    return TRANS ("123 items").replace ("123", juce::String (n));
}

juce::Colour getMediaItemTextColour (const ProjectItem* item, bool selected)
{
    // Tested before the null check, so a selected row without a project item still gets the colour
    // that suits the highlight.
    if (selected)
        return selectedRowText;

    if (item == nullptr)
        return juce::Colours::black;

    auto type = item->getType();

    // The four type colours of the scheme are all its normal text colour.
    if (type == "wave" || type == "edit" || type == "midi" || type == "video")
        return textColour;

    return juce::Colours::black;
}
