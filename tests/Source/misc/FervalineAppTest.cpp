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

    /** The program running as a child with a scratch data folder, killed and the folder removed
        at the end. */
    struct StartedApplication
    {
        StartedApplication()
        {
            // The child inherits this process's environment.
            if (appData.createDirectory())
            {
                ::setenv ("FERVALINE_APPDATA", appData.getFullPathName().toRawUTF8(), 1);
                started = process.start (getApplicationProgram().getFullPathName(), 0);
            }
        }

        ~StartedApplication()
        {
            process.kill();
            appData.deleteRecursively();
        }

        juce::File appData = juce::File::createTempFile ("fervaline_app");
        juce::ChildProcess process;
        bool started = false;
    };
}

TEST (FervalineApp, StartsWithAMainWindowTitledFervaline)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    StartedApplication app;
    ASSERT_TRUE (app.started);

    auto findWindow = []
    {
        juce::ChildProcess lister;
        return lister.start ("xwininfo -root -tree") && lister.readAllProcessOutput().contains ("\"Fervaline\": (");
    };

    EXPECT_TRUE (fervaline_test::pumpUntil (findWindow, 20000));

    auto logFile = FervalineApp::FervalineLogger::getLogFile (app.appData.getChildFile ("Fervaline 4").getChildFile ("Temporary"));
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
}

TEST (FervalineApp, TheMainWindowShowsTheDefaultSchemesBackground)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    StartedApplication app;
    ASSERT_TRUE (app.started);

    // The colour in the middle of the window as the X server shows it, for instance
    // "(19,22,36)". Without a window manager the window is where the program put it.
    auto readCentrePixel = []
    {
        juce::ChildProcess lister;

        if (! lister.start ("xwininfo -root -tree"))
            return juce::String();

        std::smatch found;
        auto tree = lister.readAllProcessOutput().toStdString();

        if (! std::regex_search (tree, found, std::regex (R"xx("Fervaline": \([^)]*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))xx")))
            return juce::String();

        auto x = std::stoi (found[3]) + std::stoi (found[1]) / 2;
        auto y = std::stoi (found[4]) + std::stoi (found[2]) / 2;

        juce::ChildProcess grab;

        if (! grab.start ("import -window root -depth 8 -crop 1x1+" + juce::String (x) + "+" + juce::String (y) + " txt:-"))
            return juce::String();

        // "# ImageMagick pixel enumeration: ..." then "0,0: (19,22,36)  #131624  srgb(19,22,36)".
        auto output = grab.readAllProcessOutput();
        return output.fromFirstOccurrenceOf ("0,0: ", false, false).upToFirstOccurrenceOf (")", true, false);
    };

    // The window may not exist or be painted yet; the last colour read is the one reported.
    // The middle of the window is the Projects tab's media list, in the default scheme's
    // container background (not the toolkit's grey).
    juce::String pixel;
    fervaline_test::pumpUntil ([&] { pixel = readCentrePixel(); return pixel == "(38,44,61)"; }, 20000);

    EXPECT_EQ (pixel, "(38,44,61)") << "the default container background is 0xFF262C3D";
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
