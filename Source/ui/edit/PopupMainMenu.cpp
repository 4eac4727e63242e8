/*
 * Builds a grid of menu buttons and passes their messages to the tab that shows the Edit. The menu
 * listens to its own action messages: actionListenerCallback hands each message text unchanged to
 * the tab's handleMenuButton. Key events are passed to the shared key-mapping functions instead.
 */
#include "PopupMainMenu.h"
#include "KeyMappingForwarding.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/EditTabMainMenu.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowContent.h"
#include "ui/mainwindow/WindowManager.h"

PopupMainMenu::PopupMainMenu (fervaline_engine::Edit& edit)
    : PopupMainMenu (edit, findTabFor (edit))
{
}

PopupMainMenu::PopupMainMenu (fervaline_engine::Edit&, TabWithMenu* t)
    : tab (t)
{
    createMenuButton ("Help<p>", 3, TRANS ("Show the help pages"), 0, 7, 4);
    createMenuButton ("Marketplace<p>", 3, TRANS ("Shows the Fervaline Marketplace options menu"), 4, 6, 4);
    createMenuButton ("Run Script<p>", 0, TRANS ("Run a script"), 4, 7, 4);
    addEditMenuButtons (*this);

    // The menu is both broadcaster and listener here, and the destructor undoes the registration.
    addActionListener (this);
    setSize (210, 200);
    // Key events follow the keyboard focus, so the menu has to accept it for keyPressed and
    // keyStateChanged to have anything to forward.
    setWantsKeyboardFocus (true);
}

PopupMainMenu::~PopupMainMenu()
{
    removeActionListener (this);
}

TabWithMenu* PopupMainMenu::getTab() const noexcept
{
    return tab.getComponent();
}

TabWithMenu* PopupMainMenu::findTabFor (const fervaline_engine::Edit& edit)
{
    // The first match in window order wins. A window without content is passed over, and without a
    // window manager the result is null.
    if (auto* manager = WindowManager::getInstance())
        for (auto* window : manager->getWindows())
            if (auto* content = window->getContent())
                if (auto* editTab = content->getEditTabFor (edit))
                    return editTab;

    return nullptr;
}

void PopupMainMenu::actionListenerCallback (const juce::String& message)
{
    if (auto* t = tab.getComponent())
        t->handleMenuButton (message);
}

bool PopupMainMenu::keyPressed (const juce::KeyPress& key)
{
    return forwardKeyPressToMappings (key, this);
}

bool PopupMainMenu::keyStateChanged (bool isKeyDown)
{
    return forwardKeyStateToMappings (isKeyDown, this);
}
