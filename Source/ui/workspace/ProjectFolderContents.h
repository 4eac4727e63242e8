#pragma once

#include <fervaline_engine/project/fervaline_Project.h>

//==============================================================================
/**
    What the folder of a project's file holds, sorted into what belongs to the project and what
    does not. The project's own: its file (and the leftovers of an interrupted save), the files
    of its items with their Edits' temporary versions, its media folders with everything in them,
    and any other folder that holds nothing but the project's own. Everything else is foreign:
    other projects' files, the user's own files, links that no item names, special files.

    Deleting or moving a project acts on the own entries only, and only when nothing foreign is
    there: a project kept in a folder with other work must never take that work with it.

    A snapshot, read on the message thread (it looks up the project's items).
*/
class ProjectFolderContents
{
public:
    explicit ProjectFolderContents (fervaline_engine::Project&);

    juce::File getFolder() const                                { return folder; }

    /** The project's own entries directly in its folder, in listing order. */
    const juce::Array<juce::File>& getOwnEntries() const        { return ownEntries; }

    /** Everything that is not the project's, where it was found (at any depth). */
    const juce::Array<juce::File>& getForeignEntries() const    { return foreignEntries; }

    bool belongsToTheProjectAlone() const                       { return foreignEntries.isEmpty(); }

    /** One line per foreign entry (its path inside the folder), at most maxLines and then a
        line saying how many more there are. */
    juce::String describeForeignEntries (int maxLines = 12) const;

private:
    juce::File folder, projectFile;
    juce::Array<juce::File> ownFiles, ownEntries, foreignEntries;
    juce::StringArray mediaFolderNames;

    bool isOwnFile (const juce::File&) const;
    bool classify (const juce::File& entry, bool insideMediaFolder);
};
