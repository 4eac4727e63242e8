#pragma once

#include <juce_core/juce_core.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace fervaline_bench
{

/** Counts whole writes of one file (inotify): written in place or renamed over. Shared by the
    benches that count how often an import writes the project file. */
struct FileWrites
{
    explicit FileWrites (const juce::File& f)  : name (f.getFileName()), fd (inotify_init1 (IN_NONBLOCK))
    {
        inotify_add_watch (fd, f.getParentDirectory().getFullPathName().toRawUTF8(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }

    ~FileWrites()   { close (fd); }

    int count()
    {
        alignas (inotify_event) char buffer[8192];

        for (ssize_t n; (n = read (fd, buffer, sizeof (buffer))) > 0;)
            for (char* p = buffer; p < buffer + n; p += sizeof (inotify_event) + reinterpret_cast<inotify_event*> (p)->len)
                if (auto* e = reinterpret_cast<inotify_event*> (p); e->len > 0 && name == juce::String::fromUTF8 (e->name))
                    ++writes;

        return writes;
    }

    juce::String name;
    int fd, writes = 0;
};

} // namespace fervaline_bench
