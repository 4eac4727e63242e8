/*
 * Feeds known samples and settings to the analysis displays and compares what comes out with
 * figures worked out by hand or by numpy. Blocks go in through pushSamples, and a generator hands
 * each full frame to its listeners before that call returns, so the log can be read on the next
 * line. A scope needs one more step: rebuildPath turns the latest frame and the time of the fake
 * clock into a path, which the tests measure point by point. The grid is judged by its labels and
 * line rectangles, the thumbnail by single pixels of a painted picture.
 */
#include "../../Source/ui/PixelProbe.h"

#include "effects/support/fervaline_FakeSuiteServices.h"
#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

#include <effects/dsp/fervaline_BufferGenerator.h>
#include <effects/editor/fervaline_FrequencyGainGrid.h>
#include <effects/editor/fervaline_LiveAudioThumbnail.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/editor/fervaline_ScopeContainer.h>
#include <effects/editor/fervaline_Spectroscope.h>

#include <cmath>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    constexpr int frame = BufferGenerator::frameSize;

    // Copies the magnitudes it is given, so that a test can read them after pushSamples has
    // returned. The count tells a missing or doubled frame from a wrong one.
    struct SpectrumLog  : public BufferGenerator::Listener
    {
        void spectrumReady (const float* m, int n, double rate) override
        {
            last.assign (m, m + n);
            lastRate = rate;
            ++count;
        }

        std::vector<float> last;
        double lastRate = 0.0;
        int count = 0;
    };

    /** A sine right on bin k of a frame, so that it has no leakage. */
    std::vector<float> binSine (int k, float amplitude, int length = frame)
    {
        std::vector<float> s ((size_t) length);

        // twoPi stands first in the product, so all of it runs in double and k * i / frame is
        // never an integer division. For k = 100 the frame holds exactly 100 cycles.
        for (int i = 0; i < length; ++i)
            s[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * k * i / frame);

        return s;
    }

    /** numpy's |rfft| of the frame, bins 0 to 1023; empty when the oracle failed. */
    std::vector<double> numpyMagnitudes (const std::vector<float>& samples)
    {
        // The samples travel as raw floats in the machine's own byte order, with no header. The
        // temporary file is deleted when this object goes out of scope, after the script has run.
        juce::TemporaryFile file (".f32");
        file.getFile().replaceWithData (samples.data(), samples.size() * sizeof (float));
        // Starts as a failure, so that only an exit code of 0 written by runProgram counts as
        // success.
        int exitCode = -1;
        auto output = runProgram ({ "/usr/bin/python3",
                                    getTestSourceFolder().getChildFile ("effects/oracles/rfft_magnitudes.py").getFullPathName(),
                                    file.getFile().getFullPathName() }, exitCode);
        std::vector<double> result;

        if (exitCode != 0)
        {
            // ADD_FAILURE rather than an ASSERT, because googletest's fatal assertions need a
            // function that returns void. The empty result then stops the caller at its size
            // check.
            ADD_FAILURE() << "the oracle failed (is python3-numpy installed?): " << output;
            return result;
        }

        // An empty line would read as 0.0 and push the count past 1024, hence the trim before the
        // split.
        for (auto& line : juce::StringArray::fromLines (output.trim()))
            result.push_back (line.getDoubleValue());

        return result;
    }

    /** The path's y at the point nearest to x. */
    float pathYAt (const juce::Path& path, float x)
    {
        // Of two points equally near the first one wins, as the comparison is strict. An empty
        // path gives -1.
        juce::Path::Iterator it (path);
        float bestY = -1.0f, bestDistance = 1.0e9f;

        while (it.next())
        {
            if (std::abs (it.x1 - x) < bestDistance)
            {
                bestDistance = std::abs (it.x1 - x);
                bestY = it.y1;
            }
        }

        return bestY;
    }

    int countPoints (const juce::Path& path)
    {
        // Counts path elements, the start of a sub-path included, which is one per point for a
        // path made of straight lines.
        juce::Path::Iterator it (path);
        int n = 0;

        while (it.next())
            ++n;

        return n;
    }
}

//==============================================================================
TEST (BufferGenerator, DeliversAFrameEvery2048SamplesAndDropsWhatItCannotHold)
{
    BufferGenerator generator;
    SpectrumLog log;
    generator.addListener (&log);

    // Never prepared: even small blocks give nothing, and large ones are dropped.
    std::vector<float> block (5000, 0.25f);

    // 200 x 32 = 6400 samples, enough for three frames had the generator been prepared.
    for (int i = 0; i < 200; ++i)
        generator.pushSamples (block.data(), 32);

    generator.pushSamples (block.data(), 33);
    EXPECT_EQ (log.count, 0);

    generator.prepare (48000.0, 512);

    // Four blocks of 512 fill one frame of 2048, so the count steps up at i = 4, 8 and 12, and the
    // integer division gives 0 for the first three blocks.
    for (int i = 1; i <= 12; ++i)
    {
        generator.pushSamples (block.data(), 512);
        EXPECT_EQ (log.count, i / 4) << "after " << i * 512 << " samples";
    }

    // Cut into pieces instead, 5000 samples would have completed two more frames and made the
    // count 5.
    generator.pushSamples (block.data(), 5000);
    EXPECT_EQ (log.count, 3) << "a block past the work buffer is dropped whole";
    EXPECT_EQ (log.last.size(), 1024u);
    EXPECT_EQ (log.lastRate, 48000.0);

    // After releaseResources the frames stop, whatever the FIFO holds.
    generator.releaseResources();

    for (int i = 0; i < 200; ++i)
        generator.pushSamples (block.data(), 32);

    EXPECT_EQ (log.count, 3);

    // Hostile samples pass without harm.
    generator.prepare (48000.0, 512);
    // Each push below sends the same first 512 samples, so the infinity at index 3 comes round
    // four times among the NaNs. Together they make one frame, which must still be delivered: 3
    // becomes 4.
    std::vector<float> hostile (frame, std::numeric_limits<float>::quiet_NaN());
    hostile[3] = std::numeric_limits<float>::infinity();
    generator.pushSamples (hostile.data(), 512);
    generator.pushSamples (hostile.data(), 512);
    generator.pushSamples (hostile.data(), 512);
    generator.pushSamples (hostile.data(), 512);
    EXPECT_EQ (log.count, 4);
    // The log is declared after the generator and so destroyed before it. Without this call the
    // generator would be left with a pointer to a dead listener.
    generator.removeListener (&log);
}

TEST (BufferGenerator, SpectraEqualNumpysMagnitudes)
{
    juce::Random random (7);
    std::vector<float> noise ((size_t) frame);

    for (auto& v : noise)
        v = random.nextFloat() * 2.0f - 1.0f;

    for (auto* samples : { &noise })
    {
        BufferGenerator generator;
        SpectrumLog log;
        generator.addListener (&log);
        generator.prepare (44100.0, 256);

        for (int start = 0; start < frame; start += 256)
            generator.pushSamples (samples->data() + start, 256);

        ASSERT_EQ (log.count, 1);
        const auto expected = numpyMagnitudes (*samples);
        // Must come before max_element, whose result may not be dereferenced for an empty vector.
        ASSERT_EQ (expected.size(), 1024u);
        const auto largest = *std::max_element (expected.begin(), expected.end());

        // The tolerance is one part in 10000 of the bin, but never less than a millionth of the
        // largest bin, since float rounding in a weak bin grows with the strong ones. With a
        // largest bin of 80, a bin of 40 may be off by 0.004 and one of 0.1 by 0.00008.
        for (size_t k = 0; k < 1024; ++k)
            ASSERT_NEAR (log.last[k], expected[k], 1.0e-4 * juce::jmax (expected[k], largest * 1.0e-2)) << "bin " << k;

        generator.removeListener (&log);
    }

    // A sine on bin 100 of amplitude 0.5: one peak of about 1024 x 0.5, nothing much elsewhere.
    BufferGenerator generator;
    SpectrumLog log;
    generator.addListener (&log);
    generator.prepare (44100.0, frame);
    const auto sine = binSine (100, 0.5f);
    generator.pushSamples (sine.data(), frame);
    ASSERT_EQ (log.count, 1);
    EXPECT_NEAR (log.last[100], 512.0f, 0.5f);
    // The direct neighbour being near zero shows that the frame is not windowed: a Hann window
    // would put half of the peak's height here.
    EXPECT_LT (log.last[99], 0.05f);
    EXPECT_LT (log.last[300], 0.05f);
    generator.removeListener (&log);
}

//==============================================================================
TEST (Spectroscope, APeakHolds50MillisecondsThenFalls24DecibelsASecond)
{
    // Takes the place of the real clock, so that seconds of decay pass by setting a number.
    ScopedFakeSuiteServices services;
    BufferGenerator generator;
    generator.prepare (44100.0, frame);
    Spectroscope scope (generator);
    scope.setBounds (0, 0, 600, 200);
    scope.setGainRange (0.001f, 1.0f);      // -60 to 0 dB: 200 pixels for 60 dB

    // Bin 10 at 215 Hz with a scope level of 1 (0 dB): the scope divides by its 1024 bins. (Low
    // bins lie pixels apart; higher up several share a column and only the first is drawn.)
    const auto x = 600.0f * (std::log10 (10.0f / 1024.0f * 22050.0f) - std::log10 (20.0f)) / 3.0f;
    // Amplitude 1 gives a magnitude of 1024 in bin 10, which divided by the 1024 bins is the level
    // 1, or 0 dB.
    const auto loud = binSine (10, 1.0f);
    const std::vector<float> silence ((size_t) frame, 0.0f);
    generator.pushSamples (loud.data(), frame);
    ASSERT_TRUE (scope.rebuildPath());
    EXPECT_NEAR (pathYAt (scope.getPath(), x), 0.0f, 1.0f) << "0 dB at the top";

    struct Step { juce::uint32 after; float expectedDb; };
    // After the hold the level is -24 x (after - 50) / 1000 dB: 550 ms gives -12 and 2550 ms gives
    // -60. At 200 pixels for 60 dB these lie at y = 40 and y = 200.
    const Step steps[] = { { 50, 0.0f }, { 550, -12.0f }, { 1050, -24.0f }, { 2550, -60.0f } };

    for (auto& s : steps)
    {
        // Times are absolute, counted from 1000 as the moment of the peak, so an error in one step
        // does not add to the next.
        services.now = 1000 + s.after;
        generator.pushSamples (silence.data(), frame);
        // At 50 ms the peak is still held and the path may be unchanged, so false is accepted
        // there. rebuildPath has to stay on the left of the ||, or that step would skip the
        // rebuild.
        ASSERT_TRUE (scope.rebuildPath() || s.after == 50) << s.after;
        EXPECT_NEAR (pathYAt (scope.getPath(), x), -s.expectedDb / 60.0f * 200.0f, 1.5f) << s.after << " ms after the peak";
    }

    // Past -100 dB (about 4.2 s) the bin is silent: below the bottom.
    services.now = 1000 + 4300;
    // 100 dB at 24 dB a second take 4167 ms, and with the 50 ms hold 4217 ms, so 4300 is just past
    // the limit.
    generator.pushSamples (silence.data(), frame);
    scope.rebuildPath();
    EXPECT_GT (pathYAt (scope.getPath(), x), 200.0f);

    // One point per pixel column at most, left to right.
    EXPECT_LE (countPoints (scope.getPath()), 600);
    juce::Path::Iterator it (scope.getPath());
    // Starting from 0 also asks the first point to be a pixel or more from the left edge. Bin 1,
    // at 21.5 Hz, lies about 6.4 pixels in.
    float lastX = 0.0f;

    while (it.next())
    {
        EXPECT_GE (it.x1 - lastX, 1.0f);
        lastX = it.x1;
    }

    // Nothing new: no change.
    EXPECT_FALSE (scope.rebuildPath());
}

TEST (Spectroscope, PaintsA0DecibelPeakAtTheTopAndBearsOddRates)
{
    ScopedFakeSuiteServices services;
    auto& dark = PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true);
    BufferGenerator generator;
    generator.prepare (44100.0, frame);
    Spectroscope scope (generator);
    scope.setLookAndFeel (&dark);
    scope.setColour (Spectroscope::spectroscopeColourId, juce::Colours::white);
    scope.setBounds (0, 0, 600, 200);
    scope.setGainRange (0.001f, 1.0f);

    const auto loud = binSine (10, 1.0f);
    generator.pushSamples (loud.data(), frame);
    scope.rebuildPath();

    // Three decades from 20 Hz share 600 pixels, 200 for each. Bin 10 at 215.3 Hz is 1.032 decades
    // up, which rounds to column 206.
    const auto x = juce::roundToInt (600.0f * (std::log10 (10.0f / 1024.0f * 22050.0f) - std::log10 (20.0f)) / 3.0f);
    auto probe = PixelProbe::ofComponent (scope);
    int inkedTop = 0;

    // Takes in two columns either side and the top two rows, as the rounded x and the smoothing of
    // the line can move the ink by a pixel or so.
    for (int dx = -2; dx <= 2; ++dx)
        inkedTop += probe.getPixel (x + dx, 0).getAlpha() > 0 || probe.getPixel (x + dx, 1).getAlpha() > 0 ? 1 : 0;

    EXPECT_GT (inkedTop, 0);
    // Halfway down the same column is clear: the curve is drawn as a line, not filled, and its
    // flanks run to bins 9 and 11, some 9 and 8 pixels away.
    EXPECT_EQ (probe.getPixel (x, 100).getAlpha(), 0);
    scope.setLookAndFeel (nullptr);

    // A generator prepared at rate 0 puts every bin at 0 Hz: no points, no harm.
    BufferGenerator still;
    still.prepare (0.0, frame);
    Spectroscope empty (still);
    empty.setBounds (0, 0, 100, 50);
    still.pushSamples (loud.data(), frame);
    empty.rebuildPath();
    EXPECT_TRUE (empty.getPath().isEmpty());
}

//==============================================================================
TEST (FrequencyGainGrid, LinesAndLabelsFollowTheAxes)
{
    // The labels are compared as one string, so their order counts too: in decibels they start at
    // 0 dB, go up to the maximum and then down. From -58.06 to 3.52 dB a step of 12 leaves no
    // label above 0, and -60 is already out of range.
    struct Case { bool decibels; float minGain, maxGain; int height; const char* gainLabels; };
    const Case cases[] =
    {
        { false, 0.0f, 1.0f, 200, "0.0 0.2 0.4 0.6 0.8 1.0" },
        { true, 0.00125f, 1.5f, 200, "0dB -12dB -24dB -36dB -48dB" },       // -58.06 to 3.52 dB: 12 dB steps
        { true, 0.5f, 2.0f, 200, "0dB 3dB 6dB -3dB -6dB" },                 // just over 12 dB of range: 3 dB steps
        { true, 0.9f, 1.1f, 200, "0dB" },                                   // under 6 dB: 1 dB steps, none below -0.9
    };

    for (auto& c : cases)
    {
        FrequencyGainGrid grid;
        grid.setAxes (c.decibels, true);
        grid.setGainRange (c.minGain, c.maxGain);
        grid.setBounds (0, 0, 600, c.height);
        grid.rebuildIfNeeded();
        EXPECT_EQ (FrequencyGainGrid::getLabelTexts (grid.getGainLayer()).joinIntoString (" "), juce::String (c.gainLabels));
    }

    // The default frequencies end in 10kHz; the line rectangles stay inside the area.
    FrequencyGainGrid grid;
    grid.setBounds (0, 0, 600, 200);
    const auto labels = FrequencyGainGrid::getLabelTexts (grid.getFrequencyLayer());
    ASSERT_FALSE (labels.isEmpty());
    // The last label carries the unit, while an inner one such as 1k goes without.
    EXPECT_EQ (labels[labels.size() - 1], "10kHz");
    EXPECT_TRUE (labels.contains ("1k"));
    EXPECT_EQ (grid.getFrequencyLayer().lines.getNumRectangles(), 8);
    EXPECT_TRUE (juce::Rectangle<float> (0, 0, 600, 200).contains (grid.getFrequencyLayer().lines.getBounds()));

    // The standard list is 28 lines; a narrow grid keeps lines 7 pixels apart.
    const auto standard = makeStandardFrequencyLines();
    // 20 to 90 makes 8 lines, 100 to 900 and 1000 to 9000 make 9 each, then come 10000 and 20000:
    // 28 in all. Index 8 is 100, so index 9 is 200.
    EXPECT_EQ (standard.size(), 28);
    EXPECT_EQ (standard.getFirst(), 20.0f);
    EXPECT_EQ (standard[9], 200.0f);
    EXPECT_EQ (standard.getLast(), 20000.0f);
    grid.setFrequencyLines (standard);
    // 28 lines at 7 pixels apart would need 189 pixels, so on 100 pixels some have to be left out.
    grid.setBounds (0, 0, 100, 50);
    grid.rebuildIfNeeded();
    const auto& lines = grid.getFrequencyLayer().lines;

    for (int i = 1; i < lines.getNumRectangles(); ++i)
        EXPECT_GE (lines.getRectangle (i).getX() - lines.getRectangle (i - 1).getX(), 7.0f);

    grid.setBounds (0, 0, 0, 0);
    grid.rebuildIfNeeded();
    // Nothing is compared here; painting a grid without area just has to come back.
    PixelProbe::ofComponent (grid);
}

TEST (ScopeContainer, SharesOneGainRangeAndChoosesTheScopesShown)
{
    BufferGenerator generator;
    Spectroscope a (generator), b (generator);
    // The container gets plain pointers to the scopes, which are declared before it and so outlive
    // it. The grid is handed over as a unique_ptr and from then on reached through getGrid.
    ScopeContainer container ({ &a, &b });
    container.setGrid (std::make_unique<FrequencyGainGrid>());
    container.setBounds (0, 0, 300, 100);
    EXPECT_EQ (a.getBounds(), container.getLocalBounds());
    EXPECT_EQ (container.getGrid()->getBounds(), container.getLocalBounds());
    // JUCE paints children in index order, so index 0 is the one furthest back.
    EXPECT_EQ (container.getIndexOfChildComponent (container.getGrid()), 0) << "behind the scopes";

    container.setGainRange (0.01f, 2.0f);
    EXPECT_EQ (a.getMaxGain(), 2.0f);
    EXPECT_EQ (b.getMinGain(), 0.01f);
    EXPECT_EQ (container.getGrid()->getMaxGain(), 2.0f);

    // The numbers are positions in the list given to the constructor: 1 is b.
    container.setVisibleScopes ({ 1 });
    EXPECT_FALSE (a.isVisible());
    EXPECT_TRUE (b.isVisible());
}

//==============================================================================
TEST (LiveAudioThumbnail, KeepsTheLastSecondAndDrawsItsStripes)
{
    juce::SpinLock lock;
    LiveAudioThumbnail thumbnail (lock);
    thumbnail.setColour (PluginLookAndFeel::waveformColourId, juce::Colours::white);
    thumbnail.setBounds (0, 0, 200, 100);

    // No pushes: a flat line through the middle of each stripe (3 pixels kept free above and below).
    auto probe = PixelProbe::ofComponent (thumbnail);
    // Each stripe is 50 pixels high, so the middles are rows 25 and 75. Rows 10 and 60 lie off
    // both lines and stay clear without a signal.
    EXPECT_GT (probe.getPixel (100, 25).getAlpha(), 0);
    EXPECT_GT (probe.getPixel (100, 75).getAlpha(), 0);
    EXPECT_EQ (probe.getPixel (100, 10).getAlpha(), 0);
    EXPECT_EQ (probe.getPixel (100, 60).getAlpha(), 0);

    // A full-scale block at the end (left channel only, the right silent): the last columns reach
    // the left stripe's margins, the right stripe stays flat.
    juce::AudioBuffer<float> block (2, 4410);
    block.clear();

    // The sign changes with each sample, so a column that covers two or more samples reaches both
    // extremes.
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, i % 2 == 0 ? 1.0f : -1.0f);

    {
        // The caller holds the lock while it pushes. The braces release it before the picture is
        // taken, as a juce::SpinLock is not re-entrant and a second attempt on the same thread
        // would wait forever.
        const juce::SpinLock::ScopedLockType sl (lock);
        thumbnail.pushSamples (block);
    }

    probe = PixelProbe::ofComponent (thumbnail);
    // With 3 pixels kept free, the left stripe can draw from row 3 to about row 47: rows 4 and 45
    // are inside, row 1 is not.
    EXPECT_GT (probe.getPixel (199, 4).getAlpha(), 0);
    EXPECT_GT (probe.getPixel (199, 45).getAlpha(), 0);
    EXPECT_EQ (probe.getPixel (199, 1).getAlpha(), 0) << "the margin";
    EXPECT_EQ (probe.getPixel (199, 60).getAlpha(), 0);
    EXPECT_EQ (probe.getPixel (10, 10).getAlpha(), 0) << "older samples are still silence";

    // A block longer than the picture, NaN and infinities: the picture is the block's end.
    juce::AudioBuffer<float> huge (1, 100000);
    huge.clear();
    // The bad values are the last two samples, at the right edge. Column 100 must show plain
    // silence, so they may not spread over the picture, and the earlier loud block has been pushed
    // out.
    huge.setSample (0, 99999, std::numeric_limits<float>::quiet_NaN());
    huge.setSample (0, 99998, std::numeric_limits<float>::infinity());
    thumbnail.pushSamples (huge);
    probe = PixelProbe::ofComponent (thumbnail);
    EXPECT_EQ (probe.getPixel (100, 10).getAlpha(), 0);
    EXPECT_GT (probe.getPixel (100, 25).getAlpha(), 0);
}

} // namespace fervaline_test
