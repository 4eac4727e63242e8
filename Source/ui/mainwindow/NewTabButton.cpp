/*
 * Draws a plus button and runs the menu behind it. A click collects the known projects and the
 * recent files, builds a menu from them and shows it without blocking. The chosen id is unpacked
 * by decode() and acted on by handleMenuResult(). Ids hold positions, not names, so the same
 * project and recent lists must serve both to build the menu and to read its result.
 */
#include "NewTabButton.h"
#include "DraggableTabBar.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "ProjectTab.h"
#include "RecentEditFilesList.h"
#include "WindowManager.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"
#include "../LookAndFeelInstances.h"
#include "../../misc/ApplicationState.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

using namespace fervaline_engine;

NewTabButton::NewTabButton (DraggableTabBar& o)
    : juce::DrawableButton (TRANS ("New Tab"), juce::DrawableButton::ImageOnButtonBackground), owner (o)
{
    setWantsKeyboardFocus (false);
    setTooltip (TRANS ("New Tab"));
    setButtonText ({});
    // Called by hand so that the button has its look and image from the start, before any change
    // of look or parent arrives.
    lookAndFeelChanged();
}

NewTabButton::~NewTabButton() = default;

void NewTabButton::updateImage()
{
    // Two bars, 10 by 1.5 units, crossing at the origin. The drawable can be a local, since
    // setImages() keeps its own copy.
    juce::Path plus;
    plus.addRectangle (-5.0f, -0.75f, 10.0f, 1.5f);
    plus.addRectangle (-0.75f, -5.0f, 1.5f, 10.0f);

    juce::DrawablePath image;
    image.setPath (plus);
    image.setFill (automationButtonBackground.contrasting (0.5f));
    setImages (&image);
    setColour (juce::TextButton::buttonColourId, containerBackground);
}

// setLookAndFeel() calls this method again from within. The comparison with the current look ends
// that recursion: on the inner call the look is already set, so only the base class and the image
// are updated.
void NewTabButton::lookAndFeelChanged()
{
    // The slanted tab of its own look, when the looks exist (not before start-up makes them).
    if (auto* looks = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* look = looks->getRoles().newTabButtonLookAndFeel; look != nullptr && &getLookAndFeel() != look)
            setLookAndFeel (look);

    juce::DrawableButton::lookAndFeelChanged();
    updateImage();
}

// A new parent can bring another inherited look, and the button's own look may have been created
// since the last attempt.
void NewTabButton::parentHierarchyChanged()
{
    juce::DrawableButton::parentHierarchyChanged();
    lookAndFeelChanged();
}

void NewTabButton::clicked()
{
    showNewProjectMenu();
}

//==============================================================================
NewTabButton::Choice NewTabButton::decode (int m)
{
    // The fixed ids are tested first because they would also unpack as a project's "New Edit". An
    // ordinary id: 20737 is 0x5101, so low is 0x101 = 257 and the item is 5, which gives item 5 of
    // project 257 - 255 = 2. A low part under 255 is a recent entry, counted from 1.
    if (m == newProjectId)  return { Choice::newProject };
    if (m == marketplaceId) return { Choice::marketplace };
    if (m <= 0)             return {};

    auto low = m & 0xfff;

    if (low >= projectBase)
    {
        auto item = m >> 12;
        return item == newEditItem ? Choice { Choice::newEdit, low - projectBase, -1 }
                                   : Choice { Choice::item, low - projectBase, item };
    }

    return { Choice::recent, -1, low - 1 };
}

// Does not create a project manager just for the menu; without one the list is empty.
juce::Array<Project::Ptr> NewTabButton::collectProjects()
{
    if (auto* manager = ProjectManager::getInstanceWithoutCreating())
        return manager->getAllProjects (manager->getFolders());

    return {};
}

ProjectItem::Ptr NewTabButton::findEditItemForFile (const juce::Array<Project::Ptr>& projects, const juce::File& file)
{
    for (auto& p : projects)
        for (int i = 0; i < p->getNumItems(); ++i)
            if (auto item = p->getProjectItemAt (i))
                if (item->getType() == "edit" && item->getSourceFile() == file)
                    return item;

    return {};
}

void NewTabButton::addEditsToMenu (int baseId, juce::PopupMenu& menu, Project& project)
{
    menu.addItem (baseId + (newEditItem << 12), TRANS ("New Edit"));

    menu.addSeparator();

    // The cap keeps item numbers at 0xfffe or lower, clear of the number that means "New Edit". n
    // is the position among all the project's items, not just its Edits, so that
    // handleMenuResult() can pass it straight to getProjectItemAt().
    for (int n = juce::jmin (project.getNumItems(), newEditItem) ; --n >= 0;)
        if (auto item = project.getProjectItemAt (n))
            if (item->getType() == "edit")
                menu.addItem (baseId + (n << 12), item->getName());
}

juce::PopupMenu NewTabButton::createMenu (const juce::Array<Project::Ptr>& projects, const RecentEditFilesList& recent,
                                          bool withMarketplace)
{
    juce::PopupMenu menu;

    if (withMarketplace)
        menu.addItem (marketplaceId, TRANS ("Marketplace"));

    menu.addItem (newProjectId, TRANS ("New Project"));

    juce::PopupMenu recentMenu;
    recent.addToMenu (recentMenu, [&projects] (const juce::File& f) { return findEditItemForFile (projects, f); });
    menu.addSubMenu (TRANS ("Recent"), recentMenu);
    menu.addSeparator();

    if (projects.size() > maxProjects)
        logError ("the new-tab menu lists " + juce::String (maxProjects) + " of " + juce::String (projects.size())
                  + " projects: the rest do not fit its numbering");

    // The project's position goes into the low 12 bits of its ids: the first project has base 255,
    // the second 256.
    for (int p = 0; p < juce::jmin (projects.size(), maxProjects); ++p)
    {
        juce::PopupMenu sub;
        addEditsToMenu (p + projectBase, sub, *projects.getUnchecked (p));
        menu.addSubMenu (projects.getUnchecked (p)->getName(), sub);
    }

    return menu;
}

// Positions are looked up with operator[], which gives a null project or an empty path when out of
// range, so such an id falls through without effect.
void NewTabButton::handleMenuResult (int menuId, const juce::Array<Project::Ptr>& projects, const RecentEditFilesList& recent)
{
    auto choice = decode (menuId);
    auto& content = owner.getOwner();

    switch (choice.kind)
    {
        case Choice::newProject:
            // The workspace is shown first, and the project tab is fetched only afterwards.
            content.showWorkspace();

            if (auto* tab = content.getProjectTab())
                tab->newProject();

            break;

        case Choice::marketplace:
            if (auto* manager = WindowManager::getInstance())
                manager->showMarketplaceTab();

            break;

        case Choice::newEdit:
            if (auto p = projects[choice.project])
                content.getOwner().createNewEdit (*p);

            break;

        case Choice::item:
            if (auto p = projects[choice.project])
                if (auto item = p->getProjectItemAt (choice.index))
                    content.openEdit (item);

            break;

        case Choice::recent:
        {
            // A recent file opens only through a project that contains it; a path found in none of
            // the projects does nothing.
            auto path = recent.getPaths()[choice.index];

            if (path.isNotEmpty())
                if (auto item = findEditItemForFile (projects, juce::File (path)))
                    content.openEdit (item);

            break;
        }

        case Choice::nothing:
        default:
            break;
    }
}

void NewTabButton::showNewProjectMenu()
{
    auto projects = collectProjects();
    auto recent = std::make_shared<RecentEditFilesList>();
    auto menu = createMenu (projects, *recent, ApplicationState::isMarketplaceEnabled());

    // The menu outlives this call, and the button may be deleted while it is open. The callback
    // therefore holds a safe pointer to the button and its own hold on both lists, so the id is
    // read against the lists the menu was built from, even if the manager's projects have changed.
    // Result 0 is a dismissed menu.
    juce::Component::SafePointer<NewTabButton> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safeThis, projects, recent] (int result)
                        {
                            if (safeThis != nullptr && result != 0)
                                safeThis->handleMenuResult (result, projects, *recent);
                        });
}
