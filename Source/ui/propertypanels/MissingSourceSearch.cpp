#include "MissingSourceSearch.h"
#include "misc/FolderEntryReader.h"

#include <set>

namespace
{
    /** A depth-first walk over the raw directory entries, names compared as bytes. A link
        counts as what it points to; every folder is entered once (known by device and inode),
        which ends link loops and skips trees reached twice. */
    class NameSearch
    {
    public:
        NameSearch (const juce::String& name, int maxFiles, const std::function<bool()>& stop, juce::Array<juce::File>& results)
            : wanted (name.toStdString()), maxFilesLookedAt (maxFiles), shouldStop (stop), found (results)
        {
        }

        void searchFolder (const std::string& path)
        {
            // The folder's own files first, then its folders: one folder is open at a time.
            std::vector<std::string> folders;

            {
                FolderEntryReader reader (path, FolderEntryReader::Links::followAll);

                if (! reader.isOpen() || ! entered.insert (reader.getIdentity()).second)
                    return;

                const char* name = nullptr;
                auto kind = FolderEntryReader::Kind::file;

                while (! finished && reader.next (name, kind))
                {
                    if (kind == FolderEntryReader::Kind::folder)
                        folders.push_back (join (path, name));
                    else if (++filesLookedAt > maxFilesLookedAt || (shouldStop && shouldStop()))
                        finished = true;
                    else if (wanted == name)
                        found.add (juce::File (juce::String::fromUTF8 (join (path, name).c_str())));
                }
            }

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
MissingSourceSearch::MissingSourceSearch (const juce::File& f, const juce::String& name, int maxFiles)
    : ThreadPoolJobWithProgress (TRANS ("Searching for lost material") + "..."),
      folder (f), fileName (name), maxFilesLookedAt (maxFiles)
{
}

MissingSourceSearch::~MissingSourceSearch()
{
    removeFromManager();
}

juce::Array<juce::File> MissingSourceSearch::findFilesNamed (const juce::File& root, const juce::String& name, int maxFiles,
                                                        const std::function<bool()>& shouldStop)
{
    juce::Array<juce::File> found;

    if (name.isNotEmpty() && root.isDirectory())
        NameSearch (name, maxFiles, shouldStop, found).searchFolder (root.getFullPathName().toStdString());

    return found;
}

juce::ThreadPoolJob::JobStatus MissingSourceSearch::runJob()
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

float MissingSourceSearch::getProgress()
{
    // The tree's size is not known beforehand: the share of the bound looked at so far.
    return juce::jlimit (0.0f, 1.0f, (float) filesLookedAt.load() / (float) juce::jmax (1, maxFilesLookedAt));
}
