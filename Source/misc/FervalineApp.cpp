#include "FervalineApp.h"
#include "../ui/firstrun/FirstRunSetup.h"
#include "projects/LibraryManager.h"
#include "projects/NotificationCentre.h"
#include "ui/online/UpdateChecker.h"
#include "projects/TrackPresets.h"
#include "CommandLineFiles.h"
#include "InstanceChannel.h"
#include "FervalineLogger.h"
#include "ApplicationState.h"
#include "FervalineServices.h"
#include "FervalineProjectHost.h"
#include "ui/plugins/VSTWindow.h"
#include "FervalineSplashScreen.h"
#include "LanguageFileList.h"
#include "Translations.h"
#include "UserSettings.h"
#include "WebAccess.h"
#include "../ui/macros/FervalineCommandManager.h"
#include "../ui/PreviewVolume.h"
#include "../ui/mainwindow/MainWindow.h"
#include "../ui/mainwindow/EditTab.h"
#include "../ui/mainwindow/WindowManager.h"
#include "../ui/mainwindow/XEventWaker.h"
#include "../ui/ColourScheme.h"
#include "../ui/FervalineLookAndFeel.h"
#include "../ui/LookAndFeelInstances.h"
#include "../ui/PopupHelp.h"
#include "../ui/edit/plugins/PluginThumbnailScanSlaveProcess.h"
#include "../ui/propertypanels/PropertyPanelClasses.h"
#include "../ui/settings/OnlineTranslationTools.h"
#include "../ui/settings/RealtimeOption.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/formats/fervaline_LAMEInstaller.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieC4.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieMCU.h>
#include <fervaline_engine/control_surfaces/types/fervaline_NovationRemoteSl.h>
#include <fervaline_engine/control_surfaces/types/fervaline_Tranzport.h>
#include <fervaline_engine/control_surfaces/types/fervaline_AlphaTrack.h>
#include <fervaline_engine/control_surfaces/types/fervaline_NovationAutomap.h>
#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/edit/fervaline_EditDeleter.h>
#include <fervaline_engine/model/export/fervaline_FloatingPointState.h>
#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_UnfinishedRecordings.h>
#include <fervaline_engine/plugins/ARA/fervaline_MelodyneInstanceFactory.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/plugins/fervaline_PluginWindowState.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_DeadMansPedal.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HostingChildProcess.h>
#include <fervaline_engine/plugins/vst/fervaline_PluginScanSlaveProcess.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include "BrokenPipes.h"

namespace
{
    /** The splash screen stays up at least this long, counted from "Initialising...". */
    constexpr double minimumSplashSeconds = 2.0;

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
    // The engine's temporary folder: the "tempDirectory" setting, else "Temporary" in the
    // application-data folder (the holder falls back to that when the chosen one is unusable).
    auto* temporaryFolders = fervaline_engine::getTempFolderHolder();
    auto temporaryFolder = temporaryFolders != nullptr ? temporaryFolders->getTempFolder()
                                                       : fervaline_engine::TempFolderHolder::getDefaultTempFolder();
    temporaryFolder.createDirectory();

    auto newLogger = std::make_unique<FervalineLogger> (FervalineLogger::getLogFile (temporaryFolder));
    juce::Logger::setCurrentLogger (newLogger.get());
    logger = std::move (newLogger);

    juce::SystemStats::setApplicationCrashHandler (FervalineLogger::logCrash);
}

void FervalineApp::initialise (const juce::String& commandLine)
{
    FERVALINE_CRASH_TRACER

    surviveBrokenPipes();
    ApplicationState::setInitialising (true);
    services = std::make_unique<FervalineServices>();
    fervaline_engine::ApplicationServices::setInstance (services.get());

    // Before any window, in every role: the colour variables are transparent until a scheme is in force.
    applyColourScheme (ColourScheme());

    // The child roles come first, each ending the start-up when it takes the process over.
    // A scanning child only scans: a module that crashes it costs the main program nothing.
    if (fervaline_engine::startPluginScanSlaveIfRequested (commandLine))
    {
        ApplicationState::setChildProcess (true);
        return;
    }

    // A thumbnail child opens plug-in editors to picture them: one that crashes costs only it.
    if (runThumbnailScanChildIfNeeded (commandLine))
    {
        ApplicationState::setChildProcess (true);
        return;
    }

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

    startUp (commandLine);
}

void FervalineApp::startUp (const juce::String& commandLine)
{
    FERVALINE_CRASH_TRACER
    using namespace fervaline_engine;

    // The marketplace is offered only where it is configured; without a store address nothing
    // of it shows and nothing is asked of the maker's service.
    ApplicationState::setMarketplaceEnabled (WebAccess::getMarketplaceAddress().isNotEmpty());

    // Written before the logger exists: these lines reach the debugger only.
    juce::Logger::writeToLog ("Initialising...");
    const auto startTime = juce::Time::getCurrentTime();

    // The colour scheme has been in force since initialise began. The waveform drawing's
    // high-resolution flag is copied from the user settings here once that drawing has one.

    juce::Logger::writeToLog ("Initialising windows...");
    initialiseTranslations();

    // The typeface of the look-and-feels follows the language, and the splash screen is drawn
    // with them.
    auto* lookAndFeels = LookAndFeelInstances::getInstance();
    lookAndFeels->createLookAndFeels();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeels->getRoles().lookAndFeel);

    // Before the first window: the toolkit alone can leave a click or a key unread for long.
    xEventWaker = std::make_unique<XEventWaker>();

    auto splash = std::make_unique<FervalineSplashScreen>();
    auto showStage = [&splash] (const char* text) { splash->setStartupMessage (TRANS (text) + "..."); };
    showStage ("Initialising");

    pendingCommandLine = commandLine;
    createLogger();

    projectHost = std::make_unique<FervalineProjectHost>();
    ProjectHost::setInstance (projectHost.get());

    GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::applicationFile, juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::applicationVersion, getApplicationVersion());
    Edit::applicationVersion = getApplicationName() + " " + FERVALINE_VERSION_STRING;

    // Cancelled, the set-up wizard quits before the flag below is set. The splash screen would
    // cover the wizard.
    splash->setVisible (false);
    const bool setUpDone = runFirstRunSetupIfNeeded();
    splash->setVisible (true);

    if (! setUpDone)
    {
        juce::Logger::writeToLog ("First-run setup cancelled");
        quit();
        return;
    }

    // The flag goes to disk at once and only a clean shut-down removes it.
    const bool lastRunClean = ! static_cast<bool> (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::failedShutdownF6));
    GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::failedShutdownF6, true);
    GlobalFunctions::saveSettingsFile();

    if (! lastRunClean)
        juce::Logger::writeToLog ("Last run failed to shut down cleanly");

    resetX87Unit();
    logMachine();

    if (juce::SystemStats::getNumCpus() <= 1)
        GlobalFunctions::showWarningMessage ("Fervaline", TRANS ("Your computer appears to only have a single CPU - Fervaline is designed for use on modern multi-core machines, so playback on older single-core machines may not be glitch-free..."));

    juce::Logger::writeToLog ("Initialising file formats...");
    AudioFileFormatManager::getInstance();
    AudioFileManager::getInstance();

    // MP3 is written through the system's encoder when one is installed.
    LAMEInstaller::registerLameFormatIfFound();

    // Takes that a killed run was recording are mended before any Edit reads them.
    UnfinishedRecordings::repairLeftovers();

    // Denormals flush to zero on the message thread too (flush-to-zero, denormals-are-zero).
    enableFlushToZero();

    juce::Logger::writeToLog ("Initialising projects...");

    // Selectables post their change notices through it, so it must exist before any of them.
    SelectableUpdateTimer::getInstance();

    selectableClasses = std::make_unique<SelectableClass::Registrations>();
    registerPropertyPanelClasses (*selectableClasses);

    // Copying fills the clipboard only once it has installed itself.
    Clipboard::getInstance();

    // The user's list of projects, as the last run left it.
    if (auto* projects = ProjectManager::getInstance())
        projects->initialise();

    initialisePanLaw();

    juce::Logger::writeToLog ("Initialising plugins...");
    showStage ("Initialising Plugins");

    if (auto* filters = FilterManager::getInstance())
        filters->initialise();

    pluginWindowOpener = std::make_unique<VSTWindowOpener>();
    PluginWindowState::setWindowOpener (pluginWindowOpener.get());

    // The controllers' MIDI-learn manager and the online translation check are made here once
    // they exist. The image library reads its file when first used (ImageLibrary::getInstance).

    // A plug-in call that crashed the last run left its note behind (logged as it is cleared).
    if (auto crashedCall = getAndClearDeadMansPedalMessage(); crashedCall.isNotEmpty())
        GlobalFunctions::showWarningMessage (TRANS ("Warning"), crashedCall);

    juce::Logger::writeToLog ("Initialising devices...");
    showStage ("Initialising Audio Devices");

    if (auto* devices = DeviceManager::getInstance())
    {
        devices->setMidiPortBackend (MidiPortBackend::createForThisMachine());
        devices->initialise();
    }

    // The resets undo what the ReWire library may leave in the x87 unit.
    showStage ("Initialising ReWire");
    resetX87Unit();
    ReWireFilter::initialiseReWireSystem();
    resetX87Unit();

    juce::Logger::writeToLog ("Initialising controllers...");
    showStage ("Initialising Controllers");
    auto* surfaces = ExternalControllerManager::getInstance();
    surfaces->setMackieTypes (MackieMCU::createTypes (*surfaces));
    surfaces->addBuiltInType ([surfaces] { return std::make_unique<MackieC4> (*surfaces); });
    surfaces->addBuiltInType ([surfaces] { return std::make_unique<TranzportControlSurface> (*surfaces); });
    surfaces->addBuiltInType ([surfaces] { return std::make_unique<AlphaTrackControlSurface> (*surfaces); });
    surfaces->addBuiltInType ([surfaces] { return std::make_unique<NovationRemoteSl> (*surfaces); });
    surfaces->addBuiltInType ([surfaces] { return std::make_unique<NovationAutomap> (*surfaces); });
    surfaces->initialise();
    Edit::EditDeleter::getInstance();
    EditRenderJob::registerRenderJobMaker();

    // The libraries load their files in the background from here on and live until shut-down.
    libraries = std::make_unique<LibraryManager>();
    FilterManager::getInstance()->rackPresetMaker = [this] (Edit& edit, int presetIndex)
    {
        return TrackPresets::createRackTypeFromPreset (libraries->getPresetLibrary(), presetIndex, edit);
    };

    commandManager = std::make_unique<FervalineCommandManager>();
    commandManager->registerBuiltInCommands();
    EditTab::installFactory();

    showStage ("Initialising");

    // A quit asked for meanwhile ends the wait.
    while ((juce::Time::getCurrentTime() - startTime).inSeconds() < minimumSplashSeconds)
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (200))
            break;

    juce::Logger::writeToLog ("Reloading Windows...");

    // After a crash the Edits that were open stay closed: one of them may be what crashed.
    const bool reloadEdits = lastRunClean && static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::reloadEdits));
    windowManager = std::make_unique<WindowManager>();
    windowManager->restoreWindows (reloadEdits);

    // Listens to every mouse-down from now on, so that a click removes any help bubble.
    PopupHelp::getInstance();

    checkTemporaryFolder();
    splash->setVisible (false);

    if (auto* jobManager = BackgroundJobManager::getInstance())
        jobManager->startTimerIfNeeded();

    ApplicationState::setInitialising (false);
    openCommandLineFiles (std::exchange (pendingCommandLine, {}));

    // Freeze and proxy files of Edits that no project knows any more.
    Edit::purgeOrphanEditTempFolders();

    // The engine raises the audio thread's priority itself.
    RealtimeOption::logRealtimeSetting();

    if ((int) GlobalFunctions::getUserSetting (SettingKeys::languageUpdate) == 1)
        OnlineTranslationTools::checkTranslationStatus();

    UpdateChecker::startUpdateCheck (false);
}

void FervalineApp::logMachine()
{
    juce::Logger::writeToLog (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    juce::Logger::writeToLog (juce::SystemStats::getOperatingSystemName());
    juce::Logger::writeToLog ("CPU: " + juce::String (juce::SystemStats::getCpuSpeedInMegahertz())
                                + "MHz  Cores: " + juce::String (juce::SystemStats::getNumCpus())
                                + "  " + juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + "MB");
}

void FervalineApp::initialisePanLaw()
{
    using namespace fervaline_engine;

    auto panLaw = static_cast<int> (GlobalFunctions::getUserSetting (SettingKeys::panLaw));

    if (panLaw < 0 || panLaw > 4)
    {
        logError ("unknown pan law " + juce::String (panLaw) + ", using linear");
        panLaw = 0;
    }

    setDefaultPanLaw (panLaw);
}

void FervalineApp::checkTemporaryFolder()
{
    using namespace fervaline_engine;
    auto* holder = getTempFolderHolder();

    if (holder != nullptr && holder->isUsable())
        return;

    auto folder = holder != nullptr ? holder->getTempFolder() : TempFolderHolder::getDefaultTempFolder();
    logError ("the temporary folder can't be used: " + folder.getFullPathName());
    GlobalFunctions::showWarningMessage (TRANS ("Temporary Directory"),
                                         TRANS ("Can't create the fervaline temp directory (XZZX). Make sure you select a suitable temporary folder using the settings screen ASAP!")
                                            .replace ("XZZX", folder.getFullPathName()));
}

void FervalineApp::shutdown()
{
    FERVALINE_CRASH_TRACER
    using namespace fervaline_engine;

    // A child role or a second copy made nothing of the program's and must save nothing.
    if (! ApplicationState::isChildProcess())
    {
        // The surfaces let go of their ports and of the Edit they follow first (the window
        // manager's close-down normally did that already).
        if (auto* surfaces = ExternalControllerManager::getInstanceWithoutCreating())
            surfaces->shutdown();

        // No block may render into an Edit whose windows are going.
        DeviceManager::shutdownInstance();

        // Normally no window is left: the last one to go asked for the quit.
        if (windowManager != nullptr)
            windowManager->closeAllWindows();

        // Its bubble lives in the main window.
        PopupHelp::deleteInstance();
        windowManager = nullptr;

        // Its list is written once more, now that no window shows it.
        NotificationCentre::deleteInstance();
        xEventWaker = nullptr;
        commandManager = nullptr;

        // A copy started from now on runs by itself.
        instanceChannel = nullptr;

        // The libraries write their files while the job pool can still stop a scan.
        if (auto* filters = FilterManager::getInstanceWithoutCreating())
            filters->rackPresetMaker = nullptr;

        libraries = nullptr;

        // The run has come to a clean end.
        GlobalFunctions::removeSettingValue (fervaline_engine::SettingKeys::failedShutdownF6);
        GlobalFunctions::saveSettingsFile();

        shutdownEngine();
        juce::Logger::writeToLog ("Finished shutdown");
    }
    else if (projectHost == nullptr)
    {
        // A hosting child never started the engine; only its job manager may run.
        BackgroundJobManager::deleteAtShutdown();
    }

    instanceChannel = nullptr;

    if (services != nullptr)
    {
        ApplicationServices::setInstance (nullptr);
        services = nullptr;
    }

    juce::Logger::setCurrentLogger (nullptr);
    logger = nullptr;
}

void FervalineApp::shutdownEngine()
{
    FERVALINE_CRASH_TRACER
    using namespace fervaline_engine;

    if (auto* holder = getTempFolderHolder())
        holder->cleanUpTempFiles (getItemIDsOfLoadedProjects());

    // Waiting Edits go before the jobs and devices they may still use. Render jobs stop and go
    // while the pool they run on is still there; the pool then gets its 30 s and 5 s to empty.
    Edit::EditDeleter::deleteInstance();

    RenderManager::cleanUpAndDelete();
    BackgroundJobManager::deleteAtShutdown();
    DeviceManager::deleteInstance();
    PluginWindowState::setWindowOpener (nullptr);
    pluginWindowOpener = nullptr;

    // Its instance came from the manager's formats, which go next.
    MelodyneInstanceFactory::shutdown();
    FilterManager::deleteInstance();

    // Projects talk to the host while they go, so the host leaves after the manager.
    ProjectManager::deleteInstance();
    TempFolderHolder::deleteInstance();
    ProjectHost::setInstance (nullptr);
    projectHost = nullptr;
    selectableClasses = nullptr;

    // Its levels go into the settings, which must still be there to be written.
    PreviewVolume::deleteInstance();

    // Writes the settings still pending, then the user settings (whose failure notice still has
    // the services to go to).
    GlobalFunctions::PropsFileHolder::deleteInstance();
    UserSettings::deleteInstance();
    LanguageFileList::deleteInstance();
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
