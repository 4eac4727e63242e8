#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/*
    Opens a file, a folder or a web address with the desktop's handler for it (the file browser,
    the PDF viewer, the web browser): "xdg-open" started with the target as its one argument, no
    shell in between, so that no character of a name or address can become a command. The child
    is reaped when it ends. Any thread. (The application vets web addresses before it hands them
    on: OpenWithSystemHandler.h.)
*/

/** Opens a file or folder; false (logged) when it does not exist, is a program (files with an
    execute permission are never opened: the handler might run them), or xdg-open cannot start. */
bool openWithSystemHandler (const juce::File& fileOrFolder);

/** Shows a file in the desktop's file browser: opens its folder (a folder itself). The toolkit's
    revealToUser hands the path to a shell. */
bool revealWithSystemHandler (const juce::File& fileOrFolder);

/** Starts xdg-open with this one argument; false (logged) when it cannot start. */
bool startSystemHandler (const juce::String& argument);

} // namespace fervaline_engine
