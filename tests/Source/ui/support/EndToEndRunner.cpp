#include "EndToEndRunner.h"
#include "support/fervaline_TestSupport.h"

#include <csignal>
#include <iostream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fervaline_test
{

//==============================================================================
/** A child process of our own (the toolkit's gives no process id to signal), its output in a
    file, its environment the test's with some variables replaced. */
class EndToEndRunner::Process
{
public:
    ~Process()
    {
        if (pid > 0 && isRunning())
        {
            ::kill (pid, SIGKILL);
            waitForExit (5000);
        }
    }

    bool start (const juce::StringArray& arguments, const juce::StringPairArray& variables, const juce::File& output)
    {
        outputFile = output;

        std::vector<std::string> argStorage, envStorage;

        for (auto& a : arguments)
            argStorage.push_back (a.toStdString());

        for (char** e = environ; *e != nullptr; ++e)
        {
            const auto entry = juce::String::fromUTF8 (*e);

            if (! variables.getAllKeys().contains (entry.upToFirstOccurrenceOf ("=", false, false)))
                envStorage.push_back (entry.toStdString());
        }

        for (auto& key : variables.getAllKeys())
            envStorage.push_back ((key + "=" + variables[key]).toStdString());

        std::vector<char*> argv, envp;

        for (auto& a : argStorage)  argv.push_back (a.data());
        for (auto& e : envStorage)  envp.push_back (e.data());

        argv.push_back (nullptr);
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, output.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

        const auto result = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy (&actions);

        if (result != 0)
            pid = -1;

        return pid > 0;
    }

    bool isRunning()
    {
        if (pid <= 0 || exited)
            return false;

        int status = 0;

        if (::waitpid (pid, &status, WNOHANG) == pid)
            noteExit (status);

        return ! exited;
    }

    /** Waits for the process to end; false when it is still running after the time-out. */
    bool waitForExit (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (isRunning())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            juce::Thread::sleep (20);
        }

        return true;
    }

    void signal (int sig)
    {
        if (isRunning())
            ::kill (pid, sig);
    }

    pid_t getPid() const noexcept           { return pid; }
    int getExitCode() const noexcept        { return exitCode; }
    juce::String getOutput() const          { return outputFile.loadFileAsString(); }

private:
    pid_t pid = -1;
    bool exited = false;
    int exitCode = -1;
    juce::File outputFile;

    void noteExit (int status)
    {
        exited = true;
        exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }
};

//==============================================================================
/** Lists the program's windows when its test first fails: by the runner's end the test may have
    quit the program, or moved on from the screen that went wrong. */
class EndToEndRunner::FailureWatch  : public ::testing::EmptyTestEventListener
{
public:
    explicit FailureWatch (EndToEndRunner& r)  : runner (r)    { listeners().Append (this); }
    ~FailureWatch() override                                     { listeners().Release (this); }

    void OnTestPartResult (const ::testing::TestPartResult& result) override
    {
        if (result.failed() && windowsAtFirstFailure.isEmpty() && runner.isRunning())
            windowsAtFirstFailure = runner.describeProgramWindows();     // never empty
    }

    juce::String windowsAtFirstFailure;     // empty until a failure while the program runs

private:
    static ::testing::TestEventListeners& listeners()    { return ::testing::UnitTest::GetInstance()->listeners(); }

    EndToEndRunner& runner;
};

//==============================================================================
EndToEndRunner::EndToEndRunner()  : EndToEndRunner (Options()) {}

EndToEndRunner::EndToEndRunner (Options o)
    : options (std::move (o)),
      display (options.display.isNotEmpty() ? options.display
                                            : juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}))
{
    scratch = juce::File::createTempFile ("fervaline_e2e");
    scratch.createDirectory();
    scratch.getChildFile ("appdata").createDirectory();

    auto keep = juce::SystemStats::getEnvironmentVariable ("FERVALINE_SCREENSHOT_DIR", {});
    screenshotFolder = keep.isNotEmpty() ? juce::File (keep) : scratch.getChildFile ("screenshots");
    screenshotFolder.createDirectory();
    failureWatch = std::make_unique<FailureWatch> (*this);
}

namespace
{
    /** The text's last lines, a run of one line told once with its count (the toolkit can
        repeat an X error line dozens of times). */
    juce::String lastLines (const juce::String& text, int count)
    {
        juce::StringArray lines;
        juce::String previous;
        int repeats = 0;

        auto endRun = [&]
        {
            if (repeats > 0)
                lines.add ("  (" + juce::String (repeats) + " more of the line above)");

            repeats = 0;
        };

        for (auto& line : juce::StringArray::fromLines (text.trimEnd()))
        {
            if (line == previous)
            {
                ++repeats;
                continue;
            }

            endRun();
            lines.add (line);
            previous = line;
        }

        endRun();
        lines.removeRange (0, lines.size() - count);

        if (lines[0].startsWith ("  ("))
            lines.remove (0);

        return lines.joinIntoString ("\n");
    }

    /** The output's lines that its log does not hold (a crash report, a library's messages),
        without the X errors the toolkit prints for each property it asks about. */
    juce::String outputBesideLog (const juce::String& output, const juce::String& logText)
    {
        juce::StringArray lines;

        for (auto& line : juce::StringArray::fromLines (output))
            if (line.isNotEmpty() && ! line.startsWith ("ERROR: X returned ") && ! logText.contains (line))
                lines.add (line);

        return lines.joinIntoString ("\n");
    }
}

EndToEndRunner::~EndToEndRunner()
{
    // A failure seen once under load is gone on the retry: what the program showed and said is
    // kept with it.
    const auto failed = program != nullptr && ::testing::Test::HasFailure();

    if (failed)
    {
        if (failureWatch->windowsAtFirstFailure.isNotEmpty())
            std::cout << "--- the program's windows at the first failure: " << failureWatch->windowsAtFirstFailure << std::endl;

        std::cout << "--- the program's windows: " << describeProgramWindows() << std::endl;
    }

    failureWatch = nullptr;

    if (program != nullptr && program->isRunning())
        quit (10000);

    if (failed)
    {
        const auto log = readLog();
        std::cout << "--- the program's last log lines:\n" << lastLines (log, 40)
                  << "\n--- the program's other output:\n" << lastLines (outputBesideLog (getProgramOutput(), log), 40)
                  << "\n--- end" << std::endl;
    }

    for (auto* helper : { windowManager.get(), displayServer.get() })
    {
        if (helper != nullptr)
        {
            helper->signal (SIGTERM);
            helper->waitForExit (5000);
        }
    }

    // A folder kept for a look gets the program's log and output too: the scratch folder goes.
    if (! screenshotFolder.isAChildOf (scratch) && program != nullptr)
    {
        screenshotFolder.getChildFile ("Fervaline7Log.txt").replaceWithText (readLog());
        screenshotFolder.getChildFile ("program-output.txt").replaceWithText (getProgramOutput());
    }

    program = nullptr;
    windowManager = nullptr;
    displayServer = nullptr;
    scratch.deleteRecursively();
}

juce::File EndToEndRunner::getProgramFile()
{
    // Another build's program in its place, to see a test fail on the code before a mend.
    auto other = juce::SystemStats::getEnvironmentVariable ("FERVALINE_PROGRAM_UNDER_TEST", {});
    return juce::File (other.isNotEmpty() ? other : juce::String (FERVALINE_PROGRAM_FILE));
}

juce::File EndToEndRunner::getAppDataFolder() const
{
    return options.appDataFolder != juce::File() ? options.appDataFolder : scratch.getChildFile ("appdata");
}

//==============================================================================
juce::String EndToEndRunner::runTool (const juce::StringArray& arguments, int& exitCode, int timeoutMs) const
{
    auto all = arguments;
    all.insert (0, "DISPLAY=" + display);
    all.insert (0, "env");
    return runProgram (all, exitCode, timeoutMs);
}

bool EndToEndRunner::displayAnswers()
{
    int exitCode = -1;
    runTool ({ "xdpyinfo" }, exitCode, 10000);
    return exitCode == 0;
}

juce::Result EndToEndRunner::startOwnDisplay()
{
    // FERVALINE_OWN_DISPLAY names the number to use (a developer's own, ":119"); else a number
    // from the process id, well away from the low numbers desktops use. A number already taken
    // makes Xvfb quit at once, and the next is tried. (Not Xvfb's -displayfd, which picks a number
    // itself: it makes no lock file, and with it openbox once could not open the display.)
    auto named = juce::SystemStats::getEnvironmentVariable ("FERVALINE_OWN_DISPLAY", {}).trimCharactersAtStart (":");
    const auto first = named.containsOnly ("0123456789") && named.isNotEmpty() ? named.getIntValue()
                                                                               : 300 + (int) (::getpid() % 300);
    juce::String tried;

    for (int number = first; number < first + 10; ++number)
    {
        // A socket there is another server's (a stale lock without one Xvfb clears itself).
        if (juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists())
            continue;

        display = ":" + juce::String (number);
        auto output = scratch.getChildFile ("xvfb.log");
        displayServer = std::make_unique<Process>();

        // -noreset: a server that resets as its last client leaves turns away one that connects
        // meanwhile.
        if (! displayServer->start ({ "Xvfb", display, "-noreset", "-screen", "0", options.ownDisplaySize + "x24", "-nolisten", "tcp" }, {}, output))
            return juce::Result::fail ("Xvfb could not be started (is it installed?)");

        // The server that answers must be this one: the lock file holds its process id. Two
        // runners starting together both found the number free; the loser's Xvfb quits, but the
        // winner's could answer it first. And a server that another run is closing down at the
        // number still answers on its abstract socket while its lock keeps ours from starting.
        auto holdsTheLock = [&]
        {
            auto lock = juce::File ("/tmp/.X" + juce::String (number) + "-lock").loadFileAsString().trim();
            return lock.getIntValue() == (int) displayServer->getPid();
        };

        const auto end = juce::Time::getMillisecondCounter() + 10000;

        while (juce::Time::getMillisecondCounter() < end && displayServer->isRunning())
        {
            if (holdsTheLock() && displayAnswers() && displayServer->isRunning())
                return juce::Result::ok();

            juce::Thread::sleep (20);
        }

        tried << display << ": " << output.loadFileAsString().trim().getLastCharacters (200) << "\n";
        displayServer = nullptr;
    }

    display = {};
    return juce::Result::fail ("no X display of its own could be started:\n" + tried);
}

juce::Result EndToEndRunner::startWindowManager()
{
    windowManager = std::make_unique<Process>();

    if (! windowManager->start ({ "openbox", "--sm-disable" }, [this] { juce::StringPairArray v; v.set ("DISPLAY", display); return v; }(),
                                scratch.getChildFile ("openbox.log")))
        return juce::Result::fail ("openbox could not be started (is it installed?)");

    // Ready once it has announced itself on the root window.
    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (juce::Time::getMillisecondCounter() < end && windowManager->isRunning())
    {
        int exitCode = -1;
        auto text = runTool ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }, exitCode, 5000);

        if (exitCode == 0 && text.contains ("window id"))
            return juce::Result::ok();

        juce::Thread::sleep (50);
    }

    return juce::Result::fail ("openbox did not start on " + display + ": " + windowManager->getOutput());
}

juce::Result EndToEndRunner::start()
{
    if (options.ownDisplay || options.withWindowManager)
        if (auto r = startOwnDisplay(); r.failed())
            return r;

    if (display.isEmpty())
        return juce::Result::fail ("no X display: DISPLAY is not set");

    if (! displayAnswers())
        return juce::Result::fail ("no X display answers at " + display);

    const auto programFile = options.program != juce::File() ? options.program : getProgramFile();

    if (! programFile.existsAsFile())
        return juce::Result::fail ("the program is not there: " + programFile.getFullPathName());

    if (options.withWindowManager)
        if (auto r = startWindowManager(); r.failed())
            return r;

    if (options.firstRunSetupDone && ! markFirstRunSetupDone (getAppDataFolder()))
        return juce::Result::fail ("the set-up wizard could not be marked done in " + getAppDataFolder().getFullPathName());

    auto variables = options.environment;
    variables.set ("DISPLAY", display);
    variables.set ("FERVALINE_APPDATA", getAppDataFolder().getFullPathName());

    if (options.withoutAudioServer)
        variables.set ("JACK_DEFAULT_SERVER", "fervaline-none-" + juce::String ((int) ::getpid()));

    auto arguments = options.arguments;
    arguments.insert (0, programFile.getFullPathName());

    program = std::make_unique<Process>();

    if (! program->start (arguments, variables, scratch.getChildFile ("program-output.txt")))
        return juce::Result::fail ("the program could not be started: " + programFile.getFullPathName());

    return juce::Result::ok();
}

//==============================================================================
juce::StringArray EndToEndRunner::readPixels (juce::Rectangle<int> area) const
{
    // "# ImageMagick pixel enumeration: ..." then lines as "0,0: (19,22,36)  #131624  srgb(19,22,36)".
    int exitCode = -1;
    auto output = runTool ({ "import", "-window", "root", "-depth", "8", "-crop",
                             juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" + juce::String (area.getX())
                               + "+" + juce::String (area.getY()), "txt:-" }, exitCode, 20000);
    juce::StringArray pixels;

    if (exitCode != 0)
        return pixels;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.isNotEmpty() && ! line.startsWithChar ('#'))
            pixels.add (line.fromFirstOccurrenceOf (": ", false, false).upToFirstOccurrenceOf (")", true, false));

    return pixels;
}

juce::String EndToEndRunner::readPixel (juce::Point<int> where) const
{
    return readPixels ({ where.x, where.y, 1, 1 })[0];
}

//==============================================================================
bool EndToEndRunner::xdotool (const juce::StringArray& arguments, juce::String* output)
{
    auto all = arguments;
    all.insert (0, "xdotool");
    int exitCode = -1;
    auto text = runTool (all, exitCode);

    if (output != nullptr)
        *output = text;

    return exitCode == 0;
}

juce::StringPairArray EndToEndRunner::findShownWindows (const juce::String& namePattern)
{
    juce::StringPairArray windows;
    juce::StringArray search { "search", "--onlyvisible" };

    // xdotool reports a window that meets any one condition unless told otherwise: without
    // --all, a window of the same title from another program on the shared display is taken
    // for this one's.
    if (options.program == juce::File())
        search.addArray ({ "--all", "--pid", juce::String (program->getPid()) });

    search.addArray ({ "--name", namePattern });
    juce::String found;

    if (xdotool (search, &found))
    {
        for (auto& line : juce::StringArray::fromLines (found))
        {
            const auto id = line.trim();
            juce::String name;

            if (id.isNotEmpty() && xdotool ({ "getwindowname", id }, &name))
                windows.set (id, name.trim());
        }
    }

    return windows;
}

juce::String EndToEndRunner::describeProgramWindows()
{
    if (program == nullptr || ! program->isRunning())
        return "none (the program has ended)";

    const auto windows = findShownWindows ({});
    juce::StringArray names;

    for (auto& id : windows.getAllKeys())
        names.add ("\"" + windows[id] + "\" " + getWindowGeometry (id).toString());

    return names.isEmpty() ? juce::String ("none shown") : names.joinIntoString (", ");
}

int EndToEndRunner::countOpenMenus()
{
    juce::String out;
    xdotool ({ "search", "--onlyvisible", "--name", "^menu$" }, &out);
    auto ids = juce::StringArray::fromLines (out);
    ids.removeEmptyStrings();
    return ids.size();
}

bool EndToEndRunner::clickUntilMenuOpens (const std::function<void()>& click, int waitPerClickMs, int timeoutMs)
{
    const auto before = countOpenMenus();

    return fervaline_test::pumpUntil ([&]
    {
        click();
        return fervaline_test::pumpUntil ([&] { return countOpenMenus() > before; }, waitPerClickMs);
    }, timeoutMs);
}

juce::String EndToEndRunner::waitForWindow (const juce::String& title, int timeoutMs)
{
    if (program == nullptr)
        return {};

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (program->isRunning() && juce::Time::getMillisecondCounter() < end)
    {
        // xdotool's name search also matches the window class, which every window of the
        // program shares (the splash screen's too): the title itself is checked.
        const auto windows = findShownWindows (title);

        for (auto& id : windows.getAllKeys())
            if (windows[id].containsIgnoreCase (title))
                return id;

        juce::Thread::sleep (100);
    }

    return {};
}

juce::String EndToEndRunner::findWindowTitled (const juce::String& title)
{
    juce::String found;
    xdotool ({ "search", "--onlyvisible", "--name", "^" + title + "$" }, &found);
    return juce::StringArray::fromLines (found.trim())[0];
}

juce::Rectangle<int> EndToEndRunner::getWindowGeometry (const juce::String& windowId)
{
    // xwininfo, not xdotool: under a window manager that frames the window, xdotool 3.2016
    // counts the frame's offset twice.
    int exitCode = -1;
    auto text = runTool ({ "xwininfo", "-id", windowId }, exitCode);

    if (exitCode != 0)
        return {};

    auto valueOf = [&text] (const juce::String& label)
    {
        return text.fromFirstOccurrenceOf (label, false, false).upToFirstOccurrenceOf ("\n", false, false).trim().getIntValue();
    };

    return { valueOf ("Absolute upper-left X:"), valueOf ("Absolute upper-left Y:"), valueOf ("Width:"), valueOf ("Height:") };
}

juce::Rectangle<int> EndToEndRunner::waitForWindowGeometry (const juce::String& windowId, int timeoutMs)
{
    juce::Rectangle<int> geometry;

    if (windowId.isNotEmpty())
        pumpUntil ([&] { geometry = getWindowGeometry (windowId); return ! geometry.isEmpty(); }, timeoutMs);

    return geometry;
}

juce::Rectangle<int> EndToEndRunner::waitForSizedMainWindow (int width, int height)
{
    auto id = waitForWindow ("Fervaline");

    if (waitForWindowGeometry (id).isEmpty())
        return {};

    return setWindowSize (id, width, height);
}

bool EndToEndRunner::moveMouseTo (juce::Point<int> p)
{
    return xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
}

bool EndToEndRunner::clickAt (juce::Point<int> p)
{
    return xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "click", "1" });
}

juce::Rectangle<int> EndToEndRunner::setWindowSize (const juce::String& windowId, int width, int height)
{
    // The window keeps its centre, as a window centred on the screen stays centred.
    auto wanted = getWindowGeometry (windowId).withSizeKeepingCentre (width, height);
    juce::Rectangle<int> geometry;

    auto hasTheSize = [&]
    {
        // A window manager's frame may offset the place a little; the size is exact.
        geometry = getWindowGeometry (windowId);
        return geometry.getWidth() == width && geometry.getHeight() == height
                && geometry.getPosition().getDistanceFrom (wanted.getPosition()) < 30;
    };

    // A window that has not painted yet puts its own bounds back at its first paint, over a size
    // given from outside: the size is asked for again until it still holds a moment later.
    const auto end = juce::Time::getMillisecondCounter() + 20000;

    while (juce::Time::getMillisecondCounter() < end)
    {
        xdotool ({ "windowsize", "--sync", windowId, juce::String (width), juce::String (height) });
        xdotool ({ "windowmove", "--sync", windowId, juce::String (wanted.getX()), juce::String (wanted.getY()) });

        if (pumpUntil (hasTheSize, 2000))
        {
            pumpFor (300);   // long enough for a first paint to undo it

            if (hasTheSize())
                return geometry;
        }
    }

    return {};
}

juce::File EndToEndRunner::takeScreenshot (const juce::String& name)
{
    auto file = screenshotFolder.getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.deleteFile();

    int exitCode = -1;
    runTool ({ "import", "-display", display, "-window", "root", file.getFullPathName() }, exitCode);
    return file;
}

int EndToEndRunner::quit (int timeoutMs)
{
    if (program == nullptr)
        return -1;

    // The toolkit quits the application on an interrupt, running the whole shut-down.
    program->signal (SIGINT);

    if (program->waitForExit (timeoutMs))
        return program->getExitCode();

    program->signal (SIGKILL);
    program->waitForExit (5000);
    return -1;
}

bool EndToEndRunner::isRunning()
{
    return program != nullptr && program->isRunning();
}

int EndToEndRunner::getProcessId() const noexcept
{
    return program != nullptr ? (int) program->getPid() : -1;
}

juce::String EndToEndRunner::getProgramOutput() const
{
    return program != nullptr ? program->getOutput() : juce::String();
}

juce::String EndToEndRunner::readLog() const
{
    for (auto& f : getAppDataFolder().findChildFiles (juce::File::findFiles, true, "Fervaline7Log.txt"))
        return f.loadFileAsString();

    return {};
}

} // namespace fervaline_test
