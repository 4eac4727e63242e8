#include "FervalineLogger.h"
#include "ApplicationState.h"

#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

FervalineApp::FervalineLogger::FervalineLogger (const juce::File& logFile)
    : juce::FileLogger (logFile, getLogWelcomeMessage(), 1024 * 1024)
{
}

void FervalineApp::FervalineLogger::logMessage (const juce::String& message)
{
    juce::FileLogger::logMessage (juce::Time::getCurrentTime().toString (true, true, true, true)
                                    + "  " + message);
}

juce::File FervalineApp::FervalineLogger::getLogFile (const juce::File& temporaryFolder)
{
    return temporaryFolder.getChildFile ("Fervaline7Log.txt");
}

juce::String FervalineApp::FervalineLogger::getLogWelcomeMessage()
{
    return "Fervaline 32-bit version: " + ApplicationState::getVersionText();
}

void FervalineApp::FervalineLogger::logCrash (void*)
{
    if (ApplicationState::isChildProcess())
        return;

    juce::Logger::writeToLog ("Crashed");
    juce::Logger::writeToLog ({});
    fervaline_engine::CrashTracer::dump();
}
