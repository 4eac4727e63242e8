#include "../support/fervaline_HostedEditor.h"

#include "support/fervaline_TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace fervaline_test
{

namespace
{
    /** Half a second of stereo silence with one loud click at its start: looped, a click every
        0.5 s. */
    juce::File writeClickFile (const juce::File& folder)
    {
        auto file = folder.getChildFile ("click.wav");
        file.deleteFile();
        juce::AudioBuffer<float> b (2, 24000);
        b.clear();

        for (int i = 0; i < 48; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, i % 2 == 0 ? 0.9f : -0.9f);

        std::unique_ptr<juce::OutputStream> out (file.createOutputStream());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 48000.0, 2, 16, {}, 0));

        if (writer == nullptr)
            return {};

        out.release();
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        return file;
    }

    /** The last printed value of a parameter ("id=value"), or NaN when it was never printed. */
    float lastValue (const EndToEndRunner& program, const juce::String& id)
    {
        auto lines = juce::StringArray::fromLines (program.getProgramOutput());

        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith (id + "="))
                return lines[i].fromFirstOccurrenceOf ("=", false, false).getFloatValue();

        return std::numeric_limits<float>::quiet_NaN();
    }

    /** How many pixels of a screen row differ from the same pixels before, away from a column. */
    int countChangedAwayFrom (const juce::StringArray& before, const juce::StringArray& after, int columnOffset)
    {
        int n = 0;

        for (int i = 0; i < juce::jmin (before.size(), after.size()); ++i)
            if (std::abs (i - columnOffset) > 12 && before[i] != after[i])
                ++n;

        return n;
    }

    void keepScreenshot (const juce::File& shot)
    {
        // Beside the other programs in the build folder, for a look after the run.
        const auto folder = getHelperProgram ("effect_host").getParentDirectory().getParentDirectory().getChildFile ("screenshots");
        folder.createDirectory();

        if (shot.existsAsFile())
            shot.copyFileTo (folder.getChildFile (shot.getFileName()));
    }
}

// The real window under X: a double-click on the time line switches tap 1 on and its echoes of
// the looping click appear in the waveform (the dry signal is off, so nothing else does); a drag
// of its handle sets its delay; a double-click on the handle switches it off.
TEST (EchoAtelierEndToEnd, ATapIsAddedDraggedAndRemovedOnTheTimeLine)
{
    const auto folder = juce::File::createTempFile ("echo-e2e");
    folder.createDirectory();
    const auto click = writeClickFile (folder);
    ASSERT_TRUE (click.existsAsFile());

    EndToEndRunner program (HostedEditor::makeOptions ("#FEcho Atelier", { "--input", click.getFullPathName(), "dry=0", "wet=100" }));

    if (auto started = program.start(); started.failed())
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            FERVALINE_SKIP_UNLESS_PROMISED (started.getErrorMessage());

        FAIL() << started.getErrorMessage();
    }

    const auto window = program.waitForWindow ("#FEcho Atelier");
    ASSERT_TRUE (window.isNotEmpty()) << program.getProgramOutput();
    const auto area = program.waitForWindowGeometry (window);
    ASSERT_FALSE (area.isEmpty());

    // The editor (1000 x 650) fills the window below its title bar. Its tap area is
    // (156, 44, 688 x 548); the fresh view shows 0 .. 2 s over a time line five times as wide.
    const auto editor = juce::Point<int> (area.getX(), area.getBottom() - 650);
    const int lineWidth = 688 * 5, itemWidth = 16;
    auto timeToX = [&] (double seconds) { return editor.x + 156 + juce::roundToInt ((lineWidth - itemWidth) * seconds / 10.0 + itemWidth / 2); };
    const auto handleY = editor.y + 44 + 548 - 10;
    const auto waveformRow = juce::Rectangle<int> (editor.x + 160, editor.y + 150, 680, 1);

    // Silent without taps: the row stays as it was (the control for the echoes below).
    pumpFor (500);
    const auto silent = program.readPixels (waveformRow);
    ASSERT_FALSE (silent.isEmpty());
    pumpFor (700);
    EXPECT_EQ (countChangedAwayFrom (silent, program.readPixels (waveformRow), -100), 0);

    // Double-click at 0.25 s: tap 1 comes on there.
    const auto tapX = timeToX (0.25);
    ASSERT_TRUE (program.xdotool ({ "mousemove", juce::String (tapX), juce::String (editor.y + 300) }));
    ASSERT_TRUE (program.xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" }));
    ASSERT_TRUE (pumpUntil ([&] { return lastValue (program, "Tap1tapEnable") == 1.0f; }, 10000)) << program.getProgramOutput();
    EXPECT_NEAR (lastValue (program, "Tap1delayMS"), 250.0f, 4.0f);

    ASSERT_TRUE (pumpUntil ([&] { return countChangedAwayFrom (silent, program.readPixels (waveformRow), tapX - waveformRow.getX()) > 0; }, 10000))
        << "the echoes of the click show in the waveform";
    keepScreenshot (program.takeScreenshot ("echo-atelier-tap-added"));

    // Drag its handle 150 px to the right: the delay follows the pointer.
    pumpFor (800);   // not the third click of the double-click
    ASSERT_TRUE (program.xdotool ({ "mousemove", juce::String (tapX), juce::String (handleY) }));
    ASSERT_TRUE (program.xdotool ({ "mousedown", "1" }));

    for (int step = 1; step <= 5; ++step)
        ASSERT_TRUE (program.xdotool ({ "mousemove", juce::String (tapX + 30 * step), juce::String (handleY) }));

    ASSERT_TRUE (program.xdotool ({ "mouseup", "1" }));
    const auto expectedMs = (float) ((tapX + 150 - editor.x - 156 - itemWidth / 2) * 10000.0 / (lineWidth - itemWidth));
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (lastValue (program, "Tap1delayMS") - expectedMs) < 4.0f; }, 10000))
        << lastValue (program, "Tap1delayMS") << " ms, not " << expectedMs;
    keepScreenshot (program.takeScreenshot ("echo-atelier-tap-dragged"));

    // A double-click on the handle where it is now switches the tap off.
    pumpFor (800);
    ASSERT_TRUE (program.xdotool ({ "mousemove", juce::String (tapX + 150), juce::String (handleY) }));
    ASSERT_TRUE (program.xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" }));
    ASSERT_TRUE (pumpUntil ([&] { return lastValue (program, "Tap1tapEnable") == 0.0f; }, 10000)) << program.getProgramOutput();
    keepScreenshot (program.takeScreenshot ("echo-atelier-tap-removed"));

    EXPECT_EQ (program.quit(), 0);

    // The final print holds every parameter: the delay stayed where the drag left it.
    EXPECT_NEAR (lastValue (program, "Tap1delayMS"), expectedMs, 4.0f);
    folder.deleteRecursively();
}

} // namespace fervaline_test
