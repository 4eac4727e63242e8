#pragma once

#include <juce_core/juce_core.h>

class WindowManager;

//==============================================================================
/**
    Opens what a command line names: a project (".fervaline") is listed and shown in the Projects
    tab, an Edit (".fervalineedit", ".fvlnedit") opens in a tab when a project in its folder lists
    it, an Edit archive (".fvlnarch") is unpacked into the active projects. Anything else, or
    several names, goes to the active main window as a drop of those files. An Edit or project
    that cannot be opened is named in a warning box.

    Message thread. Stateless: the application calls it once start-up is over and for each
    command line a second start hands over.
*/
struct CommandLineFiles
{
    /** The command line's names, split at blanks outside double quotes, quotes removed. */
    static juce::StringArray tokenise (const juce::String& commandLine);

    static void open (const juce::String& commandLine, WindowManager&);

private:
    static void openProject (const juce::File&);
    static bool openEdit (const juce::File&, WindowManager&);

    /** Logs the failure and shows it in a warning box. */
    static void tellUser (const juce::String&);
};
