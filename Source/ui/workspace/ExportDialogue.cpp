/*
 * Lets the user choose how a project or a single Edit is exported and carries the export out, as
 * one archive file or as files in a folder. The dialog's rows read and write its members through
 * getProperty and setProperty, and pressing OK hands those members to exportEditOrProject. That
 * function checks the destination, saves what is open, runs an ExportJob behind a progress bar and
 * cleans up. An archive is built in a temporary file and takes the destination's place only once
 * it is complete, so an earlier return leaves an existing archive as it was.
 */
#include "ExportDialogue.h"
#include "../propertypanels/PropertyId.h"
#include "../../misc/UserSettings.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/model/export/fervaline_ExportJob.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_FileHelpers.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    ApplicationServices& services()     { return ApplicationServices::get(); }

    // These names serve as keys as well: createProperties adds the rows under them, and
    // getProperty and setProperty tell the rows apart by them.
    const char* const typeRow = "Export Type";
    const char* const destinationRow = "Destination";
    const char* const handleRow = "Handle Size";
    const char* const compressionRow = "Compression";
    const char* const libraryRow = "Include Files from Library Projects";

    // The folder of the last export, proposed for the next one.
    const EngineSetting lastExportFolderKey { "lastExportFolder", juce::String() };

    constexpr int archiveCategory = 4;
    const char* const archiveExtension = ".fvlnarch";

    bool fail (const juce::String& title, const juce::String& message)
    {
        // The result is always false, so that a caller can show the message and give up in one
        // return statement.
        services().showWarningMessage (title, message);
        return false;
    }

    bool failArchive (const juce::String& message)  { return fail (TRANS ("Couldn't create archive"), message); }
    bool failExport (const juce::String& message)   { return fail (TRANS ("Couldn't export"), message); }

    juce::String readOnlyMessage()
    {
        return TRANS ("Can't write to the destination file - it may be read-only or in use by another application.");
    }

    juce::String withPath (const juce::String& text, const juce::File& f)
    {
        // The marker is replaced after the translation, so a translated text has to keep XFNX. The
        // path gets a paragraph of its own.
        return text.replace ("XFNX", "\n\n" + f.getFullPathName() + "\n\n");
    }

    /** The folder an archive is put together in: made here, so all of it can go afterwards. */
    struct WorkFolder
    {
        juce::File folder;
        // Stays false when the folder is the user's own destination. The destructor deletes
        // everything below the folder, so this may be set only for a folder the export made
        // itself.
        bool ours = false;

        ~WorkFolder()
        {
            if (ours)
                folder.deleteRecursively();
        }
    };

    void deleteWithRetries (const juce::File& f)
    {
        // Up to five tries with a pause of 100 ms after each failed one, so this can hold the
        // calling thread for about half a second. What is still there after that is left behind.
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            if (! f.exists() || f.deleteRecursively())
                return;

            juce::Thread::sleep (100);
        }
    }

    bool saveOpenEdits()
    {
        // Stops at the first Edit that cannot be saved; those saved before it stay saved.
        for (auto* edit : services().getAllOpenEdits())
            if (! edit->save (false, true, false, false))
                return failExport (TRANS ("Couldn't save the edit \"XZZX\" - the export needs it saved first.")
                                     .replace ("XZZX", edit->getName()));

        return true;
    }
}

//==============================================================================
ExportDialogue::ExportDialogue (ProjectItem::Ptr item, Project::Ptr p, bool whole)
    : OkCancelDialogBox (TRANS ("Create Archive"), TRANS ("Cancel"), TRANS ("Create Archive"), 12, 8, 50),
      editItem (std::move (item)), project (std::move (p)), wholeProject (whole)
{
    TransportControl::stopAllTransports (true);

    // The position in the list is the value of exportType: 0 makes an archive, 1 fills a folder.
    // Other code compares with these numbers, so the order must stay.
    exportTypes.add (TRANS ("Export as a single Fervaline Archive file"));
    exportTypes.add (TRANS ("Export as files in a directory"));

    // The order must match the table in getHandleSeconds. The first entry also stands for whole
    // files, as okButtonPressed tests for index 0.
    for (auto* text : { "Export complete media files", "Export shortest possible media files (no handles)",
                        "Use handles of 1/2 second", "Use handles of 1 second", "Use handles of 2 seconds",
                        "Use handles of 5 seconds" })
        handleSizes.add (TRANS (text));

    // The order must match the table in getCompressionCode.
    for (auto* text : { "Lossless (approx 2:1)", "High quality (approx 4:1)", "Medium quality (approx 8:1)",
                        "Lowest quality (approx 16:1)", "No compression (1:1)" })
        compressions.add (TRANS (text));

    if (project != nullptr)
        destinationFolder = project->getDefaultMediaFolder (archiveCategory);

    // An Edit called "Song" gives "Song Archive 1" before translation; a whole project uses the
    // project's name in the same way.
    auto baseName = (editItem != nullptr && ! wholeProject ? editItem->getName()
                                                           : (project != nullptr ? project->getName() : juce::String()))
                      + " " + TRANS ("Archive 1");

    const auto lastFolder = GlobalFunctions::getSettingValue (lastExportFolderKey).toString();

    // The last folder takes precedence over the project's own, but only while it still exists. The
    // test for an absolute path comes before the File is made, because juce::File expects one.
    if (lastFolder.isNotEmpty() && juce::File::isAbsolutePath (lastFolder) && juce::File (lastFolder).isDirectory())
        destinationFolder = juce::File (lastFolder);

    destinationFile = makeUniqueFilename (destinationFolder.getChildFile (juce::File::createLegalFileName (baseName))
                                                           .withFileExtension (archiveExtension));
    // Comes last because the rows are built from the choice lists filled above.
    createProperties();
}

ExportDialogue::~ExportDialogue() = default;

double ExportDialogue::getHandleSeconds (int index)
{
    // Index 1, "no handles", still gives 0.01 s, and index 2 gives half a second. An index outside
    // the table is clamped: -1 gives 0.0 and 9 gives 5.0.
    const double seconds[] = { 0.0, 0.01, 0.5, 1.0, 2.0, 5.0 };
    return seconds[juce::jlimit (0, 5, index)];
}

int ExportDialogue::getCompressionCode (int index)
{
    const int codes[] = { ArchiveFile::lossless, ArchiveFile::oggBest, ArchiveFile::oggMedium, ArchiveFile::oggLow, ArchiveFile::stored };
    return codes[juce::jlimit (0, 4, index)];
}

void ExportDialogue::showExportFailures (juce::StringArray failures)
{
    // Trimming comes first, so that lines of nothing but spaces count as empty and lines that
    // differ only in outer spaces count as duplicates. Case still distinguishes two paths.
    failures.trim();
    failures.removeEmptyStrings (true);
    failures.removeDuplicates (false);

    if (failures.isEmpty())
        return;

    juce::StringArray shown;

    // A long list is cut to its first 20 entries to keep the message box readable: of 35 failures,
    // 20 are shown.
    for (int i = 0; i < juce::jmin (20, failures.size()); ++i)
        shown.add (failures[i]);

    services().showWarningMessage (TRANS ("Errors whilst exporting"),
                                   TRANS ("The following files couldn't be copied successfully:") + "\n\n"
                                       + shown.joinIntoString ("\n"));
}

void ExportDialogue::createProperties()
{
    auto& set = getPropertySet();
    // This runs again whenever the export type changes, so the earlier rows have to go first.
    set.clear();
    set.addChoiceProperty (typeRow, exportTypes, {}, 0, 0, 12, 1, nullptr);
    set.addFileProperty (destinationRow, {}, 0, 1, 12, 1, false, 3.0f);

    // The first two rows have fixed places and the optional ones close up behind them. An Edit
    // exported as an archive has handles in row 2, compression in 3 and library files in 4;
    // exported as a folder it has library files in 3. A whole project as an archive has only
    // compression, in 2.
    int row = 2;

    if (! wholeProject)
        set.addChoiceProperty (handleRow, handleSizes, TRANS ("The amount of extra space to leave at the ends of trimmed audio files"),
                               0, row++, 12, 1, nullptr);

    if (exportType == 0)
        set.addChoiceProperty (compressionRow, compressions, {}, 0, row++, 12, 1, nullptr);

    if (! wholeProject)
        set.addButtonProperty (libraryRow, TRANS ("Whether to include audio from files that are in library projects"),
                               0, row, 6, 1, nullptr, 0.0f);

    createContent();
}

juce::var ExportDialogue::getProperty (const juce::String& name)
{
    // The choice rows exchange the displayed text, not the index; setProperty finds the index
    // again from the same list.
    if (isRow (name, typeRow))          return exportTypes[exportType];
    if (isRow (name, handleRow))        return handleSizes[handleSizeIndex];
    if (isRow (name, compressionRow))   return compressions[compressionIndex];
    if (isRow (name, libraryRow))       return includeLibraryFiles;

    if (isRow (name, destinationRow))
        return (exportType == 0 ? destinationFile : destinationFolder).getFullPathName();

    return {};
}

void ExportDialogue::setDestination (const juce::String& path)
{
    // An empty or relative path is ignored and the previous destination stays in force.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;

    const juce::File chosen (path);

    // Both members are changed together, so that switching the export type keeps the chosen place.
    // With a folder chosen, the archive keeps its file name and moves there.
    if (exportType == 1)
    {
        destinationFolder = chosen;
        destinationFile = destinationFolder.getChildFile (destinationFile.getFileName());
    }
    else
    {
        // "/music/out/Mix" becomes the file "/music/out/Mix.fvlnarch" and the folder "/music/out".
        // Another extension is replaced.
        destinationFile = chosen.withFileExtension (archiveExtension);
        destinationFolder = destinationFile.getParentDirectory();
    }

    // Only a folder that exists is remembered, as the constructor would pass over any other. A
    // folder that is still to be made is created by the export itself.
    if (destinationFolder.isDirectory())
    {
        GlobalFunctions::setSettingValue (lastExportFolderKey, destinationFolder.getFullPathName());
        GlobalFunctions::saveSettingsFile();
    }
}

void ExportDialogue::setProperty (const juce::String& name, const juce::var& value)
{
    const auto text = value.toString();

    if (isRow (name, typeRow))
    {
        const auto index = exportTypes.indexOf (text);

        // An unknown text gives -1 and is ignored. The rows are rebuilt only on a real change,
        // because the compression row exists for archives only.
        if (index >= 0 && index != exportType)
        {
            exportType = index;
            refreshContent();
            createProperties();
        }
    }
    else if (isRow (name, destinationRow))
    {
        // A text that starts with "$" opens a chooser instead of being taken as a path: for a
        // folder or for an archive file, depending on the export type.
        if (text.startsWith ("$"))
        {
            const auto chosen = exportType == 1
                                  ? services().browseForFolder (TRANS ("Select destination directory"), destinationFolder)
                                  : services().browseForFile (TRANS ("Select destination file"), destinationFile,
                                                              juce::String ("*") + archiveExtension, true);
            // An empty File means that nothing was chosen, so the destination stays.
            if (chosen != juce::File())
                setDestination (chosen.getFullPathName());
        }
        else
        {
            setDestination (juce::File::createLegalPathName (text.trim()));
        }
    }
    else if (isRow (name, handleRow))
    {
        // A text that is not in the list gives -1, which becomes the first choice.
        handleSizeIndex = juce::jmax (0, handleSizes.indexOf (text));
    }
    else if (isRow (name, compressionRow))
    {
        compressionIndex = juce::jmax (0, compressions.indexOf (text));
    }
    else if (isRow (name, libraryRow))
    {
        includeLibraryFiles = (bool) value;
    }

    // The values are shown afresh after every change, since a path may have been refused or given
    // another extension.
    refreshContent();
}

void ExportDialogue::okButtonPressed()
{
    // The dialog is hidden before the export starts, so it does not stand behind the progress bar
    // and the questions. Its members are still valid below: the object lives in the function that
    // launched it, which is waiting in the modal loop.
    exitModalState (1);
    setVisible (false);

    // No open Edit is passed, so for a single Edit the file on disk is exported. Handle index 0
    // asks for complete files.
    if (project != nullptr)
        exportEditOrProject (nullptr, editItem.get(), *project, wholeProject, exportType == 0,
                             exportType == 0 ? destinationFile : destinationFolder, handleSizeIndex == 0,
                             compressionIndex, includeLibraryFiles, true, getHandleSeconds (handleSizeIndex));
}

void ExportDialogue::closeButtonPressed()
{
    exitModalState (0);
    setVisible (false);
}

//==============================================================================
void showExportDialogueForProject (Project& project)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    // The dialog lives on the stack, so the modal loop has to run here until the user has finished
    // with it.
    ExportDialogue dialogue (nullptr, &project, true);
    dialogue.launch();
    dialogue.runModalLoop();
   #else
    juce::ignoreUnused (project);
   #endif
}

bool showExportDialogueForEditItem (ProjectItem& item)
{
    if (item.getType() != "edit")
        return false;

   #if JUCE_MODAL_LOOPS_PERMITTED
    ExportDialogue dialogue (&item, item.findOwningProject(), false);
    dialogue.launch();
    dialogue.runModalLoop();
   #endif
    // True says that the item is an Edit, not that anything was exported.
    return true;
}

//==============================================================================
bool exportEditOrProject (Edit* edit, ProjectItem* editItem, Project& project, bool wholeProject, bool asArchive,
                          const juce::File& destination, bool completeFiles, int compressionIndex,
                          bool includeLibraryFiles, bool includeClips, double handleSeconds)
{
    // The item is needed even when an open Edit is given, because the names and the file name come
    // from it.
    if (! wholeProject && editItem == nullptr)
        return false;

    // Declared first and so destroyed last: on every return the archive and its temporary file are
    // released before the work folder is deleted.
    WorkFolder work;
    std::unique_ptr<juce::TemporaryFile> archiveTemp;

    if (asArchive)
    {
        if (destination.isDirectory())
            return failArchive (TRANS ("Couldn't create an archive as the file you chose was a directory"));

        // Tested before the question below, so that the user is not asked to overwrite a file that
        // cannot be written.
        if (destination.existsAsFile() && ! destination.hasWriteAccess())
            return failArchive (readOnlyMessage());

        if (destination.existsAsFile()
             && ! services().showOkCancelBox (TRANS ("Create archive"),
                                              withPath (TRANS ("The target file XFNX already exists - do you want to overwrite it?"), destination),
                                              TRANS ("Overwrite"), TRANS ("Cancel")))
            return false;

        const auto parent = destination.getParentDirectory();

        if (! parent.createDirectory() || ! parent.hasWriteAccess())
            return failArchive (TRANS ("Couldn't create the parent directory for this file."));

        // The name must not be in use yet: the whole folder is deleted afterwards, and nothing
        // that was there before may go with it.
        work.folder = parent.getNonexistentChildFile ("fervaline_archive_temp", {}, false);

        if (! work.folder.createDirectory())
            return failExport (TRANS ("Couldn't create a temporary directory."));

        // Set only once the folder has been made, so a failure above deletes nothing.
        work.ours = true;

        // The old archive stays until the new one is whole.
        archiveTemp = std::make_unique<juce::TemporaryFile> (destination);
    }
    else
    {
        // createDirectory also succeeds for a folder that exists already, so this accepts new and
        // existing folders but not a plain file.
        if (destination.existsAsFile() || ! destination.createDirectory() || ! destination.hasWriteAccess())
            return failExport (TRANS ("Couldn't create the target directory"));

        // Copying a project onto its own folder would make the source files their own targets.
        if (wholeProject && destination == project.getDirectory())
            return failExport (TRANS ("The destination directory to export a project to must be different from its source directory"));

        // Only files directly in the folder are counted; one that holds nothing but subfolders is
        // used without a question.
        if (destination.getNumberOfChildFiles (juce::File::findFiles) > 0
             && ! services().showOkCancelBox (TRANS ("Export"),
                                              withPath (TRANS ("The target directory XFNX isn't empty - do you still want to export files into it?"), destination),
                                              TRANS ("Export"), TRANS ("Cancel")))
            return false;

        // ours stays false, so the user's folder outlives the export.
        work.folder = destination;
    }

    // Both lists are handed to the job and read after it has ended: files to remove, and paths to
    // report.
    juce::Array<juce::File> filesToDelete;
    juce::StringArray failures;

    ExportJob::Options options;
    options.handleLength = handleSeconds;
    options.keepWholeFiles = completeFiles;
    options.audioCompression = ExportDialogue::getCompressionCode (compressionIndex);
    // A whole project takes library files along in any case; the choice counts for a single Edit
    // only.
    options.includeLibraryMedia = wholeProject || includeLibraryFiles;
    options.includeClips = includeClips;

    std::unique_ptr<ArchiveFile> archive;

    // Stays null for an export into a folder, and the job gets that null. The archive is written
    // to the temporary file, not to the destination.
    if (archiveTemp != nullptr)
        archive = std::make_unique<ArchiveFile> (archiveTemp->getFile());

    if (auto* manager = ProjectManager::getInstance())
        manager->saveAllProjects();

    // Stays false when no job is run, for instance when the new project cannot create its item;
    // the export then counts as failed.
    bool completed = false;

    if (wholeProject)
    {
        if (auto* settings = UserSettings::getInstanceWithoutCreating())
            settings->saveIfNeeded();

        if (! saveOpenEdits())
            return false;

        // A whole project is passed without an Edit or a new project; the other branch passes
        // those two and no source project.
        ExportJob job (nullptr, work.folder, nullptr, &project, archive.get(), options, filesToDelete, failures);
        completed = services().runTaskWithProgressBar (job);
    }
    else
    {
        // The job works on a copy of the Edit in the work folder, so the original file is not
        // touched.
        const auto editFile = work.folder.getChildFile (editItem->getSourceFile().getFileName());
        bool written = false;

        // An open Edit is written as it stands in memory, unsaved changes included; otherwise the
        // file on disk is copied. The copy may take over a read-only flag, which is cleared
        // because the copy has to be changed later.
        if (edit != nullptr)
            written = edit->writeToFile (editFile) && editFile.setReadOnly (false) && editFile.existsAsFile();
        else
            written = editItem->getSourceFile().copyFileTo (editFile) && editFile.setReadOnly (false);

        if (! written)
            return failExport (TRANS ("Couldn't write to the target directory"));

        // An Edit called "Song" gets the project file "Song_project.fervaline" beside its copy.
        const auto projectFile = work.folder.getChildFile (juce::File::createLegalFileName (editItem->getName().trim() + "_project")
                                                           + ".fervaline");
        Project::Ptr newProject;

        if (projectFile.existsAsFile() || projectFile.create())
        {
            newProject = new Project (projectFile);
            newProject->createNewProjectId();
            newProject->setName (editItem->getName());

            // A project that cannot be saved is dropped, so that it takes the same way out as one
            // whose file could not be made.
            if (! newProject->save())
                newProject = nullptr;
        }

        if (newProject == nullptr)
        {
            // In the user's folder nothing else removes the project file; a work folder of our own
            // takes it along when it is deleted.
            if (! work.ours)
                projectFile.deleteFile();

            return failExport (TRANS ("There was a problem creating the new Project for archiving"));
        }

        // Lookups by the new project's number find it while the job re-points the Edit.
        ScopedTemporaryProject registration (*newProject);

        if (auto newItem = newProject->createNewItem (editFile, "edit", editItem->getName(), editItem->getItemDescription(),
                                                      editItem->getCategory(), true))
        {
            newItem->copyNameAndDescription (*editItem);
            // Loaded from the copied file under the new item's ID, so that it belongs to the new
            // project and not to the original one.
            Edit copy (Edit::noPlayback, nullptr, 1, newItem->getID(), editFile);

            if (! newProject->save())
                return failExport (TRANS ("There was a problem creating the new Project for archiving"));

            ExportJob job (&copy, work.folder, newProject, nullptr, archive.get(), options, filesToDelete, failures);
            completed = services().runTaskWithProgressBar (job);
        }

        // Saved once more after the job, which was given this project and may have changed it.
        newProject->save();
    }

    // The temporary archive is spared even if it is listed, because it still has to take the
    // destination's place.
    for (auto& f : filesToDelete)
        if (archiveTemp == nullptr || f != archiveTemp->getFile())
            deleteWithRetries (f);

    bool archiveWritten = false;

    if (archive != nullptr)
    {
        const bool flushed = archive->flush();
        // The archive object is released before its file is moved below.
        archive.reset();

        // The old file is replaced only after a job that ran to its end and a flush that worked. A
        // job that did not complete leaves the destination alone and does not report it as a
        // failure here.
        if (completed && flushed)
        {
            archiveWritten = archiveTemp->overwriteTargetFileWithTemporary();

            if (! archiveWritten)
                failures.add (destination.getFullPathName());
        }
        else if (completed)
        {
            failures.add (destination.getFullPathName());
        }
    }

    ExportDialogue::showExportFailures (failures);
    // An archive must also have reached its destination; for a folder the job's own result is
    // enough.
    return completed && (archiveTemp == nullptr || archiveWritten);
}
