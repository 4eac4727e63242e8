#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

/** Writes one error line, "*** ERROR: " and the text, to the log: the current logger, or the
    debugger output when there is none. Every area writes its error lines through this, so that
    the prefix readers of the log look for is written in one place. Any thread; the logger may
    allocate and lock, so the audio thread does not call it. */
void logError (const juce::String& text);

} // namespace fervaline_engine
