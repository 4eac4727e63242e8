#include "../../Source/ui/PixelProbe.h"
#include "../../Source/ui/support/MouseDriver.h"
#include "../support/fervaline_DynamicsTestSupport.h"

#include <effects/editor/fervaline_DarkPluginLookAndFeel.h>
#include <effects/processors/fervaline_CompressorAudioProcessor.h>
#include <effects/processors/fervaline_CompressorGraph.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    /** A graph on a Compressor's parameters, 202 x 202 (a 200 x 200 area from 1 to 201). */
    struct GraphOnCompressor
    {
        GraphOnCompressor (bool withKnee = true)
            : graph ({ compressor.getParameterAsValue (0), compressor.getParameterAsValue (1), compressor.getParameterAsValue (2),
                       compressor.getParameterAsValue (8), compressor.getParameterAsValue (10) },
                     { ParameterBinding (compressor.getParameterState(), "threshold"),
                       ParameterBinding (compressor.getParameterState(), "ratio"),
                       withKnee ? ParameterBinding (compressor.getParameterState(), "softKnee") : ParameterBinding() })
        {
            graph.setLookAndFeel (&lookAndFeel);
            graph.setBounds (0, 0, 202, 202);
        }

        ~GraphOnCompressor()        { graph.setLookAndFeel (nullptr); }

        float value (const char* id)    { return plainValueOf (compressor, id); }

        CompressorAudioProcessor compressor;
        DarkPluginLookAndFeel lookAndFeel;
        CompressorGraph graph;
    };

    struct HostListener  : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override   { changes.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override         {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override     { ++gestures; insideGesture = true; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override       { insideGesture = false; }

        juce::Array<int> changes;
        int gestures = 0;
        bool insideGesture = false;
    };

    bool isAccent (juce::Colour c, juce::Colour accent)
    {
        return c.getAlpha() > 200 && std::abs (c.getRed() - accent.getRed()) < 40 && std::abs (c.getGreen() - accent.getGreen()) < 40
            && std::abs (c.getBlue() - accent.getBlue()) < 40;
    }
}

struct CompressorGraphTests  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (CompressorGraphTests, TheCurveBendsAtTheThresholdAndEndsAtThreeQuarters)
{
    GraphOnCompressor g;   // -30 dB, 2:1, no knee
    auto probe = PixelProbe::ofComponent (g.graph);
    const auto accent = g.lookAndFeel.findColour (PluginLookAndFeel::accentColourId);

    EXPECT_TRUE (isAccent (probe.getPixel (199, 51), accent));    // 0 dB in -> -15 dB out: 0.75 of 200 px up
    EXPECT_TRUE (isAccent (probe.getPixel (101, 101), accent));   // the corner at the centre
    EXPECT_TRUE (isAccent (probe.getPixel (51, 151), accent));    // the diagonal below it
    EXPECT_TRUE (isAccent (probe.getPixel (151, 76), accent));    // -15 dB in -> -22.5 dB out
    EXPECT_FALSE (isAccent (probe.getPixel (151, 51), accent));   // the control: not the diagonal above it

    auto ratio = g.graph.getHandlePosition (CompressorGraph::ratioHandle);
    ASSERT_TRUE (ratio.has_value());
    EXPECT_NEAR (ratio->y, 51.0f, 0.01f);
    EXPECT_FALSE (g.graph.getHandlePosition (CompressorGraph::kneeHandle).has_value());

    // No mouse over it: no white handle; no level source: no band and no timer.
    int white = 0;
    for (int y = 0; y < 202; ++y)
        for (int x = 0; x < 202; ++x)
            white += probe.getPixel (x, y) == juce::Colours::white ? 1 : 0;
    EXPECT_EQ (white, 0);
    EXPECT_EQ (g.graph.getInputLevelX(), -1);
    EXPECT_EQ (g.graph.getOutputLevelY(), -1);
}

TEST_F (CompressorGraphTests, LevelSourcesMoveTheBands)
{
    GraphOnCompressor g;
    LevelMeasurer input, output;
    input.setLevel (-30.0f);
    output.setLevel (0.0f);
    g.graph.setLevelSources (&input, &output);
    ASSERT_TRUE (pumpUntil ([&] { return g.graph.getInputLevelX() != -1; }));
    EXPECT_EQ (g.graph.getInputLevelX(), 100);
    EXPECT_EQ (g.graph.getOutputLevelY(), 200);

    g.graph.setLevelSources (nullptr, nullptr);
}

TEST_F (CompressorGraphTests, HandleDragsSetThresholdRatioAndKnee)
{
    GraphOnCompressor g;
    MouseDriver mouse (g.graph);
    auto threshold = [&] { return *g.graph.getHandlePosition (CompressorGraph::thresholdHandle); };
    auto ratio = [&] { return *g.graph.getHandlePosition (CompressorGraph::ratioHandle); };

    // Threshold to the top right: 0 dB; far below the graph: -60 dB (clamped).
    mouse.dragFromTo (threshold(), { 201.0f, 1.0f });
    EXPECT_NEAR (g.value ("threshold"), 0.0f, 1.0e-3f);
    mouse.dragFromTo (threshold(), { 5.0f, 5000.0f });
    EXPECT_NEAR (g.value ("threshold"), -60.0f, 1.0e-3f);

    // Back to -30; the ratio handle down to the threshold line: the top of the range.
    mouse.dragFromTo (threshold(), { 101.0f, 101.0f });
    EXPECT_NEAR (g.value ("threshold"), -30.0f, 1.0e-3f);
    mouse.dragFromTo (ratio(), { 201.0f, 101.0f });
    EXPECT_EQ (g.value ("ratio"), 100.0f);

    // To -15 dB at 0 dB in: 2:1 again.
    mouse.dragFromTo (ratio(), { 201.0f, 51.0f });
    EXPECT_NEAR (g.value ("ratio"), 2.0f, 0.01f);

    // A shift drag of 25 px down on the threshold handle: half the knee range (30 of 60 dB).
    mouse.down (threshold(), juce::ModifierKeys::shiftModifier);
    mouse.drag (threshold() + juce::Point<float> (0.0f, 25.0f));
    mouse.up (threshold() + juce::Point<float> (0.0f, 25.0f));
    EXPECT_NEAR (g.value ("softKnee"), 30.0f, 0.01f);
    EXPECT_NEAR (g.value ("threshold"), -30.0f, 1.0e-3f);   // the knee drag leaves the threshold

    // The wheel elsewhere does nothing; over the threshold handle it moves the knee, clamped.
    mouse.wheel ({ 20.0f, 180.0f }, 0.0f, 1.0e6f);
    EXPECT_NEAR (g.value ("softKnee"), 30.0f, 0.01f);
    mouse.wheel (threshold(), 0.0f, 1.0e6f);
    EXPECT_EQ (g.value ("softKnee"), 0.0f);
    mouse.wheel (threshold(), 0.0f, -1.0e6f);
    EXPECT_EQ (g.value ("softKnee"), 60.0f);
}

TEST_F (CompressorGraphTests, ARatioDragAtAThresholdOfZeroGivesAFiniteRatioAndTheHostHearsEachStep)
{
    GraphOnCompressor g;
    HostListener host;
    g.compressor.addListener (&host);
    MouseDriver mouse (g.graph);
    const auto ratio = *g.graph.getHandlePosition (CompressorGraph::ratioHandle);
    mouse.down (ratio);
    EXPECT_TRUE (host.insideGesture);

    // At 0 dB the two handles meet (the threshold's wins the click), so the threshold goes
    // there during the ratio drag, as automation would move it.
    setParameters (g.compressor, { { "threshold", 0.0f } });
    host.changes.clear();
    mouse.drag ({ 201.0f, 80.0f });
    mouse.drag ({ 201.0f, 120.0f });
    mouse.up ({ 201.0f, 120.0f });
    EXPECT_FALSE (host.insideGesture);
    EXPECT_EQ (host.gestures, 1);

    EXPECT_TRUE (std::isfinite (g.value ("ratio")));
    EXPECT_EQ (g.value ("ratio"), 100.0f);
    EXPECT_GE (host.changes.size(), 1);
    for (auto index : host.changes)
        EXPECT_EQ (index, (int) CompressorAudioProcessor::ratioIndex);

    g.compressor.removeListener (&host);
}

TEST_F (CompressorGraphTests, KneeGesturesWithoutAKneeParameterAndBadValuesDoNothingHarmful)
{
    GraphOnCompressor g (false);
    MouseDriver mouse (g.graph);
    const auto threshold = *g.graph.getHandlePosition (CompressorGraph::thresholdHandle);
    mouse.down (threshold, juce::ModifierKeys::shiftModifier);
    mouse.drag (threshold + juce::Point<float> (0.0f, 25.0f));
    mouse.up (threshold + juce::Point<float> (0.0f, 25.0f));
    mouse.wheel (threshold, 0.0f, 1.0f);
    EXPECT_EQ (g.value ("softKnee"), 0.0f);
    EXPECT_NEAR (g.value ("threshold"), -30.0f, 1.0e-3f);

    // Values of NaN or text: a curve from held values, finite handles.
    juce::Value nan (std::numeric_limits<double>::quiet_NaN()), text ("loud"), one (1.0);
    CompressorGraph odd ({ text, nan, nan, text, nan }, {});
    odd.setBounds (0, 0, 100, 100);
    for (int i = 0; i <= 10; ++i)
        EXPECT_TRUE (std::isfinite (odd.getModel().getOutputProportion ((float) i / 10.0f)));
    EXPECT_TRUE (std::isfinite (odd.getHandlePosition (CompressorGraph::ratioHandle)->y));

    // A graph of 0 x 0 paints nothing and takes drags without harm.
    CompressorGraph empty ({ one, nan, nan, nan, nan }, {});
    empty.setBounds (0, 0, 0, 0);
    auto probe = PixelProbe (10, 10).paint ([&] (juce::Graphics& gr) { empty.paint (gr); });
    EXPECT_EQ (probe.countChangedPixels(), 0);
    MouseDriver emptyMouse (empty);
    emptyMouse.dragFromTo ({ 0, 0 }, { 50, 50 });
}

} // namespace fervaline_test
