#include "fervaline_EditFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fervaline_engine
{

static EditFileWriter::RenameFunction& getRenameOverride()
{
    static EditFileWriter::RenameFunction f;
    return f;
}

static juce::Result errnoResult (const juce::String& what, const juce::File& f)
{
    return juce::Result::fail (what + " " + f.getFullPathName() + ": " + juce::String (std::strerror (errno)));
}

/** Flushes a folder's entry list, so that a rename inside it survives a power cut. */
static void syncFolder (const juce::File& folder)
{
    auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

/** Where a path that is a symbolic link leads, so that a save replaces the user's file and
    not the link to it. */
static juce::File followLinks (juce::File f)
{
    for (int i = 0; i < 16 && f.isSymbolicLink(); ++i)
        f = f.getLinkedTarget();

    return f;
}

static bool writeAll (int fd, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        auto written = ::write (fd, data, numBytes);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        data += written;
        numBytes -= (size_t) written;
    }

    return true;
}

//==============================================================================
bool EditFileWriter::isReadOnly (const juce::File& f)
{
    struct stat info;

    if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
            || ::access (f.getFullPathName().toRawUTF8(), W_OK) != 0;
}

juce::Result EditFileWriter::checkCanReplace (const juce::File& target)
{
    if (target == juce::File())
        return juce::Result::fail ("No file to write to");

    if (target.isDirectory())
        return juce::Result::fail ("A folder is in the way: " + target.getFullPathName());

    auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("No such folder: " + folder.getFullPathName());

    if (isReadOnly (target) || isReadOnly (folder))
        return juce::Result::fail ("Read-only: " + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result EditFileWriter::writeAtomically (const juce::File& linkOrTarget, const void* data, size_t numBytes)
{
    auto target = followLinks (linkOrTarget);
    auto canReplace = checkCanReplace (target);

    if (canReplace.failed())
        return canReplace;

    // Hidden, unique and beside the target, so that the rename stays on one file system.
    auto pattern = target.getSiblingFile (getTemporaryPrefix (target) + "XXXXXX").getFullPathName();
    juce::HeapBlock<char> name (pattern.getNumBytesAsUTF8() + 1);
    std::strcpy (name.get(), pattern.toRawUTF8());

    auto fd = ::mkostemp (name.get(), O_CLOEXEC);

    if (fd < 0)
        return errnoResult ("Can't create a file beside", target);

    juce::File temp (juce::String::fromUTF8 (name.get()));

    // mkostemp makes the file private; an Edit file gets the usual permissions.
    auto mask = ::umask (0);
    ::umask (mask);
    ::fchmod (fd, 0666 & ~mask);

    bool ok = writeAll (fd, static_cast<const char*> (data), numBytes) && ::fsync (fd) == 0;
    auto writeError = errno;
    ok = (::close (fd) == 0) && ok;

    if (! ok)
    {
        errno = writeError;
        auto result = errnoResult ("Can't write", temp);
        temp.deleteFile();
        return result;
    }

    auto moved = moveOver (temp, target);

    if (moved.failed())
        temp.deleteFile();

    return moved;
}

juce::String EditFileWriter::getTemporaryPrefix (const juce::File& target)
{
    return "." + target.getFileName() + ".writing_";
}

int EditFileWriter::removeLeftoverTemporaryFiles (const juce::File& linkOrTarget)
{
    auto target = followLinks (linkOrTarget);

    if (target == juce::File())
        return 0;

    const auto prefix = getTemporaryPrefix (target);
    int numRemoved = 0;

    // Every file of the folder is looked at: the Edit's name may hold the wildcard's own characters.
    for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, "*", juce::File::findFiles))
    {
        const auto& f = entry.getFile();
        const auto name = f.getFileName();
        const auto suffix = name.substring (prefix.length());

        // mkostemp's six characters, so that a file of the user's with a longer name stays.
        if (! name.startsWith (prefix) || suffix.length() != 6
             || ! suffix.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
             || f.isSymbolicLink() || ! f.existsAsFile())
            continue;

        // A file written in the last minute may belong to a save still running (an Edit opened
        // for a look while the same file is saved): only an old one is surely left over.
        if (f.getLastModificationTime() > juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1))
            continue;

        if (f.deleteFile())
        {
            juce::Logger::writeToLog ("Removed the temporary file of an unfinished save: " + f.getFullPathName());
            ++numRemoved;
        }
    }

    return numRemoved;
}

juce::Result EditFileWriter::moveOver (const juce::File& source, const juce::File& linkOrTarget)
{
    auto target = followLinks (linkOrTarget);

    if (source == target)
        return juce::Result::ok();

    if (! source.existsAsFile())
        return juce::Result::fail ("No such file: " + source.getFullPathName());

    auto canReplace = checkCanReplace (target);

    if (canReplace.failed())
        return canReplace;

    // The new version keeps who may read the old one (a private file stays private).
    struct stat old;

    if (::stat (target.getFullPathName().toRawUTF8(), &old) == 0)
        ::chmod (source.getFullPathName().toRawUTF8(), old.st_mode & 07777);

    if (! rename (source, target))
    {
        // A link may lead to another file system, where no rename reaches: the bytes go over
        // by way of a new file beside the target instead.
        if (errno == EXDEV && source.getParentDirectory() != target.getParentDirectory())
            return copyOverAndDelete (source, target);

        return errnoResult ("Can't move " + source.getFullPathName() + " to", target);
    }

    syncFolder (target.getParentDirectory());
    return juce::Result::ok();
}

juce::Result EditFileWriter::copyOverAndDelete (const juce::File& source, const juce::File& target)
{
    juce::MemoryBlock bytes;

    if (! source.loadFileAsData (bytes))
        return juce::Result::fail ("Can't read " + source.getFullPathName());

    auto written = writeAtomically (target, bytes.getData(), bytes.getSize());

    if (written.wasOk())
        source.deleteFile();

    return written;
}

bool EditFileWriter::rename (const juce::File& source, const juce::File& target)
{
    if (auto& f = getRenameOverride())
        return f (source, target);

    return ::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

EditFileWriter::ScopedRenameOverride::ScopedRenameOverride (RenameFunction f)
    : previous (std::move (getRenameOverride()))
{
    getRenameOverride() = std::move (f);
}

EditFileWriter::ScopedRenameOverride::~ScopedRenameOverride()
{
    getRenameOverride() = std::move (previous);
}

} // namespace fervaline_engine
