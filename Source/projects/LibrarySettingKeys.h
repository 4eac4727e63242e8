#pragma once

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

//==============================================================================
/*
    The settings of the loop library and its settings page, in the form of the engine's settings
    table (fervaline_SettingKeys.h), whose rows they are to join: reached through these entries
    only, never by a literal key. Bools are stored as "1"/"0" and read as any non-zero text.
*/
namespace LibrarySettingKeys
{
    /** The loop folders, ";"-separated; absent: the music folder. */
    inline const fervaline_engine::EngineSetting loopPaths { "loopPaths", juce::var() };

    /** The folder of made and imported loops; absent: "Fervaline Loops" in the music folder. */
    inline const fervaline_engine::EngineSetting userLoopPaths { "userLoopPaths", juce::var() };

    /** Loops outside the loop folders: 0 import, 1 add their folders, 2 ask. */
    inline const fervaline_engine::UserSetting newLoopMode { "newLoopMode", 2 };

    /** The loop scan's file types. */
    inline const fervaline_engine::UserSetting appleLoops { "appleLoops", true };
    inline const fervaline_engine::UserSetting acidLoops { "acidLoops", true };
    inline const fervaline_engine::UserSetting rexLoops { "rex", true };
    inline const fervaline_engine::UserSetting waveAiffLoops { "waveaiff", true };
    inline const fervaline_engine::UserSetting mp3OggEtcLoops { "mp3oggetc", false };
}
