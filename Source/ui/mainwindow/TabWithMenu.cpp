#include "TabWithMenu.h"
#include "../edit/CommandListComponent.h"
#include "../propertypanels/DetailComponentHolder.h"

TabWithMenu::TabWithMenu (MainWindow& owner)
    : TabBase (owner)
{
}

TabWithMenu::~TabWithMenu()
{
    selectionManager.deselectAll();

    if (menuPanel != nullptr)
        menuPanel->removeActionListener (this);
}

DetailComponentHolder* TabWithMenu::getPropertiesHolder()
{
    return propertiesHolder.get();
}

void TabWithMenu::createCommonComponents()
{
    menuPanel = std::make_unique<CommandListComponent>();
    addAndMakeVisible (*menuPanel);

    propertiesHolder = std::make_unique<DetailComponentHolder> (selectionManager);
    addAndMakeVisible (*propertiesHolder);

    menuPanel->addActionListener (this);
}

void TabWithMenu::actionListenerCallback (const juce::String& message)
{
    handleMenuButton (message);
}

bool TabWithMenu::handleMenuButton (const juce::String&)
{
    // The buttons every tab shares ("Help<p>", "Run Script<p>", "Clipboard<p>", ...) come with
    // the tab menus.
    return false;
}

void TabWithMenu::handleEditOpsMenuResult (int)
{
}
