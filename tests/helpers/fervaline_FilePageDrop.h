#pragma once

// Page-cache pressure on demand, for tests and benches: drops a file's pages from memory as the
// kernel's reclaim would, including the pages this process has mapped, so that the next read of
// any of them has to wait for the disk.

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace fervaline_test
{
    /** Pages out this process's mappings of the file (madvise MADV_PAGEOUT on each one found in
        /proc/self/maps; locked pages stay, as they would under pressure), then drops the file's
        unmapped pages (fdatasync, posix_fadvise DONTNEED). Returns how many mappings were paged
        out; -1 when the file could not be opened. */
    inline int dropFilePages (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        int pagedOut = 0;

        if (auto* maps = std::fopen ("/proc/self/maps", "r"))
        {
            char line[4096];

            while (std::fgets (line, sizeof (line), maps) != nullptr)
            {
                unsigned long start = 0, end = 0;
                int pathStart = 0;

                if (std::sscanf (line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &pathStart) < 2 || pathStart <= 0)
                    continue;

                auto* name = line + pathStart;
                name[std::strcspn (name, "\n")] = 0;

                if (path == juce::String (juce::CharPointer_UTF8 (name))
                     && ::madvise (reinterpret_cast<void*> (start), end - start, MADV_PAGEOUT) == 0)
                    ++pagedOut;
            }

            std::fclose (maps);
        }

        const int fd = ::open (path.toRawUTF8(), O_RDONLY);

        if (fd < 0)
            return -1;

        ::fdatasync (fd);
        ::posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close (fd);
        return pagedOut;
    }

    /** The calling thread's major page faults so far (pages it waited for from the disk). */
    inline long majorFaultsOfThisThread()
    {
        rusage u {};
        ::getrusage (RUSAGE_THREAD, &u);
        return u.ru_majflt;
    }
}
