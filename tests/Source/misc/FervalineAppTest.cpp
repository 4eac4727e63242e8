#include "support/fervaline_TestSupport.h"

#include "misc/FervalineLogger.h"
#include "misc/ApplicationState.h"

#include <regex>

namespace
{
    juce::File getApplicationProgram()
    {
        return juce::File (FERVALINE_TEST_BINARY_DIR).getParentDirectory().getChildFile ("Fervaline");
    }

    bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }
}

TEST (FervalineApp, StartsWithAMainWindowTitledFervaline)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    auto appData = juce::File::createTempFile ("fervaline_app");
    ASSERT_TRUE (appData.createDirectory());

    // The child inherits this process's environment.
    ::setenv ("FERVALINE_APPDATA", appData.getFullPathName().toRawUTF8(), 1);

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (getApplicationProgram().getFullPathName(), 0));

    auto findWindow = []
    {
        juce::ChildProcess lister;
        return lister.start ("xwininfo -root -tree") && lister.readAllProcessOutput().contains ("\"Fervaline\": (");
    };

    EXPECT_TRUE (fervaline_test::pumpUntil (findWindow, 20000));

    auto logFile = FervalineApp::FervalineLogger::getLogFile (appData.getChildFile ("Fervaline 4").getChildFile ("Temporary"));
    EXPECT_TRUE (logFile.loadFileAsString().contains ("Fervaline 32-bit version: 7.2.1 (Built: "));

    // The devices are opened at start-up, before the window shows.
    EXPECT_TRUE (logFile.loadFileAsString().contains ("Initialising devices..."));
    EXPECT_TRUE (logFile.loadFileAsString().contains ("Rebuilding Wave Device List..."));

    // The system's MP3 encoder is registered at start-up, found on the PATH.
    if (juce::File ("/usr/bin/lame").existsAsFile()
         && juce::SystemStats::getEnvironmentVariable ("PATH", {}).contains ("/usr/bin"))
    {
        EXPECT_TRUE (logFile.loadFileAsString().contains ("Initialising file formats..."));
        EXPECT_TRUE (logFile.loadFileAsString().contains ("LAME: using exe: /usr/bin/lame"));
    }

    app.kill();
    appData.deleteRecursively();
}

TEST (FervalineApp, LoggerStampsEveryLineAndCrashHandlerStaysSilentInChildProcesses)
{
    auto folder = juce::File::createTempFile ("fervaline_log");
    ASSERT_TRUE (folder.createDirectory());
    auto logFile = FervalineApp::FervalineLogger::getLogFile (folder);

    {
        FervalineApp::FervalineLogger logger (logFile);
        juce::Logger::setCurrentLogger (&logger);

        juce::Logger::writeToLog ("*** ERROR: something");

        ApplicationState::setChildProcess (true);
        FervalineApp::FervalineLogger::logCrash (nullptr);
        ApplicationState::setChildProcess (false);

        juce::Logger::setCurrentLogger (nullptr);
    }

    juce::StringArray lines;
    lines.addLines (logFile.loadFileAsString());

    juce::String errorLine;

    for (auto& l : lines)
        if (l.endsWith ("*** ERROR: something"))
            errorLine = l;

    // For instance "16 Dec 2026 16:31:56  *** ERROR: something".
    EXPECT_TRUE (std::regex_match (errorLine.toStdString(),
                                   std::regex (R"(\d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d{2}:\d{2}  \*\*\* ERROR: something)")))
        << errorLine;
    EXPECT_FALSE (logFile.loadFileAsString().contains ("Crashed"));

    folder.deleteRecursively();
}
