#include "LostFileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace
{
    /** A depth-first walk over the raw directory entries. The toolkit's iterator asks the file
        system for every entry's size, dates and kind and builds a File and a wildcard match for
        each; here the entry's own type says what it is, so only links are looked up, and names
        are compared as bytes. Every folder is entered once (known by device and inode), which
        ends link loops and skips trees reached twice. */
    class NameSearch
    {
    public:
        NameSearch (const juce::String& name, int maxFiles, const std::function<bool()>& stop, juce::Array<juce::File>& results)
            : wanted (name.toStdString()), maxFilesLookedAt (maxFiles), shouldStop (stop), found (results)
        {
        }

        void searchFolder (const std::string& path)
        {
            const auto fd = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (fd < 0)
                return;

            struct stat info;

            if (::fstat (fd, &info) != 0 || ! entered.insert ({ info.st_dev, info.st_ino }).second)
            {
                ::close (fd);
                return;
            }

            auto* dir = ::fdopendir (fd);

            if (dir == nullptr)
            {
                ::close (fd);
                return;
            }

            // The folder's own files first, then its folders: one folder is open at a time.
            std::vector<std::string> folders;

            while (! finished)
            {
                const auto* entry = ::readdir (dir);

                if (entry == nullptr)
                    break;

                const char* name = entry->d_name;

                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;

                auto type = entry->d_type;

                if (type == DT_LNK || type == DT_UNKNOWN)
                {
                    struct stat target;

                    // A link counts as what it points to; a dangling one is nothing to offer.
                    if (::fstatat (::dirfd (dir), name, &target, 0) != 0)
                        continue;

                    type = S_ISDIR (target.st_mode) ? DT_DIR : (S_ISREG (target.st_mode) ? DT_REG : DT_UNKNOWN);
                }

                if (type == DT_DIR)
                {
                    folders.push_back (join (path, name));
                }
                else if (type == DT_REG)
                {
                    if (++filesLookedAt > maxFilesLookedAt || (shouldStop && shouldStop()))
                        finished = true;
                    else if (wanted == name)
                        found.add (juce::File (juce::String::fromUTF8 (join (path, name).c_str())));
                }
            }

            ::closedir (dir);

            for (const auto& folder : folders)
            {
                if (finished)
                    break;

                searchFolder (folder);
            }
        }

    private:
        static std::string join (const std::string& folder, const char* name)
        {
            return folder.back() == '/' ? folder + name : folder + "/" + name;
        }

        const std::string wanted;
        const int maxFilesLookedAt;
        const std::function<bool()>& shouldStop;
        juce::Array<juce::File>& found;
        std::set<std::pair<dev_t, ino_t>> entered;
        int filesLookedAt = 0;
        bool finished = false;
    };
}

//==============================================================================
LostFileSearch::LostFileSearch (const juce::File& f, const juce::String& name, int maxFiles)
    : ThreadPoolJobWithProgress (TRANS ("Searching for lost material") + "..."),
      folder (f), fileName (name), maxFilesLookedAt (maxFiles)
{
}

LostFileSearch::~LostFileSearch()
{
    removeFromManager();
}

juce::Array<juce::File> LostFileSearch::findFilesNamed (const juce::File& root, const juce::String& name, int maxFiles,
                                                        const std::function<bool()>& shouldStop)
{
    juce::Array<juce::File> found;

    if (name.isNotEmpty() && root.isDirectory())
        NameSearch (name, maxFiles, shouldStop, found).searchFolder (root.getFullPathName().toStdString());

    return found;
}

juce::ThreadPoolJob::JobStatus LostFileSearch::runJob()
{
    matches = findFilesNamed (folder, fileName, maxFilesLookedAt, [this]
    {
        ++filesLookedAt;
        return shouldExit();
    });

    // A cancelled search offers nothing.
    if (shouldExit())
        matches.clear();

    return jobHasFinished;
}

float LostFileSearch::getProgress()
{
    // The tree's size is not known beforehand: the share of the bound looked at so far.
    return juce::jlimit (0.0f, 1.0f, (float) filesLookedAt.load() / (float) juce::jmax (1, maxFilesLookedAt));
}
