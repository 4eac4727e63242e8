#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The engine's door to the process-wide settings and the application's services.

    Engine settings (device set-ups, plug-in list, "tempDirectory", "userName", "cpu", ...) live in
    "Fervaline.settings", held open by GlobalFunctions::PropsFileHolder; user settings (preferences
    such as "countInMode" or "peakHoldMs") live in the application's store and are reached through
    ApplicationServices. Any thread.
*/
namespace GlobalFunctions
{
    /** The folder "Fervaline 4" in the application-data folder (FERVALINE_APPDATA when set,
        otherwise ~/.config), created when missing; a failure is logged with "*** ERROR: ". */
    juce::File getAppDataFolder();

    /** The engine settings file's value for the key, as a text var; the default's text when the
        key is not stored. */
    juce::var getSettingValue (const juce::String& key, const juce::var& defaultValue = {});

    /** Stores the value's text under the key; the file is written 2 seconds after the last change. */
    void setSettingValue (const juce::String& key, const juce::var& value);

    /** Stores the element as XML text under the key in the engine settings file. */
    void setXmlSettingValue (const juce::String& key, const juce::XmlElement&);

    /** The XML element stored under the key, or null when the key is not stored or its text is
        not XML (the caller then uses its defaults). */
    std::unique_ptr<juce::XmlElement> getXmlSettingValue (const juce::String& key);

    /** Removes the key from the engine settings file. */
    void removeSettingValue (const juce::String& key);

    /** The path remembered for a kind of file dialogue (engine setting "lastpath_" + key), or
        the user's documents folder when none is. */
    juce::File getLastPath (const juce::String& key);
    void setLastPath (const juce::File&, const juce::String& key);

    /** The "userName" engine setting (written to an Edit's modifiedBy). */
    juce::String getUserName();

    /** The value of a user setting, or the default when it is not stored. */
    juce::var getUserSetting (const juce::String& name, const juce::var& defaultValue);

    /** Stores the value's text under a user setting. */
    void setUserSetting (const juce::String& name, const juce::var& value);

    /** A copy of the XML element stored under a user setting, or null. */
    std::unique_ptr<juce::XmlElement> getUserSettingXml (const juce::String& name);

    /** Stores an XML value under a user setting. */
    void setUserSettingXml (const juce::String& name, const juce::XmlElement& xml);

    /** The processors mixing may use: the "cpu" setting (default: all of the machine's), limited
        to the machine's count; a stored value of 0 or less gives 1. */
    int getNumberOfCPUsToUse();

    /** The octave number that names middle C (user setting "middleC_Octave", default 4), read on
        the first call and kept. */
    int getMiddleCOctave();

    /** A short notice near the mouse; callable from any thread. */
    void showBubbleMessage (const juce::String& text);

    /** A short notice in the active edit window; callable from any thread. */
    void showBubbleMessageInActiveEditWindow (const juce::String& text);

    /** Sets the process priority: 0 normal, 1 high (nice -10), 2 realtime (round-robin), given to
        every thread of the process but the calling one, which runs at normal priority. The
        process's threads change only when the level differs from the one applied last; where the
        system refuses (no right to raise it) a line is logged and the level counts as not
        applied. Message thread. */
    void applyPriorityLevel (int level);
}

} // namespace fervaline_engine
