/*
 * Keeps a project as one binary file of properties, item records, an item index and a search
 * index. Loading reads just the header and item index; loadItem fetches a record through the
 * shared buffered reader when the item is first wanted. Changes go through markChanged, which
 * queues an asynchronous save, and save writes a temporary file, reads it back and swaps it in.
 * itemLock covers the index and reader, propertyLock the properties; where both are held, itemLock
 * is taken first. Project number 0 marks a project that did not load, and save and the methods
 * that add or remove items refuse it.
 */
#include "fervaline_Project.h"
#include "../selection/fervaline_Clipboard.h"
#include "fervaline_ProjectManager.h"
#include "fervaline_ProjectHost.h"
#include "fervaline_ProjectFiles.h"
#include "fervaline_ProjectSearchIndex.h"
#include "fervaline_SearchOperation.h"
#include "../utilities/fervaline_CrashTracer.h"
#include "../utilities/fervaline_OutsideText.h"
#include "../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    constexpr int readBufferSize = 16384;
    constexpr int writeBufferSize = 32768;
    // The reader and setProjectProperty share this limit and the next, so that a property accepted
    // in memory can also be read back.
    constexpr int maxProperties = 10000;
    constexpr int maxPropertyValueBytes = 1024 * 1024;
    constexpr int maxNameLength = 64;
    constexpr int maxDescriptionLength = 512;

    void logError (const juce::File& f, const juce::String& message)
    {
        // The call must be qualified: name lookup would otherwise stop at this two-argument
        // function and not reach the one in the enclosing namespace.
        fervaline_engine::logError (f.getFullPathName() + ": " + message);
    }
}

//==============================================================================
Project::Project (const juce::File& f)  : file (f)
{
    load();
}

Project::~Project()
{
    notifyListenersOfDeletion();
    // Saving has to come before the index is cleared, since writeToStream writes what the index
    // holds. The pending update is cancelled afterwards because its callback would run on a
    // destroyed object.
    save();
    cancelPendingUpdate();

    const juce::ScopedLock sl (itemLock);
    index.clear();
    closeReaders();
}

juce::File Project::getFile() const
{
    const juce::ScopedLock sl (itemLock);
    return file;
}

int Project::getNumItems() const
{
    const juce::ScopedLock sl (itemLock);
    return index.size();
}

juce::String Project::getDescription()
{
    return readOnly ? TRANS ("Read-Only Project") : TRANS ("Project");
}

//==============================================================================
bool Project::openReader()
{
    if (bufferedReader != nullptr)
        return true;

    if (! file.existsAsFile() || file.getSize() <= 0)
        return false;

    auto fileReader = std::make_unique<juce::FileInputStream> (file);

    if (! fileReader->openedOk())
        return false;

    // The length is kept as the bound for later offset checks, and has to be read before release()
    // hands the stream to the buffered reader.
    readerLength = fileReader->getTotalLength();
    bufferedReader = std::make_unique<juce::BufferedInputStream> (fileReader.release(), readBufferSize, true);
    return true;
}

void Project::closeReaders()
{
    bufferedReader.reset();
}

void Project::load()
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (itemLock);

    // A folder at this path counts as read-only too, so save never tries to replace it.
    readOnly = (file.existsAsFile() && isFileReadOnly (file)) || file.isDirectory();
    projectId = 0;

    if (openReader())
    {
        auto& in = *bufferedReader;

        if (! (readProjectHeader (in) && readIndex (in)))
        {
            // A failed header or index leaves no half-read state: the list is empty, the reader is
            // closed, and the number 0 makes save return early, so the file on disk is not
            // overwritten.
            index.clear();
            projectId = 0;
            closeReaders();
        }
    }

    changed = false;
}

bool Project::readProjectHeader (juce::InputStream& in)
{
    index.clear();

    char magic[4] = {};

    if (in.read (magic, 4) != 4 || std::memcmp (magic, "FP01", 4) != 0)
    {
        logError (file, "not a project file");
        return false;
    }

    const auto total = readerLength;

    // The fixed header takes 20 bytes: 4 for the magic and 4 for each of the four integers read
    // next.
    if (total < 20)
    {
        logError (file, "the project header is cut short");
        return false;
    }

    auto number = in.readInt();
    indexOffset = in.readInt();
    searchIndexOffset = in.readInt();
    auto numProperties = in.readInt();

    if (numProperties < 0 || numProperties > maxProperties)
    {
        logError (file, "claims " + juce::String (numProperties) + " properties");
        return false;
    }

    {
        const juce::ScopedLock pl (propertyLock);
        properties.clear();

        for (int i = 0; i < numProperties; ++i)
        {
            auto name = OutsideText::readString (in);

            if (total - in.getPosition() < 4)
            {
                logError (file, "the properties are cut short");
                return false;
            }

            auto len = in.readInt();

            // The length is checked against the bytes left before anything is allocated for it. It
            // includes the terminating null, so "abc" is stored with length 4 and an empty value
            // with length 1; anything below 1 is therefore damage.
            if (len < 1 || len > maxPropertyValueBytes || len > total - in.getPosition())
            {
                logError (file, "property " + name.quoted() + " claims " + juce::String (len) + " bytes");
                return false;
            }

            juce::MemoryBlock value;
            in.readIntoMemoryBlock (value, len);
            auto text = OutsideText::fromBytes (value.getData(), value.getSize());

            if (name.isNotEmpty())
                properties.set (juce::Identifier (name), text);
        }
    }

    if (indexOffset < 1 || searchIndexOffset <= 0)
        return false;

    // Each offset must leave room for at least one 4-byte integer, so in a 100-byte file the
    // largest accepted offset is 96.
    if ((juce::int64) indexOffset > total - 4 || (juce::int64) searchIndexOffset > total - 4)
    {
        logError (file, "the index lies beyond the end of the file");
        return false;
    }

    // The number is set only once the whole header has passed, so each early return above leaves
    // it at the 0 that load put there.
    projectId = number;
    return true;
}

bool Project::readIndex (juce::InputStream& in)
{
    in.setPosition (juce::jmax (0, indexOffset));
    auto count = in.readInt();
    const auto total = readerLength;

    if (count < 0)
    {
        logError (file, "the item index claims " + juce::String (count) + " items");
        return false;
    }

    // Such a project opens without its items; writing it would drop them all, so it stays read-only.
    if (count >= maxItems)
    {
        logError (file, "lists " + juce::String (count) + " items; opened read-only without them");
        readOnly = true;
        return true;
    }

    // An index entry is two 4-byte integers, so 100 items need 800 bytes after the count. The
    // 64-bit product can't overflow, and the check runs before storage is reserved for the count.
    if ((juce::int64) count * 8 > total - in.getPosition())
    {
        logError (file, "the item index is cut short");
        return false;
    }

    index.ensureStorageAllocated (count);

    for (int i = 0; i < count; ++i)
    {
        IndexEntry e;
        e.itemNumber = in.readInt();
        e.recordOffset = in.readInt();

        // Damaged entries are skipped one by one and don't fail the whole project. Number 0 and
        // offsets below 1 are passed over silently; an offset past the end is logged.
        if (e.recordOffset >= 1 && e.itemNumber != 0)
        {
            if (e.recordOffset >= total)
                logError (file, "item " + juce::String::toHexString (e.itemNumber) + " points beyond the end of the file");
            else
                index.add (e, false);
        }
    }

    return true;
}

// Returns the item cached in the entry, or reads it from its record and caches it there. The
// caller must hold itemLock, because this moves the position of the shared reader and changes the
// entry. A null result is not remembered, so the next call tries the file again.
ProjectItem::Ptr Project::loadItem (IndexEntry& e)
{
    if (e.item != nullptr)
        return e.item;

    if (e.recordOffset <= 0 || ! openReader())
        return {};

    auto& in = *bufferedReader;

    if (e.recordOffset >= readerLength || ! in.setPosition (e.recordOffset))
        return {};

    e.item = ProjectItem::readFromStream (ProjectItemID (e.itemNumber, projectId), in, readerLength);

    if (e.item == nullptr)
        logError (file, "the record of item " + juce::String::toHexString (e.itemNumber) + " is cut short");

    return e.item;
}

bool Project::loadAllProjectItems()
{
    const juce::ScopedLock sl (itemLock);

    // Stops at the first item that can't be read; readsBackAsWritten relies on this to test each
    // record of a new file.
    for (auto* e : index)
        if (loadItem (*e) == nullptr)
            return false;

    return true;
}

//==============================================================================
bool Project::save()
{
    FERVALINE_CRASH_TRACER

    if (projectId == 0 || readOnly)
        return false;

    // Nothing to write counts as success, whereas a project that did not load or is read-only
    // gives false above.
    if (! changed)
        return true;

    const juce::ScopedLock sl (itemLock);

    if (file.exists() && isFileReadOnly (file))
    {
        logError (file, "the project file is read-only; not saved");
        return false;
    }

    // An item that cannot be read any more has no record to write: it is dropped with a note,
    // so that the new index never points at a record the new file lacks. When the file itself
    // cannot be read, nothing is written at all.
    bool anyUnread = false;

    // Items not yet used are still only in the old file, and writeToStream writes loaded items
    // only, so all of them have to be brought into memory before that file is replaced.
    for (auto* e : index)
        if (e->item == nullptr && loadItem (*e) == nullptr)
            anyUnread = true;

    if (anyUnread && file.existsAsFile() && ! openReader())
    {
        logError (file, "the project file can't be read back; not saved");
        return false;
    }

    // The temporary file goes in the project's own folder, since a rename can be atomic only
    // within one volume.
    auto temp = getDirectory().getNonexistentChildFile ("temp", ".tmp", true);
    bool written = false;

    {
        juce::FileOutputStream out (temp, writeBufferSize);

        if (out.openedOk())
        {
            writeToStream (out);
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    if (! written)
    {
        logError (file, "couldn't write the temporary file " + temp.getFullPathName());
        // The changed flag stays set on this path, so the next save tries again, while cancelling
        // the update drops the attempt already queued.
        temp.deleteFile();
        cancelPendingUpdate();
        return false;
    }

    // What the reader would refuse must never replace a file it can read: the old one stays.
    if (! readsBackAsWritten (temp))
    {
        logError (file, "the new version would not open again; the old file is kept");
        temp.deleteFile();
        cancelPendingUpdate();
        return false;
    }

    // The reader still has the old file open, which can block replacing it on Windows. Its
    // contents also no longer match the offsets that writeToStream has just stored in the entries.
    closeReaders();

    auto result = replaceFileAtomically (temp, file);

    if (result.failed())
        result = replaceFileAtomically (temp, file);

    if (result.wasOk())
    {
        changed = false;
        // Entries without an item got no record in the new file, and their offsets still refer to
        // the old one, so they have to leave the list here.
        index.removeIf ([] (const IndexEntry& e) { return e.item == nullptr; });
    }
    else
    {
        logError (file, result.getErrorMessage());
        temp.deleteFile();
    }

    openReader();
    cancelPendingUpdate();
    return ! changed;
}

bool Project::readsBackAsWritten (const juce::File& written) const
{
    // The constructor runs the normal load on the temporary file, so this applies the same limits
    // as a later opening would. If the item count reaches maxItems, for example, the check project
    // opens with an empty list, and the comparison of counts below fails.
    Project check (written);
    check.readOnly = true;   // its destructor must not save

    int numWritten = 0;

    for (auto* e : index)
        if (e->item != nullptr)
            ++numWritten;

    if (check.projectId != projectId || check.getNumItems() != numWritten || ! check.loadAllProjectItems())
        return false;

    const juce::ScopedLock pl (propertyLock);
    const juce::ScopedLock cl (check.propertyLock);
    return check.properties.size() == properties.size();
}

// Writes the header with two empty offset fields, then properties, item records, item index and
// search index, and finally goes back to fill in the offsets. The stream must therefore allow its
// position to be set backwards. Offsets count from where writing started, not from the start of
// the stream.
void Project::writeToStream (juce::OutputStream& out)
{
    FERVALINE_CRASH_TRACER

    if (projectId == 0)
        return;

    const juce::ScopedLock sl (itemLock);
    const auto start = out.getPosition();

    out.write ("FP01", 4);
    out.writeInt (projectId);
    out.writeInt (0);
    out.writeInt (0);

    {
        const juce::ScopedLock pl (propertyLock);
        out.writeInt (properties.size());

        for (auto& p : properties)
        {
            auto value = p.value.toString();
            out.writeString (p.name.toString());
            // The extra byte is the null that writeString puts after the text; the reader expects
            // it to be included in the length.
            out.writeInt ((int) value.getNumBytesAsUTF8() + 1);
            out.writeString (value);
        }
    }

    // The count, the index entries and the search index are all taken from this list, so they
    // agree even when some entries had no item to write.
    juce::Array<IndexEntry*> written;

    for (auto* e : index)
    {
        if (e->item != nullptr)
        {
            // This overwrites the offset into the old file, which is why the item must already be
            // in memory and the reader must be reopened after the swap.
            e->recordOffset = (int) (out.getPosition() - start);
            e->item->writeToStream (out);
            written.add (e);
        }
    }

    indexOffset = (int) (out.getPosition() - start);
    out.writeInt (written.size());

    for (auto* e : written)
    {
        out.writeInt (e->itemNumber);
        out.writeInt (e->recordOffset);
    }

    searchIndexOffset = (int) (out.getPosition() - start);

    ProjectSearchIndex searchIndex (projectId);

    for (auto* e : written)
        searchIndex.addItem (*e->item);

    searchIndex.writeToStream (out);

    auto end = out.getPosition();
    // The two offset fields start at byte 8, after the 4-byte magic and the 4-byte project number.
    // The position is then put back to the end for whatever the caller writes next.
    out.setPosition (start + 8);
    out.writeInt (indexOffset);
    out.writeInt (searchIndexOffset);
    out.setPosition (end);
}

void Project::createNewProjectId()
{
    auto& random = juce::Random::getSystemRandom();
    auto* manager = ProjectManager::getInstance();
    int newId;

    do
    {
        // Draws from 0 to 9999998. 0 is drawn again because it stands for a project that isn't
        // loaded, and so is a number the manager already has a project for.
        newId = random.nextInt (9999999);
    }
    while (newId == 0 || (manager != nullptr && manager->getProject (newId) != nullptr));

    projectId = newId;
    changed = true;
}

void Project::markChanged()
{
    changed = true;
    // Several changes made before the message loop runs again lead to a single callback, and so to
    // one save.
    triggerAsyncUpdate();
    Selectable::markChanged();
}

void Project::handleAsyncUpdate()
{
    save();
}

//==============================================================================
juce::String Project::getName() const                       { return getProjectProperty ("name"); }
juce::String Project::getProjectDescription() const         { return getProjectProperty ("description"); }

juce::String Project::getProjectProperty (const juce::String& name) const
{
    const juce::ScopedLock pl (propertyLock);
    return properties[juce::Identifier (name)].toString();
}

void Project::setProjectProperty (const juce::String& name, const juce::String& value)
{
    if (name.isEmpty())
        return;

    const juce::ScopedLock pl (propertyLock);

    // The reader refuses a file past these limits: such a property is never taken.
    if ((! properties.contains (juce::Identifier (name)) && properties.size() >= maxProperties)
         || (int) value.getNumBytesAsUTF8() + 1 > maxPropertyValueBytes)
    {
        logError (file, "property " + name.quoted() + " not set: the project holds " + juce::String (properties.size())
                          + " properties of at most " + juce::String (maxProperties) + " and 1 MiB each");
        return;
    }

    // This neither marks the project as changed nor queues a save; setName and setDescription call
    // markChanged themselves after it.
    properties.set (juce::Identifier (name), value);
}

void Project::setDescription (const juce::String& d)
{
    setProjectProperty ("description", d.substring (0, maxDescriptionLength));
    markChanged();
}

void Project::setName (const juce::String& newName)
{
    FERVALINE_CRASH_TRACER

    if (newName == getName())
        return;

    setProjectProperty ("name", newName.substring (0, maxNameLength));
    markChanged();

    auto& host = ProjectHost::get();
    host.refreshProjectViews();

    // The file follows the name, in the same folder and with the same extension. If the move below
    // fails or the new file name is taken, the project keeps its old file under the new name
    // property.
    auto newFile = file.getSiblingFile (makeLegalFileName (newName) + file.getFileExtension());

    if (newFile != file && file.existsAsFile())
    {
        const juce::ScopedLock sl (itemLock);
        // An open reader can stop the file from being moved on Windows, so it is closed first and
        // reopened on whichever path file then holds.
        closeReaders();

        // Never over another file: the toolkit's move would delete it first.
        if (! newFile.exists() && (file.moveFileTo (newFile) || file.moveFileTo (newFile)))
            file = newFile;

        openReader();
    }

    if (auto* manager = ProjectManager::getInstance())
    {
        manager->updateProjectFile (*this, file.getFullPathName());
        manager->saveList();
    }
}

//==============================================================================
ProjectItem::Ptr Project::getProjectItemAt (int i)
{
    const juce::ScopedLock sl (itemLock);

    if (! juce::isPositiveAndBelow (i, index.size()))
        return {};

    return loadItem (index[i]);
}

int Project::findItemIndex (int itemNumber, int projectNumber) const
{
    if (projectNumber != projectId)
        return -1;

    const juce::ScopedLock sl (itemLock);
    // Only the position is looked up, so the item's record is not loaded.
    return index.indexOf (index.find (itemNumber));
}

ProjectItem::Ptr Project::getProjectItemForID (ProjectItemID id)
{
    if (id.getProjectNumber() != projectId)
        return {};

    const juce::ScopedLock sl (itemLock);
    auto* e = index.find (id.getItemNumber());
    return e != nullptr ? loadItem (*e) : nullptr;
}

ProjectItemID Project::getItemIDAt (int i) const
{
    const juce::ScopedLock sl (itemLock);

    if (! juce::isPositiveAndBelow (i, index.size()))
        return {};

    return ProjectItemID (index[i].itemNumber, projectId);
}

juce::Array<ProjectItemID> Project::getAllItemIDs() const
{
    const juce::ScopedLock sl (itemLock);
    juce::Array<ProjectItemID> ids;

    for (auto* e : index)
        ids.add (ProjectItemID (e->itemNumber, projectId));

    return ids;
}

juce::Array<int> Project::getAllItemNumbers() const
{
    const juce::ScopedLock sl (itemLock);
    juce::Array<int> numbers;

    for (auto* e : index)
        numbers.add (e->itemNumber);

    return numbers;
}

// Items whose record can't be read are left out, so the result can be shorter than getNumItems and
// its positions need not match those of getProjectItemAt. Callers can go through the returned
// array without holding itemLock, because it holds its own references.
juce::Array<ProjectItem::Ptr> Project::getAllLoadedItems()
{
    juce::Array<ProjectItem::Ptr> items;
    const juce::ScopedLock sl (itemLock);

    for (auto* e : index)
        if (auto item = loadItem (*e))
            items.add (item);

    return items;
}

ProjectItem::Ptr Project::getProjectItemForFile (const juce::File& f)
{
    // Holds a counted reference to the item, not a pointer to the index entry, because the entry
    // may be moved or removed once the lock is released.
    struct Candidate
    {
        ProjectItem::Ptr item;
        int position;
    };

    juce::Array<Candidate> candidates;

    {
        const juce::ScopedLock sl (itemLock);

        // Every item is read once, for the first look-up by file; the index follows from then on.
        if (! index.hasFileIndex())
        {
            for (auto* e : index)
                loadItem (*e);

            index.buildFileIndex();
        }

        auto entries = index.findCandidatesForFile (f);

        // The list position is looked up only when there are several candidates; a single one
        // needs no sorting, so 0 will do.
        for (auto* e : entries)
            if (e->item != nullptr)
                candidates.add ({ e->item, entries.size() > 1 ? index.indexOf (e) : 0 });
    }

    // The first in the list, as when every item was tried in order (one file rarely has two items).
    std::sort (candidates.begin(), candidates.end(), [] (const Candidate& a, const Candidate& b) { return a.position < b.position; });

    // Matching resolves files through the project manager, so it runs without the item lock.
    for (auto& c : candidates)
        if (c.item->refersToFile (f))
            return c.item;

    return {};
}

void Project::itemFileChanged (const ProjectItem& item)
{
    const juce::ScopedLock sl (itemLock);

    // Comparing the pointers as well as the number keeps an item that is not in the list from
    // changing the file index for a listed item with the same number.
    if (auto* e = index.find (item.getID().getItemNumber()); e != nullptr && e->item.get() == &item)
        index.fileChanged (*e);
}

ProjectItemID Project::createUniqueItemID() const
{
    // A clash would make one ID name two items: draw again while the number is taken.
    for (;;)
    {
        auto id = ProjectItemID::createNewID (projectId);

        // Item number 0 is rejected because readIndex skips entries that carry it, so such an item
        // would be lost on the next load.
        if (id.getItemNumber() != 0 && index.find (id.getItemNumber()) == nullptr)
            return id;
    }
}

void Project::addEntry (const ProjectItem::Ptr& item, bool atTop)
{
    // No record offset is given here: the item is already in memory, so loadItem returns it
    // directly, and writeToStream assigns the offset at the next save.
    IndexEntry e;
    e.itemNumber = item->getID().getItemNumber();
    e.item = item;

    const juce::ScopedLock sl (itemLock);
    index.add (e, atTop);
}

ProjectItem::Ptr Project::createNewItem (const juce::File& f, const juce::String& type, const juce::String& name,
                                         const juce::String& description, int category, bool atTop)
{
    FERVALINE_CRASH_TRACER

    if (projectId == 0 || readOnly)
        return {};

    // Adding the same file twice with the same type gives back the existing item, leaving its
    // name, description and category as they were. The same file with a different type gets an
    // item of its own.
    if (auto existing = getProjectItemForFile (f))
        if (existing->getID().isValid() && existing->getType() == type)
            return existing;

    // readIndex refuses a count of maxItems or more, so a list may grow to maxItems - 1 and no
    // further.
    if (getNumItems() >= maxItems - 1)
    {
        logError (file, "holds the largest number of items a project can keep");
        return {};
    }

    // The path comes from this project's own folder: a project that is not on the manager's
    // list yet (being written before it is added) would otherwise keep an item without a file.
    ProjectItem::Ptr item = new ProjectItem (name, type, description, ProjectItem::getStoredFileNameFor (f, getDirectory()),
                                             category, 0, createUniqueItemID());
    // The item has to be listed before setSourceFile runs, because itemFileChanged ignores an item
    // it can't find in the index.
    addEntry (item, atTop);

    item->setSourceFile (f);        // tells the index and the host, when listed
    item->updateLengthFromFile();
    markChanged();
    return item;
}

ProjectItem::Ptr Project::createItemWithID (const juce::String& storedPath, const juce::String& type, const juce::String& name,
                                            const juce::String& description, int category, ProjectItemID id)
{
    if (projectId == 0 || readOnly)
        return {};

    // Items brought over from elsewhere may only name files inside this project's folder.
    auto path = storedPath.replaceCharacter ('\\', '/');
    juce::StringArray parts;
    // Splitting at the slashes means that only a whole ".." part is refused: "a/../b.wav" is
    // turned down, while "take..2.wav" passes. Backslashes were converted first, so "..\b.wav" is
    // caught as well.
    parts.addTokens (path, "/", {});

    if (path.startsWithChar ('/') || path.startsWithChar ('~') || (path.length() > 1 && path[1] == ':') || parts.contains (".."))
    {
        logError (file, "refused an item whose path " + storedPath.quoted() + " leads outside the project folder");
        return {};
    }

    bool numberTaken;

    {
        const juce::ScopedLock sl (itemLock);
        numberTaken = index.find (id.getItemNumber()) != nullptr;
    }

    if (numberTaken || getNumItems() >= maxItems - 1)
    {
        logError (file, "refused item " + id.toString() + ": its number is taken or the project is full");
        return {};
    }

    // Only the item number of the given ID is kept; the project number is replaced by this
    // project's, so an ID from another project can be passed in.
    ProjectItem::Ptr item = new ProjectItem (name, type, description, storedPath, category, 0,
                                             ProjectItemID (id.getItemNumber(), projectId));
    addEntry (item, false);
    markChanged();
    return item;
}

bool Project::removeProjectItem (bool deleteSourceFile, ProjectItemID id)
{
    FERVALINE_CRASH_TRACER

    if (projectId == 0 || readOnly)
        return false;

    ProjectItem::Ptr item;

    {
        const juce::ScopedLock sl (itemLock);
        if (id.getProjectNumber() == projectId)
            if (auto* e = index.find (id.getItemNumber()))
                item = e->item;
    }

    // The file is deleted before the entry is removed, so a failed deletion leaves the item in the
    // list. It runs without itemLock, and the counted reference keeps the item alive meanwhile.
    if (item != nullptr && deleteSourceFile && ! item->deleteSourceFile())
        return false;

    {
        const juce::ScopedLock sl (itemLock);
        // The position is looked up afresh because the list may have changed while the lock was
        // released.
        auto i = findItemIndex (id.getItemNumber(), id.getProjectNumber());

        if (i >= 0)
            index.remove (i);
    }

    markChanged();
    ProjectHost::get().itemRemoved (id);
    Clipboard::removeClipsWithMissingSourcesFromAnyThread();
    return true;
}

void Project::moveItem (int from, int to)
{
    {
        const juce::ScopedLock sl (itemLock);

        if (from == to || ! juce::isPositiveAndBelow (from, index.size()))
            return;

        // A target beyond the list is pulled back to its ends: with 5 items, moving to 9 puts the
        // item at position 4. A source position outside the list does nothing.
        index.move (from, juce::jlimit (0, index.size() - 1, to));
    }

    markChanged();
}

juce::Array<ProjectItemID> Project::findUnusedItems()
{
    // Starts from all items and strikes out those that this project's Edits use. Edits in other
    // projects are not consulted, and an Edit itself stays in the result unless another Edit
    // refers to it.
    auto unused = getAllItemIDs();

    for (auto& item : getAllLoadedItems())
    {
        if (unused.isEmpty())
            break;

        if (item->getType() == "edit")
            for (auto& used : ProjectHost::get().getItemIDsUsedByEdit (item->getSourceFile()))
                unused.removeAllInstancesOf (used);
    }

    return unused;
}

juce::Array<ProjectItemID> Project::findOrphanedItems()
{
    auto orphans = findUnusedItems();

    // Runs backwards so that a removal doesn't shift entries still to be visited. Edits are
    // dropped, as are items that can't be read, since their type is unknown.
    for (int i = orphans.size(); --i >= 0;)
        if (auto item = getProjectItemForID (orphans.getReference (i)); item == nullptr || item->getType() == "edit")
            orphans.remove (i);

    return orphans;
}

void Project::redirectReferences (int oldNumber, int newNumber)
{
    for (auto& item : getAllLoadedItems())
        if (item->getType() == "edit")
            ProjectHost::get().redirectEditReferences (item->getSourceFile(), oldNumber, newNumber);

    markChanged();
}

void Project::searchItems (juce::Array<ProjectItemID>& results, SearchOperation& op)
{
    FERVALINE_CRASH_TRACER
    save();

    // The search works on the index stored in the file, which is why save comes first. Only the
    // reading needs itemLock; the matching afterwards uses this local copy.
    ProjectSearchIndex searchIndex (projectId);

    {
        const juce::ScopedLock sl (itemLock);

        if (searchIndexOffset <= 0 || ! openReader())
            return;

        bufferedReader->setPosition (searchIndexOffset);

        if (! searchIndex.readFromStream (*bufferedReader))
            return;
    }

    searchIndex.findMatches (op, results);
}

//==============================================================================
juce::String Project::getMediaFolderName (int category)
{
    const char* name = nullptr;

    switch (category)
    {
        case 2:  name = "Recorded"; break;
        case 3:  name = "Exported"; break;
        case 4:  name = "Archived"; break;
        case 5:  name = "Imported"; break;
        case 6:  name = "Rendered"; break;
        case 7:  name = "Frozen";   break;
        case 8:  name = "Movies";   break;
        default: break;
    }

    // Folder names are translated, so they depend on the language in use. Categories not listed
    // above give an empty string, which getDefaultMediaFolder takes to mean the project folder
    // itself.
    return name != nullptr ? makeLegalFileName (TRANS (name)) : juce::String();
}

juce::File Project::getDefaultMediaFolder (int category)
{
    auto folder = getDirectory();

    if (auto name = getMediaFolderName (category); name.isNotEmpty())
        folder = folder.getChildFile (name);

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

void Project::createDefaultMediaFolders()
{
    // Category 1 has no folder name, so for it this only makes sure that the project folder
    // exists.
    for (auto category : { 4, 3, 5, 2, 6, 1 })
        getDefaultMediaFolder (category);
}

void Project::sortMediaIntoFolders()
{
    FERVALINE_CRASH_TRACER

    for (auto& item : getAllLoadedItems())
    {
        auto f = item->getSourceFile();
        auto folder = getDefaultMediaFolder (item->getCategory());

        // Files outside the project folder are left where they are, as are those already in the
        // right place.
        if (f.existsAsFile() && isInsideFolder (f, getDirectory()) && f.getParentDirectory() != folder)
        {
            auto target = folder.getChildFile (f.getFileName());

            // A file of the same name in the target folder is not overwritten; the item then keeps
            // its present location. The item is pointed at the new place only after the move has
            // worked.
            if (! target.exists() && f.moveFileTo (target))
                item->setSourceFile (target);
        }
    }
}

ProjectItem::Ptr Project::createNewEdit()
{
    FERVALINE_CRASH_TRACER
    auto prefix = getName() + " Edit ";
    int highest = 0;

    // The new number is one above the highest in use, and gaps are not filled: with "Song Edit 2"
    // and "Song Edit 7" in a project called Song, the next is "Song Edit 8". With no such Edit it
    // is 1.
    for (auto& item : getAllLoadedItems())
        if (item->getType() == "edit" && item->getName().startsWithIgnoreCase (prefix))
            highest = juce::jmax (highest, item->getName().getTrailingIntValue());

    auto newName = prefix + juce::String (highest + 1);
    // The file name is made unique separately, so it can differ from the item's name when an
    // unlisted file already has that name.
    auto editFile = getDirectory().getNonexistentChildFile (makeLegalFileName (newName), ".fervalineedit", false);

    if (! editFile.create().wasOk())
        return {};

    return createNewItem (editFile, "edit", newName, {}, 1, true);
}

} // namespace fervaline_engine
