/*
 * Finds the files a project's items have lost and points the items at replacements. findEntries
 * makes the list of entries, addCandidates fills in what a scan found, and performRelink applies
 * each entry's picked candidate to its item. The entries are plain data tied to the project by
 * item ID alone, so they stay usable when items are deleted between a scan and the relinking. The
 * folder checks at the end stand apart and use no project.
 */
#include "LostFileSearch.h"

#include <unordered_map>

using namespace fervaline_engine;

namespace LostFileSearch
{

juce::String getNameToLookFor (const juce::String& path)
{
    auto afterLast = [&path] (const char* separator)
    {
        // A path without the separator comes back whole: "C:kick.wav" stays "C:kick.wav".
        return path.contains (separator) ? path.fromLastOccurrenceOf (separator, false, false) : path;
    };

    if (path[1] == ':')              return afterLast ("\\");
    // Tested before the backslash rule, because a backslash is an ordinary character in a home
    // path: "~/a\b.wav" gives "a\b.wav", not "b.wav".
    if (path.startsWithChar ('~'))   return afterLast ("/");
    if (path.containsChar ('\\'))    return afterLast ("\\");
    if (path.startsWithChar ('/'))   return afterLast ("/");
    return path;
}

juce::Array<LostFileEntry> findEntries (Project& project)
{
    juce::Array<LostFileEntry> entries;

    for (int i = 0; i < project.getNumItems(); ++i)
    {
        auto item = project.getProjectItemAt (i);

        // Items skipped here and below leave no gap, so an entry's index is not its item's index
        // in the project.
        if (item == nullptr)
            continue;

        LostFileEntry e;
        e.itemID = item->getID();
        e.fileName = getNameToLookFor (item->getStoredFileName());

        if (e.fileName.isEmpty())
            continue;

        auto file = item->getSourceFile();
        e.missing = ! file.existsAsFile();

        // A file that exists becomes candidate 0, which the default of picked then points at:
        // relinking without another pick keeps the item's file.
        if (! e.missing)
            e.candidates.add (file.getFullPathName());

        entries.add (e);
    }

    return entries;
}

juce::StringArray getNamesLookedFor (const juce::Array<LostFileEntry>& entries)
{
    juce::StringArray names;

    for (auto& e : entries)
        names.addIfNotAlreadyThere (e.fileName);

    return names;
}

bool addCandidates (juce::Array<LostFileEntry>& entries, const juce::StringArray& foundFiles)
{
    // Entries by name, so that a large scan costs one look-up per found file.
    std::unordered_multimap<juce::String, int> byName;

    // Several items can want the same name, hence the multimap. It stores indexes, so the entries
    // must not be reordered while it is in use.
    for (int i = 0; i < entries.size(); ++i)
        byName.emplace (entries.getReference (i).fileName, i);

    bool added = false;

    // Runs from the last found file to the first: "/a/Kick.wav" then "/b/Kick.wav" adds the one in
    // "/b" first, and a missing entry has that one picked by default.
    for (int f = foundFiles.size(); --f >= 0;)
    {
        auto& path = foundFiles[f];
        auto range = byName.equal_range (juce::File (path).getFileName());

        for (auto it = range.first; it != range.second; ++it)
        {
            auto& candidates = entries.getReference (it->second).candidates;

            if (! candidates.contains (path))
            {
                candidates.add (path);
                added = true;
            }
        }
    }

    return added;
}

bool isShown (const LostFileEntry& e, bool searchAll, bool showUnlocated)
{
    return searchAll || (e.missing && (! e.candidates.isEmpty() || showUnlocated));
}

int performRelink (Project& project, const juce::Array<LostFileEntry>& entries, std::function<bool (int)> filter)
{
    int relinked = 0;

    for (int i = entries.size(); --i >= 0;)
    {
        if (filter != nullptr && ! filter (i))
            continue;

        auto& e = entries.getReference (i);

        // Also passes over an entry without candidates, as 0 is not below a size of 0.
        if (! juce::isPositiveAndBelow (e.picked, e.candidates.size()))
            continue;

        juce::File picked (e.candidates[e.picked]);

        if (! picked.existsAsFile())
            continue;

        // Looked up by ID at this point, because the item may have gone since the entries were
        // made.
        if (auto item = project.getProjectItemForID (e.itemID))
        {
            item->setSourceFile (picked);
            ++relinked;
        }
    }

    return relinked;
}

namespace
{
    juce::Array<juce::File> getMountPoints()
    {
        juce::Array<juce::File> points { juce::File ("/") };
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/self/mounts").loadFileAsString());

        for (auto& line : lines)
        {
            // Takes the second field: "/dev/sdb1 /media/My\040Disk ext4 rw 0 0" gives
            // "/media/My\040Disk". An empty line gives an empty text, which the check for an
            // absolute path drops.
            auto point = line.upToFirstOccurrenceOf (" ", false, false).isEmpty()
                           ? juce::String()
                           : line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

            // The table writes a space in a path as "\040".
            point = point.replace ("\\040", " ");

            if (juce::File::isAbsolutePath (point))
                points.addIfNotAlreadyThere (juce::File (point));
        }

        for (auto* holder : { "/media", "/mnt", "/run/media" })
        {
            juce::File folder (holder);
            points.addIfNotAlreadyThere (folder);

            for (auto& child : folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
                points.addIfNotAlreadyThere (child);
        }

        return points;
    }
}

bool isWideFolder (const juce::File& folder)
{
    if (folder == juce::File::getSpecialLocation (juce::File::userHomeDirectory))
        return true;

    // Compares whole paths, so a plain folder below a mount point is not wide. The mount table is
    // read on each call and therefore includes drives mounted since the last one.
    return getMountPoints().contains (folder);
}

bool isNeverScanned (const juce::File& folder)
{
    // isAChildOf compares whole folder names at any depth: "/dev/shm/x" is refused, "/devices" is
    // not.
    for (auto* kernel : { "/proc", "/sys", "/dev" })
        if (folder == juce::File (kernel) || folder.isAChildOf (juce::File (kernel)))
            return true;

    return false;
}

} // namespace LostFileSearch
