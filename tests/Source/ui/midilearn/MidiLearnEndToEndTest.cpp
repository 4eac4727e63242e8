#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace
{
    // The frame's own colour (the scheme's MIDI-learn colour) at full strength: the tint that
    // learnable controls wear while learning is never this saturated.
    bool isFrameColour (const juce::String& pixel)
    {
        auto v = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        return v.size() == 3 && v[0].getIntValue() > 235 && v[1].getIntValue() < 110 && v[2].getIntValue() > 235;
    }

    /** Starts the program on the example Edit and switches MIDI learn on with its mode button,
        until the learn transport dims the clip lanes. The window, or empty after a failure. */
    juce::Rectangle<int> startLearning (fervaline_test::EndToEndRunner& run)
    {
        juce::File editFile;
        const auto window = fervaline_test::startOnTheExampleProject (run, editFile);

        if (window.isEmpty())
            return {};

        if (auto failure = fervaline_test::openTheExampleEdit (run, window); failure.isNotEmpty())
        {
            ADD_FAILURE() << failure;
            return {};
        }

        const auto lanePoint = window.getPosition() + juce::Point<int> (700, 500);
        const auto laneBefore = run.readPixel (lanePoint);

        if (! fervaline_test::pumpUntil ([&]
              {
                  run.clickAt (window.getPosition() + juce::Point<int> (1038, 780));
                  return fervaline_test::pumpUntil ([&] { return run.readPixel (lanePoint) != laneBefore; }, 3000);
              }, 20000))
        {
            ADD_FAILURE() << "MIDI learn does not come on";
            return {};
        }

        return window;
    }

    int countFramePixels (fervaline_test::EndToEndRunner& run, juce::Rectangle<int> screenArea)
    {
        int n = 0;

        for (auto& p : run.readPixels (screenArea))
            n += isFrameColour (p) ? 1 : 0;

        return n;
    }
}

//==============================================================================
// The main road of MIDI learn: the mode button switches it on, the learn transport covers the
// view, and the pointer resting on a learnable control (the play button) gets that control
// framed; on a control that learns nothing (auto lock) the frame goes.
TEST (MidiLearnEndToEnd, TheOverlayFramesTheLearnableButtonUnderThePointer)
{
    fervaline_test::EndToEndRunner::Options options;
    options.withWindowManager = true;     // the overlay shows only while the program is in front
    fervaline_test::EndToEndRunner run (options);

    const auto window = startLearning (run);
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    const auto playButton = at ({ 1101, 645 }), autoLock = at ({ 1038, 742 });
    const auto aroundPlay = juce::Rectangle<int> (1056, 625, 90, 40) + window.getPosition();

    run.moveMouseTo (playButton);
    const bool framed = fervaline_test::pumpUntil ([&] { return countFramePixels (run, aroundPlay) >= 20; }, 10000);
    run.takeScreenshot ("midi-learn-framed");
    ASSERT_TRUE (framed) << "no frame around the play button";

    run.moveMouseTo (autoLock);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countFramePixels (run, aroundPlay) < 5; }, 10000))
        << "the frame stays on a control that learns nothing";

    EXPECT_EQ (run.quit(), 0);
}

// A click on the framed selected-plug-in box opens its learn menu; the mouse moving onto the
// menu takes the frame away (the poll ran there) and leaves the menu open.
TEST (MidiLearnEndToEnd, TheLearnMenuStaysOpenWhenTheMouseMovesOntoIt)
{
    fervaline_test::EndToEndRunner::Options options;
    options.withWindowManager = true;
    fervaline_test::EndToEndRunner run (options);

    const auto window = startLearning (run);
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    const auto selectedPlugin = at ({ 980, 171 });
    const auto topLeftCorner = juce::Rectangle<int> (915, 140, 30, 25) + window.getPosition();

    run.moveMouseTo (selectedPlugin);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return countFramePixels (run, topLeftCorner) >= 10; }, 10000))
        << "the selected plug-in box is not framed";

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        run.clickAt (selectedPlugin);
        return fervaline_test::pumpUntil ([&] { return run.countOpenMenus() == 1; }, 3000);
    }, 15000)) << "no learn menu";

    // The menu opens by the pointer, on whichever side has room.
    juce::String found;
    run.xdotool ({ "search", "--onlyvisible", "--name", "^menu$" }, &found);
    const auto menu = run.waitForWindowGeometry (juce::StringArray::fromLines (found)[0].trim());
    ASSERT_FALSE (menu.isEmpty());
    run.moveMouseTo (menu.getCentre());
    const bool unframed = fervaline_test::pumpUntil ([&] { return countFramePixels (run, topLeftCorner) < 3; }, 10000);
    run.takeScreenshot ("midi-learn-menu");
    ASSERT_TRUE (unframed) << "the overlay stays while the mouse is on the menu";
    EXPECT_EQ (run.countOpenMenus(), 1) << "the menu closed";

    run.xdotool ({ "key", "Escape" });
    EXPECT_EQ (run.quit(), 0);
}
