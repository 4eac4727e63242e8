// How long the program takes from exec to its main window on the screen (the window's MapNotify,
// found by its _NET_WM_PID), beside a plain toolkit program that opens one window of the same
// size (this program itself, started with --plain-window): with no settings (a fresh
// FERVALINE_APPDATA each run), with 50 projects to list at the start, and with a 100-track Edit
// named on the command line. While it waits it watches the log for the start-up's stage lines
// and reports when each appeared, beside the splash screen's 2 s floor. Needs an X display
// ($DISPLAY, an Xvfb will do) and an audio server if the devices are to be part of it (JACK's
// dummy driver will do).
//
// Also: the processor time the program takes while it sits idle with the 100-track Edit for a
// minute after its window showed, beside the plain toolkit window idle as long (goal under 2 %
// of one core); and cutting a 3 MB log to its last MiB at start, beside `tail -c 1048576`.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    //==============================================================================
    /** The peer: a toolkit application that opens one 1200 x 800 window and nothing else. */
    class PlainWindowApp  : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override        { return "Plain window"; }
        const juce::String getApplicationVersion() override     { return "1"; }
        bool moreThanOneInstanceAllowed() override              { return true; }

        void initialise (const juce::String&) override
        {
            window = std::make_unique<juce::DocumentWindow> ("Plain window", juce::Colours::darkgrey, juce::DocumentWindow::allButtons);
            window->setUsingNativeTitleBar (true);
            window->setContentOwned (new juce::Component(), false);
            window->centreWithSize (1200, 800);
            window->setVisible (true);
        }

        void shutdown() override                                { window = nullptr; }
        void systemRequestedQuit() override                     { quit(); }

    private:
        std::unique_ptr<juce::DocumentWindow> window;
    };

    juce::JUCEApplicationBase* createPlainWindowApp()           { return new PlainWindowApp(); }

    //==============================================================================
    juce::File getBuildFolder()
    {
        // This program lives in build/bench.
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    }

    juce::File getScratchFolder()
    {
        static juce::File folder = []
        {
            auto f = juce::File::createTempFile ("fervaline_bench_startup");
            f.createDirectory();
            return f;
        }();
        return folder;
    }

    /** Runs the function with the engine writing its settings and files under the folder, as
        the program would there. */
    void withEngineWritingInto (const juce::File& root, const std::function<void()>& write)
    {
        juce::ScopedJuceInitialiser_GUI toolkit;
        fervaline_engine::HeadlessApplicationServices services;
        fervaline_engine::ApplicationServices::setInstance (&services);
        const auto oldRoot = juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {});
        ::setenv ("FERVALINE_APPDATA", root.getFullPathName().toRawUTF8(), 1);

        write();
        fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();

        if (oldRoot.isNotEmpty())
            ::setenv ("FERVALINE_APPDATA", oldRoot.toRawUTF8(), 1);
        else
            ::unsetenv ("FERVALINE_APPDATA");

        fervaline_engine::ApplicationServices::setInstance (nullptr);
    }

    /** An Edit of 100 empty tracks, an item of the project beside it: given on the command line,
        the program opens it in a tab (an Edit no project lists is not opened). */
    juce::File getHundredTrackEdit()
    {
        auto folder = getScratchFolder().getChildFile ("hundred tracks");
        auto file = folder.getChildFile ("hundred tracks.fervalineedit");

        if (! file.existsAsFile())
        {
            folder.createDirectory();
            juce::String text ("<EDIT appVersion=\"bench\">");

            for (int i = 1; i <= 100; ++i)
                text << "<TRACK name=\"Track " << i << "\" mediaId=\"1234/" << juce::String::toHexString (i) << "\"/>";

            text << "</EDIT>";
            file.replaceWithText (text);

            withEngineWritingInto (getScratchFolder().getChildFile ("hundred tracks appdata"), [&]
            {
                fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Hundred tracks.fervaline"));
                project->createNewProjectId();
                project->setProjectProperty ("name", "Hundred tracks");
                project->createNewItem (file, "edit", "hundred tracks", {}, 1, false);
                project->save();
            });
        }

        return file;
    }

    /** A folder holding 50 example projects that the program lists at its first start (the
        "findExamples" setting); each run starts from a copy. */
    juce::File getFiftyProjectsTemplate()
    {
        auto root = getScratchFolder().getChildFile ("fifty projects");

        if (root.isDirectory())
            return root;

        // The engine writes the project files and the setting into the template, as the program would.
        withEngineWritingInto (root, [&root]
        {
            auto examples = root.getChildFile ("Fervaline 4").getChildFile ("examples");

            for (int i = 1; i <= 50; ++i)
            {
                auto folder = examples.getChildFile ("Song " + juce::String (i));
                folder.createDirectory();
                fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Song " + juce::String (i) + ".fervaline"));
                project->createNewProjectId();
                project->setProjectProperty ("name", "Song " + juce::String (i));
                project->save();
            }

            fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::findExamples, true);
        });

        return root;
    }

    /** The stage lines of the start-up, in their order. */
    const juce::StringArray& getStageLines()
    {
        static const juce::StringArray lines { "Initialising file formats...", "Initialising projects...",
                                               "Initialising plugins...", "Initialising devices...",
                                               "Initialising controllers...", "Reloading Windows..." };
        return lines;
    }

    /** Per case and stage line: the sum of the seconds from the spawn to the line's appearance
        in the log, and the number of runs that saw it. */
    std::map<std::string, std::map<juce::String, std::pair<double, int>>>& stageTotals()
    {
        static std::map<std::string, std::map<juce::String, std::pair<double, int>>> totals;
        return totals;
    }

    /** Notes the stage lines that have appeared in the log since the last look. */
    void watchStages (const juce::File& logFile, double secondsSinceSpawn, std::map<juce::String, double>& seen)
    {
        if (seen.size() == (size_t) getStageLines().size() || ! logFile.existsAsFile())
            return;

        auto text = logFile.loadFileAsString();

        for (auto& line : getStageLines())
            if (seen.count (line) == 0 && text.contains ("  " + line))
                seen[line] = secondsSinceSpawn;
    }

    pid_t spawn (const juce::StringArray& arguments, const juce::File& appData)
    {
        std::vector<std::string> args, env;

        for (auto& a : arguments)
            args.push_back (a.toStdString());

        for (char** e = environ; *e != nullptr; ++e)
            if (! juce::String (*e).startsWith ("FERVALINE_APPDATA="))
                env.push_back (*e);

        env.push_back (("FERVALINE_APPDATA=" + appData.getFullPathName()).toStdString());

        std::vector<char*> argv, envp;
        for (auto& a : args)  argv.push_back (a.data());
        for (auto& e : env)   envp.push_back (e.data());
        argv.push_back (nullptr);
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        pid_t pid = -1;

        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
        return pid;
    }

    long getWindowPid (Display* display, Window window)
    {
        auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);

        if (pidAtom == None)
            return -1;

        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long pid = -1;

        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
             && data != nullptr && count == 1)
            pid = (long) *reinterpret_cast<unsigned long*> (data);

        if (data != nullptr)
            XFree (data);

        return pid;
    }

    /** Starts the program and waits for the top-level window of its process that comes after
        the given number of others (the splash screen) to be mapped; the seconds from the spawn to
        the map, or a negative number on failure. */
    /** The processor seconds (user and system) the process has used, or -1. */
    double getProcessorSeconds (pid_t pid)
    {
        auto stat = juce::File ("/proc/" + juce::String ((int) pid) + "/stat").loadFileAsString();

        // Fields after the name, which is in parentheses and may hold blanks: utime and stime
        // are the 12th and 13th after it.
        auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});

        if (fields.size() < 13)
            return -1.0;

        return (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / (double) sysconf (_SC_CLK_TCK);
    }

    double timeToFirstWindow (Display* display, const juce::StringArray& arguments, int windowsBeforeTheMain,
                              const juce::File& appDataTemplate, std::map<juce::String, double>& stages,
                              const std::function<void (pid_t)>& whileShown = {})
    {
        auto appData = getScratchFolder().getChildFile ("appdata-" + juce::String (juce::Random::getSystemRandom().nextInt64()));

        if (appDataTemplate.isDirectory())
            appDataTemplate.copyDirectoryTo (appData);
        else
            appData.createDirectory();

        const auto logFile = appData.getChildFile ("Fervaline 4").getChildFile ("Temporary").getChildFile ("Fervaline7Log.txt");

        const auto root = DefaultRootWindow (display);
        XSelectInput (display, root, SubstructureNotifyMask);
        XSync (display, True);

        const auto start = juce::Time::getHighResolutionTicks();
        const auto pid = spawn (arguments, appData);
        int windowsMapped = 0;
        double seconds = -1.0;

        if (pid > 0)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 60000;

            while (seconds < 0 && juce::Time::getMillisecondCounter() < deadline)
            {
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);

                    // The main window, not the splash screen mapped before it (the title may come
                    // after the map, so windows are counted).
                    if (event.type == MapNotify && getWindowPid (display, event.xmap.window) == (long) pid
                         && ++windowsMapped == windowsBeforeTheMain + 1)
                    {
                        seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
                        break;
                    }
                }

                watchStages (logFile, juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start), stages);

                if (seconds < 0)
                {
                    fd_set fds;
                    FD_ZERO (&fds);
                    FD_SET (ConnectionNumber (display), &fds);
                    timeval timeout { 0, 20000 };
                    select (ConnectionNumber (display) + 1, &fds, nullptr, nullptr, &timeout);
                }
            }

            if (seconds >= 0 && whileShown != nullptr)
                whileShown (pid);

            // Not timed: the program shuts down as on Ctrl+C.
            ::kill (pid, SIGINT);

            for (int i = 0; i < 1500 && waitpid (pid, nullptr, WNOHANG) == 0; ++i)
                juce::Thread::sleep (20);

            ::kill (pid, SIGKILL);
            waitpid (pid, nullptr, WNOHANG);
        }

        XSelectInput (display, root, NoEventMask);
        appData.deleteRecursively();
        return seconds;
    }

    std::map<std::string, double>& means()
    {
        static std::map<std::string, double> m;
        return m;
    }

    Display* openDisplay()
    {
        // A loaded Xvfb can refuse a connection for a moment: asked again for up to 5 s.
        auto* display = XOpenDisplay (nullptr);

        for (int i = 0; i < 50 && display == nullptr && std::getenv ("DISPLAY") != nullptr; ++i)
        {
            juce::Thread::sleep (100);
            display = XOpenDisplay (nullptr);
        }

        // A window may be gone by the time its pid is read (the program's own short-lived
        // windows, another client's): Xlib's default handler would end the bench on that.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        return display;
    }

    void runStartup (benchmark::State& state, const juce::StringArray& arguments, const std::string& name,
                     const juce::File& appDataTemplate = {})
    {
        auto* display = openDisplay();

        if (display == nullptr)
        {
            state.SkipWithError ("no X display: set DISPLAY (an Xvfb will do)");
            return;
        }

        double total = 0.0;
        int runs = 0;

        for (auto _ : state)
        {
            std::map<juce::String, double> stages;
            const auto seconds = timeToFirstWindow (display, arguments, name == "plain" ? 0 : 1,
                                                    appDataTemplate, stages);

            for (auto& [line, at] : stages)
            {
                auto& total = stageTotals()[name][line];
                total.first += at;
                ++total.second;
            }

            if (seconds < 0)
            {
                state.SkipWithError ("no window appeared within 60 s");
                break;
            }

            state.SetIterationTime (seconds);
            total += seconds;
            ++runs;
        }

        if (runs > 0)
            means()[name] = total / runs;

        XCloseDisplay (display);
    }

    juce::StringArray program()         { return { getBuildFolder().getChildFile ("Fervaline").getFullPathName() }; }

    void BM_PlainToolkitWindow (benchmark::State& state)
    {
        runStartup (state, { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), "--plain-window" },
                    "plain");
    }

    void BM_FervalineNoSettings (benchmark::State& state)
    {
        runStartup (state, program(), "fervaline");
    }

    void BM_FervalineWithFiftyProjects (benchmark::State& state)
    {
        runStartup (state, program(), "fervaline50projects", getFiftyProjectsTemplate());
    }

    void BM_FervalineWithHundredTrackEdit (benchmark::State& state)
    {
        auto arguments = program();
        arguments.add (getHundredTrackEdit().getFullPathName());
        runStartup (state, arguments, "fervaline100");
    }

    //==============================================================================
    /** The share of one core that the program takes in a minute of sitting idle, five seconds
        after its window showed; -1 when it did not show. */
    double idleLoadOf (Display* display, const juce::StringArray& arguments, int windowsBeforeTheMain)
    {
        std::map<juce::String, double> stages;
        double load = -1.0;

        timeToFirstWindow (display, arguments, windowsBeforeTheMain, {}, stages, [&load] (pid_t pid)
        {
            constexpr int settleMs = 5000, measuredMs = 60000;
            juce::Thread::sleep (settleMs);
            const auto before = getProcessorSeconds (pid);
            juce::Thread::sleep (measuredMs);
            const auto after = getProcessorSeconds (pid);

            if (before >= 0.0 && after >= before)
                load = (after - before) / (measuredMs / 1000.0);
        });

        return load;
    }

    void BM_IdleProcessorLoad (benchmark::State& state)
    {
        auto* display = openDisplay();

        if (display == nullptr)
        {
            state.SkipWithError ("no X display: set DISPLAY (an Xvfb will do)");
            return;
        }

        auto arguments = program();
        arguments.add (getHundredTrackEdit().getFullPathName());
        double ours = -1.0, plain = -1.0;

        for (auto _ : state)
        {
            ours = idleLoadOf (display, arguments, 1);
            plain = idleLoadOf (display, { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), "--plain-window" }, 0);
        }

        XCloseDisplay (display);

        if (ours < 0.0 || plain < 0.0)
        {
            state.SkipWithError ("a window did not show");
            return;
        }

        state.counters["fervaline_percent"] = ours * 100.0;
        state.counters["plain_window_percent"] = plain * 100.0;
        state.counters["within_2_percent"] = ours <= 0.02 ? 1.0 : 0.0;
    }

    //==============================================================================
    constexpr juce::int64 mebibyte = 1024 * 1024;

    /** A 3 MB log of lines as the program writes them. */
    const juce::File& getBigLog()
    {
        static const juce::File file = []
        {
            auto f = getScratchFolder().getChildFile ("big log.txt");
            juce::FileOutputStream out (f);

            for (int i = 0; out.getPosition() < 3 * 1000 * 1000; ++i)
                out << "18 Dec 2026 05:00:00  Initialising devices... line " << i << " of a long run\r\n";

            return f;
        }();
        return file;
    }

    std::map<std::string, double>& trimMeans()
    {
        static std::map<std::string, double> m;
        return m;
    }

    /** Each iteration copies the big log (not timed), then times the cut alone. */
    void runTrim (benchmark::State& state, const std::string& name, const std::function<void (const juce::File&)>& cut)
    {
        auto copy = getScratchFolder().getChildFile ("trimmed log.txt");
        double total = 0.0;
        int runs = 0;

        for (auto _ : state)
        {
            getBigLog().copyFileTo (copy);
            const auto start = juce::Time::getHighResolutionTicks();
            cut (copy);
            const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);

            if (copy.getSize() > mebibyte)
            {
                state.SkipWithError ("the log was not cut");
                break;
            }

            state.SetIterationTime (seconds);
            total += seconds;
            ++runs;
        }

        if (runs > 0)
            trimMeans()[name] = total / runs;
    }

    void BM_TrimThreeMegabyteLog (benchmark::State& state)
    {
        // What the logger does to a log over its limit when it opens it.
        runTrim (state, "logger", [] (const juce::File& f) { juce::FileLogger::trimFileSize (f, mebibyte); });
    }

    void BM_TailCommandOnThreeMegabyteLog (benchmark::State& state)
    {
        runTrim (state, "tail", [] (const juce::File& f)
        {
            auto cut = f.getSiblingFile ("tail output.txt");
            juce::ChildProcess tail;

            if (tail.start (juce::StringArray { "/bin/sh", "-c", "tail -c 1048576 \"$0\" > \"$1\"",
                                                f.getFullPathName(), cut.getFullPathName() }))
                tail.waitForProcessToFinish (10000);

            cut.moveFileTo (f);
        });
    }
}

BENCHMARK (BM_PlainToolkitWindow)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FervalineNoSettings)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FervalineWithFiftyProjects)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FervalineWithHundredTrackEdit)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleProcessorLoad)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TrimThreeMegabyteLog)->Iterations (20)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TailCommandOnThreeMegabyteLog)->Iterations (20)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    if (argc > 1 && juce::String (argv[1]) == "--plain-window")
    {
        juce::JUCEApplicationBase::createInstance = &createPlainWindowApp;
        return juce::JUCEApplicationBase::main (argc, (const char**) argv);
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (auto plain = means()["plain"]; plain > 0.0)
        for (auto& [name, mean] : means())
            if (name != "plain")
                std::printf ("%s / plain toolkit window: %.2f (%.0f ms / %.0f ms)\n", name.c_str(), mean / plain,
                             mean * 1000.0, plain * 1000.0);

    for (auto& [name, stages] : stageTotals())
    {
        std::printf ("%s stages (mean ms after the spawn):", name.c_str());

        for (auto& line : getStageLines())
            if (auto& [sum, runs] = stages[line]; runs > 0)
                std::printf ("  %s %.0f", line.toRawUTF8(), sum * 1000.0 / runs);

        std::printf ("\n");
    }

    std::printf ("the splash screen's floor: 2000 ms from the start-up's first step to \"Reloading Windows...\"\n");

    if (auto tail = trimMeans()["tail"]; tail > 0.0)
        std::printf ("log cut / tail -c 1048576: %.2f (%.2f ms / %.2f ms)\n", trimMeans()["logger"] / tail,
                     trimMeans()["logger"] * 1000.0, tail * 1000.0);

    getScratchFolder().deleteRecursively();
    return 0;
}
