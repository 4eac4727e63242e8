/*
 * Shows two settings as rows of a property set and passes their values to and from the engine. The
 * constructor describes the rows, after which getProperty supplies each value and setProperty
 * stores each edit, both finding the row by its display text. The glide time lives in the record
 * manager in seconds but is shown in milliseconds; the simplify switch is a user setting.
 */
#include "AutomationOptionsBox.h"

#include <fervaline_engine/model/automation/fervaline_AutomationRecordManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // Plain texts: a PropertyId made during static initialisation would use the toolkit too early.
    const char* const glideRow = "Glide";
    const char* const simplifyRow = "Simplify newly-recorded automation";
}

AutomationOptionsBox::AutomationOptionsBox (AutomationRecordManager& m)
    : SimpleDialogBox (TRANS ("Automation Options"), TRANS ("Done"), 8, 6), manager (m)
{
    auto& set = getPropertySet();
    // The row constant doubles as the key that setProperty and getProperty compare with, so all
    // three places must use the same one.
    set.addNumberProperty (glideRow, TRANS ("The time over which recorded automation events will be cross-faded into existing curves"),
                           0, 0, 8, 1, true, false, 1.5f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 2000.0, 5.0, 0.5);
    set.addButtonProperty (simplifyRow, TRANS ("Whether a piece of automation should be simplified when it has been recorded"),
                           0, 1, 8, 1, nullptr, 0.4f);
    // Comes after the rows have been added, since the content is made from them.
    createContent();
}

void AutomationOptionsBox::launch (AutomationRecordManager& m)
{
    (new AutomationOptionsBox (m))->StandardDialogueBox::launch();
}

juce::String AutomationOptionsBox::getGlideValue (double seconds)
{
    // The cast to int below cuts off the fraction instead of rounding: 0.0379 s is 37.9 ms and
    // reads "37 ms".
    const auto ms = seconds * 1000.0;
    return juce::String ((float) ms) + "\"" + juce::String ((int) ms) + " ms\"";
}

void AutomationOptionsBox::setProperty (const juce::String& name, const juce::var& value)
{
    // The row delivers milliseconds and the manager takes seconds, so 250 is stored as 0.25.
    if (name == PropertyId (glideRow).getDisplayText())
    {
        // The manager remembers a new length in "glideLength" itself, and ignores the same one.
        manager.setGlideLength ((double) value * 0.001);
    }
    else if (name == PropertyId (simplifyRow).getDisplayText())
    {
        // Any value from the toggle flips the setting.
        GlobalFunctions::setUserSetting (SettingKeys::simplifyAfterRecording,
                                         ! (bool) GlobalFunctions::getUserSetting (SettingKeys::simplifyAfterRecording));
    }
}

juce::var AutomationOptionsBox::getProperty (const juce::String& name)
{
    if (name == PropertyId (glideRow).getDisplayText())
        return getGlideValue (manager.getGlideLength());

    if (name == PropertyId (simplifyRow).getDisplayText())
        return (bool) GlobalFunctions::getUserSetting (SettingKeys::simplifyAfterRecording);

    // A name that matches no row is returned as its own value.
    return name;
}

void AutomationOptionsBox::closeButtonPressed()
{
    closeAndDeleteSoon();
}
