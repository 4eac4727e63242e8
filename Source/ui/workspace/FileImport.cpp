/*
 * Brings outside files into a project as items and, on request, pastes those items into an Edit.
 * File imports run in stages: a file's kind is detected, the user may be asked about copying it, a
 * PendingImport is prepared, and the project items are created together at the end. An ImportBatch
 * carries the copy decision from one file to the next, while ImportResults collects the items that
 * were really created. Creating items must happen on the message thread, so the stages before it
 * touch only files and questions. The Edit functions at the end build on the project import and
 * turn its results into clip sets.
 */
#include "FileImport.h"
#include "AudioFilePreviewComponent.h"
#include "CDImportDialogue.h"
#include "ImportTask.h"
#include "import/RecorderProjectImport.h"
#include "../macros/PopupMenuUtilities.h"
#include "../propertypanels/ProjectItemSelectableClass.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectableClass.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_MessageThreadCallback.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <juce_gui_basics/juce_gui_basics.h>

using namespace fervaline_engine;

namespace
{
    // importedCategory picks both the folder that copies go into and the category of audio and
    // MIDI items, so the two stay in agreement.
    constexpr int editCategory = 1, importedCategory = 5;
    // Stored in the user settings under projectImportMode, so changing a number changes the
    // meaning of choices already saved.
    constexpr int askMode = 0, alwaysCopyMode = 1, neverCopyMode = 2;

    // IDs start at 1 because a JUCE popup menu uses 0 for "nothing chosen".
    enum ImportMenuIDs { fileID = 1, folderID = 2, audioCDID = 3, archiveID = 4, hardDiskRecorderID = 5, multitrackRecorderID = 6 };

    // One key serves the file, folder and archive browsers, so each opens where the last of them
    // left off.
    const char* const lastPathKind = "importFile";
    const juce::CommandID importFileCommand = 0x50fb49c0;

    ApplicationServices& services()     { return ApplicationServices::get(); }

    // A function-local static is built on first use, so setHardDiskCheck can be called during
    // start-up without depending on initialisation order.
    std::function<bool (const juce::File&)>& hardDiskCheck()
    {
        static std::function<bool (const juce::File&)> check;
        return check;
    }

    // An installed check replaces JUCE's own test entirely; with none installed, or an empty one,
    // File::isOnHardDisk decides.
    bool isOnHardDisk (const juce::File& f)
    {
        auto& check = hardDiskCheck();
        return check != nullptr ? check (f) : f.isOnHardDisk();
    }

    // True at any depth below the project's directory, so a file in a subfolder counts as already
    // belonging to it.
    bool isInsideProject (const Project& project, const juce::File& f)
    {
        return f.isAChildOf (project.getDirectory());
    }

    /** Runs the work on the message thread and returns once it has run (at once when called
        there); false when the waiting job was asked to stop first. */
    bool runOnMessageThread (std::function<void()> work)
    {
        struct Call  : public MessageThreadCallback
        {
            explicit Call (std::function<void()> w) : work (std::move (w)) {}
            // The wait has to be in this destructor: by the time the base class destructor runs,
            // the work member is already destroyed, and a late callback would call a dead
            // function.
            ~Call() override            { cancelAndWaitForAction(); }
            void performAction() override   { work(); }
            std::function<void()> work;
        };

        Call call (std::move (work));
        call.triggerAndWaitForCallback();
        return call.hasFinished();
    }

    // Returns true when the import must stop, having already told the user why; callers just
    // return.
    bool showReadOnlyMessageIfNeeded (const Project& project)
    {
        if (! project.isReadOnly())
            return false;

        services().showBubbleMessage (TRANS ("Can't import into this project, because it's read-only"));
        return true;
    }

    bool askForLocalCopy (const juce::File& f)
    {
        bool makeCopy = false;

        // Capturing by reference works because the call blocks until the box has closed or the
        // call is given up. In the second case makeCopy keeps its false and the file is used where
        // it lies.
        runOnMessageThread ([&]
        {
            makeCopy = services().showOkCancelBox (TRANS ("Import"),
                                                   TRANS ("This file is stored on a networked or removable disk drive") + ":\n\n"
                                                     + f.getFullPathName() + "\n\n..."
                                                     + TRANS ("Do you want to make a local copy of the file before importing it?"),
                                                   TRANS ("Make local copy"), TRANS ("Don't copy"));
        });

        return makeCopy;
    }

    /** The copy in the project's own "Imported" folder (a number in brackets when the name is
        taken), or the file itself when the copy fails. */
    juce::File copyIntoProject (Project& project, const juce::File& f)
    {
        auto folder = project.getDefaultMediaFolder (importedCategory);
        auto target = folder.getNonexistentChildFile (f.getFileNameWithoutExtension(), f.getFileExtension(), true);

        if (folder.isDirectory() && f.copyFileTo (target))
            return target;

        logError ("Couldn't copy " + f.getFullPathName() + " into " + folder.getFullPathName());
        services().showWarningMessage (TRANS ("Import"), TRANS ("Couldn't make a local copy!"));
        // A failed copy doesn't stop the import: the item will then refer to the original outside
        // the project.
        return f;
    }

    /** The clipboard entries that copying the items would make (a clip set). */
    juce::OwnedArray<juce::XmlElement> createClipboardEntriesFor (EditViewState& view, const ImportResults& items)
    {
        SelectableClass::AddClipboardEntryParams params;
        params.edit = &view.edit;
        params.editViewState = &view;

        for (auto& item : items)
            params.items.add (item.get());

        ProjectItemSelectableClass itemClass;
        itemClass.addClipboardEntriesFor (params);
        // The list is a member of params, so it isn't moved implicitly, and an OwnedArray can't be
        // copied. The move hands ownership of the XML elements to the caller.
        return std::move (params.list);
    }

    Project::Ptr findOwningProject (EditViewState& view)
    {
        return view.edit.findOwningProject();
    }
}

//==============================================================================
bool isMidiFileToImport (const juce::File& f)
{
    return f.hasFileExtension ("mid;rmi;rmid;midi");
}

// Order matters here. Audio is recognised by opening the file and reading a sample rate, whatever
// its extension; Edits need the extension and an EDIT outer element; MIDI goes by extension alone,
// so its contents are not checked. An empty result means the file can't be imported.
std::optional<ImportedItemKind> findImportedItemKind (const juce::File& f)
{
    if (! f.existsAsFile())
        return {};

    auto fromFolder = TRANS ("Imported from directory") + ": " + f.getParentDirectory().getFullPathName();

    if (AudioFile (f).getSampleRate() > 0.0)
        return ImportedItemKind { "wave", fromFolder, importedCategory };

    if (f.hasFileExtension (".fervalineedit;.fvlnedit"))
    {
        // The outer element is enough to tell an Edit: the rest may be large.
        juce::String error;

        if (auto root = fervaline_engine::OutsideXml::parseOuterElement (f, error); root != nullptr && root->getTagName().equalsIgnoreCase ("EDIT"))
            return ImportedItemKind { "edit", TRANS ("Imported edit"), editCategory };

        // Ends the search: a file with an Edit extension but another outer element, or unreadable
        // XML, is refused.
        return {};
    }

    if (isMidiFileToImport (f))
        return ImportedItemKind { "midi", fromFolder, importedCategory };

    return {};
}

void setHardDiskCheck (std::function<bool (const juce::File&)> check)
{
    hardDiskCheck() = std::move (check);
}

//==============================================================================
bool askToCopyFileIntoProject (Project& project, const juce::File& f, ImportBatch& batch, bool offerApplyToAll)
{
    batch.cancelled = false;

    if (isInsideProject (project, f))
        return false;

    // Any value other than 1 or 2 leads to the question, including the 0 that missing or
    // non-numeric text parses to.
    auto mode = GlobalFunctions::getUserSetting (SettingKeys::projectImportMode).toString().getIntValue();

    if (mode == alwaysCopyMode)  return true;
    if (mode == neverCopyMode)   return false;

    juce::StringArray toggles;

    if (offerApplyToAll)
        toggles.add (TRANS ("Apply to All"));

    toggles.add (TRANS ("Remember my Choice"));
    juce::Array<bool> states;
    // One state per toggle, all off; the box writes the user's ticks back into this array.
    states.insertMultiple (0, false, toggles.size());

    auto result = services().showYesNoCancelBoxWithToggles (TRANS ("Import"),
                                                            TRANS ("Do you want to copy XZZX into the project folder?")
                                                              .replace ("XZZX", f.getFileNameWithoutExtension()),
                                                            TRANS ("Make Copy"), TRANS ("Don't Copy"), TRANS ("Cancel"),
                                                            toggles, states);
    // With both toggles, states[0] is "Apply to All" and states[1] is "Remember my Choice".
    // Without the offer, the only entry is "Remember my Choice", which is why that one is read
    // with getLast() and this one only under the condition.
    if (offerApplyToAll)
        batch.applyToAll = states[0];

    if (states.getLast())
        GlobalFunctions::setUserSetting (SettingKeys::projectImportMode, result == 1 ? alwaysCopyMode : neverCopyMode);

    // The box gives 1 for "Make Copy" and 0 for "Cancel"; what remains is "Don't Copy".
    batch.cancelled = (result == 0);
    return result == 1;
}

// Does the file work for one import but creates no item. The copy decision is read from
// batch.copy, so the caller must have settled it beforehand.
std::optional<PendingImport> prepareFileImport (Project& project, const juce::File& f, bool offerLocalCopy, ImportBatch& batch)
{
    // Checked before any copy: a file that becomes no item leaves nothing behind.
    auto kind = findImportedItemKind (f);

    if (! kind.has_value())
        return {};

    auto fileInUse = f;

    // A file already in the project's folder stays where it is, whatever the batch decided.
    if (! isInsideProject (project, f))
    {
        bool makeCopy = batch.copy;

        // A file that isn't to be copied gets a second chance if it lies on a drive that may
        // disappear, as the item would lose its source with it.
        if (! makeCopy && offerLocalCopy && ! isOnHardDisk (f))
            makeCopy = askForLocalCopy (f);

        if (makeCopy)
        {
            fileInUse = copyIntoProject (project, f);
            batch.copy = true;
        }
    }

    // The kind was found from the original path, so for a copied /Loops/kick.wav the description
    // still names /Loops, while the file is the copy in the project.
    return PendingImport { fileInUse, *kind };
}

void createImportedItems (Project& project, const juce::Array<PendingImport>& pending, ImportResults& results)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The project saves after the message loop comes round again: once for the whole list.
    for (auto& p : pending)
    {
        // The item is named after the file in use, so a copy that received a number in brackets
        // shows it in the item's name too. A refused file is logged and the rest of the list
        // carries on.
        if (auto item = project.createNewItem (p.file, p.kind.type, p.file.getFileNameWithoutExtension(),
                                               p.kind.description, p.kind.category, true))
            results.add (item);
        else
            logError ("Not added to the project " + project.getName().quoted() + ": " + p.file.getFullPathName());
    }
}

// Asks neither the project question nor about a read-only project: batch.copy must already hold
// the decision. Returns null when the file has no importable kind or the project made no item.
// Call it on the message thread.
ProjectItem::Ptr importFileIntoProject (Project& project, const juce::File& f, bool offerLocalCopy, ImportBatch& batch)
{
    ImportResults results;

    if (auto pending = prepareFileImport (project, f, offerLocalCopy, batch))
        createImportedItems (project, { *pending }, results);

    return results.getFirst();
}

//==============================================================================
void importFilesIntoProject (Project& project, const juce::Array<juce::File>& files, ImportResults& results, bool noQuestionForMidi)
{
    if (showReadOnlyMessageIfNeeded (project))
        return;

    ImportBatch batch;
    juce::Array<PendingImport> pending;

    for (auto& f : files)
    {
        // Folders in a drop are passed over silently; only importDirectoryIntoProject searches
        // them.
        if (f == juce::File() || f.isDirectory())
            continue;

        // Tested before the question, so nobody is asked about copying a file that would be
        // refused anyway.
        if (! findImportedItemKind (f).has_value())
        {
            services().showBubbleMessage (TRANS ("Couldn't handle this file format") + ": " + f.getFileName());
            continue;
        }

        if (! isInsideProject (project, f) && ! batch.applyToAll && ! (noQuestionForMidi && isMidiFileToImport (f)))
        {
            batch.copy = askToCopyFileIntoProject (project, f, batch, true);

            // Leaves the loop, not the function: if the third of five files is cancelled, the
            // first two still become items and the last three don't.
            if (batch.cancelled)
                break;
        }

        if (auto p = prepareFileImport (project, f, true, batch))
            pending.add (*p);
    }

    createImportedItems (project, pending, results);
}

juce::File getImportStartLocation()
{
    // getLastPath falls back on the documents folder, which is not where material lies.
    auto stored = GlobalFunctions::getSettingValue (SettingKeys::lastPath (lastPathKind)).toString();
    // Text that is empty or relative gives an empty File, since juce::File expects an absolute
    // path.
    return juce::File::isAbsolutePath (stored) ? juce::File (stored) : juce::File();
}

void importFilesWithChooser (Project& project, ImportResults& results)
{
    juce::Array<juce::File> chosen;

    {
        // The preview ends with the dialog.
        AudioFilePreviewComponent preview;
        chosen = services().browseForFilesToOpen (TRANS ("Select a file to import"),
                                                  getImportStartLocation(),
                                                  "*.wav;*.aiff;*.aif;*.ogg;*.mp3;*.mid;*.midi;*.flac;*.au;*.voc;*.caf;*.w64;*.rx2;*.rcy;*.rex",
                                                  &preview);
    }

    ImportBatch batch;
    juce::Array<PendingImport> pending;

    for (auto& f : chosen)
    {
        if (! findImportedItemKind (f).has_value())
        {
            services().showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Import"),
                                       TRANS ("Couldn't handle this file format"));
            continue;
        }

        // Saved only for files of a known kind, and before the copy question, so a cancelled
        // import still moves the next browser's start location.
        GlobalFunctions::setLastPath (f, lastPathKind);

        if (! isInsideProject (project, f) && ! batch.applyToAll)
        {
            batch.copy = askToCopyFileIntoProject (project, f, batch, true);

            if (batch.cancelled)
                break;
        }

        if (auto p = prepareFileImport (project, f, true, batch))
            pending.add (*p);
    }

    createImportedItems (project, pending, results);
}

void importDirectoryIntoProject (Project& project, ImportResults& results)
{
    auto folder = services().browseForFolder (TRANS ("Directory in which to look for material"),
                                              getImportStartLocation());

    // Also ends the import when the browser gives back an empty File.
    if (! folder.isDirectory())
        return;

    GlobalFunctions::setLastPath (folder, lastPathKind);

    bool searchSubFolders = false;

    // Asked only if there are subfolders; otherwise the search stays in the chosen folder.
    if (folder.getNumberOfChildFiles (juce::File::findDirectories) > 0)
        searchSubFolders = services().showOkCancelBox (TRANS ("Import"),
                                                       TRANS ("Do you want to search all sub-directories in this directory as well?"),
                                                       TRANS ("Yes"), TRANS ("No"));

    ImportTask task (project, folder, searchSubFolders, results);
    services().runTaskWithProgressBar (task);

    // What was decided before a Cancel is kept.
    task.createItems();
}

void importArchiveIntoProject (Project& project)
{
    if (showReadOnlyMessageIfNeeded (project))
        return;

    auto archive = services().browseForFile (TRANS ("Select the archive to import.."),
                                             getImportStartLocation(), "*;.fvlnarch", false);

    // The browser's filter includes "*", so any file can be picked and the extension has to be
    // checked here. An empty File has no extension and stops here as well.
    if (! archive.hasFileExtension (".fvlnarch"))
        return;

    GlobalFunctions::setLastPath (archive, lastPathKind);
    project.unpackArchiveIntoProject (archive);
}

juce::PopupMenu createImportMenu (bool offerFolderAndArchive)
{
    juce::PopupMenu menu;
    addPopupMenuItem (menu, TRANS ("Import an audio or MIDI file") + "...", fileID, importFileCommand, true);

    if (offerFolderAndArchive)
    {
        addPopupMenuItem (menu, TRANS ("Import all files in a directory") + "...", folderID, 0, true);
        addPopupMenuItem (menu, TRANS ("Import tracks from an audio CD") + "...", audioCDID, 0, true);
        addPopupMenuItem (menu, TRANS ("Unpack an archive and add it to this project") + "...", archiveID, 0, true);
    }

    // The recorder imports write into an Edit, so they are offered only while one is active.
    if (services().getActiveEdit() != nullptr)
    {
        addPopupMenuItem (menu, TRANS ("Import a hard-disk recorder project (.prj)") + "...", hardDiskRecorderID, 0, true);
        addPopupMenuItem (menu, TRANS ("Import a multitrack recorder project") + "...", multitrackRecorderID, 0, true);
    }

    return menu;
}

void importIntoProject (Project& project, ImportResults& results, bool offerFolderAndArchive, bool skipMenu)
{
    // Cleared before any early return, so the caller never mistakes items from an earlier import
    // for new ones.
    results.clear();

    if (showReadOnlyMessageIfNeeded (project))
        return;

    int chosen = fileID;

    if (! skipMenu)
    {
        chosen = services().showMenu (createImportMenu (offerFolderAndArchive));
    }

    // Only the file and folder branches fill results; after the others it is still empty, even if
    // something was imported.
    switch (chosen)
    {
        case fileID:     importFilesWithChooser (project, results); break;
        case folderID:   importDirectoryIntoProject (project, results); break;
        case audioCDID:  CDImportDialogue::launch (project); break;
        case archiveID:  importArchiveIntoProject (project); break;
        // The active Edit is fetched again because it may have closed while the menu was open.
        case hardDiskRecorderID:      if (auto* edit = services().getActiveEdit()) importHDRProject (*edit); break;
        case multitrackRecorderID:    if (auto* edit = services().getActiveEdit()) importTextRecorderProject (*edit); break;
        default:         break;
    }
}

//==============================================================================
void pasteItemsIntoEdit (EditViewState& view, const ImportResults& items, Edit::PasteOptions options)
{
    // Returning before the clear keeps the user's clipboard intact when there is nothing to paste.
    if (items.isEmpty())
        return;

    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();

    // The returned array lives until the loop ends and then deletes its entries, so no pointer to
    // one may be kept.
    for (auto* entry : createClipboardEntriesFor (view, items))
        clipboard->addEntry (*entry);

    view.edit.paste (view, options);
}

// Adds the files to the Edit's own project first, then pastes clip sets directly, leaving the
// clipboard untouched, unlike pasteItemsIntoEdit. MIDI files are let through without the copy
// question.
void importFilesIntoEdit (EditViewState& view, const juce::Array<juce::File>& files, Edit::PasteOptions options)
{
    auto project = findOwningProject (view);

    if (project == nullptr)
    {
        logError ("Files not imported: the Edit belongs to no project");
        return;
    }

    ImportResults results;
    importFilesIntoProject (*project, files, results, true);

    // Empty after a read-only project, an early cancel or only unsupported files; the user has
    // been told where needed, and the Edit stays unchanged.
    if (results.isEmpty())
        return;

    // A drop lands where it was dropped: the view's insert point, which a paste would trade for
    // the cursor or the selection.
    Track::Ptr track = view.edit.findTrackForID (view.insertPointTrack);
    double time = view.insertPointTime;

    // Reached when no track in the Edit has the insert point's ID; the view then chooses one.
    if (track == nullptr)
    {
        view.chooseInsertPoint (track, time, false, true);
        time = view.insertPointTime;
    }

    for (auto* clipSet : createClipboardEntriesFor (view, results))
        view.edit.pasteClipSet (view, *clipSet, track, true, true, options.separateTracksChoice,
                                options.movePlayheadToEnd, options.linkToOriginals, time);
}

void importFilesIntoEdit (EditViewState& view, const juce::StringArray& paths, Edit::PasteOptions options)
{
    juce::Array<juce::File> files;

    // Dropped text that isn't an absolute path is skipped, because juce::File can't be built
    // reliably from it.
    for (auto& p : paths)
        if (juce::File::isAbsolutePath (p))
            files.add (juce::File (p));

    importFilesIntoEdit (view, files, options);
}
