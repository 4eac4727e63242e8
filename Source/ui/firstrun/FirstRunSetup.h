#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Version codes: major << 16 | minor << 8 | build. */
namespace VersionCodes
{
    /** This program, 7.2.1. */
    constexpr int thisVersion = 0x070201;

    /** The wizard runs when the stored "installedVersion" is this or less. */
    constexpr int lastVersionBeforeThis = 0x070200;
}

/** Whether the stored "installedVersion" (absent: 0) asks for the set-up wizard. */
bool isFirstRunSetupNeeded();

/** Shows the set-up wizard modally when it is needed; false when the user cancelled it (start-up
    then quits), true otherwise. A completed wizard stores this version and saves the settings
    at once. Message thread. */
bool runFirstRunSetupIfNeeded();
