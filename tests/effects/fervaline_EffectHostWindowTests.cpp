/*
 * Drives the effect_host helper as a user would: it opens an effect's editor in a real window,
 * clicks, drags and types with xdotool, and reads pixels back from the screen. The screen shows
 * that a control reacted; the id=value lines the host prints show what the parameter became. Those
 * lines are complete only after quit, so each window test reads them last. Since the host runs in
 * its own process, reactions are awaited by polling with a time limit.
 */
#include "support/fervaline_TestSupport.h"
#include "Source/ui/support/EndToEndRunner.h"

#include <gtest/gtest.h>

namespace fervaline_test
{

namespace
{
    /** The host helper showing an effect's editor, the file looping through it on JACK, on a
        display of its own (windows of tests running beside it would cover it). */
    EndToEndRunner::Options hostWindow (const juce::String& effect, const juce::File& input)
    {
        // Nothing is started here. A test can still change the options before it builds the
        // runner, as the typing test does to add a window manager.
        EndToEndRunner::Options o;
        o.ownDisplay = true;
        o.program = getHelperProgram ("effect_host");
        o.arguments = { "--window", effect, "--input", input.getFullPathName() };
        return o;
    }

    /** The id=value lines the host printed (each change, then every parameter on exit: the last
        line of an id holds its final value). */
    juce::StringPairArray printedValues (const juce::String& output)
    {
        // Setting a key that exists replaces its value, which is how the last line of an id wins.
        // Lines with a space are skipped so that messages containing "=" are not taken for values.
        juce::StringPairArray values;

        for (auto& line : juce::StringArray::fromLines (output))
            if (line.containsChar ('=') && ! line.containsChar (' '))
                values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

        return values;
    }

    /** The pixels of a screen area that are the accent blue of an "on" button or a lit arc. */
    int countAccentPixels (const EndToEndRunner& host, juce::Rectangle<int> area)
    {
        int n = 0;

        for (auto& text : host.readPixels (area))
        {
            // A pixel arrives as text with three numbers in brackets; anything that does not split
            // into three is not counted.
            auto rgb = juce::StringArray::fromTokens (text.removeCharacters ("()"), ",", "");

            // High blue alone would also match white, so red must be low as well: (255, 255, 255)
            // fails on red and a dark background fails on blue. Green is not looked at.
            if (rgb.size() == 3 && rgb[2].getIntValue() > 150 && rgb[0].getIntValue() < 110)
                ++n;
        }

        return n;
    }

    /** Waits until the area's pixels differ from what they were. */
    bool waitForChange (const EndToEndRunner& host, juce::Rectangle<int> area, const juce::StringArray& before, int timeoutMs = 15000)
    {
        // The caller has to read the "before" pixels ahead of the action it waits for. Read
        // afterwards, they might already show the change and the wait would run out.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (host.readPixels (area) != before)
                return true;

            juce::Thread::sleep (50);
        }

        return false;
    }

    /** The brightest channel of a screen pixel. */
    int brightness (const EndToEndRunner& host, juce::Point<int> p)
    {
        auto rgb = juce::StringArray::fromTokens (host.readPixel (p).removeCharacters ("()"), ",", "");
        // An unreadable pixel gives -1, which is below any real brightness, so a loop waiting for
        // light goes on polling.
        return rgb.size() == 3 ? juce::jmax (rgb[0].getIntValue(), rgb[1].getIntValue(), rgb[2].getIntValue()) : -1;
    }
}

struct EffectHostWindowEndToEnd  : public ScratchAppDataTest {};

TEST_F (EffectHostWindowEndToEnd, ShowsTheEditorAndPrintsTheValuesOnExit)
{
    auto sweep = appDataFolder.getChildFile ("sweep.wav");
    ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point", sweep.getFullPathName(),
                           "synth", "2", "sine", "100-4000", "gain", "-6" }));

    EndToEndRunner host (hostWindow ("#FStereo Mono", sweep));
    const auto started = host.start();

    if (started.failed())
        FERVALINE_SKIP_UNLESS_PROMISED (started.getErrorMessage().toStdString());

    // An empty window id means that no window appeared in time; the host's own output is then
    // added to the message.
    const auto window = host.waitForWindow ("#FStereo Mono");
    ASSERT_TRUE (window.isNotEmpty()) << host.getProgramOutput();
    EXPECT_TRUE (host.takeScreenshot ("stereo-mono-window").existsAsFile());

    // The host prints its final values as it exits, so its output has to be read after quit.
    EXPECT_EQ (host.quit(), 0) << host.getProgramOutput();
    const auto values = printedValues (host.getProgramOutput());
    // Presence is checked first, because a missing id reads as an empty text, whose float value is
    // 0 and would pass the two checks below.
    EXPECT_TRUE (values.containsKey ("mode") && values.containsKey ("gain")) << host.getProgramOutput();
    EXPECT_EQ (values["mode"].getFloatValue(), 0.0f);
    EXPECT_EQ (values["gain"].getFloatValue(), 0.0f);
}

TEST_F (EffectHostWindowEndToEnd, StereoMonosButtonsKnobAndMetersWorkInTheRunningHost)
{
    auto sweep = appDataFolder.getChildFile ("sweep.wav");
    ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point", sweep.getFullPathName(),
                           "synth", "2", "sine", "100-4000", "gain", "-6" }));

    EndToEndRunner host (hostWindow ("#FStereo Mono", sweep));
    const auto started = host.start();

    if (started.failed())
        FERVALINE_SKIP_UNLESS_PROMISED (started.getErrorMessage().toStdString());

    const auto window = host.waitForWindow ("#FStereo Mono");
    ASSERT_TRUE (window.isNotEmpty()) << host.getProgramOutput();
    const auto geometry = host.waitForWindowGeometry (window);
    ASSERT_FALSE (geometry.isEmpty());

    // The editor fills the window below the window's own title bar.
    const juce::Point<int> editor (geometry.getX(), geometry.getBottom() - 206);
    // These areas are relative to the editor's top left corner, so the editor position is added
    // wherever the screen is read or clicked.
    const juce::Rectangle<int> rButton (434, 98, 46, 46), knob (122, 86, 70, 70);

    // The meters light up as the sweep (-6 dBFS) plays: low in the bar, not at its top.
    const auto lit = editor + juce::Point<int> (27, 180), top = editor + juce::Point<int> (27, 50);
    const auto end = juce::Time::getMillisecondCounter() + 15000;

    // The loop ends on light or after 15 seconds. The check after it decides which of the two it
    // was.
    while (brightness (host, lit) < 100 && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (50);

    EXPECT_GE (brightness (host, lit), 100) << "the input meter did not light";
    EXPECT_LT (brightness (host, top), 100) << "the meter is lit past the level";
    EXPECT_TRUE (host.takeScreenshot ("stereo-mono-meters").existsAsFile());

    // R: the button comes on.
    EXPECT_LT (countAccentPixels (host, rButton + editor), 10);
    ASSERT_TRUE (host.clickAt ((rButton + editor).getCentre()));
    const auto rEnd = juce::Time::getMillisecondCounter() + 15000;

    while (countAccentPixels (host, rButton + editor) < 10 && juce::Time::getMillisecondCounter() < rEnd)
        juce::Thread::sleep (50);

    EXPECT_GE (countAccentPixels (host, rButton + editor), 10) << "R did not come on";

    // The Gain knob dragged up: its arc moves.
    const auto knobBefore = host.readPixels (knob + editor);
    const auto from = (knob + editor).getCentre();
    host.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y), "mousedown", "1" });

    // Ten moves of 6 pixels make a drag of 60 pixels. The y value shrinks because the screen
    // counts downwards and the knob is to be turned up.
    for (int step = 1; step <= 10; ++step)
        host.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y - step * 6) });

    host.xdotool ({ "mouseup", "1" });
    EXPECT_TRUE (waitForChange (host, knob + editor, knobBefore)) << "the knob did not move";

    EXPECT_EQ (host.quit(), 0) << host.getProgramOutput();
    const auto values = printedValues (host.getProgramOutput());
    // Mode starts at 0, as the test above shows, so 2 can only come from the click on R. The gain
    // is checked just for its sign, since its exact value depends on how far the knob moves for
    // each pixel.
    EXPECT_EQ (values["mode"].getFloatValue(), 2.0f) << host.getProgramOutput();
    EXPECT_GT (values["gain"].getFloatValue(), 0.0f) << host.getProgramOutput();
}

TEST_F (EffectHostWindowEndToEnd, TypingMinusInfIntoMonoStereosReadoutSilencesIt)
{
    auto tone = appDataFolder.getChildFile ("tone.wav");
    ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "1", "-b", "32", "-e", "floating-point", tone.getFullPathName(),
                           "synth", "1", "sine", "440", "gain", "-12" }));

    // Typing needs the keyboard focus, which a window manager gives.
    auto options = hostWindow ("#FMono Stereo", tone);
    // Has to be set before the runner is built from these options.
    options.withWindowManager = true;
    EndToEndRunner host (options);
    const auto started = host.start();

    if (started.failed())
        FERVALINE_SKIP_UNLESS_PROMISED (started.getErrorMessage().toStdString());

    const auto window = host.waitForWindow ("#FMono Stereo");
    ASSERT_TRUE (window.isNotEmpty()) << host.getProgramOutput();
    const auto geometry = host.waitForWindowGeometry (window);
    ASSERT_FALSE (geometry.isEmpty());

    const juce::Point<int> editor (geometry.getX(), geometry.getBottom() - 206);
    const auto readout = juce::Rectangle<int> (243, 156, 100, 20) + editor;
    const auto before = host.readPixels (readout);

    // A double click opens the text editor in the read-out. The test stops if nothing changes, as
    // the keys would then have nowhere to go.
    host.xdotool ({ "mousemove", juce::String (readout.getCentreX()), juce::String (readout.getCentreY()), "click", "--repeat", "2", "1" });
    ASSERT_TRUE (waitForChange (host, readout, before)) << "no text editor opened";   // its text shows selected
    // A second picture is taken with the editor open. Compared with the first one, the wait after
    // Return would succeed at once, because the open editor already differs from it.
    const auto typing = host.readPixels (readout);
    // Selecting the whole text makes the typed value replace the old one instead of being added to
    // it.
    host.xdotool ({ "key", "ctrl+a" });
    host.xdotool ({ "type", "--", "-inf" });   // "--": the text starts with a dash
    host.xdotool ({ "key", "Return" });
    EXPECT_TRUE (waitForChange (host, readout, typing)) << "the read-out did not change";
    EXPECT_TRUE (host.takeScreenshot ("mono-stereo-minus-inf").existsAsFile());

    EXPECT_EQ (host.quit(), 0) << host.getProgramOutput();
    // The parameter has no real minus infinity here: the typed "-inf" ends as -100.
    EXPECT_EQ (printedValues (host.getProgramOutput())["gain"].getFloatValue(), -100.0f) << host.getProgramOutput();
}

TEST_F (EffectHostWindowEndToEnd, AMissingEffectOrFileEndsWithAnErrorLine)
{
    int exitCode = -1;
    // These runs should end before any window is used, so the helper is run directly and not
    // through EndToEndRunner.
    auto output = runProgram ({ getHelperProgram ("effect_host").getFullPathName(), "--window", "#FNothing" }, exitCode);
    EXPECT_EQ (exitCode, 2);
    EXPECT_TRUE (output.contains ("*** ERROR: ")) << output;

    output = runProgram ({ getHelperProgram ("effect_host").getFullPathName(), "--window", "#FStereo Mono", "--input",
                           appDataFolder.getChildFile ("none.wav").getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 2);

    // An option without its value is a usage error with code 1, unlike the missing file above,
    // which gives 2.
    output = runProgram ({ getHelperProgram ("effect_host").getFullPathName(), "--window", "#FStereo Mono", "--input" }, exitCode);
    EXPECT_EQ (exitCode, 1);
}

} // namespace fervaline_test
