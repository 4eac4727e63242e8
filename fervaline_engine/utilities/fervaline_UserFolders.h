#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The user's own folders that the program falls back on: where renders land without a project,
    where file choosers start, where the desktop keeps its trash and file types.

    With FERVALINE_APPDATA set (every test run and CI) the home folder is "home" inside that
    folder, and the others lie in it under their usual names, made when missing: a run then
    never writes into the user's home. Free functions; any thread.
*/
namespace UserFolders
{
    enum class Kind
    {
        home,
        documents,
        music,
        desktop
    };

    /** The user's folder of the kind (the toolkit's, or the stand-in under FERVALINE_APPDATA). */
    juce::File get (Kind);

    /** True while the folders stand in FERVALINE_APPDATA rather than in the user's home. */
    bool areStandIns();

    /** The desktop's data folder: $XDG_DATA_HOME when it is an absolute path, else .local/share
        in the home folder. */
    juce::File getDataHome();

    /** The desktop's settings folder: $XDG_CONFIG_HOME when it is an absolute path, else .config
        in the home folder. */
    juce::File getConfigHome();
}

} // namespace fervaline_engine
