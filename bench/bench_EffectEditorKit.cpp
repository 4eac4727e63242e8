// The suite's editor kit on the message thread's terms, each figure as a share of one 16 ms frame
// (1 would fill it). A keystroke into a read-out's 64-character typing box: the insert, the line
// laid out again and the box painted into an image. A burst of 50 parameter changes reaching 200
// read-outs of one parameter: the changes, the message loop delivering them (one repaint each,
// coalesced) and the 200 read-outs painted. One drag step on the compressor graph at 600 x 300.

#include "fervaline_BenchMain.h"
#include "../tests/effects/support/fervaline_CopyTestEffect.h"

#include <effects/editor/fervaline_CentredTextEditor.h>
#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/processors/fervaline_CompressorAudioProcessor.h>
#include <effects/processors/fervaline_CompressorGraph.h>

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
BENCHMARK (BM_KeystrokeInto64CharacterEditor)->Unit (benchmark::kMicrosecond)->Iterations (500);
BENCHMARK (BM_BurstOf50ChangesTo200Readouts)->Unit (benchmark::kMillisecond)->Iterations (50);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();   // the effects keep settings files
    juce::ScopedJuceInitialiser_GUI toolkit;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
