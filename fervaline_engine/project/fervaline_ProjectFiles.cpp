#include "fervaline_ProjectFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fervaline_engine
{

juce::String makeLegalFileName (const juce::String& name)
{
    auto legal = juce::File::createLegalFileName (name).trim();

    while (legal.startsWithChar ('.'))
        legal = legal.substring (1).trimStart();

    return legal.isEmpty() ? juce::String ("Untitled") : legal;
}

bool isInsideFolder (const juce::File& file, const juce::File& folder)
{
    if (folder == juce::File())
        return false;

    // One comparison of the texts: the toolkit's isAChildOf climbs one level per call, which
    // for a stored path thousands of levels deep is quadratic and exhausts the stack.
    auto folderPath = folder.getFullPathName();

    if (! folderPath.endsWithChar ('/'))
        folderPath << '/';

    const auto path = file.getFullPathName();

    if (path.length() <= folderPath.length() || ! path.startsWith (folderPath))
        return false;

    // A ".." step inside the rest could climb back out of the folder.
    for (auto& part : juce::StringArray::fromTokens (path.substring (folderPath.length()), "/", {}))
        if (part == "..")
            return false;

    return true;
}

bool isFileReadOnly (const juce::File& file)
{
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    // Root passes every access() test, so the permission bits decide as well.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
            || ::access (file.getFullPathName().toRawUTF8(), W_OK) != 0;
}

static void syncToDisk (const juce::File& f)
{
    auto fd = ::open (f.getFullPathName().toRawUTF8(), O_RDONLY);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

juce::Result replaceFileAtomically (const juce::File& newContent, const juce::File& target)
{
    syncToDisk (newContent);

    if (::rename (newContent.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail ("Couldn't move " + newContent.getFullPathName() + " to "
                                     + target.getFullPathName() + ": " + juce::String (std::strerror (errno)));

    syncToDisk (target.getParentDirectory());
    return juce::Result::ok();
}

} // namespace fervaline_engine
