// The plug-in selector with 2,000 known plug-ins, 1,000 of them with a stored picture: the first
// full page (construction, layout, first paint, then every visible thumbnail rendered) and a
// scroll through the whole list, with the longest message-thread step of the scroll (goal under
// 16 ms); and the worker's decode-and-scale of 200 pictures against ImageMagick's
// `convert -resize` of the same files in one run (ratio). (3) The same scroll with the selector
// where the program shows it, over an edit window of 300 tracks of 400 clips at 1920 x 1080: each
// step is what the window repaints (the list's area), median, 99th percentile and longest.
//
//     cmake --build build --target bench_PluginSelector && build/bench/bench_PluginSelector

#include "fervaline_BenchBigEdit.h"
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/StripWindowTreeWatcher.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/edit/filtercomponents/PluginSelector.h"
#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace
{
    using namespace PluginThumbClasses;

    juce::Array<juce::PluginDescription> makeKnownPlugins (int count)
    {
        // No category is set, as makeRoot here puts all plug-ins in one flat level. Names, files
        // and ids differ for each i, so no two descriptions are alike.
        juce::Array<juce::PluginDescription> types;

        for (int i = 0; i < count; ++i)
        {
            juce::PluginDescription d;
            d.name = "Plugin " + juce::String (i);
            d.pluginFormatName = "VST3";
            d.manufacturerName = "Maker " + juce::String (i % 120);
            d.fileOrIdentifier = "/usr/lib/vst3/plugin" + juce::String (i) + ".vst3";
            d.uniqueId = i + 1;
            types.add (d);
        }

        return types;
    }

    /** Every other plug-in gets a 512 x 300 picture (written once per scratch folder). */
    juce::Array<juce::File> writePictures (const juce::Array<juce::PluginDescription>& types)
    {
        juce::Array<juce::File> files;
        // One picture is drawn and written under every key, so the files differ in name but not in
        // content.
        juce::Image picture (juce::Image::ARGB, 1024, 600, true);
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0, 0, juce::Colours::blue, 1024, 600, false));
        g.fillAll();

        // Steps by two: 2,000 types give indexes 0, 2, ... 1998, so 1,000 files.
        for (int i = 0; i < types.size(); i += 2)
        {
            const auto key = PluginLibrary::getPluginLibraryKey (types.getReference (i));
            auto file = PluginLibrary::getDefaultThumbnailFile (key);

            // The file's place follows from the plug-in's key alone, so a later call with the same
            // types and folder finds the file and skips the costly write.
            if (! file.existsAsFile())
                file = juce::File (PluginLibrary::writeThumbnailFile (key, picture));

            files.add (file);
        }

        return files;
    }

    std::unique_ptr<FilterSubset> makeRoot (const juce::Array<juce::PluginDescription>& types)
    {
        // Plug-ins go straight into the root with no sub-folders, so the selector lists them all
        // on one level.
        juce::KnownPluginList::PluginTree tree;
        tree.plugins.addArray (types);
        return std::make_unique<FilterSubset> (FilterSubset::Sources(), tree, 0);
    }


    using fervaline_bench::pumpUntil;

    /** The message thread's own CPU time: on a loaded machine the wall time of a step is mostly
        waiting for a core. */
    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    void firstPageAndScroll (benchmark::State& state)
    {
        fervaline_bench::useScratchAppDataFolder();
        applyColourScheme (ColourScheme());
        const auto types = makeKnownPlugins (2000);
        // Called for the files it leaves on disk; the returned array is not needed here.
        writePictures (types);

        for (auto _ : state)
        {
            // Both the first paint and the finished page are measured from this one start, so
            // first_page_ready_ms includes first_paint_ms.
            const auto start = juce::Time::getMillisecondCounterHiRes();
            PluginSelector selector (makeRoot (types));
            selector.setBounds (0, 0, 1000, 800);
            benchmark::DoNotOptimize (selector.createComponentSnapshot (selector.getLocalBounds()));
            const auto shown = fervaline_bench::secondsSince (start);

            auto& cache = PluginThumbCache::getInstance();
            // Messages are dispatched while waiting, so results that come back to the message
            // thread can be handled. The selector has been painted once by now.
            pumpUntil ([&] { return ! cache.isBusy(); }, 60000, 1);
            const auto page = fervaline_bench::secondsSince (start);

            auto* viewport = selector.getList().getViewport();
            const int contentHeight = viewport->getViewedComponent()->getHeight();
            double longestStep = 0.0;
            const auto scrollStart = juce::Time::getMillisecondCounterHiRes();

            // Steps of 100 pixels: content 20,000 pixels high takes 200 steps. The viewport limits
            // the position to its content, so the last few steps can repaint the same bottom page.
            for (int y = 0; y < contentHeight; y += 100)
            {
                // A step covers the move and the repaint. The dispatch loop at the end of the pass
                // is left out of it, but does count towards the time of the whole scroll, at about
                // 1 ms or more per step.
                const auto stepStart = juce::Time::getMillisecondCounterHiRes();
                viewport->setViewPosition (0, y);
                benchmark::DoNotOptimize (selector.createComponentSnapshot (selector.getLocalBounds()));
                longestStep = juce::jmax (longestStep, fervaline_bench::secondsSince (stepStart));
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }

            const auto scroll = fervaline_bench::secondsSince (scrollStart);
            // Lets the thumbnail work still under way finish before the selector is destroyed. The
            // scroll time was taken before this wait.
            pumpUntil ([&] { return ! cache.isBusy(); }, 60000, 1);

            state.counters["first_paint_ms"] = shown * 1000.0;
            state.counters["first_page_ready_ms"] = page * 1000.0;
            state.counters["scroll_whole_list_ms"] = scroll * 1000.0;
            state.counters["longest_scroll_step_ms"] = longestStep * 1000.0;
        }
    }

    void decodeAndScaleAgainstConvert (benchmark::State& state)
    {
        fervaline_bench::useScratchAppDataFolder();
        const auto types = makeKnownPlugins (2000);
        auto files = writePictures (types);
        // Keeps the first 200 files. The count passed is larger than what remains after index 200;
        // the array clips such a range to its end.
        files.removeRange (200, files.size());

        const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-convert");
        // Removes what an interrupted run may have left, so the folder starts empty.
        out.deleteRecursively();
        out.createDirectory();

        for (auto _ : state)
        {
            // ImageMagick: one process, the same files, scaled to the tile's size.
            juce::StringArray args { "convert" };

            for (auto& f : files)
                args.add (f.getFullPathName());

            // The %d makes ImageMagick number its outputs, one per input. It keeps the
            // proportions: a 512 x 300 picture becomes about 200 x 117, fitted inside the 200 x
            // 170 box.
            args.addArray ({ "-resize", "200x170", out.getChildFile ("out-%d.png").getFullPathName() });
            const auto convertStart = juce::Time::getMillisecondCounterHiRes();
            juce::ChildProcess convert;
            // The checks stop at the first failure, so the exit code is only read from a process
            // that started and ended within two minutes. The time includes launching the process
            // and writing its PNG files.
            const bool ran = convert.start (args) && convert.waitForProcessToFinish (120000) && convert.getExitCode() == 0;
            const auto convertSeconds = fervaline_bench::secondsSince (convertStart);

            // The worker's own routine, decoding each file anew (the image cache emptied first).
            juce::ImageCache::releaseUnusedImages();
            const auto start = juce::Time::getMillisecondCounterHiRes();

            for (int i = 0; i < files.size(); ++i)
            {
                // Each thumb has its own id and the same box as the convert run. The rendering is
                // called directly on this thread, one picture after another, so queueing and
                // thread hand-over are not part of the time.
                PluginThumb thumb ("bench-" + juce::String (i), { 0, 0, 200, 170 }, files.getReference (i));
                PluginThumbCache::renderThumb (thumb);
                benchmark::DoNotOptimize (thumb.getImage().getWidth());
            }

            const auto worker = fervaline_bench::secondsSince (start);
            state.counters["worker_ms"] = worker * 1000.0;
            state.counters["convert_ms"] = ran ? convertSeconds * 1000.0 : -1.0;
            // Without a usable convert run both its counters are -1, which cannot be taken for a
            // time or a ratio. Otherwise 1.2 s against 2.4 s gives 0.5: below 1 the program's
            // routine is the faster.
            state.counters["ratio_to_convert"] = ran ? worker / convertSeconds : -1.0;
        }

        out.deleteRecursively();
    }

    void scrollOverTheEditWindow (benchmark::State& state)
    {
        fervaline_bench::BigEdit big ("fervaline_bench_selector_window", 300, 400);
        auto edit = big.open();
        applyColourScheme (ColourScheme());
        const auto types = makeKnownPlugins (2000);
        writePictures (types);

        // Declared before the window, which keeps a plain pointer to it, so it is still there when
        // the window is destroyed.
        DarkLookAndFeel lookAndFeel;
        auto& view = edit->getViewState();
        view.viewLeft = 100.0;
        view.viewRight = 160.0;
        fervaline_engine::SelectionManager selection;
        selection.setEditViewState (&view, edit.get());
        StripWindow window (view, edit->getTransport(), selection);
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, 1920, 1080);
        // Runs the pending asynchronous update at once; otherwise it would wait for the message
        // loop and fall into a later paint.
        window.getTreeWatcher().handleUpdateNowIfNeeded();

        // Where and how the window shows its own selector.
        PluginSelector selector (makeRoot (types));
        window.addAndMakeVisible (selector);
        selector.setAlwaysOnTop (true);
        // The selector reaches from the left edge of the track stack to the right edge of the
        // window: a stack at x = 300 leaves it 1,620 of the 1,920 pixels.
        const auto stackX = window.getTrackStack().getX();
        selector.setBounds (stackX, 0, window.getWidth() - stackX, window.getHeight());

        juce::Image screen (juce::Image::RGB, window.getWidth(), window.getHeight(), true);
        // Paints through the window rather than the selector, so whatever shows behind or around
        // the list within the area is paid for as well. The clip region keeps components wholly
        // outside the area from being drawn.
        auto paintWindow = [&] (juce::Rectangle<int> area)
        {
            juce::Graphics g (screen);
            g.reduceClipRegion (area);
            window.paintEntireComponent (g, true);
        };

        // The first full paint and the thumbnails it needs are done before any step is timed, so
        // one-off costs do not show up as the longest step.
        paintWindow (window.getLocalBounds());
        auto& cache = PluginThumbCache::getInstance();
        pumpUntil ([&] { return ! cache.isBusy(); }, 60000, 1);

        auto* viewport = selector.getList().getViewport();
        // Converted to the window's coordinates, because paintWindow clips in those.
        const auto listArea = window.getLocalArea (viewport, viewport->getLocalBounds());
        std::vector<double> ms, cpuMs;

        for (auto _ : state)
        {
            // At most 30,000 pixels are scrolled, which is 300 steps; shorter content ends the
            // loop sooner.
            for (int y = 0; y < juce::jmin (30000, viewport->getViewedComponent()->getHeight()); y += 100)
            {
                const auto start = juce::Time::getMillisecondCounterHiRes();
                // Wall and CPU time are taken around the same move and paint. A step with a high
                // wall time but low CPU time was mostly waiting.
                const auto cpuStart = threadCpuMs();
                viewport->setViewPosition (0, y);
                paintWindow (listArea);
                ms.push_back (juce::Time::getMillisecondCounterHiRes() - start);
                cpuMs.push_back (threadCpuMs() - cpuStart);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
        }

        pumpUntil ([&] { return ! cache.isBusy(); }, 60000, 1);
        // The two lists are sorted separately, so from here on equal indexes no longer mean the
        // same step.
        std::sort (ms.begin(), ms.end());
        state.counters["steps"] = (double) ms.size();
        state.counters["median_step_ms"] = ms[ms.size() / 2];
        // With 300 samples the index is 297, the third longest step. The limit to size - 1 keeps
        // the index inside the list.
        state.counters["p99_step_ms"] = ms[std::min (ms.size() - 1, (size_t) (0.99 * (double) ms.size()))];
        state.counters["longest_step_ms"] = ms.back();
        std::sort (cpuMs.begin(), cpuMs.end());
        state.counters["median_step_cpu_ms"] = cpuMs[cpuMs.size() / 2];
        state.counters["longest_step_cpu_ms"] = cpuMs.back();
        // The selector is a local that the window only parents, so it is detached before either is
        // destroyed; the window's pointer to the look-and-feel is cleared too.
        window.removeChildComponent (&selector);
        window.setLookAndFeel (nullptr);
    }
}

// One iteration each: the bodies take their own samples and report them as counters, so the
// framework's own time, which includes the setup inside the loop, is not the result to read.
BENCHMARK (firstPageAndScroll)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (decodeAndScaleAgainstConvert)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (scrollOverTheEditWindow)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
