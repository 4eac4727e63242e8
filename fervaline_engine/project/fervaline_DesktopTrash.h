#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Moves files to the desktop's trash following the freedesktop.org trash rules:
    the file goes to "files" of the home trash ($XDG_DATA_HOME/Trash, by default
    ~/.local/share/Trash, or the user folders' stand-in in a test run: UserFolders), with a ".trashinfo" record under "info" holding its original path and
    the deletion date, so that file managers can restore it. The trash folders are created when
    missing. (The toolkit's own move-to-trash writes no record and gives up when the folder
    does not exist yet.)

    Stateless; any thread.
*/
class DesktopTrash
{
public:
    /** The home trash folder (holding "files" and "info"). */
    static juce::File getHomeTrashFolder();

    /** Moves the file or folder to the trash; true when it is gone from its old place (a file
        that does not exist counts as done). */
    static bool moveToTrash (const juce::File&);

private:
    DesktopTrash() = delete;
};

} // namespace fervaline_engine
