#pragma once

#include "MediaListComponent.h"

#include <fervaline_engine/project/fervaline_ProjectItem.h>

//==============================================================================
/**
    The hidden root of one of the media list's trees: one FolderItem per category of its list
    (the default set 1, 2, 5, 6, 3, 8 when the list is empty).
*/
class MediaListComponent::RootItem  : public juce::TreeViewItem
{
public:
    RootItem (MediaListComponent&, juce::Array<int> categories);

    /** Whether an item of this category has a folder here (any category when the list is empty). */
    bool acceptsCategory (int category) const;

    /** Deletes every folder with its rows and makes the empty folders again. */
    void rebuildFolders();

    /** The folder of the item's category, else the second folder (or null). */
    FolderItem* findFolderFor (const MediaItem&) const;

    void sortAllFolders();

    static juce::Array<int> getDefaultCategories()      { return { 1, 2, 5, 6, 3, 8 }; }

    bool mightContainSubItems() override                { return true; }
    juce::String getUniqueName() const override         { return "root"; }
    void paintItem (juce::Graphics&, int, int) override {}

private:
    MediaListComponent& list;
    const juce::Array<int> categories;
};

//==============================================================================
/** A category's folder: its name and number of items on a heading row, its items sorted by
    the header's sort column. */
class MediaListComponent::FolderItem  : public juce::TreeViewItem
{
public:
    FolderItem (MediaListComponent&, int category);

    int getCategory() const noexcept                    { return category; }

    /** Inserts the item (which the folder then owns) at its sorted place. */
    void addItemSorted (MediaItem*);

    /** Sorts the rows by the header's sort column, keeping the order of equal rows. */
    void sortItems();

    void refreshAllFileInfo();

    /** The category's folder name, translated. */
    juce::String getCategoryName() const;
    static juce::String getCategoryName (int category);

    juce::Colour getColour() const;

    bool mightContainSubItems() override                { return true; }
    juce::String getUniqueName() const override         { return juce::String (category); }
    int getItemHeight() const override                  { return 18; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void paintOpenCloseButton (juce::Graphics&, const juce::Rectangle<float>& area,
                               juce::Colour backgroundColour, bool isMouseOver) override;

    /** Re-reads the rows' file details no more often than this when rows are added or sorted. */
    static constexpr int refreshOnAddMs = 2 * 60 * 1000, refreshOnSortMs = 5 * 1000;

private:
    MediaListComponent& list;
    const int category;
    juce::Time lastFileInfoRefresh;
};

//==============================================================================
/** One project item's row: a type icon in the margin and one text per visible column (in the
    detailed view, Edit rows and exported audio rows carry a row component instead). */
class MediaListComponent::MediaItem  : public juce::TreeViewItem
{
public:
    class EditRowComponent;
    class ExportedRowComponent;

    MediaItem (MediaListComponent&, bool forDetailedView, fervaline_engine::ProjectItemID);

    fervaline_engine::ProjectItemID getID() const noexcept              { return itemID; }
    fervaline_engine::ProjectItem::Ptr getProjectItem() const noexcept  { return projectItem; }
    bool isForDetailedView() const noexcept                             { return detailed; }
    MediaListComponent& getList() const noexcept                        { return list; }

    /** Reads the file's times and size again (an Edit's creation time from its file's outer element). */
    void refreshFileInfo();

    juce::String getColumnText (int columnID) const;
    juce::String getTypeName() const;
    juce::Path getIcon() const;
    juce::File getPreviewFileForEdit() const;

    juce::Time getCreated() const noexcept      { return created; }
    juce::Time getModified() const noexcept     { return modified; }
    juce::int64 getSize() const noexcept        { return size; }

    bool mightContainSubItems() override        { return false; }
    juce::String getUniqueName() const override { return itemID.toString(); }
    int getItemHeight() const override;

    /** Edit rows of the detailed view get an EditRowComponent; exported audio rows an
        ExportedRowComponent while online mastering is offered; others none. */
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;

private:
    MediaListComponent& list;
    const fervaline_engine::ProjectItemID itemID;
    const fervaline_engine::ProjectItem::Ptr projectItem;
    const bool detailed;
    juce::Time created, modified;
    juce::int64 size = -1;
    juce::String previewFilePath;
    bool hasPreview = false;
};

//==============================================================================
/** The rows' order: the header's sort column (the last sorted one) and direction, ties broken
    by the names in natural order; rows without an item first, whatever the direction. */
class MediaItemComparator
{
public:
    explicit MediaItemComparator (const juce::TableHeaderComponent&);
    MediaItemComparator (int sortColumnID, int direction);

    int compareElements (juce::TreeViewItem*, juce::TreeViewItem*) const;
    int compareElements (const MediaListComponent::MediaItem&, const MediaListComponent::MediaItem&) const;

    int getSortColumnID() const noexcept    { return sortColumnID; }
    int getDirection() const noexcept       { return direction; }

private:
    int sortColumnID = 0, direction = 1;
};

//==============================================================================
/** "??" for an unset time; "Today 09:05" within the last day, "Mon 21:40" within six days,
    "03 Mar 11:00" earlier this year, "03 Mar 2015 11:00" before (and for future times). */
juce::String formatMediaDate (juce::Time, juce::Time now = juce::Time::getCurrentTime());

/** "1 item", "3 items" (translated; a translation may move the number). */
juce::String getItemCountText (int numItems);

/** The colour of a row's texts by the item's type (selected rows in the selected-text colour). */
juce::Colour getMediaItemTextColour (const fervaline_engine::ProjectItem*, bool selected);

/** The column IDs of the media list's header. */
namespace MediaListColumns
{
    enum
    {
        name = 1, description = 2, project = 3, type = 4, created = 5, modified = 6, size = 7, length = 8
    };
}
