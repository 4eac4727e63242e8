#include "../../Source/ui/support/EndToEndRunner.h"

#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

namespace fervaline_test
{

namespace
{
    /** The editor-kit helper on a display of its own, started in the mode; null when there is no
        display (skipped unless the run promised one). */
    std::unique_ptr<EndToEndRunner> startHelper (const juce::String& mode, juce::String& failure)
    {
        EndToEndRunner::Options options;
        options.program = getHelperProgram ("effect_editor_window");
        options.arguments = { mode };
        options.ownDisplay = true;
        options.withoutAudioServer = true;
        auto program = std::make_unique<EndToEndRunner> (options);

        if (auto started = program->start(); started.failed())
        {
            failure = started.getErrorMessage();
            return nullptr;
        }

        return program;
    }

    /** The last output line that starts with the word, without it. */
    juce::String lastLine (const EndToEndRunner& program, const juce::String& word)
    {
        auto lines = juce::StringArray::fromLines (program.getProgramOutput());

        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith (word + " "))
                return lines[i].fromFirstOccurrenceOf (" ", false, false);

        return {};
    }

    int countLines (const EndToEndRunner& program, const juce::String& line)
    {
        int n = 0;

        for (auto& l : juce::StringArray::fromLines (program.getProgramOutput()))
            n += l == line ? 1 : 0;

        return n;
    }

    /** "(r,g,b)" as a colour's brightness, 0 to 255. */
    int brightnessOf (const juce::String& pixel)
    {
        auto parts = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", "");
        return parts.size() == 3 ? (parts[0].getIntValue() + parts[1].getIntValue() + parts[2].getIntValue()) / 3 : -1;
    }
}

// A real X server, keyboard and clipboard: the read-out takes a typed value, copies its text to
// the desktop's clipboard, and going away while typing leaves no listener behind for the next click.
TEST (EditorKitEndToEnd, AReadoutTakesATypedValueAndGoesSafelyWhileTyping)
{
    juce::String failure;
    auto program = startHelper ("readout", failure);

    if (program == nullptr)
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            FERVALINE_SKIP_UNLESS_PROMISED (failure);

        FAIL() << failure;
    }

    const auto window = program->waitForWindow ("Readout check");
    ASSERT_TRUE (window.isNotEmpty()) << program->getProgramOutput();
    const auto area = program->waitForWindowGeometry (window);
    const auto other = program->waitForWindow ("Elsewhere");
    const auto otherArea = program->waitForWindowGeometry (other);
    ASSERT_FALSE (area.isEmpty());

    // The read-out sits at (20, 20, 120 x 24) of the content, below the window's own title bar.
    const auto content = juce::Point<int> (area.getX(), area.getBottom() - 64);
    const auto onReadout = content + juce::Point<int> (80, 32);

    ASSERT_TRUE (program->xdotool ({ "mousemove", juce::String (onReadout.x), juce::String (onReadout.y) }));
    ASSERT_TRUE (program->xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" }));
    pumpFor (300);
    ASSERT_TRUE (program->xdotool ({ "key", "--delay", "40", "minus", "6" }));   // "-6" would read as an option
    ASSERT_TRUE (program->xdotool ({ "key", "Return" }));
    ASSERT_TRUE (pumpUntil ([&] { return lastLine (*program, "value") == "-6"; }, 10000)) << program->getProgramOutput();

    // Copy: the whole text is selected when the box opens. (A pause first, so that this double
    // click is not taken for the third and fourth clicks of the first.)
    pumpFor (800);
    ASSERT_TRUE (program->xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" }));
    pumpFor (300);
    ASSERT_TRUE (program->xdotool ({ "key", "ctrl+c" }));
    pumpFor (300);
    int exitCode = -1;
    const auto clip = runProgram ({ "xclip", "-display", program->getDisplay(), "-selection", "clipboard", "-o" }, exitCode, 10000);
    EXPECT_EQ (clip.trim(), "-6.0") << "exit " << exitCode;
    program->takeScreenshot ("effect-readout-typing");

    // The window goes while the box is open (Ctrl+W, no click: a click elsewhere would commit
    // first); a click elsewhere then reaches nothing of it.
    ASSERT_TRUE (program->xdotool ({ "type", "--delay", "40", "9" }));
    ASSERT_TRUE (program->xdotool ({ "key", "ctrl+w" }));
    ASSERT_TRUE (pumpUntil ([&] { return program->getWindowGeometry (window).isEmpty(); }, 10000)) << program->getProgramOutput();
    EXPECT_EQ (lastLine (*program, "value"), "-6") << "closing drops the typing";

    const auto clicksBefore = countLines (*program, "clicked");
    ASSERT_TRUE (program->clickAt ({ otherArea.getRight() - 30, otherArea.getBottom() - 20 }));
    EXPECT_TRUE (pumpUntil ([&] { return countLines (*program, "clicked") > clicksBefore; }, 10000)) << program->getProgramOutput();
    EXPECT_TRUE (program->isRunning());
    EXPECT_EQ (program->quit(), 0);
}

// The title bar's menu switches the open editor to the light scheme at once, and a new editor of
// the processor opens light; the wrapper's corner drag to 900 x 500 is kept on reopening and
// through the saved state.
TEST (EditorKitEndToEnd, TheSchemeMenuAndTheResizedWrapperPersist)
{
    juce::String failure;
    auto program = startHelper ("editor", failure);

    if (program == nullptr)
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            FERVALINE_SKIP_UNLESS_PROMISED (failure);

        FAIL() << failure;
    }

    ASSERT_TRUE (program->waitForWindow ("Editor check").isNotEmpty()) << program->getProgramOutput();
    const auto other = program->waitForWindow ("Elsewhere");
    const auto otherArea = program->waitForWindowGeometry (other);
    ASSERT_TRUE (pumpUntil ([&] { return lastLine (*program, "editor").isNotEmpty(); }, 10000));

    auto editorBounds = [&program]
    {
        auto words = juce::StringArray::fromTokens (lastLine (*program, "editor"), " ", "");
        return std::make_pair (juce::Rectangle<int> (words[0].getIntValue(), words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue()),
                               words[4]);
    };

    auto [bounds, scheme] = editorBounds();
    EXPECT_EQ (scheme, "dark");
    const auto backgroundProbe = bounds.getPosition() + juce::Point<int> (bounds.getWidth() / 2, 200);
    const auto darkBrightness = brightnessOf (program->readPixel (backgroundProbe));
    EXPECT_LT (darkBrightness, 80);

    // Menu button (7, 8, 19 x 19 in the bar) -> Colour Scheme -> Light, by the menu's keys.
    ASSERT_TRUE (program->clickUntilMenuOpens ([&] { program->clickAt (bounds.getPosition() + juce::Point<int> (16, 17)); }));
    ASSERT_TRUE (program->xdotool ({ "key", "--delay", "150", "Down", "Right", "Return" }));
    ASSERT_TRUE (pumpUntil ([&] { return brightnessOf (program->readPixel (backgroundProbe)) > 150; }, 10000))
        << program->readPixel (backgroundProbe);
    program->takeScreenshot ("effect-editor-light");

    ASSERT_TRUE (program->clickAt ({ otherArea.getX() + 70, otherArea.getY() + otherArea.getHeight() - 160 }));   // "Reopen"
    ASSERT_TRUE (pumpUntil ([&] { return editorBounds().second == "light"; }, 10000)) << program->getProgramOutput();

    // The corner: the wrapper's bottom-right 15 pixels.
    bounds = editorBounds().first;
    const auto corner = bounds.getBottomRight() - juce::Point<int> (7, 7);
    ASSERT_TRUE (program->xdotool ({ "mousemove", juce::String (corner.x), juce::String (corner.y) }));
    ASSERT_TRUE (program->xdotool ({ "mousedown", "1" }));

    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE (program->xdotool ({ "mousemove", juce::String (corner.x + 50 * step), juce::String (corner.y + 50 * step) }));

    ASSERT_TRUE (program->xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (pumpUntil ([&] { return editorBounds().first.getWidth() == 900 && editorBounds().first.getHeight() == 500; }, 10000))
        << lastLine (*program, "editor");

    ASSERT_TRUE (program->clickAt ({ otherArea.getX() + 70, otherArea.getY() + otherArea.getHeight() - 160 }));   // "Reopen"
    pumpFor (500);
    EXPECT_EQ (editorBounds().first.getWidth(), 900);
    EXPECT_EQ (editorBounds().first.getHeight(), 500);

    ASSERT_TRUE (program->clickAt ({ otherArea.getX() + 70, otherArea.getY() + otherArea.getHeight() - 120 }));   // "Reload"
    pumpFor (500);
    EXPECT_EQ (editorBounds().first.getWidth(), 900) << program->getProgramOutput();
    EXPECT_EQ (editorBounds().first.getHeight(), 500);

    EXPECT_EQ (program->quit(), 0);
}

} // namespace fervaline_test
