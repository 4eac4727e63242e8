#include "FervalineApp.h"
#include "FervalineLogger.h"
#include "ApplicationState.h"
#include "../ui/mainwindow/MainWindow.h"

#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace
{
    /** The application data folder: FERVALINE_APPDATA when set (tests), otherwise the user's. */
    juce::File getApplicationDataFolder()
    {
        auto overridden = juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {});

        if (overridden.isNotEmpty())
            return juce::File (overridden);

        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }
}

FervalineApp::FervalineApp() = default;

FervalineApp::~FervalineApp()
{
    juce::Logger::setCurrentLogger (nullptr);
}

const juce::String FervalineApp::getApplicationVersion()
{
    return ApplicationState::getVersionText();
}

FervalineApp* FervalineApp::getInstance()
{
    return dynamic_cast<FervalineApp*> (juce::JUCEApplication::getInstance());
}

void FervalineApp::createLogger()
{
    auto temporaryFolder = getApplicationDataFolder().getChildFile ("Fervaline 4").getChildFile ("Temporary");
    temporaryFolder.createDirectory();

    auto newLogger = std::make_unique<FervalineLogger> (FervalineLogger::getLogFile (temporaryFolder));
    juce::Logger::setCurrentLogger (newLogger.get());
    logger = std::move (newLogger);

    juce::SystemStats::setApplicationCrashHandler (FervalineLogger::logCrash);
}

void FervalineApp::initialise (const juce::String&)
{
    FERVALINE_CRASH_TRACER

    juce::Logger::writeToLog ("Initialising...");
    createLogger();

    mainWindow = std::make_unique<MainWindow>();
}

void FervalineApp::shutdown()
{
    FERVALINE_CRASH_TRACER

    mainWindow = nullptr;

    if (! ApplicationState::isChildProcess())
        juce::Logger::writeToLog ("Finished shutdown");

    juce::Logger::setCurrentLogger (nullptr);
    logger = nullptr;
}

void FervalineApp::systemRequestedQuit()
{
    quit();
}

void FervalineApp::anotherInstanceStarted (const juce::String&)
{
}
