#include "FileImport.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

juce::StringArray askToCopyFilesBeforeImport (const juce::StringArray& files)
{
    return files;
}

int importFilesIntoEdit (EditViewState& view, const juce::StringArray& files, int, int, bool)
{
    auto& edit = view.edit;
    auto project = edit.findOwningProject();

    if (project == nullptr)
    {
        logError ("Files not imported: the Edit belongs to no project");
        return 0;
    }

    Track::Ptr track;
    double time = 0.0;
    view.chooseInsertPoint (track, time, false, true);
    auto* audioTrack = dynamic_cast<AudioTrack*> (track.get());

    if (audioTrack == nullptr)
        return 0;

    int placed = 0;

    for (auto& path : files)
    {
        juce::File file (path);
        AudioFile audioFile (file);
        auto length = audioFile.getLengthInSeconds();

        if (! file.existsAsFile() || ! (length > 0.0))
        {
            GlobalFunctions::showBubbleMessage (TRANS ("Can't read this file") + ": " + file.getFileName());
            continue;
        }

        auto item = project->createNewItem (file, "wave", file.getFileNameWithoutExtension(), {}, 0, false);

        if (item == nullptr)
        {
            logError ("Files not imported: the project cannot take " + file.getFullPathName());
            continue;
        }

        if (audioTrack->insertNewClip (file.getFileNameWithoutExtension(), TrackItem::Type::wave, false, false, {},
                                       edit.createNewProjectItemID(), time, length, 0.0, item->getID()) != nullptr)
        {
            time += length;
            ++placed;
        }
    }

    return placed;
}

void importFilesIntoProject (Project& project, const juce::Array<juce::File>& files,
                             juce::Array<ProjectItem::Ptr>& results, bool)
{
    constexpr int importedCategory = 5;

    for (auto& file : files)
    {
        if (! file.existsAsFile())
            continue;

        juce::String type;
        int category = importedCategory;

        if (file.hasFileExtension (".fervalineedit;.fvlnedit"))
        {
            type = "edit";
            category = 1;
        }
        else if (file.hasFileExtension ("mid;rmi;rmid;midi"))
        {
            type = "midi";
        }
        else if (AudioFile (file).getLengthInSeconds() > 0.0)
        {
            type = "wave";
        }
        else
        {
            GlobalFunctions::showBubbleMessage (TRANS ("Can't read this file") + ": " + file.getFileName());
            continue;
        }

        if (auto item = project.createNewItem (file, type, file.getFileNameWithoutExtension(), {}, category, false))
            results.add (item);
        else
            logError ("Not added to the project: " + file.getFullPathName());
    }
}
