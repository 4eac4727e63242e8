#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

/*  The crash guard: a note in the engine setting "deadMansPedal", written and saved before a
    risky call into a driver or plug-in and removed after it. When the process dies in between,
    the next start-up finds the note and can tell the user which call crashed. */

/** Stores the note and saves the settings at once. */
void setDeadMansPedalMessage (const juce::String& message);

/** Removes the note and saves. */
void clearDeadMansPedal();

/** At start-up: the note left by a crashed run, or empty. A note found is logged once and cleared. */
juce::String getAndClearDeadMansPedalMessage();

//==============================================================================
/**
    Sets the crash-guard note for its lifetime. Wrap device starts, plug-in calls and similar
    risky calls in one. Lives on the stack; message thread.
*/
class ScopedDeadMansPedal
{
public:
    explicit ScopedDeadMansPedal (const juce::String& message);
    ~ScopedDeadMansPedal();

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedDeadMansPedal)
};

} // namespace fervaline_engine
