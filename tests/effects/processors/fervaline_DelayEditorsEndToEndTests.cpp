#include "../support/fervaline_HostedEditor.h"

namespace fervaline_test
{

namespace
{
    /** A 2 ms click every half second. */
    juce::File makeClicks (const juce::File& folder)
    {
        auto file = folder.getChildFile ("click.wav");
        runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point", file.getFullPathName(),
                  "synth", "0.002", "sine", "1000", "pad", "0", "0.498" });
        return file;
    }

    /** The runs of columns in which the picture strays more than a few pixels from the stripe's
        centre line (more than its own pixel): one per click or echo. */
    int countEvents (const juce::StringArray& pixels, juce::Rectangle<int> area, int centre)
    {
        auto isLit = [] (const juce::String& text)
        {
            auto rgb = juce::StringArray::fromTokens (text.removeCharacters ("()"), ",", "");
            return rgb.size() == 3 && juce::jmax (rgb[0].getIntValue(), rgb[1].getIntValue(), rgb[2].getIntValue()) > 120;
        };

        const int w = area.getWidth();
        int events = 0;
        bool inEvent = false;

        for (int x = 0; x < w; ++x)
        {
            bool strays = false;

            for (int y = 0; y < area.getHeight() && ! strays; ++y)
                strays = std::abs (y - centre) > 1 && isLit (pixels[y * w + x]);

            events += strays && ! inEvent ? 1 : 0;
            inEvent = strays;
        }

        return events;
    }
}

struct DelayEditorsEndToEnd  : public ScratchAppDataTest {};

//==============================================================================
// The Stereo Delay with clicks playing, synced (its default): the left delay knob dragged up
// picks another note and offset, and the waveform shows each click with its echoes.
TEST_F (DelayEditorsEndToEnd, TheSyncedLeftKnobPicksANoteAndTheWaveformShowsTheEchoes)
{
    auto clicks = makeClicks (appDataFolder);
    ASSERT_TRUE (clicks.existsAsFile());
    HostedEditor host ("#FStereo Delay", { "--input", clicks.getFullPathName() });
    ASSERT_TRUE (host.open ("#FStereo Delay")) << host.run.getProgramOutput();

    // The left delay knob's dial is centred at (155, 141) in the editor; up is longer.
    const auto from = host.at (155, 141);
    host.run.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y) });
    pumpFor (200);
    host.run.xdotool ({ "mousedown", "1" });

    for (int i = 1; i <= 6; ++i)
        host.run.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y - 10 * i) });

    host.run.xdotool ({ "mouseup", "1" });

    // From the sixteenth (125 ms) to about 400 ms: the quarter note, a little short.
    EXPECT_TRUE (host.printed ("ldelaynote=1")) << host.run.getProgramOutput().getLastCharacters (400);

    // The waveform's upper stripe (the left channel, its silence on row 525), inside the lines
    // drawn round the waveform: within its 0.92 s a click every 0.5 s shows at most twice; its
    // echoes make more.
    const juce::Rectangle<int> leftStripe (60, 502, 486, 46);
    const int centre = 525 - leftStripe.getY();
    EXPECT_TRUE (pumpUntil ([&] { return countEvents (host.pixels (leftStripe), leftStripe, centre) >= 3; }, 10000))
        << countEvents (host.pixels (leftStripe), leftStripe, centre) << " events";
    host.run.takeScreenshot ("stereo-delay-echoes");

    EXPECT_EQ (host.run.quit(), 0);
    const auto output = host.run.getProgramOutput();
    juce::String offset;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("ldelayoffset="))
            offset = line.fromFirstOccurrenceOf ("=", false, false);

    EXPECT_GT (offset.getFloatValue(), 0.5f) << output.getLastCharacters (400);
    EXPECT_LT (offset.getFloatValue(), 1.0f) << output.getLastCharacters (400);
}

} // namespace fervaline_test
