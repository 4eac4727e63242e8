#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace fervaline_test
{

//==============================================================================
/**
    Runs the real program on an X display for an end-to-end test: a scratch app-data folder of
    its own, optionally a display and a window manager (openbox) of its own first, then xdotool
    to find and drive its windows and ImageMagick's import to take screenshots into the scratch
    folder (never the repository). The display is the test script's Xvfb ($DISPLAY) unless the
    options name one or ask for one of the runner's own.

    A missing display, program or tool makes start() fail with the reason; the test reports it
    as a failure (FERVALINE_SKIP_UNLESS_PROMISED in a developer's own run), never as a pass.

    @code
    EndToEndRunner program;
    ASSERT_TRUE (program.start().wasOk());
    auto window = program.waitForWindow ("Fervaline");
    auto shot = program.takeScreenshot ("main-window");
    EXPECT_EQ (program.quit(), 0);
    @endcode

    The destructor quits the program (and the window manager) if the test did not. Set
    FERVALINE_SCREENSHOT_DIR to keep the screenshots after the run (they go there instead, and
    the program's log and output follow them when the runner ends).
    Any thread; one runner per test.
*/
class EndToEndRunner
{
public:
    struct Options
    {
        juce::StringArray arguments;            // the program's command line
        juce::File program;                     // empty: the program the build made; another
                                                // (a script that starts it): windows are found
                                                // by title alone
        juce::String display;                   // empty: $DISPLAY

        /** An Xvfb of the runner's own (on $FERVALINE_OWN_DISPLAY, else a free number from 300
            up, held by its lock file): the test script's display is shared by the tests that run side by side, so a
            test that needs the screen to itself (a window manager, whole-screen pixels) asks. */
        bool ownDisplay = false;

        /** openbox on the display before the program (implies ownDisplay: a display has room
            for one window manager). */
        bool withWindowManager = false;

        /** The size of the runner's own display (width x height). */
        juce::String ownDisplaySize { "1600x1200" };
        juce::StringPairArray environment;      // more variables for the program (name, value)

        /** False: the program finds its set-up wizard not yet done (a fresh profile); true marks
            it done first (markFirstRunSetupDone), so that the main window comes at once. */
        bool firstRunSetupDone = true;

        /** Empty: a folder of the runner's own. Another runner's, for a second copy over it. */
        juce::File appDataFolder;

        /** True: the program finds no JACK server. A test that stops the program (SIGSTOP) asks:
            a still client on the server that every test shares holds up that server's cycle and
            its answers to the other tests' programs, and once wedged it for good. */
        bool withoutAudioServer = false;
    };

    EndToEndRunner();
    explicit EndToEndRunner (Options);
    ~EndToEndRunner();

    /** The program the build made (build/Fervaline), or the one $FERVALINE_PROGRAM_UNDER_TEST
        names (an older build, for a control run). */
    static juce::File getProgramFile();

    //==============================================================================
    /** Checks the display, starts the window manager when asked, then the program. */
    juce::Result start();

    /** Waits for a visible window of the program whose title contains the text; its X window
        id, or empty when none appeared in time (or the program ended). */
    juce::String waitForWindow (const juce::String& title = "Fervaline", int timeoutMs = 30000);

    /** The X window id of a shown window whose whole title is the text (xdotool's name pattern
        anchored at both ends), asked once; empty when there is none. */
    juce::String findWindowTitled (const juce::String& title);

    /** The window's place on the screen, or an empty rectangle when it cannot be found. */
    juce::Rectangle<int> getWindowGeometry (const juce::String& windowId);

    /** The place of a window just found: a loaded server can leave it out of a query for a moment,
        so this asks again until it answers. Empty when it never did in the time. */
    juce::Rectangle<int> waitForWindowGeometry (const juce::String& windowId, int timeoutMs = 20000);

    /** Resizes the window about its centre and waits until it has that size: its new geometry, or an empty
        rectangle when it did not take it. Tests whose places are measured in a window of one
        size ask for that size (the program's default follows the screen). */
    juce::Rectangle<int> setWindowSize (const juce::String& windowId, int width, int height);

    /** Waits for the main window ("Fervaline") and sizes it (setWindowSize): its geometry, or
        an empty rectangle when it did not come or take the size. */
    juce::Rectangle<int> waitForSizedMainWindow (int width, int height);

    /** Moves the pointer to a screen point and, when asked, clicks the left button there. */
    bool moveMouseTo (juce::Point<int> screenPoint);
    bool clickAt (juce::Point<int> screenPoint);

    /** A screenshot of the whole screen as a PNG file "<name>.png" in the screenshot folder; a
        non-existent file when it failed. */
    juce::File takeScreenshot (const juce::String& name);

    /** Runs xdotool with the arguments on the display; true when it succeeded, with its output. */
    bool xdotool (const juce::StringArray& arguments, juce::String* output = nullptr);

    /** The pop-up menus open on the display (the toolkit names their windows "menu"; a submenu
        is one more). On a display of the test's own they are the program's. */
    int countOpenMenus();

    /** The program's shown windows, each as its title and its place on the screen. */
    juce::String describeProgramWindows();

    /** Gives the click (a gesture on a menu's button, row or cog) until one more menu shows,
        waiting long after each: on a loaded machine the menu can take seconds, and a second
        click while it comes takes it away again, or can pick the item under the pointer when the
        menu opens there. True once it shows. */
    bool clickUntilMenuOpens (const std::function<void()>& click, int waitPerClickMs = 15000, int timeoutMs = 45000);

    /** The colours of a screen rectangle as the X server shows them, one "(r,g,b)" a pixel, row
        by row; empty when they could not be read. */
    juce::StringArray readPixels (juce::Rectangle<int> area) const;

    /** The colour of one screen pixel, as "(r,g,b)"; empty when it could not be read. */
    juce::String readPixel (juce::Point<int> where) const;

    /** Asks the program to quit as Ctrl+C does and waits for it: its exit code, or -1 when it
        had to be killed after the time-out. */
    int quit (int timeoutMs = 30000);

    bool isRunning();
    int getProcessId() const noexcept;

    /** The app-data folder the program was given. */
    juce::File getAppDataFolder() const;

    /** What the program wrote to its standard output and error. */
    juce::String getProgramOutput() const;

    /** The program's log file text ("Fervaline7Log.txt" under its app-data folder), or empty. */
    juce::String readLog() const;

    /** The display used, as ":N". */
    juce::String getDisplay() const      { return display; }

private:
    //==============================================================================
    class Process;
    class FailureWatch;

    Options options;
    juce::String display;
    juce::File scratch, screenshotFolder;
    std::unique_ptr<Process> program, windowManager, displayServer;
    std::unique_ptr<FailureWatch> failureWatch;

    juce::String runTool (const juce::StringArray& arguments, int& exitCode, int timeoutMs = 20000) const;

    /** The program's shown windows that xdotool's name search finds for the pattern, each as
        its id and its title. */
    juce::StringPairArray findShownWindows (const juce::String& namePattern);

    bool displayAnswers();
    juce::Result startOwnDisplay();
    juce::Result startWindowManager();

    JUCE_DECLARE_NON_COPYABLE (EndToEndRunner)
};

} // namespace fervaline_test
