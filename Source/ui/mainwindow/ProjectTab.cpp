/*
 * Lays out the project browser: project list and media list above, and a strip with menu buttons,
 * properties and clipboard below. createContent() builds all of it and may run again on a living
 * tab, so pointers to the children do not last across a rebuild. The lists share the tab's
 * selectionManager, and a new project is selected both in the list and there. Menu buttons come
 * back as names through handleMenuButton(), which passes what it does not handle to the base
 * class.
 */
#include "ProjectTab.h"
#include "ClipboardContentsComponentHolder.h"
#include "../edit/CommandListComponent.h"
#include "../propertypanels/DetailComponentHolder.h"
#include "../workspace/MediaListComponent.h"
#include "../workspace/ProjectListComponent.h"
#include "../ColourVariables.h"
#include "../../misc/ApplicationState.h"
#include "../../misc/SetupTaskManager.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace
{
    // In the order they are made; the marketplace button only when the marketplace is on.
    const CommandListComponent::TableRow menuButtonRows[] =
    {
        { "New Project...",    3, 0, 1, "Creates a new project",                          "createnewproject" },
        { "Open Project...",   3, 0, 2, "Opens an existing project",                      "openproject" },
        { "Create Folder...",  3, 0, 3, "Creates a new top level folder",                 nullptr },
        { "Get Demo Songs...", 3, 0, 4, "Download demo songs",                            nullptr },
        { "Marketplace<p>",    3, 0, 5, "Shows the Fervaline Marketplace options menu",   nullptr },
        { "Help<p>",           3, 0, 8, "Show the help pages",                            nullptr },
        { "Run Script<p>",     0, 1, 8, "Run a script",                                   nullptr }
    };
}

ProjectTab::ProjectTab (MainWindow& owner)
    : TabWithMenu (owner)
{
    createContent();
}

ProjectTab::~ProjectTab()
{
    // The selection is emptied and the properties panel cleared while the lists and panels still
    // exist; only then are the children destroyed, one by one in a fixed order.
    selectionManager.deselectAll();

    if (propertiesHolder != nullptr)
        propertiesHolder->clearPanel();

    clipboardHolder = nullptr;
    mediaList = nullptr;
    projectList = nullptr;
    propertiesHolder = nullptr;
    menuPanel = nullptr;
}

void ProjectTab::createContent()
{
    // The project list shows its projects in the media list, so it goes first.
    projectList = nullptr;
    // Must leave menuPanel set, since the button loop below uses it without a check.
    createCommonComponents();

    mediaList = std::make_unique<MediaListComponent> (selectionManager);
    addAndMakeVisible (*mediaList);

    // The list is given a reference to the media list, which therefore has to be made first.
    projectList = std::make_unique<ProjectListComponent> (selectionManager, *mediaList);
    addAndMakeVisible (*projectList);

    clipboardHolder = std::make_unique<ClipboardContentsComponentHolder>();
    addAndMakeVisible (*clipboardHolder);

    for (auto& row : menuButtonRows)
    {
        if (juce::String (row.name) == "Marketplace<p>" && ! ApplicationState::isMarketplaceEnabled())
            continue;

        auto* button = menuPanel->createMenuButton (row, getMenuButtonName (row.name));

        // The first-run task of the demo songs points at this button.
        if (juce::String (row.name) == "Get Demo Songs...")
            if (auto* tasks = SetupTaskManager::getInstance())
                tasks->addTaskComponent (SetupTaskManager::demoSongsTask, button);
    }

    // A rebuild does not change the tab's size, so no resize would arrive by itself and the new
    // children would stay without bounds.
    resized();
}

void ProjectTab::saveState (juce::XmlElement& parent)
{
    // The element is written even when there is no openness state to put in it. release() passes
    // ownership of the state to the XML tree.
    auto* element = parent.createNewChildElement ("PROJECTS");

    if (projectList != nullptr)
        if (auto openness = projectList->getOpennessState())
            element->addChildElement (openness.release());
}

// The names compared here must match those in menuButtonRows exactly. Without a project manager,
// opening a project and creating a folder also go on to the base class.
bool ProjectTab::handleMenuButton (const juce::String& name)
{
    if (name == "New Project...")
    {
        newProject();
        return true;
    }

    auto* projects = fervaline_engine::ProjectManager::getInstance();

    if (projects != nullptr && name == "Open Project...")
    {
        ProjectListComponent::loadProjectOrArchive (projects->getActiveProjectsFolder());
        return true;
    }

    if (projects != nullptr && name == "Create Folder...")
    {
        ProjectListComponent::createProjectFolder (projects->getFolders());
        return true;
    }

    return TabWithMenu::handleMenuButton (name);
}

juce::File ProjectTab::getNewProjectFolder() const
{
    // Without a selected project the dialog starts in the last project folder: the folder the
    // program was started from means nothing to the user.
    if (projectList != nullptr)
        if (auto selected = projectList->getSelectedProject())
            return selected->getDirectory();

    return {};
}

void ProjectTab::newProject()
{
    auto folder = getNewProjectFolder();

    auto* manager = fervaline_engine::ProjectManager::getInstance();

    if (manager == nullptr)
        return;

    // createNewProject() runs a dialog, during which this tab can be deleted; no member may be
    // touched afterwards until the safe pointer has been tested.
    juce::Component::SafePointer<ProjectTab> self (this);
    auto project = createNewProject (folder, manager->getActiveProjectsFolder());

    // The tab may have been rebuilt or closed while the dialog ran.
    if (self != nullptr && project != nullptr && projectList != nullptr)
    {
        projectList->selectProject (*project);
        selectionManager.selectOnly (project.get());
    }
}

// A quarter of the height within fixed limits: 600 gives 150, 300 gives 75 and so 100, 1200 gives
// 300 and so 250.
int ProjectTab::getBottomStripHeight (int tabHeight)
{
    return juce::jlimit (100, 250, juce::roundToInt (tabHeight * 0.25));
}

void ProjectTab::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void ProjectTab::resized()
{
    FERVALINE_CRASH_TRACER

    auto r = getLocalBounds();
    // Side columns take a fifth of the width. In a tab of 1000 by 800, w is 200 and the strip is
    // 200 high. The order of the cuts matters, as each one shrinks what the next gets: the
    // properties receive what is left of the strip, and the media list what is left above it.
    auto w = juce::roundToInt (getWidth() * 0.2);
    auto strip = r.removeFromBottom (getBottomStripHeight (getHeight()));

    // The negative trim gives back 2 of the 4 pixels on the inner side. With w = 200 the menu ends
    // at 198 and the properties start at 202, so neighbours are 4 apart, the same as the outer
    // margin.
    if (menuPanel != nullptr)
        menuPanel->setBounds (strip.removeFromLeft (w).reduced (4).withTrimmedRight (-2));

    // Cut off even when there is no clipboard holder, so the properties panel keeps its width.
    auto clipboardArea = strip.removeFromRight (w);

    if (clipboardHolder != nullptr)
        clipboardHolder->setBounds (clipboardArea.reduced (4).withTrimmedLeft (-2));

    if (propertiesHolder != nullptr)
        propertiesHolder->setBounds (strip.reduced (2, 4));

    // The bottom margin is taken back here and for the media list, because the panels in the strip
    // already leave 4 pixels at their top.
    if (projectList != nullptr)
        projectList->setBounds (r.removeFromLeft (w).reduced (4).withTrimmedBottom (-4).withTrimmedRight (-2));

    if (mediaList != nullptr)
        mediaList->setBounds (r.reduced (4).withTrimmedBottom (-4).withTrimmedLeft (-2));
}
