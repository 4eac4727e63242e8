// Audio strips on a lane. (1) A lane of 300 visible wave clips of a 20 s stereo file, 32-33 px each,
// painted into an image: median and 95th percentile over 200 frames, beside a plain loop that
// fills the same rectangles and draws the same waveform columns (one vertical line per pixel
// column per channel). (2) A one-screen horizontal scroll of that lane: layout and paint.

#include "fervaline_BenchListedProject.h"
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/StripWindowTreeWatcher.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/edit/TrackItemHolder.h"
#include "ui/edit/trackitems/AudioStripBase.h"
#include "ui/edit/trackitems/TrackItemComponentManager.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

using namespace fervaline_engine;

namespace
{
    // 300 clips of 33 px need a lane of about 9,900 px, far wider than a screen.
    constexpr int numClips = 300, clipWidth = 33, laneHeight = 200;   // 32 px or more after rounding
    // Clips start this far apart and last as long, so they lie end to end and fill 0 to 150 s.
    constexpr double clipSeconds = 0.5;

    /** A listed project in a scratch folder with a sox-made 20 s stereo file and an Edit of one
        track of 300 clips of it, each playing another half second of the file. */
    struct Scene
    {
        // Each step that can fail returns early and leaves edit null. The benchmarks test just
        // that pointer before they build a Window.
        Scene()
        {
            // The folder must exist and the environment variable must name it before
            // makeListedProject runs.
            folder.createDirectory();
            ::setenv ("FERVALINE_APPDATA", folder.getFullPathName().toRawUTF8(), 1);
            project = fervaline_bench::makeListedProject (folder, "Strips");

            if (project == nullptr)
                return;

            auto projectFolder = project->getDirectory();
            auto wav = projectFolder.getChildFile ("noise.wav");
            juce::ChildProcess sox;

            if (! sox.start (juce::StringArray { "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", wav.getFullPathName(),
                                                     "synth", "20", "pinknoise", "sine", "3", "gain", "-3" })
                 || ! sox.waitForProcessToFinish (60000) || sox.getExitCode() != 0)
                return;

            auto item = project->createNewItem (wav, "wave", "noise", {}, 5, false);

            if (item == nullptr)
                return;

            juce::String text ("<EDIT><TRACK name=\"Strips\" height=\"" + juce::String (laneHeight) + "\">");

            // The offset moves on by 0.37 s per clip and wraps at 19 s: clip 1 gets 0.37, clip 51
            // gets 18.87 and clip 52 gets 0.24. With a length of 0.5 s a clip thus ends before
            // 19.5 s, inside the 20 s file.
            for (int i = 0; i < numClips; ++i)
                text << "<CLIP type=\"wave\" name=\"c" << i << "\" start=\"" << i * clipSeconds << "\" length=\"" << clipSeconds
                     << "\" offset=\"" << std::fmod (i * 0.37, 19.0) << "\" source=\"" << item->getID().toString() << "\"/>";

            auto editFile = projectFolder.getChildFile ("Strips.fervalineedit");
            editFile.replaceWithText (text + "</TRACK></EDIT>");
            // The Edit is loaded from the file just written, and its ID carries the number of the
            // project that holds the wave item.
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);
        }

        ~Scene()
        {
            // The order counts: the Edit goes first as the user of the audio files, then the files
            // are cleared, then the project is taken off the manager's list while its pointer can
            // still give the file. The folder is deleted when nothing above needs it.
            edit = nullptr;
            AudioFileManager::getInstance().clearFiles();

            // The project is null if makeListedProject failed, and there is then nothing to take
            // off the list.
            if (project != nullptr)
                ProjectManager::getInstance()->removeProject (project->getFile());

            project = nullptr;
            folder.deleteRecursively();
        }

        // A name not yet in use, so the recursive delete in the destructor cannot hit a folder
        // that was there before.
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_strips", {}) };
        Project::Ptr project;
        std::unique_ptr<Edit> edit;
    };

    /** The edit window over the scene, wide enough that the lane shows every clip at 32 px or more,
        in the program's own look (without one, lanes and strips take the plain fallback drawing
        that the program never shows). */
    struct Window
    {
        // The Edit is held by reference and must outlive the window. The selection gets its view
        // state before the StripWindow is built on both.
        explicit Window (Edit& e)  : edit (e)
        {
            auto& v = edit.getViewState();
            v.trackTop = 0.0;
            selection.setEditViewState (&v, &edit);
            strip = std::make_unique<StripWindow> (v, edit.getTransport(), selection);
            strip->setLookAndFeel (&look);
            strip->setBounds (0, 0, 2000, laneHeight + 200);
            settle();

            // The view shows the 300 clips; the window widens until each is 32 px or more (the frame's
            // side parts grow with it, so twice).
            v.viewLeft = 0.0;
            // 300 clips of 0.5 s make a view of 150 s.
            v.viewRight = numClips * clipSeconds;
            settle();

            // Each pass measures the narrowest strip and changes the window by the missing pixels
            // times the number of clips: at 6 px it adds 27 x 300 = 8,100 px. One pass may fall
            // short because other parts of the window take a share of the gain, so the next
            // measures again. At exactly 33 px the size stays as it is.
            for (int pass = 0; pass < 3; ++pass)
            {
                // The narrowest strip: one a pixel short of the width draws no waveform.
                int shown = std::numeric_limits<int>::max();

                for (auto* s : getStrips())
                    shown = juce::jmin (shown, s->getWidth());

                // If no strip is visible yet, the width counts as 1 px, which widens the window by
                // 32 x 300 = 9,600 px.
                shown = shown == std::numeric_limits<int>::max() ? 1 : juce::jmax (1, shown);
                strip->setSize (strip->getWidth() + (clipWidth - shown) * numClips, strip->getHeight());
                settle();
                // The clips must be laid out at the new size here, or the next pass would measure
                // old widths.
                getLane().updateClipPositions (true);
            }

            // Made last, as it takes the window's final size. paint draws into it again and again
            // without allocating a new one.
            image = juce::Image (juce::Image::ARGB, strip->getWidth(), strip->getHeight(), true);
        }

        // Unhooks the look while both objects still exist. The look is declared before the strip
        // window, so it is also destroyed after it.
        ~Window()       { strip->setLookAndFeel (nullptr); }

        // Carries out a pending update at once on this thread instead of waiting for the message
        // loop, so the layout is up to date when the call returns.
        void settle()   { strip->getTreeWatcher().handleUpdateNowIfNeeded(); }

        // Finds the lane by the track name that Scene writes into the Edit, so the two names must
        // stay the same. Without a match it asserts in a debug build and falls back to the first
        // row.
        TrackItemHolder& getLane()
        {
            for (auto* row : strip->getTrackStack().getRows())
                if (row->getTrack().getName() == "Strips")
                    return row->getLane();

            jassertfalse;
            return strip->getTrackStack().getRows().getFirst()->getLane();
        }

        // Looks at the lane's direct children only and leaves out hidden strips and those without
        // width. The pointers are borrowed from the lane, so callers fetch a new list after a
        // layout instead of keeping an old one.
        juce::Array<AudioStripBase*> getStrips()
        {
            juce::Array<AudioStripBase*> strips;
            auto& lane = getLane();

            for (auto* c : lane.getChildren())
                if (auto* s = dynamic_cast<AudioStripBase*> (c))
                    if (s->isVisible() && s->getWidth() > 0)
                        strips.add (s);

            return strips;
        }

        // Polls until at least 300 strips are shown and each has a fully loaded thumbnail of more
        // than zero length. It gives up after two minutes and returns false; the paint benchmark
        // reports that as waveforms_ready = 0 and still measures.
        bool waitForWaveforms()
        {
            auto end = juce::Time::getMillisecondCounter() + 120000;

            for (;;)
            {
                // Fetched again in each round, as the dispatch loop below may change the lane's
                // children.
                auto strips = getStrips();
                bool ready = strips.size() >= numClips;

                for (auto* s : strips)
                    if (auto* t = s->getThumbnail(); t == nullptr || ! t->isFullyLoaded() || ! (t->getTotalLength() > 0.0))
                        ready = false;

                if (ready)
                    return true;

                if (juce::Time::getMillisecondCounter() > end)
                    return false;

                // Lets messages through for 5 ms between checks; without it, work that is posted
                // to this thread would not get done while we wait.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            }
        }

        void paint()
        {
            // Paints the whole window straight into the image, with no repaint request and no
            // screen involved, so the caller times the drawing alone.
            juce::Graphics g (image);
            strip->paintEntireComponent (g, true);
        }

        Edit& edit;
        DarkLookAndFeel look;
        SelectionManager selection;
        std::unique_ptr<StripWindow> strip;
        juce::Image image;
    };

    struct Figures { double median = 0.0, p95 = 0.0; };

    // Times each call separately and sorts the times, so a few slow frames show in the 95th
    // percentile without moving the median. It needs at least one frame. 200 frames give the
    // sorted entries 100 and 190, 40 frames the entries 20 and 38.
    Figures timeFrames (int frames, const std::function<void()>& work)
    {
        std::vector<double> ms;

        for (int i = 0; i < frames; ++i)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            work();
            ms.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        }

        std::sort (ms.begin(), ms.end());
        return { ms[ms.size() / 2], ms[(ms.size() * 95) / 100] };
    }

    /** The plain picture: each strip's rectangle filled, and per pixel column of it one vertical
        line per channel, as tall as a waveform column can be. */
    void paintPlain (juce::Image& image, const juce::Array<juce::Rectangle<int>>& rects, int frame)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Seeded with the frame number: the lines differ from frame to frame, but each run of the
        // benchmark draws the same ones.
        juce::Random r (frame);

        for (auto& rc : rects)
        {
            g.setColour (juce::Colours::darkgrey);
            g.fillRect (rc);
            g.setColour (juce::Colours::lightgreen);
            const auto half = rc.getHeight() / 2.0f;

            for (int x = rc.getX(); x < rc.getRight(); ++x)
                for (int ch = 0; ch < 2; ++ch)
                {
                    // Each channel has half the height, with its middle at a quarter and three
                    // quarters. In a strip 200 px high, half is 100 and the middles lie at 50 and
                    // 150; a is below 45, so a line stays within its own channel.
                    const auto mid = (float) rc.getY() + half * (0.5f + (float) ch);
                    const auto a = half * 0.45f * r.nextFloat();
                    g.drawVerticalLine (x, mid - a, mid + a);
                }
        }
    }

    // Kept between the benchmarks, so the scroll benchmark reuses the scene of the paint
    // benchmark, or makes its own when it runs alone.
    std::unique_ptr<Scene> scene;
}

//==============================================================================
static void BM_PaintALaneOf300AudioStrips (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    scene = std::make_unique<Scene>();

    if (scene->edit == nullptr)
    {
        state.SkipWithError ("could not make the scene (sox?)");
        return;
    }

    // The window refers to the scene's Edit. It is destroyed on return, while the scene lives on.
    Window w (*scene->edit);
    const bool ready = w.waitForWaveforms();
    Figures strips, plain;
    juce::Array<juce::Rectangle<int>> rects;

    // Turned into the window's coordinates, so the plain loop covers the same places in an image
    // of the same size.
    for (auto* s : w.getStrips())
        rects.add (w.strip->getLocalArea (s, s->getLocalBounds()));

    // The figures come from the 200 frames timed inside the single iteration. The benchmark's own
    // time covers both kinds of painting together and is not the result.
    for (auto _ : state)
    {
        strips = timeFrames (200, [&] { w.paint(); });
        juce::Image plainImage (juce::Image::ARGB, w.image.getWidth(), w.image.getHeight(), true);
        int frame = 0;
        plain = timeFrames (200, [&] { paintPlain (plainImage, rects, ++frame); });
    }

    state.counters["waveforms_ready"] = ready ? 1 : 0;
    state.counters["strips"] = rects.size();
    // The start value must be 0 for an empty list, or the counter would show the largest int.
    int narrowest = rects.isEmpty() ? 0 : std::numeric_limits<int>::max();

    for (auto& r : rects)
        narrowest = juce::jmin (narrowest, r.getWidth());

    state.counters["strip_width_px"] = rects.isEmpty() ? 0 : rects.getFirst().getWidth();
    state.counters["narrowest_strip_px"] = narrowest;
    state.counters["p50_ms"] = strips.median;
    state.counters["p95_ms"] = strips.p95;
    state.counters["plain_p50_ms"] = plain.median;
    state.counters["plain_p95_ms"] = plain.p95;
    state.counters["p50_per_plain"] = strips.median / juce::jmax (1.0e-6, plain.median);
    state.counters["p95_per_plain"] = strips.p95 / juce::jmax (1.0e-6, plain.p95);
}

static void BM_ScrollTheLaneOneScreen (benchmark::State& state)
{
    applyColourScheme (ColourScheme());

    if (scene == nullptr)
        scene = std::make_unique<Scene>();

    if (scene->edit == nullptr)
    {
        state.SkipWithError ("could not make the scene (sox?)");
        return;
    }

    Window w (*scene->edit);
    w.waitForWaveforms();
    auto& v = scene->edit->getViewState();
    // The length of the view in seconds, 150 here, read once before the steps start to move it.
    const auto screen = v.viewRight.get() - v.viewLeft.get();
    Figures step;

    for (auto _ : state)
    {
        int n = 0;
        step = timeFrames (40, [&]
        {
            // One screen right, then back, alternately: each step lays out and paints anew.
            const auto left = (++n & 1) ? screen : 0.0;
            v.viewLeft = left;
            v.viewRight = left + screen;
            w.settle();
            w.getLane().updateClipPositions (false);
            w.paint();
        });
    }

    state.counters["step_p50_ms"] = step.median;
    state.counters["step_p95_ms"] = step.p95;
    // 16.7 ms is one frame at 60 Hz; a value below 1 means that a step fits into a frame.
    state.counters["per_frame_budget"] = step.median / 16.7;
}

BENCHMARK (BM_PaintALaneOf300AudioStrips)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_ScrollTheLaneOneScreen)->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    // The callback drops the scene, whose destructor still uses the audio file manager and the
    // project manager.
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { scene = nullptr; });
}
