#include "fervaline_UserFolders.h"

namespace fervaline_engine
{

namespace
{
    juce::File getStandInRoot()
    {
        auto root = juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {});
        return root.isNotEmpty() ? juce::File (root) : juce::File();
    }

    juce::File fromEnvironmentOr (const char* variable, const char* below)
    {
        auto path = juce::SystemStats::getEnvironmentVariable (variable, {});

        // The desktop's rules ignore a relative path; the toolkit would read "~" as the real home.
        if (juce::File::isAbsolutePath (path) && ! path.startsWithChar ('~'))
            return juce::File (path);

        // Reached when the variable is unset, relative or starts with '~': XDG_DATA_HOME=data
        // gives .local/share in the home folder.
        return UserFolders::get (UserFolders::Kind::home).getChildFile (below);
    }
}

bool UserFolders::areStandIns()
{
    return getStandInRoot() != juce::File();
}

juce::File UserFolders::get (Kind kind)
{
    const auto root = getStandInRoot();

    if (root == juce::File())
    {
        switch (kind)
        {
            case Kind::documents:   return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
            case Kind::music:       return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
            case Kind::desktop:     return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
            case Kind::home:        break;
        }

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    const auto home = root.getChildFile ("home");
    const auto folder = kind == Kind::documents ? home.getChildFile ("Documents")
                      : kind == Kind::music     ? home.getChildFile ("Music")
                      : kind == Kind::desktop   ? home.getChildFile ("Desktop")
                                                : home;
    // Makes missing parents too, and does nothing to a folder that exists, so it can run on each
    // call.
    folder.createDirectory();
    return folder;
}

juce::File UserFolders::getDataHome()
{
    return fromEnvironmentOr ("XDG_DATA_HOME", ".local/share");
}

juce::File UserFolders::getConfigHome()
{
    return fromEnvironmentOr ("XDG_CONFIG_HOME", ".config");
}

} // namespace fervaline_engine
