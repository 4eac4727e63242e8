#include "../support/fervaline_HostedEditor.h"

#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

namespace fervaline_test
{

// The reverb's editor in the suite's host on a real X server: a 2 s sweep of the Size knob
// changes the pictures once it is let go, and closing the window while a render runs ends the
// program cleanly.
TEST (Spanhall8EndToEnd, ASizeSweepRedrawsThePicturesAndClosingDuringARenderEndsCleanly)
{
    EndToEndRunner program (HostedEditor::makeOptions ("#FSpanhall8", {}));

    if (auto started = program.start(); started.failed())
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            FERVALINE_SKIP_UNLESS_PROMISED (started.getErrorMessage());

        FAIL() << started.getErrorMessage();
    }

    const auto window = program.waitForWindow ("#FSpanhall8");
    ASSERT_TRUE (window.isNotEmpty()) << program.getProgramOutput();
    const auto area = program.waitForWindowGeometry (window);
    ASSERT_GE (area.getHeight(), 400);

    // The editor is 1000 x 400 at the bottom of the window; the pictures sit over the knobs.
    const juce::Point<int> content (area.getX(), area.getBottom() - 400);
    const juce::Rectangle<int> pictures (content.x + 100, content.y + 50, 800, 120);
    const auto sizeKnob = content + juce::Point<int> (596, 279);

    auto isDrawn = [&] (const juce::StringArray& pixels)
    {
        for (auto& p : pixels)
            if (p != pixels[0])
                return true;

        return false;
    };

    juce::StringArray before;
    ASSERT_TRUE (pumpUntil ([&] { before = program.readPixels (pictures); return isDrawn (before); }, 30000))
        << "the first render never showed";
    pumpFor (500);
    before = program.readPixels (pictures);
    program.takeScreenshot ("spanhall8-before-sweep");

    ASSERT_TRUE (program.moveMouseTo (sizeKnob));
    ASSERT_TRUE (program.xdotool ({ "mousedown", "1" }));

    for (int i = 1; i <= 80; ++i)
    {
        program.xdotool ({ "mousemove", juce::String (sizeKnob.x), juce::String (sizeKnob.y - i) });
        pumpFor (25);
    }

    ASSERT_TRUE (program.xdotool ({ "mouseup", "1" }));
    EXPECT_TRUE (pumpUntil ([&] { return program.readPixels (pictures) != before; }, 30000)) << "the pictures never changed";
    program.takeScreenshot ("spanhall8-after-sweep");
    EXPECT_TRUE (program.getProgramOutput().contains ("size=")) << program.getProgramOutput();

    // A small move starts a render; the window's close button goes at once.
    ASSERT_TRUE (program.moveMouseTo (sizeKnob));
    ASSERT_TRUE (program.xdotool ({ "mousedown", "1", "mousemove", juce::String (sizeKnob.x), juce::String (sizeKnob.y + 30), "mouseup", "1" }));
    pumpFor (30);
    ASSERT_TRUE (program.clickAt ({ area.getRight() - 17, area.getY() + 12 }));
    ASSERT_TRUE (pumpUntil ([&] { return ! program.isRunning(); }, 20000)) << program.getProgramOutput();
    EXPECT_EQ (program.quit(), 0) << program.getProgramOutput();
}

} // namespace fervaline_test
