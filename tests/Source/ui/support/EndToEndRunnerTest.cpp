#include "EndToEndRunner.h"
#include "support/fervaline_TestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
    /** The colours at a few points around the centre of an area of the image. */
    juce::Array<juce::Colour> coloursAroundCentre (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Array<juce::Colour> colours;
        const auto c = area.getCentre();

        for (auto offset : { juce::Point<int> (0, 0), { -100, -60 }, { 100, -60 }, { -100, 60 }, { 100, 60 } })
            colours.add (image.getPixelAt (c.x + offset.x, c.y + offset.y));

        return colours;
    }
}

//==============================================================================
TEST (EndToEndRunnerTest, TheProgramsWindowIsFoundAndShot)
{
    struct Case { const char* name; bool withWindowManager; };

    for (auto c : { Case { "the test script's display", false }, Case { "a display of its own with openbox", true } })
    {
        SCOPED_TRACE (c.name);
        fervaline_test::EndToEndRunner::Options options;
        options.withWindowManager = c.withWindowManager;
        fervaline_test::EndToEndRunner program (options);

        if (auto started = program.start(); started.failed())
        {
            if (! c.withWindowManager && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                FERVALINE_SKIP_UNLESS_PROMISED (started.getErrorMessage());

            FAIL() << started.getErrorMessage();
        }

        const auto window = program.waitForWindow ("Fervaline");
        ASSERT_TRUE (window.isNotEmpty()) << program.getProgramOutput();

        const auto area = program.waitForWindowGeometry (window);
        EXPECT_GT (area.getWidth(), 600);
        EXPECT_GT (area.getHeight(), 300);

        // The shot (taken again until the window has drawn) shows the window filled with its
        // background: one colour that is neither the empty screen's black nor a pattern.
        const auto name = juce::String ("main-window-") + (c.withWindowManager ? "openbox" : "plain");
        juce::Image image;

        auto drawn = fervaline_test::pumpUntil ([&]
        {
            image = juce::ImageFileFormat::loadFrom (program.takeScreenshot (name));

            if (! image.isValid() || ! image.getBounds().contains (area))
                return false;

            auto colours = coloursAroundCentre (image, area);
            return colours.getFirst() != juce::Colours::black
                && std::all_of (colours.begin(), colours.end(), [&] (auto x) { return x == colours.getFirst(); });
        }, 10000);

        EXPECT_TRUE (drawn);

        EXPECT_EQ (program.quit(), 0) << program.getProgramOutput();
        EXPECT_TRUE (program.readLog().contains ("Finished shutdown"));
    }
}

TEST (EndToEndRunnerTest, AMissingDisplayFailsTheStart)
{
    fervaline_test::EndToEndRunner::Options options;
    options.display = ":1999";
    fervaline_test::EndToEndRunner program (options);

    auto started = program.start();
    EXPECT_TRUE (started.failed());
    EXPECT_TRUE (started.getErrorMessage().contains ("no X display")) << started.getErrorMessage();
    EXPECT_TRUE (program.waitForWindow ("Fervaline", 100).isEmpty());
    EXPECT_FALSE (program.isRunning());
}

// A server of another run that is closing down at a number has taken its socket file away but
// still answers on its abstract socket, while its lock keeps an Xvfb started there from running.
// The runner saw that server answer and took the display for its own; a moment later it was gone
// ("no X display answers"). Here a server listens on the abstract socket only, as that one did,
// and the runner's Xvfb is a second late to start, as on a loaded machine.
TEST (EndToEndRunnerTest, AnOwnDisplayIsNeverAnotherServerAnsweringAtTheSameNumber)
{
    int number = 470;

    while (juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists()
            || juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists())
        ++number;

    const auto other = ":" + juce::String (number);
    std::vector<std::string> words { "Xvfb", other.toStdString(), "-nolisten", "tcp", "-nolisten", "unix" };
    std::vector<char*> argv;

    for (auto& w : words)
        argv.push_back (w.data());

    argv.push_back (nullptr);
    pid_t otherServer = -1;
    ASSERT_EQ (posix_spawnp (&otherServer, "Xvfb", nullptr, nullptr, argv.data(), environ), 0);

    const auto stopOtherServer = [otherServer]
    {
        ::kill (otherServer, SIGTERM);
        ::waitpid (otherServer, nullptr, 0);
    };

    int exitCode = -1;
    fervaline_test::pumpUntil ([&] { fervaline_test::runProgram ({ "xdpyinfo", "-display", other }, exitCode, 10000);
                                     return exitCode == 0; }, 20000);

    if (exitCode != 0)
    {
        stopOtherServer();
        FAIL() << "the other server never answered at " << other;
    }

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ASSERT_TRUE (folder.getFile().getChildFile ("Xvfb").replaceWithText ("#!/bin/sh\nsleep 1\nPATH='" + path + "' exec Xvfb \"$@\"\n", false, false, "\n"));
    ASSERT_TRUE (folder.getFile().getChildFile ("Xvfb").setExecutePermission (true));

    ::setenv ("PATH", (folder.getFile().getFullPathName() + ":" + path).toRawUTF8(), 1);
    ::setenv ("FERVALINE_OWN_DISPLAY", other.toRawUTF8(), 1);
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.program = juce::File ("/bin/sleep");
    options.arguments = { "30" };

    {
        fervaline_test::EndToEndRunner run (options);
        auto started = run.start();
        ::unsetenv ("FERVALINE_OWN_DISPLAY");
        ::setenv ("PATH", path.toRawUTF8(), 1);

        EXPECT_TRUE (started.wasOk()) << started.getErrorMessage();
        EXPECT_NE (run.getDisplay(), other);
        EXPECT_TRUE (run.getDisplay().isNotEmpty());
    }

    stopOtherServer();
}

// Runners that start at the same moment (tests side by side, several runs on one machine) each
// get a display of their own: two on one number would share a screen, and the second window
// manager there would not start.
TEST (EndToEndRunnerTest, RunnersStartingTogetherEachGetADisplayOfTheirOwn)
{
    constexpr int count = 4;
    std::vector<std::unique_ptr<fervaline_test::EndToEndRunner>> runners;

    for (int i = 0; i < count; ++i)
    {
        fervaline_test::EndToEndRunner::Options options;
        options.ownDisplay = true;
        options.program = juce::File ("/bin/sleep");
        options.arguments = { "600" };
        runners.push_back (std::make_unique<fervaline_test::EndToEndRunner> (options));
    }

    std::vector<juce::Result> results (count, juce::Result::ok());
    std::vector<std::thread> threads;

    for (int i = 0; i < count; ++i)
        threads.emplace_back ([&, i] { results[(size_t) i] = runners[(size_t) i]->start(); });

    for (auto& t : threads)
        t.join();

    juce::StringArray displays;

    for (int i = 0; i < count; ++i)
    {
        ASSERT_TRUE (results[(size_t) i].wasOk()) << results[(size_t) i].getErrorMessage();
        displays.addIfNotAlreadyThere (runners[(size_t) i]->getDisplay());
    }

    EXPECT_EQ (displays.size(), count) << displays.joinIntoString (" ");
}

// Two copies on one display: each runner finds its own program's window, even while the other's
// window is the only one there.
TEST (EndToEndRunnerTest, EachRunnerFindsItsOwnProgramsWindowOnASharedDisplay)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    fervaline_test::EndToEndRunner first, second;

    if (auto started = first.start(); started.failed())
        FAIL() << started.getErrorMessage();

    const auto firstWindow = first.waitForWindow ("Fervaline");
    ASSERT_TRUE (firstWindow.isNotEmpty()) << first.getProgramOutput();

    if (auto started = second.start(); started.failed())
        FAIL() << started.getErrorMessage();

    const auto secondWindow = second.waitForWindow ("Fervaline");
    ASSERT_TRUE (secondWindow.isNotEmpty()) << second.getProgramOutput();

    for (auto [runner, window] : { std::pair { &first, firstWindow }, std::pair { &second, secondWindow } })
    {
        juce::String pid;
        ASSERT_TRUE (runner->xdotool ({ "getwindowpid", window }, &pid));
        EXPECT_EQ (pid.trim().getIntValue(), runner->getProcessId()) << "window " << window;
    }

    EXPECT_EQ (second.quit(), 0) << second.getProgramOutput();
    EXPECT_EQ (first.quit(), 0) << first.getProgramOutput();
}

// The toolkit sets a window's bounds again at its first paint, over a size given from outside
// before it: a program that a loaded machine holds back between showing its window and painting
// it went back to its own size after the runner had reported the size given (the example
// project's tests then clicked into the wrong places). The program is stopped here from the
// moment its window shows until after the size has been given.
TEST (EndToEndRunnerTest, ASizeGivenBeforeTheWindowFirstPaintsStillHoldsAfterItPaints)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.withoutAudioServer = true;
    fervaline_test::EndToEndRunner program (options);

    if (auto started = program.start(); started.failed())
        FAIL() << started.getErrorMessage();

    const auto pid = program.getProcessId();
    std::atomic<bool> stopped { false };
    std::thread holder ([&]
    {
        for (int i = 0; i < 3000 && program.isRunning(); ++i)
        {
            juce::String found;

            if (program.xdotool ({ "search", "--onlyvisible", "--all", "--pid", juce::String (pid), "--name", "Fervaline" }, &found)
                  && found.trim().isNotEmpty())
            {
                ::kill (pid, SIGSTOP);
                stopped = true;
                break;
            }

            juce::Thread::sleep (1);
        }

        // Under the 3 s after which the toolkit drops an idle window's image: its next paint
        // would make a new one and set the bounds again, a way this test is not about.
        juce::Thread::sleep (1500);
        ::kill (pid, SIGCONT);
    });

    const auto window = program.waitForWindow ("Fervaline");
    juce::Rectangle<int> sized;

    if (window.isNotEmpty())
        sized = program.setWindowSize (window, 1000, 700);

    holder.join();
    ASSERT_TRUE (window.isNotEmpty()) << program.getProgramOutput();
    EXPECT_TRUE (stopped.load()) << "the program was not held back (the control did not happen)";
    ASSERT_EQ (sized.getWidth(), 1000);

    // Long past the first paint, the window keeps the size.
    fervaline_test::pumpFor (1500);
    const auto later = program.getWindowGeometry (window);
    EXPECT_EQ (later.getWidth(), 1000);
    EXPECT_EQ (later.getHeight(), 700);
    EXPECT_EQ (program.quit(), 0) << program.getProgramOutput();
}
