#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class Edit;
class AutomatableParameter;

//==============================================================================
/**
    Reading and writing of automation for one Edit. The Edit binds its `readingAutomation`
    switch to "automationRead" on VIEWSTATE. The write switch and the calls parameters make
    while recording are here; collecting and applying the passes is still to be built.

    Owned by the Edit; message thread.
*/
class AutomationRecordManager
{
public:
    explicit AutomationRecordManager (Edit&);
    ~AutomationRecordManager();

    bool isReadingAutomation() const        { return readingAutomation.get(); }
    void setReadingAutomation (bool b)      { if (b != readingAutomation.get()) readingAutomation = b; }

    /** The write switch: live changes made while the transport plays are recorded. Not saved. */
    bool isWritingAutomation() const noexcept   { return writingAutomation; }
    void setWritingAutomation (bool b) noexcept { writingAutomation = b; }

    /** Opens the parameter's record for this pass with the value it had before. Called by a
        parameter's first recorded live change; recording itself is built with the recorder. */
    void postFirstAutomationChange (AutomatableParameter&, float valueBeforeChange);

    /** Adds a live change at an Edit time to the parameter's record (nothing without one). */
    void postAutomationChange (AutomatableParameter&, float value, double time);

    /** Bound by the Edit: "automationRead" on VIEWSTATE, default true, no undo. */
    juce::CachedValue<bool> readingAutomation;

private:
    Edit& edit;
    bool writingAutomation = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationRecordManager)
};

} // namespace fervaline_engine
