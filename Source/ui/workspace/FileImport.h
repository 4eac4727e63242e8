#pragma once

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/project/fervaline_Project.h>

#include <atomic>
#include <functional>
#include <optional>

namespace fervaline_engine { class EditViewState; }
namespace juce { class PopupMenu; }

//==============================================================================
/*
    Bringing outside material into a project: files chosen in a dialog, every file of a folder,
    an Edit archive, and files dropped on the project screen or an Edit.

    Each imported file becomes a project item, made on the message thread. A file that lies
    outside the project's folder may first be copied into the project's "Imported" folder, as the
    user answers a question whose answer can cover the rest of a batch ("Apply to All") or every
    later import (the user setting "ProjectImportMode": 0 ask, 1 always copy, 2 never copy).
    A file is checked for being importable before any question or copy, and a file already inside
    the project's folder is never copied. Every operation that imports appends the items it made
    or found to the caller's results, in import order.
*/

using ImportResults = juce::Array<fervaline_engine::ProjectItem::Ptr>;

/** The copy decision of one batch (one file dialog, one folder, one drop). The copy flag carries
    over from file to file: a file that is not asked about is imported with the decision last
    made. Written by the message thread's questions and read by an import job: atomics. */
struct ImportBatch
{
    std::atomic<bool> copy { false };
    std::atomic<bool> applyToAll { false };     // "Apply to All" ticked: no more copy questions
    std::atomic<bool> cancelled { false };      // the last question was cancelled
};

/** What an importable file becomes: its item's type ("wave", "midi" or "edit"), description
    and media category. */
struct ImportedItemKind
{
    juce::String type, description;
    int category = 0;
};

/** A file on its way to becoming an item: the file in use (the copy, when one was made) and
    what it becomes. */
struct PendingImport
{
    juce::File file;
    ImportedItemKind kind;
};

//==============================================================================
/** What the file becomes, or nothing for a file that is not importable: audio the engine reads,
    an Edit file whose root element is "EDIT", or a MIDI file by its extension. Any thread. */
std::optional<ImportedItemKind> findImportedItemKind (const juce::File&);

/** True when the file is a MIDI file by its extension. */
bool isMidiFileToImport (const juce::File&);

/** The check for files on network, removable and CD drives (which are offered a local copy);
    tests replace it, since they can mount nothing. Null puts back the toolkit's check. */
void setHardDiskCheck (std::function<bool (const juce::File&)>);

//==============================================================================
/** The import menu: an audio or MIDI file, and with offerFolderAndArchive a folder and an archive;
    with an Edit open, the recorder project files too. skipMenu runs the file import at once.
    Clears the results first. Message thread. */
void importIntoProject (fervaline_engine::Project&, ImportResults&, bool offerFolderAndArchive, bool skipMenu);

/** The import menu's items: 1 a file, 2 a folder, 3 an audio CD (its dialog, which copies the
    tracks later, so its items reach no results here) and 4 an archive (with offerFolderAndArchive),
    5 and 6 the recorder project files (while an Edit is active). */
juce::PopupMenu createImportMenu (bool offerFolderAndArchive);

/** Imports the files chosen in a file dialog (with the audio preview). Message thread. */
void importFilesWithChooser (fervaline_engine::Project&, ImportResults&);

/** Where the import dialogs start: the folder of the last import, or none before the first
    (the dialog then starts in the user's music or home folder). */
juce::File getImportStartLocation();

/** Imports every file of a chosen folder (asking about its sub-folders) through an ImportTask
    behind the progress bar. Message thread. */
void importDirectoryIntoProject (fervaline_engine::Project&, ImportResults&);

/** Unpacks a chosen Edit archive into the project. Message thread. */
void importArchiveIntoProject (fervaline_engine::Project&);

/** The copy question for one file, true to copy. A file inside the project's folder is never
    copied; "ProjectImportMode" 1 and 2 answer without asking. offerApplyToAll adds the
    "Apply to All" toggle, whose state goes to the batch; a Cancel sets the batch's cancelled flag.
    Message thread. */
bool askToCopyFileIntoProject (fervaline_engine::Project&, const juce::File&, ImportBatch&, bool offerApplyToAll);

/** Imports one file: checks it can be imported, copies it into the project when the batch's
    copy flag says so (or, with offerLocalCopy, when the user wants a local copy of a file on a
    network or removable drive), and makes or finds its item. Null when the file can't be
    imported or the project takes no item. Message thread. */
fervaline_engine::ProjectItem::Ptr importFileIntoProject (fervaline_engine::Project&, const juce::File&,
                                                          bool offerLocalCopy, ImportBatch&);

/** The part of importFileIntoProject before the item: the check and the copy. The questions it
    needs are asked on the message thread, so it may run on a job thread; a job that is asked
    to stop gets nothing. */
std::optional<PendingImport> prepareFileImport (fervaline_engine::Project&, const juce::File&,
                                                bool offerLocalCopy, ImportBatch&);

/** Makes (or finds) the items of prepared files, all in one go so that the project is saved
    once; each item goes to the results. Message thread. */
void createImportedItems (fervaline_engine::Project&, const juce::Array<PendingImport>&, ImportResults&);

/** Imports a list of files, as for a drop on the project screen: folders are passed over,
    and with noQuestionForMidi MIDI files are not asked about. A Cancel stops the list; what
    was imported before it stays. Message thread. */
void importFilesIntoProject (fervaline_engine::Project&, const juce::Array<juce::File>& files,
                             ImportResults&, bool noQuestionForMidi);

/** Imports dropped files into the project of the view's Edit and places their items in the Edit
    at the view's insert point without asking how (the options say on which tracks). Message thread. */
void importFilesIntoEdit (fervaline_engine::EditViewState&, const juce::Array<juce::File>& files,
                          fervaline_engine::Edit::PasteOptions);
void importFilesIntoEdit (fervaline_engine::EditViewState&, const juce::StringArray& paths,
                          fervaline_engine::Edit::PasteOptions);

/** Puts the items on the clipboard (as copying them would, the selection left alone) and pastes
    the clipboard into the view's Edit. Nothing for no items. Message thread. */
void pasteItemsIntoEdit (fervaline_engine::EditViewState&, const ImportResults&, fervaline_engine::Edit::PasteOptions);
