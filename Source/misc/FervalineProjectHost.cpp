/*
 * Answers what projects ask of the running program by handing each request on: settings and the
 * data folder to GlobalFunctions, message boxes to the installed ApplicationServices, and file and
 * transport requests to the engine's managers. The object keeps no state of its own, so an answer
 * depends on what those services hold at the time of the call. The Edit reference methods at the
 * end work on Edit files on disk instead of open Edits: they load the file, walk the items its
 * exportable objects use and, when rewriting, save it to the same path.
 */
#include "FervalineProjectHost.h"
#include "../ui/FileDialog.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/project/fervaline_Exportable.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace GlobalFunctions = fervaline_engine::GlobalFunctions;
using fervaline_engine::ApplicationServices;

FervalineProjectHost::FervalineProjectHost() = default;
FervalineProjectHost::~FervalineProjectHost() = default;

//==============================================================================
juce::var FervalineProjectHost::getSettingValue (const fervaline_engine::EngineSetting& key)
{
    return GlobalFunctions::getSettingValue (key);
}

void FervalineProjectHost::setSettingValue (const fervaline_engine::EngineSetting& key, const juce::var& value)
{
    GlobalFunctions::setSettingValue (key, value);
}

juce::var FervalineProjectHost::getUserSettingValue (const fervaline_engine::UserSetting& key)
{
    return GlobalFunctions::getUserSetting (key);
}

void FervalineProjectHost::setUserSettingValue (const fervaline_engine::UserSetting& key, const juce::var& value)
{
    GlobalFunctions::setUserSetting (key, value);
}

juce::File FervalineProjectHost::getAppDataFolder()
{
    return GlobalFunctions::getAppDataFolder();
}

juce::File FervalineProjectHost::getTemporaryFolder()
{
    if (auto* holder = fervaline_engine::getTempFolderHolder())
        return holder->getTempFolder();

    return {};   // asked for after the shut-down deleted the holder
}

//==============================================================================
bool FervalineProjectHost::askOkCancel (const juce::String& title, const juce::String& message,
                                        const juce::String& okButton, const juce::String& cancelButton)
{
    return ApplicationServices::get().showOkCancelBox (title, message, okButton, cancelButton);
}

int FervalineProjectHost::askYesNoCancel (const juce::String& title, const juce::String& message,
                                          const juce::String& yesButton, const juce::String& noButton,
                                          const juce::String& cancelButton)
{
    return ApplicationServices::get().showYesNoCancelBox (title, message, yesButton, noButton, cancelButton);
}

bool FervalineProjectHost::confirmDeletingOutsideFile (const juce::File& file)
{
    // The text is translated with the XZZX marker still in it and the path is put in afterwards,
    // so one translation key serves for all files. The marker must stay the same in the key and in
    // replace(), or the path will not appear.
    return askOkCancel (TRANS ("Delete File"),
                        TRANS ("The file \"XZZX\" lies outside the project's folder.")
                            .replace ("XZZX", file.getFullPathName())
                          + "\n\n" + TRANS ("Move it to the trash anyway?"),
                        TRANS ("Move to Trash"), TRANS ("Cancel"));
}

void FervalineProjectHost::sourceFilesChanged()
{
    for (auto* edit : ApplicationServices::get().getAllOpenEdits())
        edit->sendSourceFileUpdate();
}

void FervalineProjectHost::stopAllTransports()
{
    fervaline_engine::TransportControl::stopAllTransports (false);
}

void FervalineProjectHost::releaseFile (const juce::File& file)
{
    // The manager is looked up without creating it: where none exists, none can be holding the
    // file, and the request should not bring one to life.
    if (auto* files = fervaline_engine::AudioFileManager::getInstanceWithoutCreating())
        files->releaseFile (fervaline_engine::AudioFile (file));
}

void FervalineProjectHost::fileChanged (const juce::File& file)
{
    if (auto* files = fervaline_engine::AudioFileManager::getInstanceWithoutCreating())
        files->checkFileForChanges (fervaline_engine::AudioFile (file));
}

juce::File FervalineProjectHost::chooseFolder (const juce::String& title, const juce::File& initialLocation)
{
    auto chosen = FileDialog::show (title, FileDialog::Mode::chooseFolder, initialLocation, "*");
    return chosen.isEmpty() ? juce::File() : chosen.getFirst();
}

//==============================================================================
namespace
{
    using fervaline_engine::Edit;
    using fervaline_engine::ProjectItemID;

    // Gives null when the path is not an existing file (a folder counts as missing), so callers
    // test the result. The Edit belongs to the caller and dies with the pointer: an Exportable
    // taken from it must not be kept longer.
    std::unique_ptr<Edit> openEditForExamination (const juce::File& editFile)
    {
        if (! editFile.existsAsFile())
            return {};

        return std::make_unique<Edit> (Edit::noPlayback | Edit::noProxies | Edit::noExternalPlugins,
                                       nullptr, 1, ProjectItemID(), editFile);
    }

    /** Calls the function with each use of an item by the Edit's exportable objects. */
    void forEachUse (Edit& edit, const std::function<void (fervaline_engine::Exportable&, int, ProjectItemID)>& f)
    {
        juce::Array<fervaline_engine::Exportable*> exportables;
        edit.collectExportables (exportables);

        for (auto* e : exportables)
        {
            // Fresh arrays for each object keep the index counting from 0 within that object, as
            // reassignReferencedItem() is given it. An object using items A, B, A leads to the
            // calls (0, A), (1, B), (2, A), so repeated uses are reported separately. The list is
            // complete before the first call, so the callback may reassign uses while the loop
            // runs.
            juce::Array<ProjectItemID> items;
            juce::Array<double> starts, lengths;
            e->getReferencedItems (items, starts, lengths);

            for (int i = 0; i < items.size(); ++i)
                f (*e, i, items[i]);
        }
    }

    // A use is reassigned when newIDFor returns a different ID; returning the same ID leaves it
    // alone. True means that nothing had to change, in which case the file is not written, or that
    // the save succeeded. False means that the file was missing or the save failed.
    bool rewriteUses (const juce::File& editFile, const std::function<ProjectItemID (ProjectItemID)>& newIDFor)
    {
        auto edit = openEditForExamination (editFile);

        if (edit == nullptr)
            return false;

        bool changed = false;

        forEachUse (*edit, [&] (fervaline_engine::Exportable& e, int index, ProjectItemID id)
        {
            auto newID = newIDFor (id);

            if (newID != id)
            {
                e.reassignReferencedItem (index, newID, 0.0);
                changed = true;
            }
        });

        return ! changed || edit->writeToFile (editFile);
    }
}

// Lists each ID once, in the order of first use. A missing file gives an empty list, the same
// answer as an Edit that uses no items.
juce::Array<ProjectItemID> FervalineProjectHost::getItemIDsUsedByEdit (const juce::File& editFile)
{
    juce::Array<ProjectItemID> used;

    if (auto edit = openEditForExamination (editFile))
        forEachUse (*edit, [&] (fervaline_engine::Exportable&, int, ProjectItemID id) { used.addIfNotAlreadyThere (id); });

    return used;
}

// Item numbers are kept and only the project part changes. With old project 5 and new project 9,
// item 12 of project 5 becomes item 12 of project 9, while item 12 of project 7 stays as it is.
bool FervalineProjectHost::redirectEditReferences (const juce::File& editFile, int oldProjectNumber, int newProjectNumber)
{
    return rewriteUses (editFile, [=] (ProjectItemID id)
    {
        return id.getProjectNumber() == oldProjectNumber ? ProjectItemID (id.getItemNumber(), newProjectNumber) : id;
    });
}

// Compares the whole ID, item and project number together, so other items of the same project are
// left alone.
bool FervalineProjectHost::repointEditReferences (const juce::File& editFile, ProjectItemID oldID, ProjectItemID newID)
{
    return rewriteUses (editFile, [=] (ProjectItemID id) { return id == oldID ? newID : id; });
}
