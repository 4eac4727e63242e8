#pragma once

/** The built-in default user settings (misc/resources/defaultUserSettings.txt), compiled in by
    cmake/EmbedDefaultUserSettings.cmake: UTF-8 text with a zero byte after its last character. */
namespace DefaultUserSettingsData
{
    extern const char defaultUserSettings_txt[];
    extern const int defaultUserSettings_txtSize;
}
