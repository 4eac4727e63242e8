// The suite's editor kit on the message thread's terms, each figure as a share of one 16 ms frame
// (1 would fill it). A keystroke into a read-out's 64-character typing box: the insert, the line
// laid out again and the box painted into an image. A burst of 50 parameter changes reaching 200
// read-outs of one parameter: the changes, the message loop delivering them (one repaint each,
// coalesced) and the 200 read-outs painted. An editor of 23 knobs (the Compressor's count) with
// its title bar built, laid out and painted; and the same editor repainted after a switch of the
// colour scheme. The analyser on the audio thread: pushSamples of 128-sample blocks, averaged
// over whole 2048-sample frames (so the transforms count), beside a plain copy of the same blocks
// into a ring (ratio). One drag step on the compressor graph at 600 x 300. In the Echo Atelier
// editor with all 20 taps on: one tap's delay changed, to the finished re-layout of the tap area
// (the frame's box and read-out, the selector's 20 columns), and one overview drag step moving
// the visible range (the frame and the zoomed selector laid out again).

#include "fervaline_BenchMain.h"
#include "../tests/effects/support/fervaline_CopyTestEffect.h"

#include <effects/dsp/fervaline_BufferGenerator.h>
#include <effects/editor/fervaline_CentredTextEditor.h>
#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/processors/fervaline_CompressorAudioProcessor.h>
#include <effects/processors/fervaline_CompressorGraph.h>
#include <effects/processors/fervaline_DelayDesignerAudioProcessorEditor.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
    constexpr double frameSeconds = 0.016;

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    fervaline::PluginLookAndFeel& darkLook()
    {
        return fervaline::PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true);
    }

    void deliverMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}

static void BM_KeystrokeInto64CharacterEditor (benchmark::State& state)
{
    fervaline::CentredTextEditor editor;
    editor.setLookAndFeel (&darkLook());
    editor.setBounds (0, 0, 400, 20);
    juce::Image image (juce::Image::ARGB, 400, 20, true);
    double seconds = 0.0;
    int strokes = 0;

    for (auto _ : state)
    {
        editor.setText (juce::String::repeatedString ("7", 63));
        editor.moveCaretTo (63, false);

        const auto start = std::chrono::steady_clock::now();
        editor.keyPressed (juce::KeyPress (0, {}, '5'));
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        seconds += secondsSince (start);
        ++strokes;
    }

    editor.setLookAndFeel (nullptr);
    state.counters["us_per_keystroke"] = seconds / strokes * 1.0e6;
    state.counters["share_of_frame"] = seconds / strokes / frameSeconds;
}

static void BM_BurstOf50ChangesTo200Readouts (benchmark::State& state)
{
    fervaline_test::CopyTestEffect effect;
    juce::Component parent;
    parent.setLookAndFeel (&darkLook());
    parent.setBounds (0, 0, 2000, 200);
    juce::OwnedArray<fervaline::ParamReadout> readouts;

    for (int i = 0; i < 200; ++i)
    {
        auto* r = readouts.add (new fervaline::ParamReadout (effect, 1, juce::Justification::centred));
        r->setBounds ((i % 20) * 100, (i / 20) * 20, 100, 20);
        parent.addAndMakeVisible (r);
    }

    fervaline::ParameterBinding tone (effect.getParameterState(), "tone");
    juce::Image image (juce::Image::ARGB, 2000, 200, true);
    double seconds = 0.0;
    int bursts = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < 50; ++i)
            tone.setValue (100.0f + (float) (bursts * 50 + i) * 3.0f);

        deliverMessages();
        juce::Graphics g (image);
        parent.paintEntireComponent (g, true);
        seconds += secondsSince (start);
        ++bursts;
    }

    readouts.clear();
    parent.setLookAndFeel (nullptr);
    state.counters["ms_per_burst"] = seconds / bursts * 1.0e3;
    state.counters["share_of_frame"] = seconds / bursts / frameSeconds;
}

// One drag step on the compressor graph: the threshold handle moved (the parameter, the value
// that follows it, the model and its curve), then the graph painted at 600 x 300.
static void BM_CompressorGraphDragStep (benchmark::State& state)
{
    fervaline::CompressorAudioProcessor compressor;
    fervaline::CompressorGraph graph ({ compressor.getParameterAsValue (0), compressor.getParameterAsValue (1),
                                        compressor.getParameterAsValue (2), compressor.getParameterAsValue (8),
                                        compressor.getParameterAsValue (10) },
                                      { fervaline::ParameterBinding (compressor.getParameterState(), "threshold"),
                                        fervaline::ParameterBinding (compressor.getParameterState(), "ratio"),
                                        fervaline::ParameterBinding (compressor.getParameterState(), "softKnee") });
    graph.setLookAndFeel (&darkLook());
    graph.setBounds (0, 0, 600, 300);
    juce::Image image (juce::Image::ARGB, 600, 300, true);

    auto eventAt = [&] (juce::Point<float> p, juce::Point<float> downAt)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &graph, &graph, juce::Time::getCurrentTime(),
                                 downAt, juce::Time::getCurrentTime(), 1, true);
    };

    const auto handle = *graph.getHandlePosition (fervaline::CompressorGraph::thresholdHandle);
    graph.mouseDown (eventAt (handle, handle));
    double seconds = 0.0;
    int steps = 0;

    for (auto _ : state)
    {
        const auto y = 20.0f + (float) (steps % 260);
        const auto start = std::chrono::steady_clock::now();
        graph.mouseDrag (eventAt ({ 300.0f, y }, handle));
        juce::Graphics g (image);
        graph.paintEntireComponent (g, true);
        seconds += secondsSince (start);
        ++steps;
    }

    graph.mouseUp (eventAt ({ 300.0f, 150.0f }, handle));
    graph.setLookAndFeel (nullptr);
    state.counters["us_per_step"] = seconds / steps * 1.0e6;
    state.counters["share_of_frame"] = seconds / steps / frameSeconds;
}

BENCHMARK (BM_CompressorGraphDragStep)->Unit (benchmark::kMicrosecond)->Iterations (300);

namespace
{
    using Echo = fervaline::DelayDesignerAudioProcessor;

    /** Echo Atelier with its editor open and all twenty taps on, spread over the first 2 s. */
    struct OpenEchoAtelier
    {
        OpenEchoAtelier()
        {
            processor.setColourScheme (0);

            for (int t = 0; t < Echo::numTaps; ++t)
            {
                processor.getParameterAsValue (Echo::getTapParameterIndex (t, Echo::tapEnable)).setValue (1.0f);
                processor.getParameterAsValue (Echo::getTapParameterIndex (t, Echo::delayMS)).setValue (100.0f * (float) (t + 1));
                processor.getParameterAsValue (Echo::getTapParameterIndex (t, Echo::filterEnable)).setValue (1.0f);
            }

            editor.reset (dynamic_cast<fervaline::DelayDesignerAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        }

        ~OpenEchoAtelier()
        {
            processor.editorBeingDeleted (editor.get());
        }

        Echo processor;
        std::unique_ptr<fervaline::DelayDesignerAudioProcessorEditor> editor;
    };

    juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> p, juce::Point<float> downAt)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(),
                                 downAt, juce::Time::getCurrentTime(), 1, true);
    }
}

// One parameter change (tap 11's delay) reaching the tap area: its 268 parameter values in the
// frame and in the selector each hear it at once on the message thread, the selector lays its
// 20 columns out again and the frame renews its box and delay read-out.
static void BM_EchoAtelierTapDelayChangeRelayout (benchmark::State& state)
{
    OpenEchoAtelier echo;
    auto delay = echo.processor.getParameterAsValue (Echo::getTapParameterIndex (10, Echo::delayMS));
    double seconds = 0.0;
    int changes = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        delay.setValue (1000.0f + (float) (changes % 500));
        seconds += secondsSince (start);
        ++changes;
    }

    // A figure of a change that moved nothing would be no figure.
    auto& selector = echo.editor->getTapArea().getSelector();

    if (selector.getItem (10).getBounds().getCentreX() != selector.timeToX (echo.processor.getTapDelaySeconds (10)))
        state.SkipWithError ("the column did not follow the change");

    state.counters["us_per_change"] = seconds / changes * 1.0e6;
    state.counters["share_of_frame"] = seconds / changes / frameSeconds;
}

BENCHMARK (BM_EchoAtelierTapDelayChangeRelayout)->Unit (benchmark::kMicrosecond)->Iterations (500);

// One drag step in the overview moving the visible range (1 s wide, so the selector is ten
// frames wide): both ends written, the frame and the selector with its 20 columns laid out again.
static void BM_EchoAtelierOverviewDragStep (benchmark::State& state)
{
    OpenEchoAtelier echo;
    auto& frame = echo.editor->getTapArea();
    auto& overview = frame.getOverview();
    frame.setVisibleRange (1.0, 2.0);
    const juce::Point<float> down ((float) overview.getWidth() * 0.15f, 5.0f);   // inside the range, off its edges
    overview.mouseDown (dragEvent (overview, down, down));
    double seconds = 0.0;
    int steps = 0;

    for (auto _ : state)
    {
        const auto dx = (float) (10 + steps % 40);
        const auto start = std::chrono::steady_clock::now();
        overview.mouseDrag (dragEvent (overview, down + juce::Point<float> (dx, 0.0f), down));
        seconds += secondsSince (start);
        ++steps;
    }

    overview.mouseUp (dragEvent (overview, down, down));

    if (frame.getVisibleRange() == juce::Range<double> (1.0, 2.0) || frame.getSelector().getX() >= 0)
        state.SkipWithError ("the drag did not move the range");

    state.counters["us_per_step"] = seconds / steps * 1.0e6;
    state.counters["share_of_frame"] = seconds / steps / frameSeconds;
}

BENCHMARK (BM_EchoAtelierOverviewDragStep)->Unit (benchmark::kMicrosecond)->Iterations (500);

namespace
{
    /** The copy effect with 21 more parameters: 23 in all. */
    std::vector<fervaline_test::CopyTestEffect::ExtraParameter> extraParameters()
    {
        std::vector<fervaline_test::CopyTestEffect::ExtraParameter> extras;

        for (int i = 0; i < 21; ++i)
            extras.push_back ({ "p" + juce::String (i), -60.0f, 12.0f, 0.1f, 1.0f, 0.0f });

        return extras;
    }

    struct KnobsEditor  : public fervaline::FervalineAudioProcessorEditor
    {
        explicit KnobsEditor (fervaline::FervalineAudioProcessor& p)  : FervalineAudioProcessorEditor (p)
        {
            createTitlebar();

            for (int i = 0; i < 23; ++i)
                addRotarySlider (i);

            setSize (1000, 300);
        }

        void resized() override
        {
            FervalineAudioProcessorEditor::resized();
            auto area = getContentArea();
            auto top = area.removeFromTop (area.getHeight() / 2);

            for (int i = 0; i < 23; ++i)
                setBoundsForParameterControl (getParameterComponent (i), 80, i < 12 ? top : area);
        }
    };
}

static void BM_Build23KnobEditor (benchmark::State& state)
{
    fervaline_test::CopyTestEffect effect (extraParameters());
    effect.setColourScheme (0);
    juce::Image image (juce::Image::ARGB, 1000, 300, true);
    double seconds = 0.0;
    int builds = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            KnobsEditor editor (effect);
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
            effect.editorBeingDeleted (&editor);
        }
        seconds += secondsSince (start);
        ++builds;
    }

    state.counters["ms_per_editor"] = seconds / builds * 1.0e3;
    state.counters["share_of_frame"] = seconds / builds / frameSeconds;
}

static void BM_SchemeSwitchRepaint (benchmark::State& state)
{
    fervaline_test::CopyTestEffect effect (extraParameters());
    effect.setColourScheme (0);
    KnobsEditor editor (effect);
    juce::Image image (juce::Image::ARGB, 1000, 300, true);
    double seconds = 0.0;
    int switches = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        effect.setColourScheme (switches % 2 == 0 ? 1 : 0);
        effect.getSettings().dispatchPendingMessages();
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        seconds += secondsSince (start);
        ++switches;
    }

    effect.setColourScheme (0);
    state.counters["ms_per_switch"] = seconds / switches * 1.0e3;
    state.counters["share_of_frame"] = seconds / switches / frameSeconds;
}

static void BM_AnalyserPushBesidePlainRing (benchmark::State& state)
{
    constexpr int block = 128, blocksPerFrame = fervaline::BufferGenerator::frameSize / block, frames = 64;
    fervaline::BufferGenerator generator;
    generator.prepare (48000.0, block);
    std::vector<float> noise ((size_t) block * blocksPerFrame);
    juce::Random random (3);

    for (auto& v : noise)
        v = random.nextFloat() - 0.5f;

    std::vector<float> ring (8192);
    size_t writePosition = 0;
    double ours = 0.0, plain = 0.0;

    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();

        for (int f = 0; f < frames; ++f)
            for (int b = 0; b < blocksPerFrame; ++b)
                generator.pushSamples (noise.data() + b * block, block);

        ours += secondsSince (start);
        start = std::chrono::steady_clock::now();

        for (int f = 0; f < frames; ++f)
        {
            for (int b = 0; b < blocksPerFrame; ++b)
            {
                for (int i = 0; i < block; ++i)
                    ring[(writePosition + (size_t) i) & (ring.size() - 1)] = noise[(size_t) (b * block + i)];

                writePosition += block;
            }
        }

        benchmark::DoNotOptimize (ring.data());
        plain += secondsSince (start);
    }

    const auto blocks = (double) state.iterations() * frames * blocksPerFrame;
    state.counters["ours_us_per_block"] = ours / blocks * 1.0e6;
    state.counters["plain_us_per_block"] = plain / blocks * 1.0e6;
    state.counters["ratio"] = ours / plain;
}

BENCHMARK (BM_KeystrokeInto64CharacterEditor)->Unit (benchmark::kMicrosecond)->Iterations (500);
BENCHMARK (BM_BurstOf50ChangesTo200Readouts)->Unit (benchmark::kMillisecond)->Iterations (50);
BENCHMARK (BM_Build23KnobEditor)->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK (BM_SchemeSwitchRepaint)->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK (BM_AnalyserPushBesidePlainRing)->Unit (benchmark::kMillisecond)->Iterations (20);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();   // the effects keep settings files
    juce::ScopedJuceInitialiser_GUI toolkit;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
