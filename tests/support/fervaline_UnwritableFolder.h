#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fervaline_test
{

//==============================================================================
/**
    Makes a folder unwritable for its lifetime: no entry can be created, renamed or removed in
    it. The write permission is taken away; for root, which ignores permissions, the folder is
    also marked immutable (where the file system allows it). isUnwritable() tells whether it
    worked (a test skips otherwise). Everything is undone on destruction.
*/
class ScopedUnwritableFolder
{
public:
    explicit ScopedUnwritableFolder (const juce::File& f)  : folder (f)
    {
        folder.setReadOnly (true, false);

        if (::geteuid() == 0)
            immutable = setImmutable (true);

        auto probe = folder.getChildFile (".probe");
        unwritable = ! probe.create().wasOk();
        probe.deleteFile();
    }

    ~ScopedUnwritableFolder()
    {
        if (immutable)
            setImmutable (false);

        folder.setReadOnly (false, false);
    }

    bool isUnwritable() const noexcept      { return unwritable; }

private:
    bool setImmutable (bool shouldBeImmutable)
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);

        if (fd < 0)
            return false;

        int flags = 0;
        bool ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

        if (ok)
        {
            flags = shouldBeImmutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }

        ::close (fd);
        return ok;
    }

    const juce::File folder;
    bool immutable = false, unwritable = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedUnwritableFolder)
};

} // namespace fervaline_test
