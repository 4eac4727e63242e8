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

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    const auto learnButton = juce::Point<int> (1038, 780), playButton = juce::Point<int> (1101, 645),
               autoLock = juce::Point<int> (1038, 742);
    const juce::Rectangle<int> aroundPlay (1056, 625, 90, 40);
    auto framePixels = [&]
    {
        int n = 0;

        for (auto& p : run.readPixels (aroundPlay + window.getPosition()))
            n += isFrameColour (p) ? 1 : 0;

        return n;
    };

    // The control: the pointer on the play button while not learning frames nothing.
    run.moveMouseTo (at (playButton));
    EXPECT_LT (framePixels(), 5);

    // The learn transport's status line says "Listening..." in the view: its dimmed panel
    // darkens the clip lanes.
    const auto lanePoint = at ({ 700, 500 });
    const auto laneBefore = run.readPixel (lanePoint);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        run.clickAt (at (learnButton));
        return fervaline_test::pumpUntil ([&] { return run.readPixel (lanePoint) != laneBefore; }, 3000);
    }, 20000)) << "MIDI learn does not come on";

    run.moveMouseTo (at (playButton));
    const bool framed = fervaline_test::pumpUntil ([&] { return framePixels() >= 20; }, 10000);
    run.takeScreenshot ("midi-learn-framed");
    ASSERT_TRUE (framed) << "no frame around the play button";

    run.moveMouseTo (at (autoLock));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return framePixels() < 5; }, 10000)) << "the frame stays";

    EXPECT_EQ (run.quit(), 0);
}
