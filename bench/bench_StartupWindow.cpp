// How long the program takes from exec to its main window on the screen (the window's MapNotify,
// found by its _NET_WM_PID), beside a plain toolkit program that opens one window of the same
// size (this program itself, started with --plain-window): with no settings (a fresh
// FERVALINE_APPDATA each run) and with a 100-track Edit named on the command line. Needs an X
// display ($DISPLAY, an Xvfb will do); reports each mean and its ratio to the plain window.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

// Measures launches by spawning a child process, watching the X root window for newly mapped
// windows and stopping the clock at the first one whose pid property matches the child. Each
// benchmark passes a command line to runStartup, which opens the display, repeats the launch per
// iteration and stores a mean under a short name. After the benchmarks, main divides the other
// means by the one stored as plain. The same executable plays both roles: with --plain-window as
// its first argument it is the child being timed, otherwise it is the bench.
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
            // The window takes ownership of the empty component; false keeps the window from
            // following the component's size.
            window->setContentOwned (new juce::Component(), false);
            window->centreWithSize (1200, 800);
            // Shown last, once size and title bar are settled, because this step maps the window
            // and so ends the timing.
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
        // Built once, on the first call, so that every run and the clean-up in main use the same
        // path. createTempFile only picks an unused name, so the folder still has to be created.
        static juce::File folder = []
        {
            auto f = juce::File::createTempFile ("fervaline_bench_startup");
            f.createDirectory();
            return f;
        }();
        return folder;
    }

    // Writes the Edit on the first call and returns the same file afterwards. The second half of
    // each mediaId is the track number in hex: track 10 gets 1234/a and track 100 gets 1234/64.
    juce::File getHundredTrackEdit()
    {
        auto file = getScratchFolder().getChildFile ("hundred tracks.fervalineedit");

        if (! file.existsAsFile())
        {
            juce::String text ("<EDIT appVersion=\"bench\">");

            for (int i = 1; i <= 100; ++i)
                text << "<TRACK name=\"Track " << i << "\" mediaId=\"1234/" << juce::String::toHexString (i) << "\"/>";

            text << "</EDIT>";
            file.replaceWithText (text);
        }

        return file;
    }

    // Starts arguments[0] with the bench's own environment, apart from FERVALINE_APPDATA, and
    // returns the child's pid or -1. The first argument has to be a path to the executable, since
    // posix_spawn does not search PATH. Reaping the child is left to the caller.
    pid_t spawn (const juce::StringArray& arguments, const juce::File& appData)
    {
        std::vector<std::string> args, env;

        for (auto& a : arguments)
            args.push_back (a.toStdString());

        // An inherited value is dropped so that the child finds a single entry, the folder of this
        // run.
        for (char** e = environ; *e != nullptr; ++e)
            if (! juce::String (*e).startsWith ("FERVALINE_APPDATA="))
                env.push_back (*e);

        env.push_back (("FERVALINE_APPDATA=" + appData.getFullPathName()).toStdString());

        // These arrays point into the strings of args and env, so both vectors must be complete
        // before the pointers are taken: a later push_back could move the strings. Both lists end
        // with a null pointer, which posix_spawn needs to find their end.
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

        // posix_spawn returns an error number rather than -1, and pid may hold anything after a
        // failure, hence the reset.
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
        return pid;
    }

    long getWindowPid (Display* display, Window window)
    {
        // True looks the atom up without creating it. If no client has made it yet, no window can
        // carry the property, and the -1 returned below never equals a child's pid.
        auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);

        if (pidAtom == None)
            return -1;

        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long pid = -1;

        // Asks for one item from offset 0. Xlib delivers 32-bit items as an array of longs, 8
        // bytes each on 64-bit Linux, which is why the data is read as unsigned long.
        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
             && data != nullptr && count == 1)
            pid = (long) *reinterpret_cast<unsigned long*> (data);

        if (data != nullptr)
            XFree (data);

        return pid;
    }

    /** Starts the program and waits for a top-level window of its process to be mapped; the
        seconds from the spawn to the map, or a negative number on failure. */
    double timeToFirstWindow (Display* display, const juce::StringArray& arguments)
    {
        auto appData = getScratchFolder().getChildFile ("appdata-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        appData.createDirectory();

        const auto root = DefaultRootWindow (display);
        // Map events for the root's direct children are requested before the child starts, so that
        // a fast start is not missed. XSync with True then throws away events still queued from
        // before this run.
        XSelectInput (display, root, SubstructureNotifyMask);
        XSync (display, True);

        const auto start = juce::Time::getHighResolutionTicks();
        const auto pid = spawn (arguments, appData);
        double seconds = -1.0;

        if (pid > 0)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 60000;

            while (seconds < 0 && juce::Time::getMillisecondCounter() < deadline)
            {
                // Events that Xlib has already read into its queue would not wake the select
                // below, so the queue is emptied first.
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);

                    if (event.type == MapNotify && getWindowPid (display, event.xmap.window) == (long) pid)
                    {
                        seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
                        break;
                    }
                }

                if (seconds < 0)
                {
                    fd_set fds;
                    FD_ZERO (&fds);
                    FD_SET (ConnectionNumber (display), &fds);
                    // Waits for data on the X connection for at most 20 ms, so the deadline is
                    // still checked when no event arrives.
                    timeval timeout { 0, 20000 };
                    select (ConnectionNumber (display) + 1, &fds, nullptr, nullptr, &timeout);
                }
            }

            // Not timed: the program shuts down as on Ctrl+C.
            ::kill (pid, SIGINT);

            // Gives the program up to 1500 x 20 ms = 30 s to exit. waitpid returns 0 while the
            // child runs and reaps it once it has ended, which stops the loop.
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

    void runStartup (benchmark::State& state, const juce::StringArray& arguments, const std::string& name)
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

        if (display == nullptr)
        {
            state.SkipWithError ("no X display: set DISPLAY (an Xvfb will do)");
            return;
        }

        double total = 0.0;
        int runs = 0;

        for (auto _ : state)
        {
            const auto seconds = timeToFirstWindow (display, arguments);

            if (seconds < 0)
            {
                state.SkipWithError ("no window appeared within 60 s");
                break;
            }

            // With UseManualTime this is the iteration's whole duration, so the shutdown and
            // folder clean-up in timeToFirstWindow are not counted.
            state.SetIterationTime (seconds);
            total += seconds;
            ++runs;
        }

        // Five runs that total 2.0 s store 0.4. If no run completed, nothing is stored under this
        // name.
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

    void BM_FervalineWithHundredTrackEdit (benchmark::State& state)
    {
        auto arguments = program();
        arguments.add (getHundredTrackEdit().getFullPathName());
        runStartup (state, arguments, "fervaline100");
    }
}

BENCHMARK (BM_PlainToolkitWindow)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FervalineNoSettings)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FervalineWithHundredTrackEdit)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    if (argc > 1 && juce::String (argv[1]) == "--plain-window")
    {
        // Has to be set before JUCE's main runs, which calls it to create the application object.
        juce::JUCEApplicationBase::createInstance = &createPlainWindowApp;
        return juce::JUCEApplicationBase::main (argc, (const char**) argv);
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Indexing creates a 0.0 entry if the plain benchmark was filtered out or failed, and then no
    // ratios are printed. Means of 0.45 s and 0.15 s print 3.00 (450 ms / 150 ms).
    if (auto plain = means()["plain"]; plain > 0.0)
        for (auto& [name, mean] : means())
            if (name != "plain")
                std::printf ("%s / plain toolkit window: %.2f (%.0f ms / %.0f ms)\n", name.c_str(), mean / plain,
                             mean * 1000.0, plain * 1000.0);

    getScratchFolder().deleteRecursively();
    return 0;
}
