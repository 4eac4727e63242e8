#include "support/EndToEndRunner.h"
#include "support/fervaline_TestSupport.h"

namespace fervaline_test
{

namespace
{
    /** The last "bubble ..." line of the program's output. */
    juce::String lastBubbleLine (const EndToEndRunner& program)
    {
        auto lines = juce::StringArray::fromLines (program.getProgramOutput());

        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith ("bubble"))
                return lines[i];

        return {};
    }
}

// A real X server and pointer: resting on a control with a help id shows its bubble after the
// delay, beside the control and inside the window; a click anywhere removes it.
TEST (PopupHelpWindowTest, ABubbleAppearsWhereThePointerRestsAndAClickRemovesIt)
{
    EndToEndRunner::Options options;
    options.program = getHelperProgram ("popup_help_window");
    options.ownDisplay = true;
    EndToEndRunner program (options);

    if (auto started = program.start(); started.failed())
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            FERVALINE_SKIP_UNLESS_PROMISED (started.getErrorMessage());

        FAIL() << started.getErrorMessage();
    }

    const auto window = program.waitForWindow ("Popup help check");
    ASSERT_TRUE (window.isNotEmpty()) << program.getProgramOutput();
    const auto area = program.waitForWindowGeometry (window);
    ASSERT_FALSE (area.isEmpty());

    // Away from the control: no bubble however long the pointer rests (the control case).
    ASSERT_TRUE (program.xdotool ({ "mousemove", juce::String (area.getX() + 20), juce::String (area.getY() + 400) }));
    ASSERT_TRUE (program.xdotool ({ "mousemove", juce::String (area.getX() + 30), juce::String (area.getY() + 410) }));
    pumpFor (400);  // nothing may happen: the short delay is 100 ms
    EXPECT_EQ (lastBubbleLine (program), "");

    // On the control (200, 150, 160 x 24 in the window).
    ASSERT_TRUE (program.xdotool ({ "mousemove", juce::String (area.getX() + 280), juce::String (area.getY() + 162) }));
    ASSERT_TRUE (pumpUntil ([&] { return lastBubbleLine (program).startsWith ("bubble shown"); }, 10000))
        << program.getProgramOutput();

    auto words = juce::StringArray::fromTokens (lastBubbleLine (program), " ", "");
    ASSERT_EQ (words.size(), 10) << lastBubbleLine (program);
    EXPECT_GE (words[3].getIntValue(), 100) << "shown before the delay";

    const juce::Rectangle<int> shown (words[6].getIntValue(), words[7].getIntValue(), words[8].getIntValue(), words[9].getIntValue());
    EXPECT_TRUE (area.contains (shown)) << shown.toString() << " outside " << area.toString();
    EXPECT_FALSE (shown.intersects (juce::Rectangle<int> (area.getX() + 200, area.getY() + 150, 160, 24))) << "covers the control";

    program.takeScreenshot ("popup-help-bubble");

    ASSERT_TRUE (program.xdotool ({ "click", "1" }));
    EXPECT_TRUE (pumpUntil ([&] { return lastBubbleLine (program) == "bubble gone"; }, 10000)) << program.getProgramOutput();

    program.quit();
}

} // namespace fervaline_test
