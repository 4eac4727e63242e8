#pragma once

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

//==============================================================================
/**
    The window manager's and the main window's own settings, in the settings table's form. They
    belong in the table (fervaline_SettingKeys.h) and move there with the next change of that
    header, which every part of the program includes.
*/
namespace WindowSettingKeys
{
    /** The saved window layout: a WINDOWS element (engine settings file). */
    inline const fervaline_engine::EngineSetting windowLayout { "windowLayout", juce::var() };

    /** A minimised window stops its Edits playing (not recording). */
    inline const fervaline_engine::UserSetting stopPlayWhenMinimised { "stopPlayWhenMinimised", true };
}
