#pragma once

#include "../SimpleDialogBox.h"

namespace fervaline_engine { class AutomationRecordManager; }

//==============================================================================
/**
    "Automation Options": the glide time over which recorded automation is cross-faded into the
    curve it replaces, and whether new recordings are simplified. Both are written as they
    change (the glide to the Edit's record manager and the user setting "glideLength").

    Made and shown by launch(); it deletes itself when closed. Message thread only; the record
    manager must outlive it.
*/
class AutomationOptionsBox  : public SimpleDialogBox
{
public:
    explicit AutomationOptionsBox (fervaline_engine::AutomationRecordManager&);

    /** Opens a new box for the manager, modal until "Done". */
    static void launch (fervaline_engine::AutomationRecordManager&);

    /** The glide row's value: the milliseconds as a number, then their whole part and " ms"
        quoted ("37.4\"37 ms\""). */
    static juce::String getGlideValue (double seconds);

    //==============================================================================
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    juce::var getProperty (const juce::String& propertyName) override;
    void closeButtonPressed() override;

private:
    fervaline_engine::AutomationRecordManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationOptionsBox)
};
