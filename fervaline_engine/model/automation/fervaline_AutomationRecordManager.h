#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    Reading and writing of automation for one Edit. The Edit binds its `readingAutomation`
    switch to "automationRead" on VIEWSTATE; recording is added by the automation subsystem.

    Owned by the Edit; message thread.
*/
class AutomationRecordManager
{
public:
    explicit AutomationRecordManager (Edit&);
    ~AutomationRecordManager();

    bool isReadingAutomation() const        { return readingAutomation.get(); }
    void setReadingAutomation (bool b)      { if (b != readingAutomation.get()) readingAutomation = b; }

    /** Bound by the Edit: "automationRead" on VIEWSTATE, default true, no undo. */
    juce::CachedValue<bool> readingAutomation;

private:
    Edit& edit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationRecordManager)
};

} // namespace fervaline_engine
