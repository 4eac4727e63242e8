#pragma once

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

//==============================================================================
/** The engine settings of the first-run setup. They belong in the engine's key table
    (fervaline_SettingKeys.h); they stand here until that table is next changed for a reason of
    its own, since every engine file depends on it. Only the first-run code reads them. */
namespace FirstRunSettingKeys
{
    /** The version code the set-up wizard last completed for; absent: 0. */
    inline const fervaline_engine::EngineSetting installedVersion { "installedVersion", 0 };

    /** Set once the install step has looked for the older version's plug-in folders. */
    inline const fervaline_engine::EngineSetting hasCheckedOldPlugFolders { "hasCheckedOldPlugFolders", false };

    /** The remembered plug-in scan path of a format, as the toolkit's plug-in list keeps it. */
    inline const fervaline_engine::SettingKeyFamily<fervaline_engine::SettingStore::engine> lastPluginScanPath { "lastPluginScanPath_", "", juce::String() };
}
