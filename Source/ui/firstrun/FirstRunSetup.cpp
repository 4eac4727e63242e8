/*
 * Compares the stored version code with this program's, runs the wizard in a modal loop when the
 * stored one is older, and records the new code only after a completed run, so that a cancelled
 * wizard is asked for again at the next start.
 */
#include "FirstRunSetup.h"
#include "SetupWindow.h"
#include "../ColourVariables.h"

#include "FirstRunSettingKeys.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

bool isFirstRunSetupNeeded()
{
    using namespace fervaline_engine;
    // An absent setting reads as 0 and asks for the wizard, as does 0x070200; 0x070201 or anything
    // higher does not.
    return (int) GlobalFunctions::getSettingValue (FirstRunSettingKeys::installedVersion) <= VersionCodes::lastVersionBeforeThis;
}

bool runFirstRunSetupIfNeeded()
{
    using namespace fervaline_engine;

    if (! isFirstRunSetupNeeded())
        return true;

    juce::Logger::writeToLog ("Doing first-run setup...");

   #if JUCE_MODAL_LOOPS_PERMITTED
    SetupWindow wizard (FirstRunInstaller::getDefaultOptions());
    const auto result = juce::DialogWindow::showModalDialog ("Fervaline Setup", &wizard,
                                                             juce::TopLevelWindow::getActiveTopLevelWindow(),
                                                             background, false, true, false);
   #else
    // Without modal loops the wizard is not shown, and the caller gets the same answer as for a
    // cancel.
    const int result = 0;
   #endif

    if (result == 0)
        return false;

    juce::Logger::writeToLog ("First-run setup complete...");
    GlobalFunctions::setSettingValue (FirstRunSettingKeys::installedVersion, VersionCodes::thisVersion);
    GlobalFunctions::saveSettingsFile();
    return true;
}
