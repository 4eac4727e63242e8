// The suite's editor kit on the message thread's terms, each figure as a share of one 16 ms frame
// (1 would fill it). A keystroke into a read-out's 64-character typing box: the insert, the line
// laid out again and the box painted into an image. A burst of 50 parameter changes reaching 200
// read-outs of one parameter: the changes, the message loop delivering them (one repaint each,
// coalesced) and the 200 read-outs painted. An editor of 23 knobs (the Compressor's count) with
// its title bar built, laid out and painted; and the same editor repainted after a switch of the
// colour scheme. The analyser on the audio thread: pushSamples of 128-sample blocks, averaged
// over whole 2048-sample frames (so the transforms count), beside a plain copy of the same blocks
// into a ring (ratio). The spectroscope's path at 1200 pixels, and five band curves with their
// sum at 1200 pixels (about 12000 filter evaluations), as shares of a frame. One drag step on the
// compressor graph at 600 x 300. One full repaint of the Equaliser's editor at 1200 x 800 with
// five bands and both spectra. Spanhall8's pictures: the time from the last of a burst of changes
// to the published render, the longest the message loop was held meanwhile, and how long closing
// takes while a render runs (in ms).
// The delays' live waveform painted at 600 x 100 as a share of a frame, and the Stereo Delay's
// worst 128-frame block while a second thread paints that waveform at 60 Hz, beside its worst
// block with no painting (ratio of the worst: the audio thread only tries the lock the painting
// holds).
// In the Echo Atelier editor with all 20 taps on: one tap's delay changed, to the finished
// re-layout of the tap area (the frame's box and read-out, the selector's 20 columns), and one
// overview drag step moving the visible range (the frame and the zoomed selector laid out again).

#include "fervaline_BenchMain.h"
#include "../tests/effects/support/fervaline_CopyTestEffect.h"
#include "../tests/effects/support/fervaline_LowPassTestCollection.h"

#include <effects/dsp/fervaline_BufferGenerator.h>
#include <effects/editor/fervaline_CentredTextEditor.h>
#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/editor/fervaline_ResizableAudioProcessorEditor.h>
#include <effects/editor/fervaline_Spectroscope.h>
#include <effects/processors/fervaline_CompressorAudioProcessor.h>
#include <effects/processors/fervaline_CompressorGraph.h>
#include <effects/processors/fervaline_EqualiserAudioProcessorEditor.h>
#include <effects/processors/fervaline_ReverbAudioProcessorEditor.h>
#include <effects/processors/fervaline_StereoDelayAudioProcessor.h>
#include <effects/editor/fervaline_LiveAudioThumbnail.h>
#include <effects/processors/fervaline_DelayDesignerAudioProcessorEditor.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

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

static void BM_SpectroscopePathAt1200 (benchmark::State& state)
{
    fervaline::BufferGenerator generator;
    generator.prepare (48000.0, fervaline::BufferGenerator::frameSize);
    fervaline::Spectroscope scope (generator);
    scope.setBounds (0, 0, 1200, 300);
    std::vector<float> noise ((size_t) fervaline::BufferGenerator::frameSize);
    juce::Random random (9);

    for (auto& v : noise)
        v = random.nextFloat() - 0.5f;

    double seconds = 0.0;
    int rebuilds = 0;

    for (auto _ : state)
    {
        generator.pushSamples (noise.data(), (int) noise.size());
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (scope.rebuildPath());
        seconds += secondsSince (start);
        ++rebuilds;
    }

    state.counters["us_per_path"] = seconds / rebuilds * 1.0e6;
    state.counters["share_of_frame"] = seconds / rebuilds / frameSeconds;
}

static void BM_FiveBandCurvesAt1200 (benchmark::State& state)
{
    fervaline_test::CopyTestEffect effect (fervaline_test::lowPassBandParameters (5));
    fervaline_test::LowPassCollectionOf<5> collection (effect);

    for (int b = 0; b < 5; ++b)
    {
        fervaline::ParameterBinding (effect.getParameterState(), "on" + juce::String (b)).setValue (1.0f);
        fervaline::ParameterBinding (effect.getParameterState(), "freq" + juce::String (b)).setValue (200.0f * (float) (b + 1) * (float) (b + 1));
    }

    deliverMessages();
    fervaline::MultipleFilterEditor editor (effect, collection, fervaline_test::lowPassBandDescriptions (-1, 5), true);
    editor.setSize (1200, 300);
    editor.setSampleRate (48000.0);
    collection.updateFiltersIfNeeded();
    double seconds = 0.0;
    int rebuilds = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        for (int b = 0; b < editor.getNumBands(); ++b)
        {
            auto& curve = *editor.getBand (b)->curve;
            curve.needsRebuild = true;
            curve.rebuild();
        }

        auto& sum = *editor.getTotalCurve();
        sum.needsRebuild = true;
        sum.rebuild();
        seconds += secondsSince (start);
        ++rebuilds;
    }

    state.counters["ms_per_rebuild"] = seconds / rebuilds * 1.0e3;
    state.counters["share_of_frame"] = seconds / rebuilds / frameSeconds;
}

// One full repaint of the Equaliser's editor at 1200 x 800 (createComponentSnapshot) with five
// bands and both spectra drawn, every curve made again first (as a change of rate does).
static void BM_EqualiserEditorRepaintAt1200x800 (benchmark::State& state)
{
    fervaline::EqualiserAudioProcessor eq;
    const float bands[][3] = { { 100, 1, 6 }, { 400, 2, -4 }, { 1500, 1, 3 }, { 5000, 4, -8 }, { 12000, 0.7f, 5 } };

    for (int b = 0; b < 5; ++b)
    {
        const auto n = juce::String (b + 1);
        fervaline::ParameterBinding (eq.getParameterState(), "band" + n + "State").setValue (1);
        fervaline::ParameterBinding (eq.getParameterState(), "band" + n + "Frequency").setValue (bands[b][0]);
        fervaline::ParameterBinding (eq.getParameterState(), "band" + n + "Q").setValue (bands[b][1]);
        fervaline::ParameterBinding (eq.getParameterState(), "band" + n + "Gain").setValue (bands[b][2]);
    }

    std::unique_ptr<juce::AudioProcessorEditor> wrapper (eq.createEditorIfNeeded());
    wrapper->setSize (1200, 800);
    auto& editor = *dynamic_cast<fervaline::EqualiserAudioProcessorEditor*> (
                        &dynamic_cast<fervaline::ResizableAudioProcessorEditor&> (*wrapper).getContent());

    // Noise through the effect so that both analysers have spectra, their paths made.
    eq.prepareToPlay (48000.0, 2048);
    juce::AudioBuffer<float> block (2, 2048);
    juce::MidiBuffer midi;
    juce::Random random (7);

    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 2048; ++n)
                block.setSample (c, n, random.nextFloat() - 0.5f);

        eq.processBlock (block, midi);
    }

    for (auto* child : editor.getScopes().getChildren())
        if (auto* scope = dynamic_cast<fervaline::Spectroscope*> (child))
            scope->rebuildPath();

    double seconds = 0.0;
    int repaints = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        editor.getCurveEditor().setSampleRate (48000.0);
        auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getPixelAt (600, 400));
        seconds += secondsSince (start);
        ++repaints;
    }

    eq.editorBeingDeleted (wrapper.get());
    state.counters["ms_per_repaint"] = seconds / repaints * 1.0e3;
    state.counters["share_of_frame"] = seconds / repaints / frameSeconds;
}

BENCHMARK (BM_EqualiserEditorRepaintAt1200x800)->Unit (benchmark::kMillisecond)->Iterations (30);

static void BM_LiveWaveformPaintAt600x100 (benchmark::State& state)
{
    juce::SpinLock lock;
    fervaline::LiveAudioThumbnail waveform (lock);
    waveform.setLookAndFeel (&darkLook());
    waveform.setBounds (0, 0, 600, 100);
    juce::AudioBuffer<float> block (2, 44100);
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    waveform.pushSamples (block);
    juce::Image image (juce::Image::ARGB, 600, 100, true);
    double seconds = 0.0;
    int paints = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        juce::Graphics g (image);
        waveform.paintEntireComponent (g, true);
        seconds += secondsSince (start);
        ++paints;
    }

    waveform.setLookAndFeel (nullptr);
    state.counters["us_per_paint"] = seconds / paints * 1.0e6;
    state.counters["share_of_frame"] = seconds / paints / frameSeconds;
}

static void BM_StereoDelayWorstBlockWhileTheWaveformPaints (benchmark::State& state)
{
    constexpr int block = 128, blocks = 4000;
    fervaline::StereoDelayAudioProcessor delay;
    delay.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (2);

    fervaline::LiveAudioThumbnail waveform (delay.getOutputCallbackLock());
    waveform.setLookAndFeel (&darkLook());
    waveform.setBounds (0, 0, 600, 100);
    delay.setOutputCallback ([&waveform] (const juce::AudioBuffer<float>& b) { waveform.pushSamples (b); });

    auto worstOf = [&]
    {
        double worst = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            const auto start = std::chrono::steady_clock::now();
            delay.processBlock (buffer, midi);
            worst = std::max (worst, secondsSince (start));
        }

        return worst;
    };

    double worstAlone = 0.0, worstPainting = 0.0;

    for (auto _ : state)
    {
        worstAlone = std::max (worstAlone, worstOf());

        // The painter: the waveform's paint, which copies the picture out under the lock, 60 times a second.
        std::atomic<bool> painting { true };
        std::thread painter ([&]
        {
            juce::Image image (juce::Image::ARGB, 600, 100, true);

            while (painting)
            {
                {
                    juce::Graphics g (image);
                    waveform.paintEntireComponent (g, true);
                }

                std::this_thread::sleep_for (std::chrono::microseconds (16667));
            }
        });

        worstPainting = std::max (worstPainting, worstOf());
        painting = false;
        painter.join();
    }

    delay.setOutputCallback ({});
    waveform.setLookAndFeel (nullptr);
    state.counters["worst_alone_us"] = worstAlone * 1.0e6;
    state.counters["worst_painting_us"] = worstPainting * 1.0e6;
    state.counters["ratio"] = worstPainting / worstAlone;
}

BENCHMARK (BM_KeystrokeInto64CharacterEditor)->Unit (benchmark::kMicrosecond)->Iterations (500);
BENCHMARK (BM_BurstOf50ChangesTo200Readouts)->Unit (benchmark::kMillisecond)->Iterations (50);
BENCHMARK (BM_Build23KnobEditor)->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK (BM_SchemeSwitchRepaint)->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK (BM_AnalyserPushBesidePlainRing)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_SpectroscopePathAt1200)->Unit (benchmark::kMicrosecond)->Iterations (200);
BENCHMARK (BM_FiveBandCurvesAt1200)->Unit (benchmark::kMillisecond)->Iterations (50);

// Bursts of 20 Size changes 5 ms apart into the wave's parameters, the message loop run in 1 ms
// slices: a slice that takes longer is a stall.
static void BM_Spanhall8PictureAfterBurst (benchmark::State& state)
{
    using Wave = fervaline::ReverbAudioProcessorEditor::ReverbSampleWave;
    using Clock = std::chrono::steady_clock;
    fervaline::ReverbAudioProcessor reverb;
    Wave::Ptr wave = new Wave (reverb);
    auto size = reverb.getParameterAsValue (fervaline::ReverbEngine::size);
    double longestStall = 0.0, toPicture = 0.0, closing = 0.0;
    int bursts = 0;

    auto runLoopFor = [&] (double ms, const std::function<bool()>& done)
    {
        const auto end = Clock::now() + std::chrono::duration<double, std::milli> (ms);

        while (Clock::now() < end && ! (done && done()))
        {
            const auto t0 = Clock::now();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            longestStall = std::max (longestStall, std::chrono::duration<double, std::milli> (Clock::now() - t0).count() - 1.0);
        }
    };

    runLoopFor (20000.0, [&] { return wave->getNumPublished() > 0; });

    for (auto _ : state)
    {
        for (int i = 0; i < 20; ++i)
        {
            size.setValue (0.3 + 0.01 * (bursts % 2 == 0 ? i : 20 - i));
            runLoopFor (5.0, {});
        }

        const auto last = (float) size.getValue();
        const auto t0 = Clock::now();
        runLoopFor (20000.0, [&] { return wave->getDisplayed().parameters[fervaline::ReverbEngine::size] == last; });
        toPicture += std::chrono::duration<double, std::milli> (Clock::now() - t0).count();
        ++bursts;
    }

    // Closing while a render runs: the wait for its next flag test.
    size.setValue (0.9);
    const auto started = wave->getNumRendersStarted();
    runLoopFor (5000.0, [&] { return wave->getNumRendersStarted() > started; });
    const auto t0 = Clock::now();
    wave = nullptr;
    closing = std::chrono::duration<double, std::milli> (Clock::now() - t0).count();

    state.counters["ms_to_picture"] = toPicture / bursts;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["close_ms"] = closing;
}

BENCHMARK (BM_Spanhall8PictureAfterBurst)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_LiveWaveformPaintAt600x100)->Unit (benchmark::kMicrosecond)->Iterations (200);
BENCHMARK (BM_StereoDelayWorstBlockWhileTheWaveformPaints)->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();   // the effects keep settings files
    juce::ScopedJuceInitialiser_GUI toolkit;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
