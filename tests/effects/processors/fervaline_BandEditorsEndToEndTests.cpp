#include "../support/fervaline_HostedEditor.h"

namespace fervaline_test
{

namespace
{
    juce::File makeNoise (const juce::File& folder)
    {
        auto file = folder.getChildFile ("noise.wav");
        runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "16", file.getFullPathName(), "synth", "2", "pinknoise", "vol", "0.3" });
        return file;
    }

    bool drag (HostedEditor& host, juce::Point<int> from, juce::Point<int> to)
    {
        auto a = host.at (from.x, from.y), b = host.at (to.x, to.y);
        host.run.xdotool ({ "mousemove", juce::String (a.x), juce::String (a.y) });
        pumpFor (200);
        host.run.xdotool ({ "mousedown", "1" });

        for (int i = 1; i <= 8; ++i)
            host.run.xdotool ({ "mousemove", juce::String (a.x + (b.x - a.x) * i / 8), juce::String (a.y + (b.y - a.y) * i / 8) });

        pumpFor (100);
        return host.run.xdotool ({ "mouseup", "1" });
    }
}

struct BandEditorsEndToEnd  : public ScratchAppDataTest {};

//==============================================================================
// The Equaliser with noise playing: a click on the flat summed curve adds band 1 there, its
// handle dragged up raises its gain, a double click solos it, and the corner drag makes the
// editor 1200 x 800, which the state keeps for the next opening.
TEST_F (BandEditorsEndToEnd, TheEqualiserAddsDragsAndSolosABandAndGrows)
{
    auto noise = makeNoise (appDataFolder);
    HostedEditor host ("#FEqualiser", { "--input", noise.getFullPathName() });
    ASSERT_TRUE (host.open ("#FEqualiser")) << host.run.getProgramOutput();
    EXPECT_EQ (host.editor.getWidth(), 700);
    EXPECT_EQ (host.editor.getHeight(), 300);
    host.run.takeScreenshot ("equaliser-1-opened");

    // The display is (63, 36, 574, 264); 0 dB at its middle height, 168.
    ASSERT_TRUE (host.click (350, 168));
    EXPECT_TRUE (host.printed ("band1State=1")) << host.run.getProgramOutput().getLastCharacters (400);
    host.run.takeScreenshot ("equaliser-2-band-added");

    drag (host, { 350, 168 }, { 350, 110 });
    EXPECT_TRUE (pumpUntil ([&] { return host.lastPrinted ("band1Gain") > 6.0f; }, 5000)) << host.lastPrinted ("band1Gain");
    const auto gainAfterDrag = host.lastPrinted ("band1Gain");
    host.run.takeScreenshot ("equaliser-3-gain-raised");

    // The handle now sits higher: the gain's dB over 30 dB of half the display.
    const auto handleY = 168 - (int) std::round (gainAfterDrag / 30.0f * 132.0f);
    pumpFor (400);   // no double click with the drag's last press
    ASSERT_TRUE (host.click (350, handleY, 2));
    EXPECT_TRUE (host.printed ("soloBand=0")) << host.run.getProgramOutput().getLastCharacters (400);
    host.run.takeScreenshot ("equaliser-4-soloed");

    drag (host, { 693, 293 }, { 1193, 793 });
    EXPECT_TRUE (pumpUntil ([&] { return host.run.readPixel (host.at (1150, 700)) != host.run.readPixel (host.at (1250, 700)); }, 5000));
    host.run.takeScreenshot ("equaliser-5-grown");

    EXPECT_EQ (host.run.quit(), 0);
    EXPECT_TRUE (host.printed ("soloBand=0"));
}

// The Crossover: a click on band 3's handle makes it the analysed band; its menu's third slope
// sets order 6.
TEST_F (BandEditorsEndToEnd, TheCrossoverSelectsBandThreeAndSetsItsSlope)
{
    auto noise = makeNoise (appDataFolder);
    HostedEditor host ("#FCrossover", { "--input", noise.getFullPathName() });
    ASSERT_TRUE (host.open ("#FCrossover")) << host.run.getProgramOutput();
    EXPECT_EQ (host.editor.getWidth(), 1000);
    host.run.takeScreenshot ("crossover-1-opened");

    // The display is (63, 36, 874, 564): 5 kHz at 63 + 874 * log (250) / log (1000), 0 dB at 318.
    const auto x = 63 + (int) std::round (874.0 * std::log (250.0) / std::log (1000.0));
    ASSERT_TRUE (host.click (x, 318));
    pumpFor (500);
    host.run.takeScreenshot ("crossover-2-band-3-selected");

    auto p = host.at (x, 318);
    host.run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "click", "3" });
    pumpFor (600);
    host.run.takeScreenshot ("crossover-3-menu");

    // Disable, Slope: into the submenu, its first entry, then two down to 36dB/Octave.
    for (auto* key : { "Down", "Down", "Right" })
    {
        host.run.xdotool ({ "key", key });
        pumpFor (150);
    }

    host.run.takeScreenshot ("crossover-4-slopes");

    for (auto* key : { "Down", "Down", "Return" })
    {
        host.run.xdotool ({ "key", key });
        pumpFor (150);
    }

    EXPECT_TRUE (host.printed ("band3Slope=6")) << host.run.getProgramOutput().getLastCharacters (400);
    host.run.takeScreenshot ("crossover-5-slope-set");

    EXPECT_EQ (host.run.quit(), 0);
    EXPECT_TRUE (host.printed ("analysedBand=2")) << host.run.getProgramOutput().getLastCharacters (400);
    EXPECT_TRUE (host.printed ("band3Slope=6"));
}

} // namespace fervaline_test
