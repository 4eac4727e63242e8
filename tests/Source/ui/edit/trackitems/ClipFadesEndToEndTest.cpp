#include "support/fervaline_TestSupport.h"
#include "../../support/EndToEndRunner.h"
#include "../../support/ExampleProject.h"
#include "../../support/LanePixels.h"

namespace
{
    using namespace fervaline_test;

    /** The "fadeIn" of the example Edit's first clip in the saved file, or -1. */
    double savedFadeInOfFirstClip (const juce::File& editFile)
    {
        if (auto xml = juce::parseXML (editFile))
            if (auto* track = xml->getChildByName ("TRACK"))
                if (auto* clip = track->getChildByName ("CLIP"))
                    return clip->getDoubleAttribute ("fadeIn", 0.0);

        return -1.0;
    }
}

//==============================================================================
// The main road of a fade: a click selects the example Edit's first clip, whose strip then shows
// (its track made tall) its white fade-in handle at its left under the bar; a drag of the handle to the right, saved,
// gives the clip a fade-in (none before: the control), and Ctrl+Z takes it back in one step.
TEST (ClipFadesEndToEnd, DraggingTheFadeInHandleOfASelectedClipGivesItAFadeThatUndoTakesBack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);
    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, makeFirstTrackTall);
    ASSERT_FALSE (window.isEmpty()) << "the program did not start";
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;
    ASSERT_EQ (savedFadeInOfFirstClip (editFile), 0.0);

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto xdoAt = [&] (const char* what, juce::Point<int> p, juce::StringArray more = {})
    {
        auto q = at (p);
        juce::StringArray args { "mousemove", juce::String (q.x), juce::String (q.y) };
        args.add (what);
        args.addArray (more);
        return run.xdotool (args);
    };
    auto read = [&] (juce::Rectangle<int> r) { return run.readPixels (r + window.getPosition()); };

    const auto clip = findFirstClip (run, window);
    ASSERT_FALSE (clip.isEmpty()) << "no clip shows in the lanes" << run.takeScreenshot ("clip-fades-0-no-clip").getFullPathName();

    // Selected, the strip shows its bar (18 pixels) and, just below it at the clip's start (no
    // fade yet), the 8-pixel handle: white pixels there.
    const juce::Rectangle<int> handleArea (clip.getX() - 2, clip.getY() + 18, 14, 12);
    juce::Point<int> handle;

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        xdoAt ("click", { clip.getCentreX(), clip.getBottom() - 6 }, { "1" });

        return fervaline_test::pumpUntil ([&]
        {
            auto pixels = read (handleArea);

            for (int i = 0; i < pixels.size(); ++i)
                if (isWhitePixel (parseRgb (pixels[i])))
                {
                    handle = { handleArea.getX() + i % handleArea.getWidth() + 3, handleArea.getY() + i / handleArea.getWidth() + 3 };
                    return true;
                }

            return false;
        }, 3000);
    }, 20000)) << "no fade handle shows on the selected clip";
    run.takeScreenshot ("clip-fades-1-selected");

    xdoAt ("mousedown", handle, { "1" });

    for (int i = 1; i <= 6; ++i)
        xdoAt ("mousemove", handle.translated (i * 8, 0));

    xdoAt ("mouseup", handle.translated (48, 0), { "1" });
    run.takeScreenshot ("clip-fades-2-dragged");

    auto saveUntil = [&] (std::function<bool (double)> holds)
    {
        return fervaline_test::pumpUntil ([&]
        {
            run.xdotool ({ "key", "ctrl+s" });
            return fervaline_test::pumpUntil ([&] { return holds (savedFadeInOfFirstClip (editFile)); }, 4000);
        }, 30000);
    };

    EXPECT_TRUE (saveUntil ([] (double f) { return f > 0.05; })) << "saved fade-in " << savedFadeInOfFirstClip (editFile);

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    EXPECT_TRUE (saveUntil ([] (double f) { return f == 0.0; })) << "after undo " << savedFadeInOfFirstClip (editFile);
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}
