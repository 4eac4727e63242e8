// The time bar painting 1920 pixels of a two-hour Edit at a fine (4 s), a middle (5 min) and the
// whole-Edit zoom, in bars and beats, seconds and frames: time per paint against a plain loop
// that fills the same tick rectangles and draws the same labels into an image of the same size
// (the ticks and labels worked out beforehand from the same grid). Goal: at most 1.5 x the loop.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/edit/TimeBar.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_SnapGridIterator.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

using namespace fervaline_engine;

namespace
{
    constexpr int width = 1920, height = 28;
    constexpr double editLength = 7200.0;

    std::unique_ptr<fervaline_bench::ScratchEdit> scratch;

    Edit& getEdit()
    {
        if (scratch == nullptr)
        {
            applyColourScheme (ColourScheme());
            scratch = std::make_unique<fervaline_bench::ScratchEdit> ("bench_TimeBar",
                "<EDIT><TRACK name=\"a\" mediaId=\"1234/a\"><CLIP type=\"midi\" start=\"0\" length=\""
                  + juce::String (editLength) + "\" mediaId=\"1234/c\"/></TRACK></EDIT>");
            scratch->edit->masterFadeIn = 5.0;
            scratch->edit->masterFadeOut = 5.0;
        }

        return *scratch->edit;
    }

    /** What one paint draws, worked out from the grid outside the timing. */
    struct DrawList
    {
        struct Tick   { juce::Rectangle<float> area; juce::Colour colour; };
        struct Label  { juce::String text; int x, y; juce::Font font; juce::Colour colour; };

        juce::Array<Tick> ticks;
        juce::Array<Label> labels;
    };

    DrawList makeDrawList (TimeBar& bar, SnapGrid base, int labelLevel)
    {
        DrawList list;
        auto& edit = bar.getEdit();
        const auto text = contrastingTextColour (containerBackground, 1.0f);
        SnapGridIterator it (edit.getTempoSequence(), base, bar.xToTime (-1.0 - bar.getLabelWidth()));

        for (;;)
        {
            const auto x = bar.timeToX (it.next());

            if (x > width)
                break;

            const auto importance = it.getCurrentLineGrid().level - base.level;
            const auto t = juce::jmin (2 * importance + 5, height / 2);
            const juce::Rectangle<float> area ((float) x - 0.5f, (float) (height - t), 1.0f, (float) t);
            list.ticks.add ({ area, containerBackground.overlaidWith (text.withAlpha (juce::jmin (1.0f, 0.15f * importance + 0.2f))) });

            if (importance >= labelLevel)
            {
                const auto& f = bar.getLabelFont();
                list.labels.add ({ it.getCurrentLineText(), x, height - t - 3,
                                   f.withHeight (f.getHeight() * juce::jmin (1.0f, 1.0f - 0.08f * (float) (5 - importance))),
                                   containerBackground.overlaidWith (text.withAlpha (0.5f)) });
            }
        }

        return list;
    }

    void paintTimeBar (benchmark::State& state, TimeDisplayFormat format, double viewLength)
    {
        auto& edit = getEdit();
        edit.setTimecodeFormat (format);
        auto& view = edit.getViewState();
        const auto start = viewLength >= editLength ? 0.0 : 3000.0;
        view.viewLeft = start;
        view.viewRight = start + viewLength;

        TimeBar bar (view);
        bar.setBounds (0, 0, width, height);
        bar.updateVisibleRangeFromView();

        juce::Image image (juce::Image::ARGB, width, height, true);
        auto paintOnce = [&]
        {
            juce::Graphics g (image);
            bar.paint (g);
        };

        paintOnce();
        auto* tempo = edit.getTempoSequence().getTempoAt (start);
        const auto base = SnapGrid::chooseSnapLevel (format, viewLength / width, *tempo);
        const auto list = makeDrawList (bar, base, bar.getLastLabelLevel());

        for (auto _ : state)
            paintOnce();

        const auto barMs = 1000.0 * fervaline_bench::bestSecondsOf (50, paintOnce);

        // The peer: the same rectangles and texts, drawn by a plain loop into the same image.
        const auto plainMs = 1000.0 * fervaline_bench::bestSecondsOf (50, [&]
        {
            juce::Graphics g (image);
            g.fillAll (containerBackground);

            for (auto& t : list.ticks)
            {
                g.setColour (t.colour);
                g.fillRect (t.area);
            }

            for (auto& l : list.labels)
            {
                g.setColour (l.colour);
                g.setFont (l.font);
                g.drawSingleLineText (l.text, l.x, l.y);
            }
        });

        state.counters["paint_ms"] = barMs;
        state.counters["plain_loop_ms"] = plainMs;
        state.counters["per_plain_loop"] = barMs / juce::jmax (1.0e-6, plainMs);
        state.counters["ticks"] = list.ticks.size();
        state.counters["labels"] = list.labels.size();
    }
}

static void BM_TimeBarPaint (benchmark::State& state)
{
    const TimeDisplayFormat formats[] = { TimeDisplayFormat::barsBeats, TimeDisplayFormat::millisecs, TimeDisplayFormat::fps25 };
    const double lengths[] = { 4.0, 300.0, editLength };
    paintTimeBar (state, formats[state.range (0)], lengths[state.range (1)]);
}

// Formats: 0 bars and beats, 1 seconds, 2 frames; zooms: 0 fine, 1 middle, 2 the whole Edit.
BENCHMARK (BM_TimeBarPaint)->ArgsProduct ({ { 0, 1, 2 }, { 0, 1, 2 } })->ArgNames ({ "format", "zoom" })
                           ->Unit (benchmark::kMicrosecond)->Iterations (20);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { scratch = nullptr; });
}
