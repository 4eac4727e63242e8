#pragma once

#include <fervaline_engine/project/fervaline_ProjectItem.h>

//==============================================================================
/*
    What the media item panel does to an item's file on disk: pointing the item at another file
    (a search below a folder or a chooser) and renaming the file itself. Questions and messages
    go through ApplicationServices. Message thread.
*/
namespace MediaFileOperations
{
    /** Asks whether to search a folder for the item's lost file or to browse for another, then
        points the item at the file the user accepts. False when the user cancelled the question. */
    bool searchForLostFile (fervaline_engine::ProjectItem&);

    /** The files below the folder whose names contain the lost file's name or the item's name
        (ignoring case; an empty name matches all), in the order found. Links to folders already
        walked are not followed and the walk stops after maxFilesVisited entries. */
    juce::Array<juce::File> findCandidateFiles (const juce::File& folder, const juce::String& lostFileName,
                                                const juce::String& itemName, int maxFilesVisited = 200000);

    /** The text without its control characters (which no file name should hold). */
    juce::String removeControlCharacters (const juce::String&);

    /** The file name a typed name gives: the text after its last "/" or "\", without control
        characters, trimmed and made legal; empty when nothing is left. */
    juce::String getLegalFileNameFromTyping (const juce::String& typed);

    /** Asks for a new name and renames the item's file in its folder, keeping its extension; an
        existing file of that name is replaced only when the user says so, and by one rename, so
        that a failed move leaves both files as they were. True when the file was renamed. */
    bool renameSourceFile (fervaline_engine::ProjectItem&);

    /** The chooser patterns of the item's type when browsing for its file. */
    juce::String getFilePatternsForType (const juce::String& itemType);
}
