#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class Project;

//==============================================================================
/**
    The Copy, Cut and Paste commands of the command table, menus and control surfaces. They act
    on the active selection manager (ApplicationServices::getActiveSelectionManager): its
    selectable class first, then the Edit it shows, else the project the project view shows.

    Message thread.
*/
struct ClipboardCommands
{
    /** Copies the selection; "Copied to clipboard" when anything was copied. */
    static void copy();

    /** Copies and deletes the selection, as one undo step of its Edit. */
    static void cut();

    /** Pastes the clipboard; nothing at all when it is empty. */
    static void paste();

    /** Adds the media of the clipboard's clips to the project, as items at the top of its list. */
    static void pasteIntoProject (Project&);
};

} // namespace fervaline_engine
