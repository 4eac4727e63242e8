#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <string>
#include <utility>

//==============================================================================
/**
    One folder's entries, read straight from the directory listing with the kind the listing
    gives, so that only links (and file systems that give no kind) cost a stat. The toolkit's
    iterator asks for every entry's size, dates and kind and builds a File for each, which made
    big folders several times slower to walk.

    The folder stays open while the reader lives: a walk that goes deeper closes it first, so
    that one folder is open at a time. Any thread; one reader, one thread.
*/
class FolderEntryReader
{
public:
    enum class Kind { file, folder };

    /** What a link counts as: what it points to, or, for walks that must stay in their own
        tree, a file when it points to one and nothing otherwise. */
    enum class Links { followAll, filesOnly };

    FolderEntryReader (const std::string& folderPath, Links);
    ~FolderEntryReader();

    /** False when the folder could not be opened: next() then finds nothing. */
    bool isOpen() const noexcept                            { return dir != nullptr; }

    /** The folder's device and inode, which tell a folder reached a second time. */
    std::pair<dev_t, ino_t> getIdentity() const noexcept    { return identity; }

    /** The next file or folder ("." and ".." left out, as are dangling links and entries of
        other kinds); false at the end. The name lives until the next call. */
    bool next (const char*& name, Kind& kind);

private:
    DIR* dir = nullptr;
    const Links links;
    std::pair<dev_t, ino_t> identity {};

    FolderEntryReader (const FolderEntryReader&) = delete;
    FolderEntryReader& operator= (const FolderEntryReader&) = delete;
};
