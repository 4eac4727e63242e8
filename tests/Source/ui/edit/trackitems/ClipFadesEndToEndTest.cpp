#include "support/fervaline_TestSupport.h"
#include "../../support/EndToEndRunner.h"
#include "../../support/ExampleProject.h"

namespace
{
    struct Rgb { int r = 0, g = 0, b = 0; };

    Rgb parse (const juce::String& p)
    {
        auto v = juce::StringArray::fromTokens (p.removeCharacters ("()"), ",", {});
        return v.size() == 3 ? Rgb { v[0].getIntValue(), v[1].getIntValue(), v[2].getIntValue() } : Rgb {};
    }

    // The example's clips are warm blocks on cool lanes; a fade handle is white.
    bool isClip (Rgb c)     { return c.r > c.b + 40; }
    bool isWhite (Rgb c)    { return c.r > 235 && c.g > 235 && c.b > 235; }

    /** The first run of passing pixels at least minLength long: [start, end), or (-1, -1). */
    std::pair<int, int> firstRun (const juce::StringArray& pixels, int first, bool (*test) (Rgb), int minLength)
    {
        int start = -1;

        for (int i = 0; i <= pixels.size(); ++i)
        {
            const bool passes = i < pixels.size() && test (parse (pixels[i]));

            if (passes && start < 0)
                start = i;
            else if (! passes && start >= 0)
            {
                if (i - start >= minLength)
                    return { first + start, first + i };

                start = -1;
            }
        }

        return { -1, -1 };
    }

    /** The first track made tall enough for its clips to be strips of their own. */
    bool makeFirstTrackTall (const juce::File& editFile)
    {
        auto text = editFile.loadFileAsString();
        return text.contains ("<TRACK ") && editFile.replaceWithText (text.replaceFirstOccurrenceOf ("<TRACK ", "<TRACK height=\"70\" "));
    }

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

    // The first clip of the first row: the lanes lie right of the headers, the rows below the ruler.
    constexpr int lanesLeft = 430, lanesRight = 1090;
    juce::Rectangle<int> clip;

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        for (int y = 80; y < 200 && clip.isEmpty(); y += 4)
        {
            auto [x0, x1] = firstRun (read ({ lanesLeft, y, lanesRight - lanesLeft, 1 }), lanesLeft, isClip, 30);

            if (x0 >= 0)
            {
                auto [y0, y1] = firstRun (read ({ (x0 + x1) / 2, 60, 1, 200 }), 60, isClip, 20);

                if (y0 >= 0)
                    clip = { x0, y0, x1 - x0, y1 - y0 };
            }
        }

        return ! clip.isEmpty();
    }, 20000)) << "no clip shows in the lanes" << run.takeScreenshot ("clip-fades-0-no-clip").getFullPathName();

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
                if (isWhite (parse (pixels[i])))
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
