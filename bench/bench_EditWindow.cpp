// The edit window on a big arrangement. (1) 300 tracks of 400 clips in a 1920 x 1080 window:
// one wheel-zoom step, one time-scroll step and one track-scroll step, each from the event to
// the whole window painted into an image; median and 99th percentile against a 60 Hz frame
// (16.7 ms) and against a plain loop that fills the same rectangles (rows, the clips the lanes
// paint and the lanes' visible components) into an image of the same size, one plain round
// after each step, so that both medians come from the same moments of a loaded machine. (2) The first layout of 100 and 1000 tracks (goal under 1 s, growing
// linearly). (3) One undo that moves 10,000 clip starts: the change watcher's classification (a
// second watcher on the same window adds exactly that) and its one update, against the undo
// without a window (goal under 0.1), with one visibleRangeChanged. (4) One layout of the window
// against the 20 ms tick of a side-panel slide.

#include "fervaline_BenchBigEdit.h"
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/StripWindowTreeWatcher.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/edit/TrackItemHolder.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <algorithm>
#include <ctime>

using namespace fervaline_engine;

namespace
{
    struct Window
    {
        explicit Window (Edit& e, int w = 1920, int h = 1080)  : edit (e)
        {
            auto& v = edit.getViewState();
            v.viewLeft = 100.0;
            v.viewRight = 160.0;
            v.trackTop = 0.0;
            selection.setEditViewState (&v, &edit);
            strip = std::make_unique<StripWindow> (v, edit.getTransport(), selection);
            strip->setBounds (0, 0, w, h);
            settle();
        }

        void settle()                           { strip->getTreeWatcher().handleUpdateNowIfNeeded(); }

        void paint()
        {
            juce::Graphics g (image);
            strip->paintEntireComponent (g, true);
        }

        void wheel (float dx, float dy, juce::ModifierKeys mods, juce::Point<float> where)
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            juce::MouseEvent e (source, where, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, strip.get(), strip.get(),
                                juce::Time::getCurrentTime(), where, juce::Time::getCurrentTime(), 1, false);
            juce::MouseWheelDetails d { dx, dy, false, false, false };
            strip->mouseWheelMove (e, d);
            settle();
        }

        /** The rectangles a plain drawing of the same picture fills: the rows on screen, the clips
            their lanes paint themselves and the lanes' visible item components. */
        juce::Array<juce::Rectangle<int>> collectRectangles() const
        {
            juce::Array<juce::Rectangle<int>> rects;
            auto& stack = strip->getTrackStack();

            for (auto* row : stack.getRows())
            {
                auto rowArea = strip->getLocalArea (row, row->getLocalBounds());

                if (! rowArea.intersects (strip->getLocalBounds()))
                    continue;

                rects.add (rowArea);
                auto& lane = row->getLane();
                auto laneArea = strip->getLocalArea (&lane, lane.getLocalBounds());

                if (lane.getNumItemsPaintedByLane() > 0)
                {
                    auto& view = edit.getViewState();
                    auto& track = row->getTrack();

                    for (int i = 0; i < track.getNumTrackItems(); ++i)
                    {
                        auto* item = track.getTrackItem (i);

                        if (item->getEnd() > view.viewLeft.get() && item->getStart() < view.viewRight.get())
                        {
                            auto r = strip->getLocalArea (&lane, lane.getItemBounds (item).toNearestInt()).getIntersection (laneArea);

                            if (! r.isEmpty())
                                rects.add (r);
                        }
                    }
                }

                for (auto* c : lane.getChildren())
                    if (c->isVisible())
                        rects.add (strip->getLocalArea (&lane, c->getBounds()));
            }

            return rects;
        }

        Edit& edit;
        SelectionManager selection;
        std::unique_ptr<StripWindow> strip;
        juce::Image image { juce::Image::ARGB, 1920, 1080, true };
    };

    struct Figures
    {
        double median = 0.0, p99 = 0.0;
    };

    /** The message thread's own CPU time: on a loaded machine the wall time of a step is mostly
        waiting for a core. */
    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    Figures figuresOf (std::vector<double> ms)
    {
        std::sort (ms.begin(), ms.end());
        return { ms[ms.size() / 2], ms[std::min (ms.size() - 1, (size_t) (0.99 * (double) ms.size()))] };
    }

    // Made once for the three step benches and let go before the toolkit shuts down.
    std::unique_ptr<fervaline_bench::BigEdit> bigFile;
    std::unique_ptr<Edit> bigEdit;

    Edit& bigArrangement()
    {
        if (bigEdit == nullptr)
        {
            bigFile = std::make_unique<fervaline_bench::BigEdit> ("fervaline_bench_editwindow", 300, 400);
            bigEdit = bigFile->open();
        }

        return *bigEdit;
    }

    void stepBench (benchmark::State& state, const std::function<void (Window&, int)>& step)
    {
        applyColourScheme (ColourScheme());
        DarkLookAndFeel lookAndFeel;   // the program's own drawing of rows, lanes and clips
        Window w (bigArrangement());
        w.strip->setLookAndFeel (&lookAndFeel);
        // The window has shown before the user's first step: its first paint, which makes the
        // panels built on demand and the lanes' clip stamps, belongs to its opening, not to a step.
        w.paint();
        std::vector<double> ms, cpuMs, layoutCpuMs, paintCpuMs, plainMs, plainCpuMs;
        juce::Image plain (juce::Image::ARGB, 1920, 1080, true);
        int numRects = 0;

        // The peer: the rectangles of the picture the step left, filled by a plain loop into an
        // image of the same size.
        auto plainRound = [&] (const juce::Array<juce::Rectangle<int>>& rects)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            auto cpuStart = threadCpuMs();

            {
                juce::Graphics g (plain);
                g.fillAll (juce::Colours::black);

                for (auto& r : rects)
                {
                    g.setColour (juce::Colours::grey);
                    g.fillRect (r);
                }
            }

            plainCpuMs.push_back (threadCpuMs() - cpuStart);
            plainMs.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        };

        for (auto _ : state)
        {
            for (int i = 0; i < 40; ++i)
            {
                auto start = juce::Time::getMillisecondCounterHiRes();
                auto cpuStart = threadCpuMs();
                step (w, i);
                auto cpuLaidOut = threadCpuMs();
                w.paint();
                auto cpuEnd = threadCpuMs();
                ms.push_back (juce::Time::getMillisecondCounterHiRes() - start);
                cpuMs.push_back (cpuEnd - cpuStart);
                layoutCpuMs.push_back (cpuLaidOut - cpuStart);
                paintCpuMs.push_back (cpuEnd - cpuLaidOut);

                auto rects = w.collectRectangles();
                numRects = rects.size();
                plainRound (rects);
            }
        }

        auto f = figuresOf (ms);
        state.counters["median_ms"] = f.median;
        state.counters["p99_ms"] = f.p99;
        const auto cpu = figuresOf (cpuMs);
        state.counters["median_cpu_ms"] = cpu.median;
        state.counters["p99_cpu_ms"] = cpu.p99;
        // Where a step goes: the event with the layout it causes, and the painting.
        state.counters["median_layout_cpu_ms"] = figuresOf (layoutCpuMs).median;
        state.counters["median_paint_cpu_ms"] = figuresOf (paintCpuMs).median;
        state.counters["median_per_frame_budget"] = f.median / 16.7;
        state.counters["p99_per_frame_budget"] = f.p99 / 16.7;
        const auto plainWall = figuresOf (plainMs).median, plainCpu = figuresOf (plainCpuMs).median;
        state.counters["plain_loop_ms"] = plainWall;
        state.counters["plain_loop_cpu_ms"] = plainCpu;
        state.counters["median_per_plain_loop"] = f.median / juce::jmax (1.0e-6, plainWall);
        state.counters["median_cpu_per_plain_loop"] = cpu.median / juce::jmax (1.0e-6, plainCpu);
        state.counters["rectangles"] = numRects;
        w.strip->setLookAndFeel (nullptr);
    }
}

//==============================================================================
static void BM_WheelZoomStep (benchmark::State& state)
{
    stepBench (state, [] (Window& w, int i)
    {
        auto& bar = w.strip->getTimeBar();
        w.wheel (0.0f, (i % 2) == 0 ? 0.1f : -0.1f, {}, { (float) bar.getX() + bar.getWidth() * 0.5f, 500.0f });
    });
}

static void BM_TimeScrollStep (benchmark::State& state)
{
    stepBench (state, [] (Window& w, int i)
    {
        auto& bar = w.strip->getTimeBar();
        w.wheel ((i % 2) == 0 ? 0.1f : -0.1f, 0.0f, {}, { (float) bar.getX() + 100.0f, 500.0f });
    });
}

static void BM_TrackScrollStep (benchmark::State& state)
{
    stepBench (state, [] (Window& w, int i)
    {
        w.wheel (0.0f, (i % 2) == 0 ? -0.5f : 0.5f, {}, { 20.0f, 500.0f });
    });
}

//==============================================================================
static void BM_FirstLayout (benchmark::State& state)
{
    const auto tracks = (int) state.range (0);
    fervaline_bench::BigEdit big ("fervaline_bench_editwindow_layout", tracks, 20);
    auto edit = big.open();
    double seconds = 0.0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        Window w (*edit);
        seconds = fervaline_bench::secondsSince (start);
        benchmark::DoNotOptimize (w.strip.get());
    }

    state.counters["first_layout_ms"] = seconds * 1000.0;
    state.counters["ms_per_track"] = seconds * 1000.0 / tracks;
    state.counters["per_second_goal"] = seconds;
}

//==============================================================================
static void BM_UndoOfTenThousandClipMoves (benchmark::State& state)
{
    fervaline_bench::BigEdit big ("fervaline_bench_editwindow_undo", 50, 200);
    auto edit = big.open();
    auto w = std::make_unique<Window> (*edit);
    juce::Array<juce::ValueTree> clipNodes;

    for (auto* t : collectAllTracks (*edit))
        for (auto c : t->state)
            if (c.hasType (IDs::CLIP))
                clipNodes.add (c);

    auto moveAll = [&]
    {
        edit->getUndoManager().beginNewTransaction();

        for (auto& c : clipNodes)
            c.setProperty (IDs::start, (double) c[IDs::start] + 0.5, &edit->getUndoManager());

        edit->getUndoManager().beginNewTransaction();
    };

    auto timeOf = [] (auto&& fn)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        fn();
        return juce::Time::getMillisecondCounterHiRes() - start;
    };

    // What the moves posted (the tracks' re-sorting, change notices) runs before each timing.
    auto deliverPosted = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); };

    // The watcher's own share: the same undo with a second watcher on the same window, less the
    // undo with the window's one; the window's other listeners and the model's timers are the
    // same in both. Each figure is the best of several interleaved rounds (a difference of two
    // undo times is small beside either, and one busy moment would decide a single round).
    constexpr int rounds = 7;
    double undoWithWindowMs = 1.0e9, undoWithSecondWatcherMs = 1.0e9, undoAloneMs = 1.0e9, updateMs = 1.0e9;
    int rangeChanges = 0;

    for (auto _ : state)
    {
        if (w == nullptr)
            w = std::make_unique<Window> (*edit);

        for (int i = 0; i < rounds; ++i)
        {
            moveAll();
            w->settle();
            deliverPosted();
            undoWithWindowMs = juce::jmin (undoWithWindowMs, timeOf ([&] { edit->getUndoManager().undo(); }));
            w->settle();
            deliverPosted();

            StripWindow::TreeWatcher second (*w->strip);
            moveAll();
            w->settle();
            second.handleUpdateNowIfNeeded();
            deliverPosted();
            undoWithSecondWatcherMs = juce::jmin (undoWithSecondWatcherMs, timeOf ([&] { edit->getUndoManager().undo(); }));

            // The update: one pass of every kind the undo marked, with exactly one visibleRangeChanged.
            auto before = w->strip->getNumVisibleRangeChanges();
            updateMs = juce::jmin (updateMs, timeOf ([&] { w->settle(); }));
            rangeChanges = w->strip->getNumVisibleRangeChanges() - before;
            second.handleUpdateNowIfNeeded();
            deliverPosted();
        }

        // The same undo with no window watching.
        w = nullptr;

        for (int i = 0; i < rounds; ++i)
        {
            moveAll();
            deliverPosted();
            undoAloneMs = juce::jmin (undoAloneMs, timeOf ([&] { edit->getUndoManager().undo(); }));
            deliverPosted();
        }
    }

    auto classification = juce::jmax (0.0, undoWithSecondWatcherMs - undoWithWindowMs);
    state.counters["undo_alone_ms"] = undoAloneMs;
    state.counters["undo_with_window_ms"] = undoWithWindowMs;
    state.counters["undo_with_second_watcher_ms"] = undoWithSecondWatcherMs;
    state.counters["classification_ms"] = classification;
    state.counters["update_ms"] = updateMs;
    state.counters["watcher_per_undo"] = (classification + updateMs) / juce::jmax (1.0e-6, undoAloneMs);
    state.counters["visibleRangeChanged_calls"] = rangeChanges;
}

//==============================================================================
static void BM_LayoutAgainstTheSlideTick (benchmark::State& state)
{
    fervaline_bench::BigEdit big ("fervaline_bench_editwindow_slide", 100, 20);
    auto edit = big.open();
    Window w (*edit);
    double ms = 0.0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();

        for (int i = 0; i < 17; ++i)   // one 333 ms slide
            w.strip->updateLayout ((float) i / 16.0f);

        ms = (juce::Time::getMillisecondCounterHiRes() - start) / 17.0;
    }

    state.counters["layout_ms"] = ms;
    state.counters["per_tick"] = ms / 20.0;
}

BENCHMARK (BM_WheelZoomStep)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_TimeScrollStep)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_TrackScrollStep)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_FirstLayout)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_UndoOfTenThousandClipMoves)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_LayoutAgainstTheSlideTick)->Unit (benchmark::kMillisecond)->Iterations (5);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, []
    {
        bigEdit = nullptr;
        bigFile = nullptr;
    });
}
