#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

//==============================================================================
/**
    The user settings the plug-in chooser reads each time it builds a tree, and the one the
    plug-in library keeps its users' tags and disabled flags in. Read on the message thread.
*/
struct PluginChooserSettings
{
    /** 0 pop-up menu, 1 pop-up tree, 2 custom pop-up menu, 3 custom pop-up tree, 4 tag menu. */
    static inline const fervaline_engine::UserSetting filterSelection { "filterSelection", 0 };

    /** 0 by disk location, 1 by category, 2 by manufacturer. */
    static inline const fervaline_engine::UserSetting filterSort { "filterSort", 0 };

    /** Non-zero: plug-ins the user disabled are offered too. */
    static inline const fervaline_engine::UserSetting showAllPlugins { "showAllPlugins", 0 };

    /** The plug-ins' tags and disabled flags, an XML value ("PLUGINS" with "PLUGIN" children). */
    static inline const fervaline_engine::UserSetting pluginLibraryState { "PLUGINS", juce::var() };

    static int getFilterSelection();
    static juce::KnownPluginList::SortMethod getFilterSortMethod();
    static bool showsAllPlugins();
};
