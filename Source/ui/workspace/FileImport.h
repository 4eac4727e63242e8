#pragma once

#include <fervaline_engine/project/fervaline_Project.h>

namespace fervaline_engine { class EditViewState; }

//==============================================================================
/*
    Bringing files dropped from outside into an Edit: the project screen's import functions.

    The least the edit window needs: files are used where they are (no copy is offered yet), and
    each audio or MIDI file becomes a project item and a clip at the view's insert point, the next
    file starting where the last one ends. Message thread.
*/

/** The files to import, after offering a local copy of files on removable or network drives. */
juce::StringArray askToCopyFilesBeforeImport (const juce::StringArray& files);

/** Imports the files into the Edit's project and places them at the insert point, one after
    the other on its track; returns how many were placed. A file that is not an audio or MIDI
    file the program reads is skipped with a message. The two numbers and the flag are the
    import's options (unused until the import dialogue has them). */
int importFilesIntoEdit (fervaline_engine::EditViewState&, const juce::StringArray& files, int, int, bool);

/** Adds the files to the project as items: Edit files as Edits, MIDI files as MIDI, audio files
    the program reads as audio, all in the "Imported" category but the Edits. Each item made or
    found goes to results, in the files' order. Folders are passed over; a file the program
    cannot read is named in a bubble. The flag is the import's option of asking about MIDI files
    (unused until the import dialogue has it). Message thread. */
void importFilesIntoProject (fervaline_engine::Project&, const juce::Array<juce::File>& files,
                             juce::Array<fervaline_engine::ProjectItem::Ptr>& results, bool noQuestionForMidi);
