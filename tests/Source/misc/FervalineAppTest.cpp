#include "support/fervaline_TestSupport.h"
#include "support/fervaline_JackTestServer.h"

#include "misc/FervalineLogger.h"
#include "misc/ApplicationState.h"
#include "../ui/support/EndToEndRunner.h"
#include "../ui/support/ExampleProject.h"

#include <csignal>
#include <map>
#include <regex>

namespace
{
    bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }

    /** Writes one engine setting into the folder as a separate process would. */
    bool writeEngineSetting (const juce::File& appData, const juce::String& key, const juce::String& value)
    {
        int exitCode = -1;
        fervaline_test::runProgram ({ "/usr/bin/env", "FERVALINE_APPDATA=" + appData.getFullPathName(),
                                      fervaline_test::getHelperProgram ("fervaline_settings_writer").getFullPathName(),
                                      "normal", key, value }, exitCode);
        return exitCode == 0;
    }

    /** Whether the engine settings file (binary) holds the text, as bytes. */
    bool settingsFileHolds (const juce::File& appData, const juce::String& text)
    {
        juce::MemoryBlock data;

        for (auto& f : appData.findChildFiles (juce::File::findFiles, true, "Fervaline.settings"))
            if (f.loadFileAsData (data)
                 && std::string ((const char*) data.getData(), data.getSize()).find (text.toStdString()) != std::string::npos)
                return true;

        return false;
    }

    /** The line numbers of the first log lines with these messages, -1 for one not there. */
    std::vector<int> positionsOf (const juce::String& log, const juce::StringArray& messages)
    {
        juce::StringArray lines;
        lines.addLines (log);
        std::vector<int> positions;

        for (auto& message : messages)
        {
            positions.push_back (-1);

            for (int i = 0; i < lines.size() && positions.back() < 0; ++i)
                if (lines[i].endsWith ("  " + message))
                    positions.back() = i;
        }

        return positions;
    }

    /** Starts the program and waits for its main window; a failure says why. */
    ::testing::AssertionResult startsWithItsWindow (fervaline_test::EndToEndRunner& run)
    {
        if (auto started = run.start(); started.failed())
            return ::testing::AssertionFailure() << started.getErrorMessage();

        if (run.waitForWindow ("Fervaline").isEmpty())
            return ::testing::AssertionFailure() << "no main window\n" << run.getProgramOutput();

        return ::testing::AssertionSuccess();
    }
}

TEST (FervalineApp, StartsWithAMainWindowTitledFervaline)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    // The runner finds the window of its own program: other tests show windows of that title on
    // the same display.
    fervaline_test::EndToEndRunner run;
    ASSERT_TRUE (startsWithItsWindow (run));
    // The log is read once its start-up lines are there (a loaded machine may show the file late).
    juce::String log;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { log = run.readLog(); return log.contains ("Finding MIDI I/O"); }, 20000)) << log;
    EXPECT_TRUE (log.contains ("Fervaline 64-bit version: 7.2.1 (Built: "));

    // The devices are opened at start-up, before the window shows; their list may be rebuilt
    // again when the device manager tells of its device, which can come after the window.
    EXPECT_TRUE (log.contains ("Initialising devices..."));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.readLog().contains ("Rebuilding Wave Device List..."); }, 20000));

    // The system's MP3 encoder is registered at start-up, found on the PATH.
    if (juce::File ("/usr/bin/lame").existsAsFile()
         && juce::SystemStats::getEnvironmentVariable ("PATH", {}).contains ("/usr/bin"))
    {
        EXPECT_TRUE (log.contains ("Initialising file formats..."));
        EXPECT_TRUE (log.contains ("LAME: using exe: /usr/bin/lame"));
    }

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}

TEST (FervalineApp, TheMainWindowShowsTheDefaultSchemesBackground)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    fervaline_test::EndToEndRunner run;

    if (auto started = run.start(); started.failed())
        FAIL() << started.getErrorMessage();

    auto id = run.waitForWindow ("Fervaline");
    ASSERT_TRUE (id.isNotEmpty()) << run.getProgramOutput();

    auto window = run.waitForWindowGeometry (id);
    ASSERT_FALSE (window.isEmpty());

    // The window may not be painted yet; the last colour read is the one reported. The middle of
    // the window is the Projects tab's media list, in the default scheme's container background
    // (not the toolkit's grey).
    juce::String pixel;
    fervaline_test::pumpUntil ([&] { pixel = run.readPixel (window.getCentre()); return pixel == "(38,44,61)"; }, 20000);

    EXPECT_EQ (pixel, "(38,44,61)") << "the default container background is 0xFF262C3D";
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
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

// One launch for the whole road: the splash screen first, the stages in their order in the log
// (which lies in the chosen temporary folder), the main window, and a clean shut-down that takes
// back the flag the run kept on disk.
TEST (FervalineApp, StartsInItsStagesBehindTheSplashScreenAndShutsDownCleanly)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    fervaline_test::EndToEndRunner run;
    auto appData = run.getAppDataFolder();
    auto chosenTemp = appData.getChildFile ("chosen temp");
    ASSERT_TRUE (writeEngineSetting (appData, "tempDirectory", chosenTemp.getFullPathName()));

    if (auto started = run.start(); started.failed())
        FAIL() << started.getErrorMessage();

    EXPECT_TRUE (run.waitForWindow ("Start-up Screen", 20000).isNotEmpty()) << run.getProgramOutput();
    run.takeScreenshot ("splash-screen");
    ASSERT_TRUE (run.waitForWindow ("Fervaline").isNotEmpty()) << run.getProgramOutput();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readLog().contains ("Reloading Windows..."); }, 20000)) << run.readLog();

    auto logFile = FervalineApp::FervalineLogger::getLogFile (chosenTemp);
    EXPECT_TRUE (logFile.existsAsFile());
    EXPECT_FALSE (appData.getChildFile ("Fervaline 4").getChildFile ("Temporary").getChildFile ("Fervaline7Log.txt").exists());
    EXPECT_TRUE (settingsFileHolds (appData, "failedShutdownF6")) << "the control: the running copy keeps the flag on disk";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto log = logFile.loadFileAsString();

    auto stages = positionsOf (log, { "Initialising file formats...", "Initialising projects...", "Initialising plugins...",
                                      "Initialising devices...", "Initialising ReWire...", "Initialising controllers...",
                                      "Reloading Windows...", "Finished shutdown" });

    for (size_t i = 0; i < stages.size(); ++i)
    {
        EXPECT_GE (stages[i], 0) << "stage " << i << " missing:\n" << log;

        if (i > 0)
        {
            EXPECT_LT (stages[i - 1], stages[i]) << "stage " << i << " out of order:\n" << log;
        }
    }

    // Written before the logger exists.
    EXPECT_EQ (positionsOf (log, { "Initialising...", "Initialising windows..." }), (std::vector<int> { -1, -1 }));
    EXPECT_TRUE (log.contains ("MHz  Cores: "));
    EXPECT_FALSE (log.contains ("Last run failed to shut down cleanly"));
    EXPECT_FALSE (settingsFileHolds (appData, "failedShutdownF6"));
}

// A run that is killed leaves its flag behind: the next start over the same folder says so, and
// runs alone although the dead copy's socket is still at its path.
TEST (FervalineApp, AKilledRunIsReportedAtTheNextStart)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    fervaline_test::EndToEndRunner first;

    if (auto started = first.start(); started.failed())
        FAIL() << started.getErrorMessage();

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return first.readLog().contains ("Reloading Windows..."); }, 30000)) << first.getProgramOutput();
    ::kill (first.getProcessId(), SIGKILL);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! first.isRunning(); }, 20000));
    const auto firstRunsLength = first.readLog().length();
    EXPECT_FALSE (first.readLog().contains ("Last run failed to shut down cleanly")) << "the control: a first run is clean";

    fervaline_test::EndToEndRunner::Options options;
    options.appDataFolder = first.getAppDataFolder();
    fervaline_test::EndToEndRunner second (options);

    if (auto started = second.start(); started.failed())
        FAIL() << started.getErrorMessage();

    ASSERT_TRUE (second.waitForWindow ("Fervaline").isNotEmpty()) << second.getProgramOutput();

    // The log still holds the first run's stages: only what the second run adds counts.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return second.readLog().substring (firstRunsLength).contains ("Reloading Windows..."); }, 20000))
        << second.readLog();

    auto log = second.readLog();
    auto secondRun = log.lastIndexOf ("Log started: ");
    auto reported = log.indexOf ("  Last run failed to shut down cleanly");
    EXPECT_GT (reported, secondRun) << log;

    EXPECT_EQ (second.quit(), 0) << second.getProgramOutput();
    EXPECT_FALSE (settingsFileHolds (first.getAppDataFolder(), "failedShutdownF6"));
}

// The user left a window with an Edit tab. After a clean run the tab comes back; after a run that
// did not shut down cleanly it stays closed (that Edit may be what crashed it), and the window
// layout stored at the quit no longer names it.
TEST (FervalineApp, AfterAFailedShutDownTheEditsThatWereOpenStayClosed)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    for (bool lastRunFailed : { false, true })
    {
        SCOPED_TRACE (lastRunFailed ? "after a failed shut-down" : "after a clean one (the control)");
        fervaline_test::EndToEndRunner run;
        const auto appData = run.getAppDataFolder();
        const auto editID = fervaline_test::getExampleEditID (fervaline_test::writeExampleProject (appData));
        ASSERT_TRUE (editID.isNotEmpty());

        const auto editTab = "<EDIT id=\"" + editID + "\"/>";
        ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "findExamples", "1"));
        ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "windowLayout", "<WINDOWS><WINDOW bounds=\"100 100 1100 760\">"
                                                                                   "<PROJECTS/><SETTINGS/>" + editTab + "</WINDOW></WINDOWS>"));

        if (lastRunFailed)
            ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "failedShutdownF6", "1"));

        if (auto started = run.start(); started.failed())
            FAIL() << started.getErrorMessage();

        ASSERT_TRUE (run.waitForWindow ("Fervaline").isNotEmpty()) << run.getProgramOutput();
        EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

        EXPECT_EQ (run.readLog().contains ("Last run failed to shut down cleanly"), lastRunFailed);
        EXPECT_EQ (settingsFileHolds (appData, editTab), ! lastRunFailed);

        // The Edit's window makes the preview levels (when its side panel was built before the
        // quit), which are written as they go at shut-down: made again after the settings had
        // gone, the settings were lost and leaked.
        if (! lastRunFailed)
            EXPECT_FALSE (run.getProgramOutput().contains ("Leaked objects")) << run.getProgramOutput();
    }
}

// A log of 3 MB is cut to its last MiB from the first line start inside it, before the new
// run's welcome block; a log below the limit keeps every line.
TEST (FervalineApp, ALargeLogIsCutToItsLastMebibyteAtALineStart)
{
    auto folder = juce::File::createTempFile ("fervaline_log");
    ASSERT_TRUE (folder.createDirectory());
    auto logFile = FervalineApp::FervalineLogger::getLogFile (folder);

    struct Case { int numLines; bool cut; };

    for (auto c : { Case { 30000, true }, Case { 1000, false } })
    {
        // Numbered lines of 100 bytes, so that a cut inside a line shows as a broken number.
        {
            logFile.deleteFile();
            juce::FileOutputStream old (logFile);

            for (int i = 0; i < c.numLines; ++i)
                old << "old line " << juce::String (i).paddedLeft ('0', 8) << juce::String::repeatedString ("x", 82) << "\n";

            ASSERT_TRUE (old.openedOk());
        }

        { FervalineApp::FervalineLogger logger (logFile); }

        auto text = logFile.loadFileAsString();
        auto welcome = text.indexOf ("*****");
        ASSERT_GT (welcome, 0);

        juce::StringArray kept;
        kept.addLines (text.substring (0, welcome));
        kept.removeEmptyStrings();

        ASSERT_FALSE (kept.isEmpty());
        EXPECT_EQ (kept[kept.size() - 1].substring (9, 17).getIntValue(), c.numLines - 1) << "the newest old line stays";

        for (auto& line : kept)
            ASSERT_EQ (line.length(), 99) << "a line cut in two: " << line;

        if (c.cut)
        {
            EXPECT_LE (text.substring (0, welcome).getNumBytesAsUTF8(), FervalineApp::FervalineLogger::maxInitialFileSize);
            EXPECT_GT (text.substring (0, welcome).getNumBytesAsUTF8(), FervalineApp::FervalineLogger::maxInitialFileSize - 100);
        }
        else
        {
            EXPECT_EQ (kept.size(), c.numLines);
        }

        EXPECT_TRUE (text.contains ("Fervaline 64-bit version: 7.2.1 (Built: "));
        logFile.deleteFile();
    }

    folder.deleteRecursively();
}

// A project named on the command line is listed; the next start, with nothing on its command
// line, shows the list as the last run left it and leaves it so when it quits.
TEST (FervalineApp, TheProjectListOutlivesTheRunThatMadeIt)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    auto songs = juce::File::createTempFile ("fervaline_songs");
    auto project = songs.getChildFile ("My Songs").getChildFile ("Tune.fervaline");
    ASSERT_TRUE (project.getParentDirectory().createDirectory());

    auto listsTheProject = [&project] (const fervaline_test::EndToEndRunner& run)
    {
        // The settings file is binary: its text is searched for the path as bytes.
        juce::MemoryBlock data;

        for (auto& f : run.getAppDataFolder().findChildFiles (juce::File::findFiles, true, "*.settings"))
            if (f.loadFileAsData (data)
                 && std::string ((const char*) data.getData(), data.getSize()).find (project.getFullPathName().toStdString()) != std::string::npos)
                return true;

        return false;
    };

    fervaline_test::EndToEndRunner::Options firstOptions;
    firstOptions.arguments = { project.getFullPathName() };
    fervaline_test::EndToEndRunner first (firstOptions);

    if (auto started = first.start(); started.failed())
        FAIL() << started.getErrorMessage();

    ASSERT_TRUE (first.waitForWindow ("Fervaline").isNotEmpty()) << first.getProgramOutput();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return project.existsAsFile(); }, 20000));
    EXPECT_EQ (first.quit(), 0) << first.getProgramOutput();
    ASSERT_TRUE (listsTheProject (first)) << "the control: the first run lists what it opened";

    fervaline_test::EndToEndRunner second;
    ASSERT_TRUE (first.getAppDataFolder().copyDirectoryTo (second.getAppDataFolder()));

    if (auto started = second.start(); started.failed())
        FAIL() << started.getErrorMessage();

    ASSERT_TRUE (second.waitForWindow ("Fervaline").isNotEmpty()) << second.getProgramOutput();
    EXPECT_EQ (second.quit(), 0) << second.getProgramOutput();
    EXPECT_TRUE (listsTheProject (second));

    songs.deleteRecursively();
}

// A broken pipe fails the write that met it, not the program: a server can drop a starved
// program, an encoder can quit before its input ends (a loaded run's first copy below ended on
// SIGPIPE, exit 141, once let go; which write it was is not known). It runs on and quits cleanly.
TEST (FervalineApp, ABrokenPipeDoesNotEndTheProgram)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    fervaline_test::EndToEndRunner run;
    ASSERT_TRUE (startsWithItsWindow (run));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readLog().contains ("Reloading Windows"); }, 20000));

    ASSERT_EQ (::kill (run.getProcessId(), SIGPIPE), 0);
    fervaline_test::pumpFor (1000);
    EXPECT_TRUE (run.isRunning()) << "the program ended on SIGPIPE";
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}

// A second start over the same application folder hands its project to the running copy and
// leaves at once, writing nothing of its own.
TEST (FervalineApp, ASecondCopyHandsItsFileToTheFirstAndQuits)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    // The first copy is stopped below, so neither copy is a client of the shared JACK server.
    fervaline_test::EndToEndRunner::Options firstOptions;
    firstOptions.withoutAudioServer = true;
    fervaline_test::EndToEndRunner first (firstOptions);
    ASSERT_TRUE (startsWithItsWindow (first));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return first.readLog().contains ("Reloading Windows")
                                                           || first.readLog().contains ("Finding MIDI I/O"); }, 20000));

    auto project = first.getAppDataFolder().getSiblingFile ("songs").getChildFile ("Second Tune.fervaline");
    ASSERT_TRUE (project.getParentDirectory().createDirectory());

    fervaline_test::EndToEndRunner::Options secondOptions;
    secondOptions.arguments = { project.getFullPathName() };
    secondOptions.appDataFolder = first.getAppDataFolder();
    secondOptions.withoutAudioServer = true;
    fervaline_test::EndToEndRunner second (secondOptions);

    // The first copy, once handed the project, writes the project list into the same settings
    // file: it is held still while the second runs, so that only the second could write. Its
    // socket still takes the connection; the second waits for an answer in vain and goes.
    ASSERT_EQ (::kill (first.getProcessId(), SIGSTOP), 0);
    struct Resume { int pid; ~Resume() { ::kill (pid, SIGCONT); } } resume { first.getProcessId() };

    // The files' times are taken once it is still: its own start-up saves the settings too (a
    // loaded run took them before the stop, while that save was under way).
    ASSERT_TRUE (fervaline_test::waitUntilEveryThreadIsStopped (first.getProcessId()));
    auto settingsFiles = [&] { return first.getAppDataFolder().findChildFiles (juce::File::findFiles, true, "*.settings"); };
    std::map<juce::String, juce::Time> stamps;

    for (auto& f : settingsFiles())
        stamps[f.getFullPathName()] = f.getLastModificationTime();

    if (auto started = second.start(); started.failed())
        FAIL() << started.getErrorMessage();

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! second.isRunning(); }, 20000)) << "the second copy quits by itself";
    EXPECT_EQ (second.quit(), 0) << second.getProgramOutput();

    for (auto& f : settingsFiles())
        if (stamps.count (f.getFullPathName()) > 0)
            EXPECT_EQ (f.getLastModificationTime(), stamps[f.getFullPathName()]) << f.getFullPathName() << " was written by the second copy";

    // The first copy, going on, made the project it was handed and lists it.
    ::kill (first.getProcessId(), SIGCONT);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return project.existsAsFile(); }, 20000)) << first.readLog();

    EXPECT_EQ (first.quit(), 0) << first.getProgramOutput();
}
