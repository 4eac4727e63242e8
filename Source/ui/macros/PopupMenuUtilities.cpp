/*
 * Builds popup menu items that show a command's shortcut text, and sorts and shows menus. The add
 * functions share one item builder, apart from the command version, which fills its item from the
 * command manager and attaches that manager, so that choosing the item invokes the command. A
 * caller adds items, may sort them, then shows the menu and acts on the item ID it gets back.
 */
#include "PopupMenuUtilities.h"
#include "FervalineCommandManager.h"

#include "../plugins/ModalCallback.h"
#include "../../misc/FervalineApp.h"

#include <algorithm>
#include <vector>

namespace
{
    // The application's own manager comes first; the shared instance is the fallback when there is
    // no app object or it holds none. Callers still check the result for null.
    FervalineCommandManager* getCommandManager()
    {
        if (auto* app = FervalineApp::getInstance())
            if (auto* manager = app->getCommandManager())
                return manager;

        return FervalineCommandManager::getInstance();
    }

    // An ID of 0 stands for no command and gives an empty shortcut text.
    juce::String getShortcutText (juce::CommandID commandID)
    {
        if (commandID != 0)
            if (auto* manager = getCommandManager())
                return manager->getShortcutText (commandID);

        return {};
    }

    juce::PopupMenu::Item makeItem (const juce::String& text, int itemID, juce::CommandID shortcutCommand,
                                    bool enabled, bool ticked)
    {
        juce::PopupMenu::Item item (text);
        item.itemID = itemID;
        item.shortcutKeyDescription = getShortcutText (shortcutCommand);
        item.isEnabled = enabled;
        item.isTicked = ticked;
        return item;
    }
}

void addPopupMenuItem (juce::PopupMenu& menu, const juce::String& text, int itemID, juce::CommandID shortcutCommand,
                       bool enabled, std::unique_ptr<juce::Drawable> image, bool ticked)
{
    auto item = makeItem (text, itemID, shortcutCommand, enabled, ticked);
    item.image = std::move (image);
    menu.addItem (std::move (item));
}

void addPopupMenuItemWithShortcut (juce::PopupMenu& menu, const juce::String& text, int itemID,
                                   juce::CommandID shortcutCommand, juce::Colour colour, bool enabled, bool ticked)
{
    auto item = makeItem (text, itemID, shortcutCommand, enabled, ticked);
    item.colour = colour;
    menu.addItem (std::move (item));
}

void addSimplePopupMenuItemWithShortcut (juce::PopupMenu& menu, const juce::String& text, int itemID,
                                         juce::CommandID shortcutCommand)
{
    menu.addItem (makeItem (text, itemID, shortcutCommand, true, false));
}

void addCommandItemToMenu (juce::PopupMenu& menu, juce::CommandID commandID)
{
    auto* manager = getCommandManager();

    if (manager == nullptr)
        return;

    // From the last registered to the first, as a command registered again replaces the earlier.
    for (int i = manager->getNumCommands(); --i >= 0;)
    {
        auto* registered = manager->getCommandForIndex (i);

        if (registered == nullptr || registered->commandID != commandID)
            continue;

        // A copy, because getTargetForCommand updates it with the target's current state. The
        // name, enabled and ticked values below are read from it, so that call must come before
        // them.
        auto info = *registered;
        auto* target = manager->getTargetForCommand (commandID, info);

        juce::PopupMenu::Item item (info.shortName);
        item.itemID = commandID;
        item.commandManager = manager;
        item.isEnabled = target != nullptr && (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
        item.isTicked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
        item.shortcutKeyDescription = manager->getShortcutText (commandID);
        menu.addItem (std::move (item));
        return;
    }
}

void addPopupMenuItems (juce::PopupMenu& menu, const juce::StringArray& texts)
{
    // IDs start at 1 because a dismissed menu returns 0. Two texts get IDs 1 and 2, so the index
    // of the chosen text is the result minus 1.
    for (int i = 0; i < texts.size(); ++i)
        menu.addItem (makeItem (texts[i], i + 1, 0, true, false));
}

void sortPopupMenuItems (juce::PopupMenu& menu)
{
    std::vector<juce::PopupMenu::Item> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());

    // A separator has no text and would sort to the top, so a trailing one is dropped first.
    if (! items.empty() && items.back().isSeparator)
        items.pop_back();

    std::sort (items.begin(), items.end(), [] (const juce::PopupMenu::Item& a, const juce::PopupMenu::Item& b)
    {
        // std::sort is not stable, so texts that differ only in case may come out in either order.
        return a.text.compareIgnoreCase (b.text) < 0;
    });

    menu.clear();

    for (auto& item : items)
        menu.addItem (std::move (item));
}

int showPopupMenu (const juce::PopupMenu& menu)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    auto shownMenu = menu;   // showing needs a mutable menu

    if (auto* button = getButtonUnderMouse())
        return shownMenu.showAt (button);

    return shownMenu.show();
   #else
    // Without modal loops there is no choice to wait for: debug builds assert, and the 0 reads
    // like a dismissed menu.
    juce::ignoreUnused (menu);
    jassertfalse;
    return 0;
   #endif
}
