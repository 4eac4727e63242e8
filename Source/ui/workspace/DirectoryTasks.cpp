/*
 * Copies or deletes a folder tree on a background thread, treating a symbolic link as an entry of
 * its own. Both jobs see the disk through getKind, list and count, so that the test for links is
 * made in one place. Each job first counts its entries, then works through the tree recursively
 * while atomic counters feed getProgress. The copy job stops at its first failure and checks the
 * result at the end; the delete job carries on after a failure and combines the results. In both,
 * runJob ends with jobHasFinished whatever happened, and the outcome is read from success.
 */
#include "DirectoryTasks.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <sys/stat.h>
#include <unistd.h>

//==============================================================================
DirectoryEntries::Kind DirectoryEntries::getKind (const juce::File& f)
{
    struct stat info;

    // lstat describes a link itself where stat would describe its target. When it fails for
    // another reason, such as a parent folder without access, the entry also counts as missing.
    if (f == juce::File() || ::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return Kind::missing;

    if (S_ISLNK (info.st_mode))  return Kind::link;
    if (S_ISDIR (info.st_mode))  return Kind::folder;
    if (S_ISREG (info.st_mode))  return Kind::file;

    return Kind::special;
}

juce::Array<juce::File> DirectoryEntries::list (const juce::File& folder)
{
    // A link to a folder has the kind link and so gives an empty list, which keeps every recursion
    // here from leaving the tree.
    if (getKind (folder) != Kind::folder)
        return {};

    return folder.findChildFiles (juce::File::findFilesAndDirectories,
                                  false, "*", juce::File::FollowSymlinks::no);
}

int DirectoryEntries::count (const juce::File& folder, bool filesOnly)
{
    // A folder holding one file and a subfolder with two files gives 3 with filesOnly and 4
    // without, as the subfolder then counts too.
    int n = 0;

    for (auto& entry : list (folder))
    {
        if (getKind (entry) == Kind::folder)
            n += count (entry, filesOnly) + (filesOnly ? 0 : 1);
        else
            ++n;
    }

    return n;
}

//==============================================================================
CopyDirectoryTask::CopyDirectoryTask (const juce::File& s, const juce::File& d)
    : ThreadPoolJobWithProgress (TRANS ("Copying Files") + "..."), source (s), destination (d)
{
}

CopyDirectoryTask::~CopyDirectoryTask()
{
    removeFromManager();
}

float CopyDirectoryTask::getProgress()
{
    // The total is read once, so that the test and the division use the same value; it is 0 until
    // runJob has counted.
    auto total = totalFiles.load();
    return total > 0 ? (float) filesCopied.load() / (float) total : 0.0f;
}

juce::String CopyDirectoryTask::getFailure() const
{
    const juce::ScopedLock sl (failureLock);
    return failure;
}

bool CopyDirectoryTask::fail (const juce::File& f, const juce::String& reason)
{
    const juce::ScopedLock sl (failureLock);

    // Only the first failure is kept. The result is always false, so that callers can record a
    // reason and give up in one statement.
    if (failure.isEmpty())
        failure = f.getFullPathName() + ": " + reason;

    return false;
}

juce::ThreadPoolJob::JobStatus CopyDirectoryTask::runJob()
{
    // The count comes first because getProgress divides by it. The check runs only when the whole
    // copy went through.
    totalFiles = DirectoryEntries::count (source, true);
    success = copyFolder (source, destination) && verifyFolder (source, destination);
    return jobHasFinished;
}

bool CopyDirectoryTask::copyFolder (const juce::File& from, const juce::File& to)
{
    if (DirectoryEntries::getKind (from) != DirectoryEntries::Kind::folder)
        return fail (from, "not a folder");

    if (! to.isDirectory() && ! to.createDirectory())
        return fail (to, "cannot be made");

    // Both passes use this one listing; an entry that appears in the source later is not copied,
    // and verifyFolder then reports it.
    auto entries = DirectoryEntries::list (from);

    // Files first, then the folders, as the listing gives them.
    for (auto& entry : entries)
        if (DirectoryEntries::getKind (entry) != DirectoryEntries::Kind::folder)
            if (! copyEntry (entry, to.getChildFile (entry.getFileName())))
                return false;

    for (auto& entry : entries)
        if (DirectoryEntries::getKind (entry) == DirectoryEntries::Kind::folder)
            if (! copyFolder (entry, to.getChildFile (entry.getFileName())))
                return false;

    return true;
}

bool CopyDirectoryTask::copyEntry (const juce::File& from, const juce::File& to)
{
    // A stop is recorded as a failure like the others, so success stays false and getFailure names
    // the entry that was next.
    if (shouldExit())
        return fail (from, "stopped");

    switch (DirectoryEntries::getKind (from))
    {
        case DirectoryEntries::Kind::link:
        {
            char target[4096];
            // readlink does not terminate the text; the byte held back leaves room for the zero at
            // target[length].
            auto length = ::readlink (from.getFullPathName().toRawUTF8(), target, sizeof (target) - 1);

            if (length < 0)
                return fail (from, "the link cannot be read");

            target[length] = 0;

            // The new link gets the same text, so a relative target stays relative. symlink fails
            // when something already has that name.
            if (::symlink (target, to.getFullPathName().toRawUTF8()) != 0)
                return fail (to, "the link cannot be made");

            break;
        }

        case DirectoryEntries::Kind::file:
            if (! from.copyFileTo (to))
                return fail (from, "cannot be copied");

            break;

        case DirectoryEntries::Kind::special:
            return fail (from, "is not a plain file");

        // copyFolder passes on only entries that were not folders, so either kind means that the
        // entry changed since that test.
        case DirectoryEntries::Kind::missing:
        case DirectoryEntries::Kind::folder:
            return fail (from, "went away while copying");
    }

    ++filesCopied;
    return true;
}

bool CopyDirectoryTask::verifyFolder (const juce::File& from, const juce::File& to)
{
    // The walk follows a fresh listing of the source, so entries that only the destination has are
    // not looked at. Links are compared by kind, plain files by size as well.
    for (auto& entry : DirectoryEntries::list (from))
    {
        auto copy = to.getChildFile (entry.getFileName());
        auto kind = DirectoryEntries::getKind (entry);

        if (DirectoryEntries::getKind (copy) != kind)
            return fail (copy, "is missing from the copy");

        if (kind == DirectoryEntries::Kind::folder && ! verifyFolder (entry, copy))
            return false;

        if (kind == DirectoryEntries::Kind::file && copy.getSize() != entry.getSize())
            return fail (copy, "differs in size from its original");
    }

    return true;
}

//==============================================================================
DeleteDirectoryTask::DeleteDirectoryTask (juce::Array<juce::File> e, const juce::File& f)
    : ThreadPoolJobWithProgress (TRANS ("Deleting Files") + "..."), entries (std::move (e)), folder (f)
{
}

DeleteDirectoryTask::~DeleteDirectoryTask()
{
    removeFromManager();
}

float DeleteDirectoryTask::getProgress()
{
    auto total = totalEntries.load();
    return total > 0 ? (float) entriesDeleted.load() / (float) total : 0.0f;
}

juce::ThreadPoolJob::JobStatus DeleteDirectoryTask::runJob()
{
    // The total matches the single step deleteEntry makes for each entry: a folder with three
    // files and a lone file give 2 + 3 = 5.
    int total = entries.size();

    for (auto& entry : entries)
        if (DirectoryEntries::getKind (entry) == DirectoryEntries::Kind::folder)
            total += DirectoryEntries::count (entry, false);

    totalEntries = total;
    bool ok = true;

    for (int i = entries.size(); --i >= 0;)
    {
        if (shouldExit())
        {
            success = false;
            return jobHasFinished;
        }

        // The call stands before ok, so that it still runs after an earlier failure.
        ok = deleteEntry (entries.getReference (i)) && ok;
    }

    // A folder that still holds something is not ours to remove: rmdir refuses it.
    if (DirectoryEntries::getKind (folder) == DirectoryEntries::Kind::folder && ! folder.deleteFile())
    {
        fervaline_engine::logError ("The folder was not removed: " + folder.getFullPathName());
        ok = false;
    }

    success = ok;
    return jobHasFinished;
}

bool DeleteDirectoryTask::deleteEntry (const juce::File& entry)
{
    bool ok = true;

    if (DirectoryEntries::getKind (entry) == DirectoryEntries::Kind::folder)
    {
        // The children go first, since a folder can only be deleted once it is empty.
        auto children = DirectoryEntries::list (entry);

        for (int i = children.size(); --i >= 0;)
        {
            if (shouldExit())
                return false;

            ok = deleteEntry (children.getReference (i)) && ok;
        }
    }

    // deleteFile removes a link itself, never what it points at.
    if (DirectoryEntries::getKind (entry) != DirectoryEntries::Kind::missing && ! entry.deleteFile())
    {
        fervaline_engine::logError ("Could not delete " + entry.getFullPathName());
        ok = false;
    }

    // An entry that could not be deleted is counted too, so the progress still reaches the end.
    ++entriesDeleted;
    return ok;
}
