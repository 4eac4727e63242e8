#include "fervaline_EditSaver.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "fervaline_EditItemFinder.h"
#include "fervaline_EditFileReader.h"
#include "fervaline_EditFileWriter.h"
#include "fervaline_EditFileComparison.h"
#include "fervaline_EditTempFiles.h"
#include "fervaline_XmlEdit.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../clips/fervaline_Clip.h"
#include "../clips/fervaline_AudioClipBase.h"
#include "../automation/fervaline_ParameterControlMappings.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../plugins/ARA/fervaline_ARADocumentHolder.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_FileHelpers.h"
#include "../../utilities/fervaline_StateTreeXmlWriter.h"
#include "../../utilities/fervaline_TempFolderHolder.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../audio_files/fervaline_SharedFileManager.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_UnreadableFiles.h"

namespace fervaline_engine
{

Edit::Saver::Saver (Edit& e)
    : edit (e), lastSaveTime (juce::Time::getCurrentTime())
{
}

Edit::Saver::~Saver() = default;

void Edit::Saver::documentLoaded()
{
    tempDirectory = juce::File();
    lastSaveTime = juce::Time::getCurrentTime();
}

void Edit::Saver::keepLoadedParse()
{
    // Made only for a summary that exists: most loads have none.
    if (findXmlEdit() == nullptr)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
        handOverToXmlEdit (edit.state.createXml(), false);
    else
        xmlForSummary = edit.state.createXml();
}

void Edit::Saver::handOverLoadedParse()
{
    handOverToXmlEdit (std::move (xmlForSummary), false);
}

void Edit::Saver::editClosing()
{
    // After a failed save the temporary version may be the only copy of the user's work; one
    // this Edit did not write (left by a crash, or by another Edit of the file) is not its own.
    if (! lastSaveFailed)
        deleteOwnTempVersion();
}

//==============================================================================
/** The text of the Edit's tree, in the toolkit writer's default format, written straight from
    the tree; the text of what did not change since the last is copied from that. */
const juce::MemoryOutputStream& Edit::Saver::writeStateText()
{
    return textWriter.writeAgain (edit.state);
}

/** The changes a save takes from the log before it compares: they go back to it unless the copy
    of what was written took them in (not after nothing was written, a failed write, a cancelled
    close). The log goes on from the comparison, started there if it was not complete: a copy
    patched with the differences found then matches the Edit as it was logged. */
struct ChangesTakenFromLog
{
    ChangesTakenFromLog (StateTreeChangeLog& l, const juce::ValueTree& root)
        : log (l), changes (l.take())
    {
        if (! changes.complete || changes.root != root)
            log.start (root);
    }

    ~ChangesTakenFromLog()      { if (! kept) log.putBack (std::move (changes)); }

    void keep()                 { kept = true; }

    StateTreeChangeLog& log;
    StateTreeChangeLog::Changes changes;
    bool kept = false;
};

/** Counts the Edit writes going on while it lives (the process priority may follow it). */
struct ScopedEditWrite
{
    explicit ScopedEditWrite (std::atomic<int>& c) : count (c)  { ++count; }
    ~ScopedEditWrite()                                          { --count; }

    std::atomic<int>& count;
};

void Edit::Saver::writeSaveStamps()
{
    // What the save writes itself. The tree watcher ignores the stamps; the id and the mappings
    // are rewritten only when they differ, so an unchanged Edit stays unchanged.
    edit.state.setProperty (IDs::appVersion, applicationVersion, nullptr);
    edit.state.setProperty (IDs::modifiedBy, GlobalFunctions::getUserName(), nullptr);
    edit.state.setProperty (IDs::mediaId, edit.projectItemID.toString(), nullptr);

    edit.parameterControlMappings->saveTo (edit.controllerMappingsState);
}

void Edit::Saver::stampSignificantChange()
{
    edit.lastSignificantChange = juce::String (juce::Time::currentTimeMillis());
}

void Edit::Saver::prepareForSaving()
{
    FERVALINE_CRASH_TRACER

    // The mapping client writes the Edit's identity into its own node (not for noPlayback Edits).
    if ((edit.getOpenFlags() & Edit::noPlayback) == 0)
        if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
            if (auto* mapping = ecm->getParameterChangeSurface())
                mapping->save (edit);

    writeSaveStamps();

    // Each plug-in writes its state once (a walk over every clip is most of a save's own work):
    // an audio track writes its own plug-ins, then has each clip write its plug-ins, and
    // refreshes its output's text; the plug-ins of other tracks and of no track are written here.
    juce::ReferenceCountedArray<AudioFilter> plugins;

    edit.forEachTrack ([&plugins] (Track& t)
    {
        if (auto* at = dynamic_cast<AudioTrack*> (&t))
        {
            at->flushPluginStateToValueTree();
        }
        else
        {
            juce::Array<AudioFilter*> own;
            t.getAllPlugins (own);

            for (auto* p : own)
                plugins.add (p);
        }

        return true;
    });

    edit.itemFinder->findFiltersOutsideTracks (plugins, true);

    for (auto* p : plugins)
        p->flushStateToValueTree();

    if (edit.araDocument != nullptr)
        edit.araDocument->flushStateToValueTree();
}

std::unique_ptr<juce::XmlElement> Edit::Saver::createXmlForSaving()
{
    prepareForSaving();
    return edit.state.createXml();
}

bool Edit::Saver::writeTextToFile (const juce::MemoryOutputStream& text, const juce::File& file)
{
    ScopedEditWrite scopedWrite (numEditWritesInProgress);
    auto result = EditFileWriter::writeAtomically (file, text.getData(), text.getDataSize());

    if (result.failed())
    {
        juce::Logger::writeToLog (result.getErrorMessage());
        return false;
    }

    lastSaveTime = juce::Time::getCurrentTime();
    return true;
}

bool Edit::Saver::writeToFile (const juce::File& file)
{
    FERVALINE_CRASH_TRACER

    if (EditFileWriter::checkCanReplace (file).failed())
        return false;

    if (! keepUnreadableFileBeforeReplacing (file))
        return false;

    prepareForSaving();
    auto& text = writeStateText();

    if (! writeTextToFile (text, file))
        return false;

    if (file == getTempVersionFile())
        ownTempVersion = file;

    if (file == edit.getFile())
    {
        lastWrittenState = edit.state.createCopy();
        lastWrittenStateMatchesEdit();
        loadedFileBytes.reset();

        if (findXmlEdit() != nullptr)
            handOverToXmlEdit (edit.state.createXml(), true);
    }

    return true;
}

/** The copy of what was written holds exactly the Edit's tree now: the changes from here on are
    logged, so that the next save compares only those. */
void Edit::Saver::lastWrittenStateMatchesEdit()
{
    changesSinceLastWrite.start (edit.state);
    noteUnsharedNodes (EditFileComparison::Differences { .replaceWhole = true });
}

/** Nodes whose copy can't share their values differ from it in every walk, so the log keeps
    them for the next comparison too. */
void Edit::Saver::noteUnsharedNodes (const EditFileComparison::Differences& applied)
{
    for (auto& node : applied.findUnsharedNodes (edit.state, lastWrittenState))
        changesSinceLastWrite.noteValuesChanged (node);
}

juce::ReferenceCountedObjectPtr<XmlEdit> Edit::Saver::findXmlEdit() const
{
    // Only an existing summary: finding one never parses the file, making one would.
    auto* sharedFiles = SharedFileManager::getInstanceWithoutCreating();
    auto file = edit.getFile();

    if ((edit.openFlags & noPlayback) != 0 || sharedFiles == nullptr || file == juce::File())
        return {};

    return dynamic_cast<XmlEdit*> (sharedFiles->getSharedFile (file).get());
}

void Edit::Saver::handOverToXmlEdit (std::unique_ptr<juce::XmlElement> xml, bool refresh)
{
    if (xml == nullptr)
        return;

    if (auto xmlEdit = findXmlEdit())
    {
        xmlEdit->setXml (edit.getLength(), std::move (xml));

        if (refresh)
            xmlEdit->refresh();
    }
}

bool Edit::Saver::saveTempVersion (bool force)
{
    if (! force && ! edit.hasChangedSinceSaved())
        return true;

    return writeToFile (getTempVersionFile());
}

/** What the Edit's file held when this Edit last wrote or loaded it: kept in memory, so that a
    save compares without reading the file back. The loaded bytes are parsed at the first save;
    an Edit that did neither reads the file. Invalid when the file is gone or holds no Edit. */
juce::ValueTree Edit::Saver::getStateLastWritten (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    if (lastWrittenState.isValid())
        return lastWrittenState;

    juce::MemoryBlock bytes;

    if (loadedFileBytes.getSize() > 0)
        bytes.swapWith (loadedFileBytes);
    else if (! file.loadFileAsData (bytes))
        return {};

    // A parse of the file holds equal values, not the Edit's own: the first comparison walks it all.
    juce::String error;
    lastWrittenState = EditFileReader::parse (bytes, error);
    changesSinceLastWrite.stop();
    return lastWrittenState;
}

bool Edit::Saver::save (SaveOptions options)
{
    FERVALINE_CRASH_TRACER
    const auto [showMessageOnError, writeInputDevices, saveEvenIfUnchanged, askBeforeClosing] = options;
    auto file = edit.getFile();

    if (file == juce::File())
        return false;

    // The custom surfaces' rows are kept with every save (MIDI learn changes them unsaved);
    // a process that never loaded them leaves the stored ones alone.
    if (ExternalControllerManager::getInstanceWithoutCreating() != nullptr)
        CustomControlSurface::saveAllSettings();

    if (writeInputDevices)
        edit.writeInputDevicesToState();

    auto canReplace = EditFileWriter::checkCanReplace (file);

    if (canReplace.failed())
    {
        juce::Logger::writeToLog (canReplace.getErrorMessage());
        lastSaveFailed = true;
        return reportSaveFailure (file, showMessageOnError);
    }

    auto tempVersion = getTempVersionFile();
    prepareForSaving();

    // Compared in memory with what the file held, before the text is made, so that it is made
    // once; only the nodes changed since the last write when the log has them all.
    auto lastWritten = getStateLastWritten (file);
    ChangesTakenFromLog changes (changesSinceLastWrite, edit.state);
    auto differences = EditFileComparison::findDifferences (edit.state, lastWritten, changes.changes);
    bool significant = differences.significant;

    if (significant || saveEvenIfUnchanged)
    {
        if (auto project = edit.findOwningProject())
            project->markChanged();

        // Asked before anything is written: a discarded or cancelled close leaves every file
        // beside the Edit as it was.
        if (askBeforeClosing)
        {
            auto answer = ApplicationServices::get().showYesNoCancelBox (TRANS ("Closing Edit"),
                                                                          TRANS ("Do you want to save your changes to \"XNMX\" before closing it?")
                                                                              .replace ("XNMX", edit.getName()),
                                                                          TRANS ("Save"), TRANS ("Discard changes"), TRANS ("Cancel"));
            if (answer != 1)
            {
                deleteOwnTempVersion();
                return answer == 2;
            }
        }

        if (significant)
            stampSignificantChange();

        auto& text = writeStateText();

        if (! writeTextToFile (text, tempVersion))
        {
            lastSaveFailed = true;
            return reportSaveFailure (tempVersion, showMessageOnError);
        }

        ownTempVersion = tempVersion;

        if (! moveTempVersionOver (tempVersion, file))
        {
            lastSaveFailed = true;
            return reportSaveFailure (file, showMessageOnError);
        }

        ownTempVersion = juce::File();

        // The copy follows what was written: patched where it differed (the stamp written since
        // the comparison is one more value of the root).
        // A question box runs the message loop, and the Edit may have changed meanwhile.
        if (askBeforeClosing)
        {
            lastWrittenState = edit.state.createCopy();
            lastWrittenStateMatchesEdit();
        }
        else
        {
            if (significant && ! differences.replaceWhole && lastWrittenState.isValid())
                lastWrittenState.setProperty (IDs::lastSignificantChange, edit.state[IDs::lastSignificantChange], nullptr);

            differences.applyTo (edit.state, lastWrittenState);

            // The log went on from the comparison, so it holds whatever changed since (the stamp).
            if (differences.replaceWhole)
                lastWrittenStateMatchesEdit();
            else
                noteUnsharedNodes (differences);
        }

        changes.keep();
        loadedFileBytes.reset();

        // The summary follows the file only once the file holds this version.
        if (findXmlEdit() != nullptr)
            handOverToXmlEdit (edit.state.createXml(), true);
    }

    // An autosave of this Edit is out of date now; one left by a crash may hold work the
    // user has not seen yet, and stays.
    deleteOwnTempVersion();
    edit.updateProjectItemLength();
    edit.resetChangedStatus();
    lastSaveFailed = false;
    return true;
}

bool Edit::Saver::keepUnreadableFileAside (const juce::File& file)
{
    return UnreadableFiles::keepFile (file, TRANS ("The edit file") + " " + file.getFileName().quoted()) != juce::File();
}

bool Edit::Saver::keepUnreadableFileBeforeReplacing (const juce::File& file)
{
    if (unreadableFileToKeep != file || ! file.existsAsFile())
        return true;

    if (! keepUnreadableFileAside (file))
        return false;

    unreadableFileToKeep = juce::File();
    return true;
}

bool Edit::Saver::moveTempVersionOver (const juce::File& tempVersion, const juce::File& file)
{
    if (! keepUnreadableFileBeforeReplacing (file))
        return false;

    auto moved = EditFileWriter::moveOver (tempVersion, file);

    if (moved.failed())
    {
        juce::Logger::writeToLog (moved.getErrorMessage());
        return false;
    }

    return true;
}

void Edit::Saver::deleteOwnTempVersion()
{
    if (ownTempVersion != juce::File())
        ownTempVersion.deleteFile();

    ownTempVersion = juce::File();
}

bool Edit::Saver::reportSaveFailure (const juce::File& file, bool showMessage)
{
    logError ("Can't write to edit file: " + file.getFullPathName());

    if (! showMessage)
        return false;

    auto text = TRANS ("Unable to save edit \"XEDTX\" to file: XFNX")
                    .replace ("XEDTX", edit.getName())
                    .replace ("XFNX", file.getFullPathName());

    if (file.exists() && (EditFileWriter::isReadOnly (file) || EditFileWriter::isReadOnly (file.getParentDirectory())))
        text << "\n\n(" << TRANS ("File or directory is read-only") << ")";

    return ApplicationServices::get().showOkCancelBox (TRANS ("Save edit"), text,
                                                       TRANS ("Carry on anyway"), TRANS ("Cancel"));
}

bool Edit::Saver::saveAs()
{
    FERVALINE_CRASH_TRACER
    auto chosen = ApplicationServices::get().browseForFile (TRANS ("Save As") + "...", makeUniqueFilename (edit.getFile()),
                                                            "*.fervalineedit", true);

    if (chosen == juce::File())
        return false;

    return saveAsFile (chosen.withFileExtension (".fervalineedit"));
}

bool Edit::Saver::saveAsFile (const juce::File& newFile)
{
    FERVALINE_CRASH_TRACER

    // Paths compare exactly: on this file system "song" and "Song" are two files.
    if (newFile == edit.getFile())
        return save ({ .showMessageOnError = true, .writeInputDevices = true });

    // A target that can't be written is refused before the Edit moves to a new item, so that
    // a failed save-as changes nothing.
    auto canReplace = EditFileWriter::checkCanReplace (newFile);

    if (canReplace.failed())
    {
        juce::Logger::writeToLog (canReplace.getErrorMessage());
        reportSaveFailure (newFile, true);
        return false;
    }

    if (newFile.existsAsFile())
    {
        auto text = TRANS ("The file XFNX already exists. Do you want to overwrite it?")
                        .replace ("XFNX", "\n\n" + newFile.getFullPathName() + "\n\n");

        if (! ApplicationServices::get().showOkCancelBox (TRANS ("Save Edit") + "...", text,
                                                          TRANS ("Overwrite"), TRANS ("Cancel")))
            return false;
    }

    auto oldItem = edit.findProjectItem();
    auto project = oldItem != nullptr ? oldItem->findOwningProject() : nullptr;

    if (project == nullptr || newFile.getParentDirectory().getFullPathName().isEmpty())
        return false;

    auto newItem = project->createNewItem (newFile, oldItem->getType(), newFile.getFileNameWithoutExtension(),
                                           oldItem->getItemDescription(), oldItem->getCategory(), true);

    if (newItem == nullptr)
        return false;

    auto oldTempVersion = ownTempVersion;
    newItem->copyNameAndDescription (*oldItem);
    newItem->setName (newFile.getFileNameWithoutExtension(), ProjectItem::keepFileName);

    edit.projectItemID = newItem->getID();
    edit.editFile = newFile;     // the item finds its file only once it exists
    edit.state.setProperty (IDs::mediaId, edit.projectItemID.toString(), nullptr);

    auto saved = save ({ .showMessageOnError = true, .writeInputDevices = true, .saveEvenIfUnchanged = true });

    if (saved && oldTempVersion != juce::File() && oldTempVersion != getTempVersionFile())
        oldTempVersion.deleteFile();

    sendSourceFileUpdate();
    return saved;
}

juce::File Edit::Saver::getTempVersionFile() const
{
    return getTempVersionOfFile (edit.getFile());
}

juce::File Edit::Saver::getTempVersionOfFile (const juce::File& f)
{
    return EditTempFiles::getTempVersionOfFile (f);
}

juce::File Edit::Saver::getTempDirectory (bool createIfNeeded) const
{
    if (tempDirectory == juce::File())
    {
        // Late in the shut-down the holder has gone: there is no folder to give.
        auto* holder = getTempFolderHolder();

        if (holder == nullptr)
            return {};

        tempDirectory = holder->getTempFile (EditTempFiles::getTempFolderName (edit.projectItemID));
    }

    if (createIfNeeded && ! tempDirectory.isDirectory() && ! tempDirectory.createDirectory())
        logError ("Failed to create edit temp folder: " + tempDirectory.getFullPathName());

    return tempDirectory;
}

ProjectItemID Edit::Saver::itemIDFromFileName (const juce::String& name)
{
    return EditTempFiles::itemIDFromFileName (name);
}

void Edit::Saver::purgeOrphanEditTempFolders()
{
    FERVALINE_CRASH_TRACER

    // Without a project manager no project is known, and a folder can't be told to be stale;
    // without the holder (gone at shut-down) there is no folder to look in.
    if (auto* pm = ProjectManager::getInstanceWithoutCreating())
        if (auto* holder = getTempFolderHolder())
            EditTempFiles::purgeOrphanEditFolders (holder->getTempFolder(), *pm);
}

void Edit::Saver::purgeOrphanFreezeAndProxyFiles()
{
    // An Edit opened without proxies (to render it, say) may share its folder with the Edit the
    // user has open, whose clips play proxies this one's clips never ask for.
    if ((edit.getOpenFlags() & Edit::noProxies) != 0)
        return;

    auto folder = getTempDirectory (false);

    if (! folder.isDirectory())
        return;

    juce::Array<juce::File> unused;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        auto file = entry.getFile();
        auto kind = EditTempFiles::getKind (file.getFileName());
        auto id = itemIDFromFileName (file.getFileName());

        if (! id.isValid())
            continue;   // renders with no id may be in use elsewhere, and are kept

        if (kind == EditTempFiles::Kind::clipRender || kind == EditTempFiles::Kind::compRender)
        {
            auto* clip = dynamic_cast<Clip*> (edit.findElementForID (id));
            auto* audioClip = dynamic_cast<AudioClipBase*> (clip);

            if (clip == nullptr || (audioClip != nullptr && ! audioClip->isUsingFile (AudioFile (file))))
                unused.add (file);
        }
        else if (kind == EditTempFiles::Kind::trackFreeze)
        {
            if (auto* track = dynamic_cast<AudioTrack*> (edit.findTrackForID (id)))
                if (! track->isFrozen (Track::individualFreeze))
                    unused.add (file);
        }
    }

    for (int i = unused.size(); --i >= 0;)
        AudioFile (unused.getReference (i)).deleteFile();
}

bool Edit::Saver::hasSignificantChanges (const juce::File& newFile, const juce::File& oldFile)
{
    return EditFileComparison::hasSignificantChanges (newFile, oldFile);
}

void Edit::Saver::sendSourceFileUpdate()
{
    FERVALINE_CRASH_TRACER

    for (auto* at : collectAudioTracks (edit))
    {
        auto& clips = at->getClips();

        for (int i = clips.size(); --i >= 0;)
            clips.getUnchecked (i)->refreshSourceFilePath();
    }

    // Plug-ins hear of moved files once they refer to any.
}

int Edit::Saver::importExternalMedia (bool reassign)
{
    FERVALINE_CRASH_TRACER
    auto exportables = edit.itemFinder->getAllExportables();

    auto referencesOf = [] (const Exportable& e)
    {
        juce::Array<ProjectItemID> items;
        juce::Array<double> starts, lengths;
        e.getReferencedItems (items, starts, lengths);
        return items;
    };

    juce::Array<ProjectItemID> external;

    for (auto* e : exportables)
        for (auto id : referencesOf (*e))
            if (id.getProjectNumber() != edit.projectItemID.getProjectNumber())
                external.addIfNotAlreadyThere (id);

    auto* pm = ProjectManager::getInstanceWithoutCreating();
    auto project = edit.findOwningProject();
    std::map<ProjectItemID, ProjectItemID> newIDs;

    for (auto id : external)
    {
        auto oldItem = pm != nullptr ? pm->getProjectItem (id) : nullptr;

        if (oldItem == nullptr || project == nullptr || oldItem->getSourceFile() == juce::File())
            continue;

        if (auto newItem = project->createNewItem (oldItem->getSourceFile(), oldItem->getType(), oldItem->getName(),
                                                   oldItem->getItemDescription(), oldItem->getCategory(), true))
        {
            newItem->copyNameAndDescription (*oldItem);
            newIDs[id] = newItem->getID();
        }
    }

    if (reassign)
    {
        for (auto* e : exportables)
        {
            auto items = referencesOf (*e);

            for (int i = items.size(); --i >= 0;)
                if (auto found = newIDs.find (items.getReference (i)); found != newIDs.end())
                    e->reassignReferencedItem (i, found->second, 0.0);
        }
    }

    if ((int) newIDs.size() < external.size())
        ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Warning"),
                                                   TRANS ("This edit referenced some external clips that didn't exist, so couldn't be imported"));

    return external.size();
}

} // namespace fervaline_engine
