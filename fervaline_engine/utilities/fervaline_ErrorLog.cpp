/*
 * Puts the error prefix before a text and logs it.
 */
#include "fervaline_ErrorLog.h"

namespace fervaline_engine
{

void logError (const juce::String& text)
{
    juce::Logger::writeToLog ("*** ERROR: " + text);
}

} // namespace fervaline_engine
