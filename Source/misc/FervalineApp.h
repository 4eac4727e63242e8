#pragma once

#include <fervaline_engine/selection/fervaline_SelectableClass.h>

#include <juce_gui_basics/juce_gui_basics.h>

class WindowManager;
class FervalineCommandManager;
class FervalineServices;
class InstanceChannel;
class FervalineProjectHost;
class VSTWindowOpener;
class LibraryManager;
class XEventWaker;

//==============================================================================
/**
    The process's one application object: it starts the program, owns the main window and the
    logger, and shuts everything down again.

    Message thread only.
*/
class FervalineApp  : public juce::JUCEApplication
{
public:
    FervalineApp();
    ~FervalineApp() override;

    //==============================================================================
    const juce::String getApplicationName() override        { return "Fervaline"; }
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override              { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    //==============================================================================
    class FervalineLogger;

    /** Creates the log file writer, makes it the toolkit's logger and installs the crash handler. */
    void createLogger();

    /** The running application object, or null outside the application (tests, helper processes). */
    static FervalineApp* getInstance();

    /** The application's command manager; null in a hosting child process. */
    FervalineCommandManager* getCommandManager() const noexcept     { return commandManager.get(); }

    /** Opens the projects, Edits or archive the command line names (CommandLineFiles). */
    void openCommandLineFiles (const juce::String& commandLine);

private:
    //==============================================================================
    std::unique_ptr<FervalineServices> services;
    std::unique_ptr<XEventWaker> xEventWaker;  // from the first window to the last
    std::unique_ptr<FervalineProjectHost> projectHost;
    std::unique_ptr<fervaline_engine::SelectableClass::Registrations> selectableClasses;
    std::unique_ptr<FervalineCommandManager> commandManager;
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<VSTWindowOpener> pluginWindowOpener;
    std::unique_ptr<FervalineLogger> logger;
    std::unique_ptr<InstanceChannel> instanceChannel;
    std::unique_ptr<LibraryManager> libraries;
    juce::String pendingCommandLine;        // opened once start-up is over

    void startUp (const juce::String& commandLine);
    void logMachine();
    void initialisePanLaw();
    void checkTemporaryFolder();
    void shutdownEngine();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineApp)
};
