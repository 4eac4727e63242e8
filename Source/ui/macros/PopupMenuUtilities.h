#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

//==============================================================================
/*
    Filling and showing the application's pop-up menus. An item can name an application command
    (a shortcut command ID; 0 for none): it then shows that command's current keys, as
    FervalineCommandManager::getShortcutText renders them, right-aligned in the item. Texts are
    used as they are given (callers translate them). Every function appends copies of a filled
    item; the menu owns them. The command manager is the application's
    (FervalineApp::getCommandManager), else the live one.

    Message thread only.
*/

/** Appends an item; the image (may be null) goes to the menu. */
void addPopupMenuItem (juce::PopupMenu&, const juce::String& text, int itemID, juce::CommandID shortcutCommand,
                       bool enabled, std::unique_ptr<juce::Drawable> image = {}, bool ticked = false);

/** The same with a text colour instead of an image. */
void addPopupMenuItemWithShortcut (juce::PopupMenu&, const juce::String& text, int itemID,
                                   juce::CommandID shortcutCommand, juce::Colour, bool enabled, bool ticked);

/** An enabled, unticked item with the command's shortcut text. */
void addSimplePopupMenuItemWithShortcut (juce::PopupMenu&, const juce::String& text, int itemID,
                                         juce::CommandID shortcutCommand);

/** An item for a registered command: its name, the command's ID as item ID, invoked through the
    command manager when chosen; disabled when no target offers the command or the target says
    so. An ID that is not registered adds nothing. */
void addCommandItemToMenu (juce::PopupMenu&, juce::CommandID);

/** One enabled, unticked item per text, with item IDs 1, 2, 3 ... in order and no shortcut. */
void addPopupMenuItems (juce::PopupMenu&, const juce::StringArray& texts);

/** Sorts the items by text ignoring case; a separator at the end is dropped and the others,
    whose text is empty, come first. */
void sortPopupMenuItems (juce::PopupMenu&);

/** Shows the menu modally, attached to the button under the mouse (getButtonUnderMouse), else at
    the mouse; the chosen item ID, 0 when dismissed. Menus that must not block use
    showPopupMenuAsync. */
int showPopupMenu (const juce::PopupMenu&);
