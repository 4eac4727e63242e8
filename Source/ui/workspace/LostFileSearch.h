#pragma once

#include <fervaline_engine/project/fervaline_Project.h>

#include <functional>

//==============================================================================
/*
    The rules of relinking a project's lost files, on plain data so that they are tested without
    the dialog: which items are looked for and by what name, which found files become an item's
    candidates, which folders are too wide to scan without asking and which are never scanned,
    and pointing items at their picked files. Message thread, apart from the folder checks (any).
*/

/** One item of the project that has a file name: what is looked for and what was found. */
struct LostFileEntry
{
    fervaline_engine::ProjectItemID itemID;
    juce::String fileName;              // the name looked for
    juce::StringArray candidates;       // full paths; an existing file comes first
    int picked = 0;                     // the index of the picked candidate
    bool missing = false;
};

namespace LostFileSearch
{
    /** The file name part of a stored path, whichever system wrote it: after the last "\" for
        a drive path ("C:..."), a network path or any path with backslashes, after the last "/"
        for a home ("~") or absolute path, else the whole path. */
    juce::String getNameToLookFor (const juce::String& storedPath);

    /** One entry for each item of the project with a file name, in item order. */
    juce::Array<LostFileEntry> findEntries (fervaline_engine::Project&);

    /** The names looked for, without repeats. */
    juce::StringArray getNamesLookedFor (const juce::Array<LostFileEntry>&);

    /** Adds each found file to the entries of the same name (letter case counts: this file
        system tells "Kick.wav" from "kick.wav"), a path an entry already has only once. True
        when anything was added. */
    bool addCandidates (juce::Array<LostFileEntry>&, const juce::StringArray& foundFiles);

    /** Whether the entry's row shows: always with "Search for All Files", else for a missing
        file with candidates, or without when "Show Unlocated Files" is on. */
    bool isShown (const LostFileEntry&, bool searchAll, bool showUnlocated);

    /** Points each item whose entry the filter accepts (all for a null filter) at its picked
        candidate, when that is an existing file and the item still exists; the number relinked. */
    int performRelink (fervaline_engine::Project&, const juce::Array<LostFileEntry>&,
                       std::function<bool (int entryIndex)> filter = nullptr);

    /** "/", a mount point (every entry of /proc/self/mounts, /media, /mnt and their first
        level) or the user's home folder: scanning one recursively is asked about first. */
    bool isWideFolder (const juce::File&);

    /** Folders the scan never enters: the kernel's /proc and /sys and the devices in /dev,
        which hold endless or blocking entries. */
    bool isNeverScanned (const juce::File&);
}
