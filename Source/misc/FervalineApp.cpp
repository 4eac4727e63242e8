#include "FervalineApp.h"
#include "CommandLineFiles.h"
#include "InstanceChannel.h"
#include "FervalineLogger.h"
#include "ApplicationState.h"
#include "FervalineServices.h"
#include "FervalineProjectHost.h"
#include "LanguageFileList.h"
#include "Translations.h"
#include "UserSettings.h"
#include "../commands/FervalineCommandManager.h"
#include "../ui/mainwindow/MainWindow.h"
#include "../ui/mainwindow/EditTab.h"
#include "../ui/mainwindow/WindowManager.h"
#include "../ui/ColourScheme.h"
#include "../ui/FervalineLookAndFeel.h"
#include "../ui/LookAndFeelInstances.h"
#include "../ui/PopupHelp.h"
#include "../ui/StandardDialogueBoxSelectableClass.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/formats/fervaline_LAMEInstaller.h>
#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_UnfinishedRecordings.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_DeadMansPedal.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HostingChildProcess.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

namespace
{
    /** The items of every project the manager has loaded; their previews survive the clean-up. */
    juce::Array<fervaline_engine::ProjectItemID> getItemIDsOfLoadedProjects()
    {
        juce::Array<fervaline_engine::ProjectItemID> ids;

        if (auto* manager = fervaline_engine::ProjectManager::getInstanceWithoutCreating())
            for (auto& project : manager->getAllProjects (manager->getFolders()))
                if (project != nullptr)
                    for (int i = 0; i < project->getNumItems(); ++i)
                        ids.add (project->getItemIDAt (i));

        return ids;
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
    auto temporaryFolder = fervaline_engine::GlobalFunctions::getAppDataFolder().getChildFile ("Temporary");
    temporaryFolder.createDirectory();

    auto newLogger = std::make_unique<FervalineLogger> (FervalineLogger::getLogFile (temporaryFolder));
    juce::Logger::setCurrentLogger (newLogger.get());
    logger = std::move (newLogger);

    juce::SystemStats::setApplicationCrashHandler (FervalineLogger::logCrash);
}

void FervalineApp::initialise (const juce::String& commandLine)
{
    FERVALINE_CRASH_TRACER

    ApplicationState::setInitialising (true);
    services = std::make_unique<FervalineServices>();
    fervaline_engine::ApplicationServices::setInstance (services.get());

    // Before any window, in every role: the colour variables are transparent until a scheme is in force.
    applyColourScheme (ColourScheme());

    // A hosting child serves only that role and never saves settings.
    if (fervaline_engine::startPluginSlaveProcess (commandLine))
    {
        ApplicationState::setChildProcess (true);
        return;
    }

    // One copy per application-data folder: a later one hands its command line over and quits
    // before it touches anything.
    instanceChannel = std::make_unique<InstanceChannel> (fervaline_engine::GlobalFunctions::getAppDataFolder(),
                                                         [this] (const juce::String& line) { anotherInstanceStarted (line); });

    if (instanceChannel->claim (commandLine) == InstanceChannel::Role::handedOver)
    {
        ApplicationState::setChildProcess (true);
        quit();
        return;
    }

    juce::Logger::writeToLog ("Initialising...");
    pendingCommandLine = commandLine;

    createLogger();
    initialiseTranslations();

    // The holder restores the stored light or dark scheme, then makes the look-and-feels: after
    // the logger (it reads the user settings, whose read errors belong in the log) and after the
    // translations (the typeface follows the language), before anything may show a box.
    auto* lookAndFeels = LookAndFeelInstances::getInstance();
    lookAndFeels->createLookAndFeels();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeels->getRoles().lookAndFeel);

    initialiseEngine();

    commandManager = std::make_unique<FervalineCommandManager>();
    commandManager->registerBuiltInCommands();
    EditTab::installFactory();
    windowManager = std::make_unique<WindowManager>();
    windowManager->restoreWindows (static_cast<bool> (fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::reloadEdits)));

    // Keys that no component takes reach the window last, and there the command keys.
    for (auto* window : windowManager->getWindows())
        window->addKeyListener (commandManager->getKeyMappings());

    // Listens to every mouse-down from now on, so that a click removes any help bubble.
    PopupHelp::getInstance();

    // Jobs added during start-up get their progress poll only now.
    ApplicationState::setInitialising (false);

    if (auto* jobManager = fervaline_engine::BackgroundJobManager::getInstance())
        jobManager->startTimerIfNeeded();

    openCommandLineFiles (std::exchange (pendingCommandLine, {}));
}

void FervalineApp::shutdown()
{
    FERVALINE_CRASH_TRACER

    // No block may render into an Edit whose windows are going.
    fervaline_engine::DeviceManager::shutdownInstance();

    // Its bubble lives in the main window.
    PopupHelp::deleteInstance();
    windowManager = nullptr;
    commandManager = nullptr;

    // A copy started from now on runs by itself.
    instanceChannel = nullptr;

    shutdownEngine();
    fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();

    // Saves pending changes; its failure notice still has the services to go to.
    UserSettings::deleteInstance();
    LanguageFileList::deleteInstance();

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

void FervalineApp::initialiseEngine()
{
    FERVALINE_CRASH_TRACER
    using namespace fervaline_engine;

    projectHost = std::make_unique<FervalineProjectHost>();
    ProjectHost::setInstance (projectHost.get());

    // Selectables post their change notices through it, so it must exist before any of them.
    SelectableUpdateTimer::getInstance();

    selectableClasses = std::make_unique<SelectableClass::Registrations>();
    StandardDialogueBoxSelectableClass::registerWith (*selectableClasses);

    // Copying fills the clipboard only once it has installed itself.
    Clipboard::getInstance();

    Edit::applicationVersion = getApplicationName() + " " + FERVALINE_VERSION_STRING;

    // Logs the note a crashed run left behind (the call it died in).
    getAndClearDeadMansPedalMessage();

    juce::Logger::writeToLog ("Initialising file formats...");
    AudioFileFormatManager::getInstance();
    AudioFileManager::getInstance();

    // MP3 is written through the system's encoder when one is installed.
    LAMEInstaller::registerLameFormatIfFound();

    // Takes that a killed run was recording are mended before any Edit reads them.
    UnfinishedRecordings::repairLeftovers();

    juce::Logger::writeToLog ("Initialising projects...");

    // The user's list of projects, as the last run left it.
    if (auto* projects = ProjectManager::getInstance())
        projects->initialise();

    auto panLaw = static_cast<int> (GlobalFunctions::getUserSetting (SettingKeys::panLaw));

    if (panLaw < 0 || panLaw > 4)
    {
        logError ("unknown pan law " + juce::String (panLaw) + ", using linear");
        panLaw = 0;
    }

    setDefaultPanLaw (panLaw);

    juce::Logger::writeToLog ("Initialising devices...");

    if (auto* devices = DeviceManager::getInstance())
    {
        devices->setMidiPortBackend (MidiPortBackend::createForThisMachine());
        devices->initialise();
    }

    // Freeze and proxy files of Edits that no project knows any more.
    Edit::purgeOrphanEditTempFolders();

    juce::Logger::writeToLog ("Initialising plugins...");
    if (auto* filters = FilterManager::getInstance())
        filters->initialise();
}

void FervalineApp::shutdownEngine()
{
    FERVALINE_CRASH_TRACER
    using namespace fervaline_engine;

    // A hosting child never started the engine and must not clean the parent's folder.
    if (projectHost == nullptr)
    {
        BackgroundJobManager::deleteAtShutdown();
        return;
    }

    if (auto* holder = getTempFolderHolder())
        holder->cleanUpTempFiles (getItemIDsOfLoadedProjects());

    // Render jobs stop and go while the pool they run on is still there.
    RenderManager::cleanUpAndDelete();
    BackgroundJobManager::deleteAtShutdown();
    DeviceManager::deleteInstance();
    FilterManager::deleteInstance();

    // Projects talk to the host while they go, so the host leaves after the manager.
    ProjectManager::deleteInstance();
    TempFolderHolder::deleteInstance();

    ProjectHost::setInstance (nullptr);
    projectHost = nullptr;
    selectableClasses = nullptr;
}

void FervalineApp::systemRequestedQuit()
{
    // Each window's Edits are offered for saving; removing the last window quits.
    if (windowManager != nullptr && ! windowManager->getWindows().isEmpty())
        windowManager->closeAllWindows();
    else
        quit();
}

void FervalineApp::anotherInstanceStarted (const juce::String& commandLine)
{
    // During start-up only the latest hand-over is opened, once the windows are there.
    if (ApplicationState::isInitialising())
        pendingCommandLine = commandLine;
    else
        openCommandLineFiles (commandLine);
}

void FervalineApp::openCommandLineFiles (const juce::String& commandLine)
{
    if (windowManager != nullptr)
        CommandLineFiles::open (commandLine, *windowManager);
}
