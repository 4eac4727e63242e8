#pragma once

#include "fervaline_ProjectItem.h"
#include "fervaline_ProjectItemIndex.h"
#include "../selection/fervaline_Selectable.h"

namespace fervaline_engine
{

class SearchOperation;

//==============================================================================
/**
    A project: the ".fervaline" file listing the project's items and a few named properties.

    Opening reads only the header, the properties and the item index; each item's record is
    read on first use through a buffered reader that stays open. Any change marks the project
    changed and saves it asynchronously on the message thread: the whole file is written to a
    temporary file in the project's folder and renamed over the old one, which is never deleted
    first.

    Held by counted reference (the project manager's list, items' users). Used from the
    message thread and from background jobs: the item lock guards the index, item loading and
    the readers; the property lock the properties. A project never calls the project manager
    while it holds one of its own locks.
*/
class Project  : public juce::ReferenceCountedObject,
                 public Selectable,
                 private juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Project>;

    /** Opens the file (when it exists) and reads its header and index. */
    explicit Project (const juce::File&);
    ~Project() override;

    //==============================================================================
    bool isValid() const noexcept                  { return projectId != 0; }
    int getProjectId() const noexcept              { return projectId; }
    bool isReadOnly() const noexcept               { return readOnly; }
    juce::File getFile() const;
    juce::File getDirectory() const                { return getFile().getParentDirectory(); }
    int getNumItems() const;

    /** "Project" or "Read-Only Project", translated. */
    juce::String getDescription() override;

    /** True while a change waits to be saved. */
    bool hasChanged() const noexcept               { return changed; }

    //==============================================================================
    /** Writes the file when something changed; true when nothing is left unsaved. */
    bool save();

    /** Writes the whole file format (nothing for an invalid project). */
    void writeToStream (juce::OutputStream&);

    /** Gives the project a fresh number that no known project has. */
    void createNewProjectId();

    /** Loads every item not loaded yet; false when a record could not be read. */
    bool loadAllProjectItems();

    //==============================================================================
    juce::String getName() const;

    /** Keeps 64 characters as the name and names the file after the whole name. */
    void setName (const juce::String&);

    juce::String getProjectDescription() const;
    void setDescription (const juce::String&);

    juce::String getProjectProperty (const juce::String& name) const;
    void setProjectProperty (const juce::String& name, const juce::String& value);

    //==============================================================================
    ProjectItem::Ptr getProjectItemAt (int index);
    int findItemIndex (int itemNumber, int projectNumber) const;
    ProjectItem::Ptr getProjectItemForID (ProjectItemID);
    ProjectItemID getItemIDAt (int index) const;
    juce::Array<ProjectItemID> getAllItemIDs() const;
    juce::Array<int> getAllItemNumbers() const;
    ProjectItem::Ptr getProjectItemForFile (const juce::File&);

    /** A new item for the file, or the existing item of that type for it; nullptr for an
        invalid, read-only or full project. */
    ProjectItem::Ptr createNewItem (const juce::File&, const juce::String& type, const juce::String& name,
                                    const juce::String& description, int category, bool atTop);

    /** An item brought over from another project, its stored path kept as it is; nullptr when
        the path could lead outside the project folder or the item number is taken. */
    ProjectItem::Ptr createItemWithID (const juce::String& storedPath, const juce::String& type, const juce::String& name,
                                       const juce::String& description, int category, ProjectItemID);

    /** Removes the item (and moves its file to the trash when asked); false when the file could
        not be deleted or the project cannot change. */
    bool removeProjectItem (bool deleteSourceFile, ProjectItemID);

    void moveItem (int fromIndex, int toIndex);

    /** The items that no Edit of the project uses. */
    juce::Array<ProjectItemID> findUnusedItems();

    /** The unused items less the Edits: an Edit is a piece of work, not material lying about,
        so "unused files" never offers one for deleting. */
    juce::Array<ProjectItemID> findOrphanedItems();

    /** Re-points every Edit's references from one project number to another. */
    void redirectReferences (int oldProjectNumber, int newProjectNumber);

    /** Saves, then finds the items matching the operation in the file's search index. */
    void searchItems (juce::Array<ProjectItemID>& results, SearchOperation&);

    //==============================================================================
    /** The media folder of a category (created when missing). */
    juce::File getDefaultMediaFolder (int category);

    /** The name of a category's media folder inside the project folder; empty for categories
        whose files lie in the project folder itself (Edits). */
    static juce::String getMediaFolderName (int category);

    /** The categories that have a media folder of their own. */
    static juce::Array<int> getCategoriesWithMediaFolders()     { return { 2, 3, 4, 5, 6, 7, 8 }; }
    void createDefaultMediaFolders();

    /** Moves files inside the project folder into their categories' folders. */
    void sortMediaIntoFolders();

    /** A new empty Edit file and its item "<name> Edit <n>". */
    ProjectItem::Ptr createNewEdit();

    //==============================================================================
    /** Unpacks an Edit archive into this project's folder (asking before overwriting) and
        merges the projects found in it into this one. Message thread. */
    void unpackArchiveIntoProject (const juce::File& archive);

    /** Copies every item of another project file into this one, keeping the item numbers (an item
        whose number is taken here gets a new one, and the merged Edits follow it). */
    void mergeProject (const juce::File& otherProjectFile);

    //==============================================================================
    /** Marks the file as needing a rewrite and saves it soon, on the message thread; the
        project's selection listeners hear of it. */
    void markChanged() override;

    /** Called by an item of this project when its stored path changes (the lookup by file follows). */
    void itemFileChanged (const ProjectItem&);

    /** More items than this never go into one project: the index of such a file is not read. */
    static constexpr int maxItems = 20000;

private:
    //==============================================================================
    using IndexEntry = ProjectItemIndex::Entry;

    juce::File file;
    std::atomic<int> projectId { 0 };           // written while loading or renumbering, read by any thread
    juce::NamedValueSet properties;
    juce::CriticalSection itemLock, propertyLock;   // any thread; the item lock is taken before the property lock
    std::unique_ptr<juce::BufferedInputStream> bufferedReader;
    juce::int64 readerLength = 0;
    ProjectItemIndex index;
    int indexOffset = 0, searchIndexOffset = 0;
    bool readOnly = false;
    std::atomic<bool> changed { false };        // set by any thread that changes the project, cleared by the save

    void load();
    bool openReader();
    void closeReaders();
    bool readProjectHeader (juce::InputStream&);
    bool readIndex (juce::InputStream&);
    bool readsBackAsWritten (const juce::File&) const;
    ProjectItem::Ptr loadItem (IndexEntry&);
    ProjectItem::Ptr findLoadedItem (ProjectItemID) const;
    juce::Array<ProjectItem::Ptr> getAllLoadedItems();
    ProjectItemID createUniqueItemID() const;
    void addEntry (const ProjectItem::Ptr&, bool atTop);

    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Project)
};

} // namespace fervaline_engine
