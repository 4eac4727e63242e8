#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/LanePixels.h"
#include "../support/ExampleProject.h"

namespace fervaline_test
{

namespace
{
    using fervaline_test::Rgb;
    using fervaline_test::parseRgb;

    /** The floating fader's position marker: the scheme's glow (cyan) over the dark panel. */
    bool hasGlowPixel (const juce::StringArray& pixels)
    {
        for (auto& p : pixels)
            if (auto c = parseRgb (p); c.g > c.r + 60 && c.b > c.r + 60)
                return true;

        return false;
    }

    juce::Point<int> readPointer (EndToEndRunner& run)
    {
        juce::String out;

        if (! run.xdotool ({ "getmouselocation", "--shell" }, &out))
            return { -1, -1 };

        auto lines = juce::StringArray::fromLines (out);
        return { lines[0].fromFirstOccurrenceOf ("=", false, false).getIntValue(),
                 lines[1].fromFirstOccurrenceOf ("=", false, false).getIntValue() };
    }
}

TEST (MasterFaderEndToEnd, PressingTheMasterFaderOpensTheFloatingFaderInsideTheWindowUntilTheRelease)
{
    EndToEndRunner::Options options;
    options.ownDisplay = true;
    EndToEndRunner run (options);
    juce::File editFile;
    const auto window = startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_EQ (openTheExampleEdit (run, window), "");

    // The master fader sits in the transport bar's bottom right corner of the 1200 x 800
    // window: a floating fader 300 pixels high cannot open with its marker under the press.
    const auto press = window.getPosition() + juce::Point<int> (1143, 765);
    const auto faderArea = juce::Rectangle<int> (1133, 740, 20, 45) + window.getPosition();
    const auto faderBefore = run.readPixels (faderArea);
    ASSERT_TRUE (run.moveMouseTo (press));
    ASSERT_TRUE (run.xdotool ({ "mousedown", "1" }));

    // The pointer is moved onto the marker, which is more than 20 pixels up, inside the window.
    juce::Point<int> pointer;
    ASSERT_TRUE (pumpUntil ([&] { pointer = readPointer (run); return pointer != press; }, 5000)) << "no pointer move";
    EXPECT_EQ (pointer.x, press.x);
    EXPECT_LT (pointer.y, press.y - 20);
    EXPECT_TRUE (window.contains (pointer));

    auto markerRow = [&] (juce::Point<int> at) { return run.readPixels ({ at.x - 24, at.y - 1, 26, 2 }); };
    EXPECT_TRUE (pumpUntil ([&] { return hasGlowPixel (markerRow (pointer)); }, 5000)) << "no floating fader at the pointer";
    run.takeScreenshot ("floating-master-fader");

    // A quarter of its track up, then the release: the floating fader goes, the fader moved.
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (pointer.x), juce::String (pointer.y - 29) }));
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (pointer.x), juce::String (pointer.y - 58) }));
    ASSERT_TRUE (run.xdotool ({ "mouseup", "1" }));
    const auto released = pointer - juce::Point<int> (0, 58);
    EXPECT_TRUE (pumpUntil ([&] { return ! hasGlowPixel (markerRow (released)) && ! hasGlowPixel (markerRow (pointer)); }, 5000))
        << "the floating fader stayed";
    EXPECT_TRUE (pumpUntil ([&] { return run.readPixels (faderArea) != faderBefore; }, 5000)) << "the master fader did not move";
    run.takeScreenshot ("after-release");

    EXPECT_EQ (run.quit(), 0);
}

} // namespace fervaline_test
