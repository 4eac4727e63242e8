// A step clip on a lane: one playhead tick of its strip over a clip of 200 sections x 16
// channels (16 steps each, about a third of the cells lit), the playhead moving 15 ms a tick as
// in playback; median and 95th percentile over 200 ticks, beside a plain loop that rebuilds the
// cell paths of every grid, as a tick that updated every grid would.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"

#include "ui/ColourScheme.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/StripWindowTreeWatcher.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/edit/TrackItemHolder.h"
#include "ui/edit/trackitems/StepStrip.h"
#include "ui/edit/trackitems/StepStripVariation.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <algorithm>

using namespace fervaline_engine;

namespace
{
    // With these values the clip lasts 200 x 2 s = 400 s and each of the eight patterns is used 25
    // times. On a 2000-pixel lane a section is 10 pixels wide.
    constexpr int numSections = 200, numChannels = 16, numPatterns = 8, numSteps = 16;
    constexpr double sectionSeconds = 2.0;   // 16 quarter-beat steps at 120 bpm

    // Builds one track holding one step clip, whose sequence cycles through the patterns: 0,1,2 up
    // to 7, then 0 again. The channels take notes 36 to 51.
    juce::String makeEditXml()
    {
        juce::String text;
        text << "<EDIT><TRACK name=\"Steps\" height=\"160\"><CLIP type=\"sequencer\" name=\"S\" start=\"0\" length=\""
             << numSections * sectionSeconds << "\" mediaId=\"1234/901\" sequence=\"";

        for (int i = 0; i < numSections; ++i)
            text << (i > 0 ? "," : "") << (i % numPatterns);

        text << "\"><CHANNELS>";

        for (int c = 0; c < numChannels; ++c)
            text << "<CHANNEL note=\"" << (36 + c) << "\"/>";

        text << "</CHANNELS><PATTERNS>";
        // The fixed seed lights the same cells in every run, so that figures from different runs
        // measure the same load.
        juce::Random r (7);

        for (int p = 0; p < numPatterns; ++p)
        {
            text << "<PATTERN numNotes=\"" << numSteps << "\" noteLength=\"0.25\">";

            for (int c = 0; c < numChannels; ++c)
            {
                juce::BigInteger bits;

                for (int s = 0; s < numSteps; ++s)
                    bits.setBit (s, r.nextInt (3) == 0);

                // Written in binary with the highest step first and leading zeros dropped: steps 1
                // and 3 lit give 1010.
                text << "<CHANNEL pattern=\"" << bits.toString (2) << "\"/>";
            }

            text << "</PATTERN>";
        }

        return text + "</PATTERNS></CLIP></TRACK></EDIT>";
    }

    struct Figures { double median = 0.0, p95 = 0.0; };

    // Calls work once per frame with the frame's index and times each call in milliseconds. frames
    // has to be at least 1, because the results are read from the sorted list by index.
    Figures timeFrames (int frames, const std::function<void (int)>& work)
    {
        std::vector<double> ms;

        for (int i = 0; i < frames; ++i)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            work (i);
            ms.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        }

        std::sort (ms.begin(), ms.end());
        // For 200 frames these are entries 100 and 190 of the sorted times, counting from 0.
        return { ms[ms.size() / 2], ms[(ms.size() * 95) / 100] };
    }

    /** An edit window whose 2000-pixel lane shows the whole clip. */
    struct Window
    {
        explicit Window (Edit& e)  : edit (e)
        {
            auto& v = edit.getViewState();
            v.trackTop = 0.0;
            selection.setEditViewState (&v, &edit);
            window = std::make_unique<StripWindow> (v, edit.getTransport(), selection);
            window->setBounds (0, 0, 2400, 800);
            v.viewLeft = 0.0;
            v.viewRight = numSections * sectionSeconds;
            // The rows are read straight after this, so a pending update cannot be left to a later
            // message loop.
            window->getTreeWatcher().handleUpdateNowIfNeeded();

            for (auto* row : window->getTrackStack().getRows())
                if (row->getTrack().getName() == "Steps")
                    lane = &row->getLane();

            if (lane != nullptr)
                lane->updateClipPositions (true);
        }

        // Returns the first strip among the lane's children, or null if the track or its strip was
        // not found, which the benchmark reports as an error.
        StepStrip* getStrip() const
        {
            if (lane != nullptr)
                for (auto* c : lane->getChildren())
                    if (auto* s = dynamic_cast<StepStrip*> (c))
                        return s;

            return nullptr;
        }

        Edit& edit;
        SelectionManager selection;
        // Declared after selection, which its constructor receives, so that it is destroyed first.
        // lane points into one of its rows and is valid only while that row exists.
        std::unique_ptr<StripWindow> window;
        TrackItemHolder* lane = nullptr;
    };
}

//==============================================================================
static void BM_PlayheadTickOver200SectionsOf16Channels (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    fervaline_bench::ScratchEdit scratch ("fervaline_bench_stepstrip", makeEditXml());
    Window w (*scratch.edit);
    auto* strip = w.getStrip();

    if (strip == nullptr || strip->getVariations().size() != numSections)
    {
        state.SkipWithError ("no strip of 200 grids");
        return;
    }

    // Starts at 20.6 s, inside section 10. The 200 ticks reach 23.585 s and enter section 11 at
    // tick 94 (22.01 s), so the run includes a change of grid as well as changes of step.
    const double start = sectionSeconds * 10.3;
    Figures own, plain;
    juce::Path cells;

    for (auto _ : state)
    {
        own = timeFrames (200, [&] (int i) { strip->showPlayhead (true, start + 0.015 * i); });

        // Every grid's cells from its pattern, as updatePaths builds them.
        plain = timeFrames (200, [&] (int)
        {
            // Does the same work in every frame, whatever the playhead position, and holds one
            // grid's cells at a time.
            for (auto* v : strip->getVariations())
            {
                cells.clear();
                auto pattern = v->getPattern();
                auto& edges = v->getStepEdges();

                for (int r = 0; r < numChannels; ++r)
                {
                    const auto rows = strip->getRowRange (r);
                    const auto notes = pattern.getChannelPattern (r);

                    // edges[s] is the right edge of step s and edges[s - 1] its left, with 0 for
                    // the first step. findNextSetBit returns -1 after the last lit step, and steps
                    // past the end of edges are left out.
                    for (int s = notes.findNextSetBit (0); s >= 0 && s < edges.size(); s = notes.findNextSetBit (s + 1))
                    {
                        const float left = s > 0 ? edges[s - 1] : 0.0f;
                        StepStrip::VariationComponent::addCell (cells, { left, (float) rows.getStart(), edges[s] - left,
                                                                         (float) rows.getLength() }, 2.0f);
                    }
                }
            }
        });
    }

    strip->showPlayhead (false, 0.0);
    state.counters["grids"] = strip->getVariations().size();
    state.counters["strip_width_px"] = strip->getWidth();
    // The benchmark's own time covers both loops together, so the results to read are these
    // counters.
    state.counters["p50_ms"] = own.median;
    state.counters["p95_ms"] = own.p95;
    state.counters["plain_p50_ms"] = plain.median;
    state.counters["plain_p95_ms"] = plain.p95;
    // The floor of 1.0e-6 ms avoids a division by zero if the plain loop measures as 0. A tick of
    // 0.05 ms against 2 ms gives 0.025.
    state.counters["p50_per_plain"] = own.median / juce::jmax (1.0e-6, plain.median);
    state.counters["p95_per_plain"] = own.p95 / juce::jmax (1.0e-6, plain.p95);
}

BENCHMARK (BM_PlayheadTickOver200SectionsOf16Channels)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
