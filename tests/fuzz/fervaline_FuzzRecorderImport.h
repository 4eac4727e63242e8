#pragma once

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace fervaline_fuzz
{

//==============================================================================
/**
    What the recorder imports need: a listed project with an Edit item, made once per process,
    and a fresh Edit of that item (without tracks) for each input. After an input, what the
    import made is checked and the items it added are taken out again, so that runs don't
    pile up in the project.
*/
class RecorderImportScene
{
public:
    static RecorderImportScene& get()
    {
        static RecorderImportScene scene;
        return scene;
    }

    std::unique_ptr<fervaline_engine::Edit> openEdit()
    {
        using namespace fervaline_engine;
        editItem->setName ("Song", ProjectItem::keepFileName);
        auto edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, editItem->getID(), editItem->getSourceFile());

        for (auto* t : collectAudioTracks (*edit))
            edit->deleteTrack (t);

        itemsBefore = project->getAllItemIDs();
        return edit;
    }

    /** A failed import changed nothing; a successful one made items only for files directly in
        the allowed folder, and clips only of those items. */
    void check (fervaline_engine::Edit& edit, bool imported, const juce::File& allowedFolder, bool mayRenameItem)
    {
        using namespace fervaline_engine;
        auto tracks = collectAudioTracks (edit);
        juce::Array<ProjectItemID> added;

        for (auto id : project->getAllItemIDs())
            if (! itemsBefore.contains (id))
                added.add (id);

        if (! imported)
        {
            require (tracks.isEmpty(), "a failed import added tracks");
            require (added.isEmpty(), "a failed import added project items");
            require (editItem->getName() == "Song", "a failed import renamed the Edit's item");
        }
        else
        {
            require (tracks.size() <= 1024, "an import made more tracks than a recorder has");
            require (mayRenameItem || editItem->getName() == "Song", "the import renamed the Edit's item");
            require (editItem->getSourceFile().getParentDirectory() == project->getDirectory(),
                     "the Edit's file was moved out of the project's folder");

            for (auto id : added)
            {
                // The stored path: a missing take has no source file, yet its path must be inside.
                auto item = project->getProjectItemForID (id);
                const auto stored = item != nullptr ? item->getStoredFileName() : juce::String();
                require (juce::File::isAbsolutePath (stored) && juce::File (stored).getParentDirectory() == allowedFolder,
                         "an item names a file outside the recorder's folder");
            }

            for (auto* t : tracks)
                for (auto* c : t->getClips())
                    require (added.contains (c->getSourceID()) || itemsBefore.contains (c->getSourceID()),
                             "a clip plays no item of the project");
        }

        for (auto id : added)
            project->removeProjectItem (false, id);
    }

private:
    RecorderImportScene()
    {
        using namespace fervaline_engine;
        SelectableUpdateTimer::getInstance();
        GlobalFunctions::setUserSetting (SettingKeys::userName, "Fuzzer");

        auto folder = getScratchFolder().getChildFile ("Song");
        folder.createDirectory();
        auto* projects = ProjectManager::getInstance();
        project = projects->createProjectFile (folder.getChildFile ("Song.fervaline"), projects->getActiveProjectsFolder());
        require (project != nullptr, "the project for the imports could not be made");

        auto editFile = folder.getChildFile ("Song.fervalineedit");
        editFile.replaceWithText ("<EDIT/>");
        editItem = project->createNewItem (editFile, "edit", "Song", {}, 1, false);
        require (editItem != nullptr, "the Edit item for the imports could not be made");
    }

    fervaline_engine::Project::Ptr project;
    fervaline_engine::ProjectItem::Ptr editItem;
    juce::Array<fervaline_engine::ProjectItemID> itemsBefore;
};

} // namespace fervaline_fuzz
