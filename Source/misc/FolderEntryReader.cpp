/*
 * Opens one folder by descriptor, notes its device and inode through that same descriptor, then
 * hands out its files and folders one by one. A failed open leaves dir null, which next() and the
 * destructor both check.
 */
#include "FolderEntryReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderEntryReader::FolderEntryReader (const std::string& folderPath, Links l)
    : links (l)
{
    const auto fd = ::open (folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return;

    struct stat info;

    // fdopendir() takes over the descriptor when it succeeds, so it is closed here only when that
    // did not happen.
    if (::fstat (fd, &info) != 0 || (dir = ::fdopendir (fd)) == nullptr)
    {
        ::close (fd);
        return;
    }

    identity = { info.st_dev, info.st_ino };
}

FolderEntryReader::~FolderEntryReader()
{
    if (dir != nullptr)
        ::closedir (dir);
}

bool FolderEntryReader::next (const char*& name, Kind& kind)
{
    if (dir == nullptr)
        return false;

    while (const auto* entry = ::readdir (dir))
    {
        name = entry->d_name;

        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;

        auto type = entry->d_type;

        if (type == DT_LNK || type == DT_UNKNOWN)
        {
            struct stat target;
            const bool follow = links == Links::followAll || type == DT_LNK;

            if (::fstatat (::dirfd (dir), name, &target, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
                continue;

            // Under filesOnly a DT_LNK that points to a folder becomes DT_UNKNOWN and is skipped,
            // so a walk cannot leave its tree through it.
            const bool folderAllowed = links == Links::followAll || type != DT_LNK;
            type = S_ISREG (target.st_mode) ? DT_REG : (S_ISDIR (target.st_mode) && folderAllowed ? DT_DIR : DT_UNKNOWN);
        }

        if (type == DT_REG || type == DT_DIR)
        {
            kind = type == DT_REG ? Kind::file : Kind::folder;
            return true;
        }
    }

    return false;
}
