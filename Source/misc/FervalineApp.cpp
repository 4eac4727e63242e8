#include "FervalineApp.h"
#include "FervalineLogger.h"
#include "ApplicationState.h"
#include "FervalineServices.h"
#include "../ui/mainwindow/MainWindow.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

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
    auto temporaryFolder = fervaline_engine::GlobalFunctions::getAppDataFolder().getChildFile ("Temporary");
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

    services = std::make_unique<FervalineServices>();
    services->setApplicationInitialising (true);
    fervaline_engine::ApplicationServices::setInstance (services.get());

    createLogger();

    mainWindow = std::make_unique<MainWindow>();

    // Jobs added during start-up get their progress poll only now.
    services->setApplicationInitialising (false);
    if (auto* jobManager = fervaline_engine::BackgroundJobManager::getInstance())
        jobManager->startTimerIfNeeded();
}

void FervalineApp::shutdown()
{
    FERVALINE_CRASH_TRACER

    mainWindow = nullptr;

    fervaline_engine::BackgroundJobManager::deleteAtShutdown();
    fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();

    if (services != nullptr)
    {
        fervaline_engine::ApplicationServices::setInstance (nullptr);
        services = nullptr;
    }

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
