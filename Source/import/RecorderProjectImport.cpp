/*
 * Runs a recorder import from the file chooser to the final zoom and gives the importers two
 * shared steps. Both commands go through runRecorderImport, which checks for an owning project,
 * asks for a file, calls the importer passed as a function pointer and adjusts the view after a
 * success. A name read from a recorder's file goes through findRecorderFile to become a path,
 * which insertRecorderClip then turns into a project item and a clip that refers to it.
 */
#include "RecorderProjectImport.h"
#include "HDRProjectFile.h"
#include "TextRecorderProjectFile.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/WindowManager.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace fe = fervaline_engine;

namespace
{
    constexpr int importedCategory = 5;

    using Importer = bool (*) (const juce::File&, fe::Edit&);

    void runRecorderImport (fe::Edit& edit, const juce::String& title, const juce::String& lastPathKind,
                            const juce::String& patterns, Importer importer)
    {
        auto& services = fe::ApplicationServices::get();

        // Asked before the chooser: every file of the recorder becomes an item of the Edit's project.
        if (edit.findOwningProject() == nullptr)
        {
            services.showMessageBox (fe::ApplicationServices::BoxType::warning, title,
                                     TRANS ("This Edit belongs to no project, so nothing can be imported into it"));
            return;
        }

        auto file = services.browseForFile (title, fe::GlobalFunctions::getLastPath (lastPathKind), patterns, false);

        // Nothing has been stored or changed up to here, so leaving needs no message.
        if (! file.existsAsFile())
            return;

        // Stored before the importer runs, so the path is remembered even when the file turns out
        // not to parse.
        fe::GlobalFunctions::setLastPath (file, lastPathKind);

        // The importer's bool carries no reason, so each failure gets the same message box.
        if (importer (file, edit))
            zoomToShowImportedEdit (edit);
        else
            services.showMessageBox (fe::ApplicationServices::BoxType::warning, title, TRANS ("Couldn't parse the file correctly"));
    }
}

void importHDRProject (fe::Edit& edit)
{
    runRecorderImport (edit, TRANS ("Import a hard-disk recorder project (.prj)"), "hdrImport", "*.prj", &HDRProjectFile::import);
}

void importTextRecorderProject (fe::Edit& edit)
{
    // The pattern lets any file name through; the parser alone decides whether the chosen file
    // fits.
    runRecorderImport (edit, TRANS ("Import a multitrack recorder project"), "textRecorderImport", "*",
                       &TextRecorderProjectFile::import);
}

void zoomToShowImportedEdit (fe::Edit& edit)
{
    auto* manager = WindowManager::getInstance();
    auto* tab = manager != nullptr ? manager->findEditTabFor (edit) : nullptr;

    // An Edit without a tab or view state keeps what was imported; only the zooming is left out.
    if (tab == nullptr || tab->getEditViewState() == nullptr)
        return;

    auto& view = *tab->getEditViewState();
    view.zoomToShowWholeEdit();

    if (auto* window = tab->getStripWindow())
        view.fitTracksToHeight (window->getTrackStack().getHeight());
}

// Judges the name as plain text before a path is built: "take1.wav" passes, "sub/take1.wav" does
// not, and "a..b.wav" is refused too because any ".." counts. Whether the file exists is left to
// the caller.
juce::File findRecorderFile (const juce::File& recorderFolder, const juce::String& fileName)
{
    // A leading "~" would make the toolkit read the name as a home folder.
    if (fileName.isEmpty() || fileName.containsAnyOf ("/\\") || fileName.contains ("..") || fileName.startsWithChar ('~'))
    {
        fe::logError ("A recorder project names a file that is refused: " + fileName.quoted());
        return {};
    }

    return recorderFolder.getChildFile (fileName);
}

bool insertRecorderClip (fe::AudioTrack& track, const juce::File& recorderFolder, const juce::File& audioFile,
                         const juce::String& clipName, double start, double length, double offset)
{
    auto& edit = track.edit;

    if (audioFile == juce::File())
        return false;       // refused by findRecorderFile, which said why

    // Compares the direct parent only: for the folder "Rec/Audio Files", "Rec/Audio Files/a.wav"
    // passes, while "Rec/Audio Files/old/a.wav" is refused although it lies further inside.
    if (audioFile.getParentDirectory() != recorderFolder)
    {
        fe::logError ("A recorder project names a file outside its folder: " + audioFile.getFullPathName());
        return false;
    }

    auto project = edit.findOwningProject();

    if (project == nullptr)
        return false;

    // The item has to exist before the clip, because the clip is given the item's ID as its source
    // and not a path.
    auto item = project->createNewItem (audioFile, "wave", audioFile.getFileNameWithoutExtension(), {}, importedCategory, true);

    if (item == nullptr)
        return false;

    return track.insertNewClip (clipName, fe::TrackItem::Type::wave, false, false, {}, edit.createNewProjectItemID(),
                                start, length, offset, item->getID()) != nullptr;
}
