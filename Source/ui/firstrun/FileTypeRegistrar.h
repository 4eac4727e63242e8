#pragma once

#include <juce_core/juce_core.h>

#include <array>

//==============================================================================
/**
    Makes the desktop open the program's three kinds of file with it, for the current user only:
    a shared-mime-info package "fervaline.xml" in <data home>/mime/packages, the desktop entry
    "fervaline.desktop" in <data home>/applications, the icon in the user's icon theme folder,
    then the desktop's own tools (update-mime-database, update-desktop-database, xdg-mime
    default), each started with an argument list, never through a shell.

    The data home is $XDG_DATA_HOME when it is an absolute path, else ~/.local/share (the user
    folders' stand-in in a test run, UserFolders); nothing is written anywhere else and nothing
    needs root. xdg-mime records the default in the settings folder (UserFolders::getConfigHome). A tool that is missing or fails is logged, and the registration goes on.

    Static functions; any thread (the set-up wizard calls it from its install thread).
*/
class FileTypeRegistrar
{
public:
    struct FileType
    {
        const char* extension;      // with the dot
        const char* mimeType;
        const char* description;
    };

    /** The project, the older Edit and the Edit file, in that order. */
    static const std::array<FileType, 3>& getFileTypes();

    static constexpr const char* desktopEntryName = "fervaline.desktop";
    static constexpr const char* mimePackageName = "fervaline.xml";
    static constexpr const char* iconName = "fervaline";

    /** $XDG_DATA_HOME when absolute, else ~/.local/share. */
    static juce::File getUserDataHome();

    /** Writes the files into the data home and runs the tools; fails, logged, when a file
        cannot be written or the program's path cannot go into a desktop entry. */
    static juce::Result registerFileTypes (const juce::File& executable, const juce::File& dataHome);

    //==============================================================================
    /** The shared-mime-info package of the three types. */
    static juce::String createMimePackage();

    /** The desktop entry that opens files with the program; fails for a path that holds a
        control character (no desktop entry can carry one). */
    static juce::Result createDesktopEntry (const juce::File& executable, juce::String& entry);

    /** The program's path as the desktop entry's Exec key holds it: '%' doubled; a path with a
        reserved character (a blank, a quote, '$', ...) quoted, with '"', '`', '$' and '\'
        escaped by a backslash; and the string-value escape of the backslash on top. */
    static juce::String quoteExecArgument (const juce::String& path);

    /** How long each desktop tool may run. */
    static constexpr int toolTimeoutMs = 30000;
};
