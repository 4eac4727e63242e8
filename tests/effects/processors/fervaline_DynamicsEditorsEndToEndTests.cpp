#include "../support/fervaline_HostedEditor.h"

namespace fervaline_test
{

namespace
{
    juce::File makeDrums (const juce::File& folder)
    {
        auto file = folder.getChildFile ("drums.wav");
        runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "16", file.getFullPathName(), "synth", "0.1", "whitenoise",
                  "fade", "0", "0.1", "0.09", "repeat", "19" });
        return file;
    }
}

struct DynamicsEditorsEndToEnd  : public ScratchAppDataTest {};

//==============================================================================
// The Compressor with a file playing: the threshold handle dragged up to -10 dB, the Sidechain
// switched on and off again, then Filter clicked: the bubble says why nothing changed.
TEST_F (DynamicsEditorsEndToEnd, TheCompressorsGraphDragsTheThresholdAndFilterExplainsItself)
{
    auto drums = makeDrums (appDataFolder);
    ASSERT_TRUE (drums.existsAsFile());
    HostedEditor host ("#FCompressor", { "--input", drums.getFullPathName() });
    ASSERT_TRUE (host.open ("#FCompressor")) << host.run.getProgramOutput();
    host.run.takeScreenshot ("compressor-1-opened");

    // The graph's area is (356, 47, 219, 162); -30 dB sits at its centre, -10 dB a sixth down.
    auto from = host.at (465, 128), to = host.at (500, 74);
    host.run.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y) });
    pumpFor (200);
    host.run.xdotool ({ "mousedown", "1" });

    for (int i = 1; i <= 6; ++i)
        host.run.xdotool ({ "mousemove", juce::String (from.x + (to.x - from.x) * i / 6), juce::String (from.y + (to.y - from.y) * i / 6) });

    host.run.xdotool ({ "mouseup", "1" });
    EXPECT_TRUE (host.printed ("threshold=-10")) << host.run.getProgramOutput().getLastCharacters (400);
    host.run.takeScreenshot ("compressor-2-threshold-dragged");

    ASSERT_TRUE (host.click (37, 211));   // Sidechain on
    EXPECT_TRUE (host.printed ("useSidechain=1"));
    ASSERT_TRUE (host.click (37, 211));   // and off
    EXPECT_TRUE (host.printed ("useSidechain=0"));

    // The bubble comes beside the button, for 2 s.
    const juce::Rectangle<int> besideFilter (420, 390, 140, 30);
    const auto before = host.pixels (besideFilter);
    ASSERT_TRUE (host.click (367, 405));   // Filter
    EXPECT_TRUE (pumpUntil ([&] { return host.pixels (besideFilter) != before; }, 1500)) << "no bubble";
    host.run.takeScreenshot ("compressor-3-filter-bubble");

    EXPECT_EQ (host.run.quit(), 0);
    EXPECT_TRUE (host.printed ("filterState=0"));
    EXPECT_TRUE (host.printed ("threshold=-10"));
}

// The Limiter: Softknee switches the knee off and on again; "-INF" typed into the Input Gain
// read-out gives the range's -20 dB.
TEST_F (DynamicsEditorsEndToEnd, TheLimitersSoftkneeAndATypedInputGain)
{
    HostedEditor host ("#FLimiter");
    ASSERT_TRUE (host.open ("#FLimiter")) << host.run.getProgramOutput();

    ASSERT_TRUE (host.click (650, 121));
    EXPECT_TRUE (host.printed ("softknee=0"));
    ASSERT_TRUE (host.click (650, 121));
    EXPECT_TRUE (host.printed ("softknee=5"));

    ASSERT_TRUE (host.click (50, 166, 2));
    pumpFor (500);
    host.run.xdotool ({ "type", "--delay", "50", "--", "-INF" });
    host.run.xdotool ({ "key", "Return" });
    EXPECT_TRUE (host.printed ("gain=-20")) << host.run.getProgramOutput().getLastCharacters (400);
    host.run.takeScreenshot ("limiter-typed-input-gain");

    EXPECT_EQ (host.run.quit(), 0);
}

// The Ducker: a click on Sidechain hides the sidechain meter and widens the graph at once.
TEST_F (DynamicsEditorsEndToEnd, TheDuckerLaysItselfOutAgainOnSidechain)
{
    HostedEditor host ("#FDucker");
    ASSERT_TRUE (host.open ("#FDucker")) << host.run.getProgramOutput();
    host.run.takeScreenshot ("ducker-1-sidechain-on");

    // The sidechain meter's column, which the graph takes once it is off.
    const juce::Rectangle<int> sidechainMeter (368, 60, 10, 120);
    const auto before = host.pixels (sidechainMeter);
    ASSERT_TRUE (host.click (55, 121));
    EXPECT_TRUE (host.printed ("sidechain=0"));
    EXPECT_TRUE (pumpUntil ([&] { return host.pixels (sidechainMeter) != before; }, 5000)) << "not laid out again";
    host.run.takeScreenshot ("ducker-2-sidechain-off");

    EXPECT_EQ (host.run.quit(), 0);
}

} // namespace fervaline_test
