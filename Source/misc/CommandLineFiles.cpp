/*
 * Splits a command line into names and routes a single name by its extension; several names, or
 * one of another type, go to a main window as a drop. Projects, Edits and archives are reached
 * through the project manager. The search for an Edit's project may list projects for a moment and
 * takes those that don't match out again.
 */
#include "CommandLineFiles.h"

#include "../ui/mainwindow/MainWindow.h"
#include "../ui/mainwindow/MainWindowContent.h"
#include "../ui/mainwindow/WindowManager.h"
#include "../ui/workspace/ProjectListComponent.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

using namespace fervaline_engine;

juce::StringArray CommandLineFiles::tokenise (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, " \n\t\r", "\"");

    // The split leaves the quotes in the tokens. A quoted "My Song.fervaline" followed by b.wav
    // gives two names, the first keeping its blank and losing its quotes here.
    for (auto& token : tokens)
        token = token.unquoted();

    // Comes after the unquoting, since a pair of quotes with nothing between them becomes empty
    // only there; runs of blanks leave empty tokens too.
    tokens.removeEmptyStrings();
    return tokens;
}

void CommandLineFiles::open (const juce::String& commandLine, WindowManager& windows)
{
    auto tokens = tokenise (commandLine);

    if (tokens.isEmpty())
        return;

    if (tokens.size() == 1)
    {
        // A relative name is taken from where the program was started, as a shell user means it.
        auto file = juce::File::getCurrentWorkingDirectory().getChildFile (tokens[0]);

        if (file.hasFileExtension (".fervaline"))
            return openProject (file);

        if (file.hasFileExtension (".fervalineedit;.fvlnedit"))
        {
            if (! openEdit (file, windows))
                tellUser (TRANS ("No project in the folder \"XFLDX\" lists the Edit \"XNMX\": it was not opened")
                            .replace ("XFLDX", file.getParentDirectory().getFullPathName())
                            .replace ("XNMX", file.getFileName()));
            // Ends here after a failure too, so that the Edit isn't also offered to the window as
            // a drop.
            return;
        }

        if (file.hasFileExtension (".fvlnarch"))
        {
            if (auto* manager = ProjectManager::getInstance())
                manager->unpackArchiveFile (file, manager->getActiveProjectsFolder());

            return;
        }
    }

    // Anything else is what the window takes from a drop, as if dropped at its corner.
    // At start-up the restored window may not have been activated yet: the first one takes it then.
    if (auto* window = windows.getActiveOrFirstMainWindow())
    {
        window->filesDropped (tokens, 0, 0);
        return;
    }

    logError ("Not opened from the command line (no main window to take it): " + tokens.joinIntoString (", "));
}

void CommandLineFiles::tellUser (const juce::String& text)
{
    // A file manager's double-click has no terminal to read the log in.
    logError (text);
    ApplicationServices::get().showNotice ({ ApplicationServices::Notice::Kind::warningBox, TRANS ("Open"), text });
}

void CommandLineFiles::openProject (const juce::File& file)
{
    auto* manager = ProjectManager::getInstance();

    if (manager == nullptr)
        return;

    auto folder = manager->getActiveProjectsFolder();
    // A name with no file behind it is taken as a new project to create; an existing file is added
    // to the active folder.
    auto project = file.existsAsFile() ? manager->addProjectToFolder (file, true, -1, folder)
                                       : manager->createProjectFile (file, folder);

    if (project == nullptr)
    {
        tellUser (TRANS ("The project \"XNMX\" could not be opened").replace ("XNMX", file.getFullPathName()));
        return;
    }

    ProjectListComponent::showProjectInProjectsTab (*project);
}

bool CommandLineFiles::openEdit (const juce::File& editFile, WindowManager& windows)
{
    auto* manager = ProjectManager::getInstance();

    if (manager == nullptr)
        return false;

    // Looks in the Edit's own folder only, not in the folders below it.
    for (auto& projectFile : editFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.fervaline"))
    {
        auto project = manager->getProjectForFile (projectFile);
        // Remembers whether this search listed the project: only such a project may be removed
        // again, not one the user already had.
        const bool addedNow = (project == nullptr);

        if (addedNow)
        {
            project = manager->addProjectToFolder (projectFile, true, -1, manager->getActiveProjectsFolder());

            if (project == nullptr)
            {
                // Clears whatever entry the failed add may have left, then tries the next project.
                manager->removeProject (projectFile);
                continue;
            }
        }

        if (auto item = project->getProjectItemForFile (editFile))
        {
            if (auto* window = windows.getActiveOrFirstMainWindow())
                window->getContent()->showEdit (item);

            // Reports that a project lists the Edit, even when no window was there to show it. A
            // project added for it stays listed.
            return true;
        }

        // With A.fervaline listed before and B.fervaline not, an Edit found in neither leaves A
        // listed and B removed.
        if (addedNow)
            manager->removeProject (projectFile);
    }

    return false;
}
