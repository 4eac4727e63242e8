// The rack canvas while one box is dragged: the time of one move event (the box's new place
// written into the rack's tree with undo, the canvas's boxes and wires re-placed) in a rack of
// 30 plug-ins and 100 wires beside one of 60 and 200, both in the same run, in alternating
// batches. Twice the rack should cost about twice the time (linear), not four times. Beside
// each, a plain loop of the same size: the two properties written into a plain tree and as many
// plain components given new bounds, the floor of what a move must do.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"

#include "ui/rack/RackFilterEditor.h"

#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace fervaline_engine;

namespace
{
    constexpr int eventsPerBatch = 20, batches = 40;

    /** A rack of plug-ins and wires on a canvas, with its first box pressed. */
    struct DragRig
    {
        DragRig (Edit& edit, int numPlugins, int numWires)
            : rack (edit.getRackList().addNewRack())
        {
            juce::Random random (42);

            for (int i = 0; i < numPlugins; ++i)
            {
                auto f = edit.getPluginCache().createNewFilter ("compressor", {});
                rack->addFilter (f, false, random.nextFloat(), random.nextFloat());
                filters.add (f.get());
            }

            // Wires only from earlier to later plug-ins: never a loop.
            for (int n = 0; rack->getConnections().size() < numWires && n < numWires * 20; ++n)
            {
                const int a = random.nextInt (numPlugins - 1);
                const int b = a + 1 + random.nextInt (numPlugins - 1 - a);
                rack->addConnection (filters[a]->getID(), 1 + random.nextInt (2), filters[b]->getID(), 1 + random.nextInt (2));
            }

            canvas = std::make_unique<RackEditorClasses::RackFilterEditor> (*rack, selection);
            canvas->setBounds (0, 0, 1600, 1000);

            // The box dragged has the rack's average number of wires (re-drawing its wires is
            // most of a move), so that both racks move the same work at the box.
            const int average = juce::roundToInt (2.0 * numWires / numPlugins);
            int bestDifference = std::numeric_limits<int>::max();

            for (auto* f : filters)
            {
                int n = 0;

                for (auto* c : rack->getConnections())
                    n += (c->src.get() == f->getID() ? 1 : 0) + (c->dst.get() == f->getID() ? 1 : 0);

                if (std::abs (n - average) < bestDifference)
                {
                    bestDifference = std::abs (n - average);
                    box = canvas->findFilterComp (f->getID());
                    wiresAtBox = n;
                }
            }

            if (box != nullptr)
                box->blockMouseDown (*box->block, 20, 20);

            // The plain peer: as many components as the canvas has children.
            for (int i = 0; i < canvas->getNumChildComponents(); ++i)
                plainParent.addAndMakeVisible (plainChildren.add (new juce::Component()));

            plainParent.setBounds (canvas->getBounds());
            plainState = juce::ValueTree (IDs::FILTERINSTANCE);
        }

        ~DragRig()
        {
            if (box != nullptr)
                box->blockMouseUp (*box->block, 20, 20);

            canvas = nullptr;
        }

        bool isComplete (int numWires) const
        {
            return box != nullptr && rack->getConnections().size() == numWires;
        }

        /** One move event: back and forth by a pixel, so that each one moves the box. */
        void move()
        {
            box->blockMouseDrag (*box->block, 20 + ((step++ % 2 == 0) ? 1 : -1), 20);
        }

        /** What any move must do: two numbers written, every child given its bounds. */
        void plainMove()
        {
            const int dx = (plainStep++ % 2 == 0) ? 1 : 0;
            plainState.setProperty (IDs::x, 0.001 * dx, nullptr);
            plainState.setProperty (IDs::y, 0.5, nullptr);

            for (int i = 0; i < plainChildren.size(); ++i)
                plainChildren.getUnchecked (i)->setBounds ((i * 13) % 1500 + dx, (i * 7) % 900, 100, 60);
        }

        RackFilterType::Ptr rack;
        juce::Array<AudioFilter*> filters;
        SelectionManager selection;
        std::unique_ptr<RackEditorClasses::RackFilterEditor> canvas;
        RackEditorClasses::FilterComp* box = nullptr;
        int step = 0, plainStep = 0, wiresAtBox = 0;

        juce::Component plainParent;
        juce::OwnedArray<juce::Component> plainChildren;
        juce::ValueTree plainState;
    };

    /** Microseconds per call of one batch. */
    template <typename Fn>
    double timeBatch (Fn&& fn)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int i = 0; i < eventsPerBatch; ++i)
            fn();

        return 1000.0 * (juce::Time::getMillisecondCounterHiRes() - start) / eventsPerBatch;
    }

    double medianOf (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    }
}

//==============================================================================
static void BM_DragOneBoxIn30And60PluginRacks (benchmark::State& state)
{
    fervaline_bench::ScratchEdit scratch ("bench-rack-canvas", "<EDIT/>");
    DragRig small (*scratch.edit, 30, 100), large (*scratch.edit, 60, 200);

    if (! small.isComplete (100) || ! large.isComplete (200))
    {
        state.SkipWithError ("the racks did not take their plug-ins and wires");
        return;
    }

    // The control: a move that did not re-place the box would time nothing.
    const auto before = large.box->getPosition();
    large.move();

    if (large.box->getPosition() == before)
    {
        state.SkipWithError ("a move event did not move the box");
        return;
    }

    std::vector<double> smallUs, largeUs, plainSmallUs, plainLargeUs;

    for (auto _ : state)
    {
        for (int b = 0; b < batches; ++b)
        {
            smallUs.push_back (timeBatch ([&] { small.move(); }));
            largeUs.push_back (timeBatch ([&] { large.move(); }));
            plainSmallUs.push_back (timeBatch ([&] { small.plainMove(); }));
            plainLargeUs.push_back (timeBatch ([&] { large.plainMove(); }));
        }
    }

    const auto s = medianOf (smallUs), l = medianOf (largeUs);
    const auto ps = medianOf (plainSmallUs), pl = medianOf (plainLargeUs);
    state.counters["move_us_30_100"] = s;
    state.counters["move_us_60_200"] = l;
    state.counters["growth_60_per_30"] = l / juce::jmax (1.0e-6, s);
    state.counters["plain_us_30_100"] = ps;
    state.counters["plain_us_60_200"] = pl;
    state.counters["per_plain_loop_30"] = s / juce::jmax (1.0e-6, ps);
    state.counters["per_plain_loop_60"] = l / juce::jmax (1.0e-6, pl);
    state.counters["per_60Hz_frame_60"] = l / 16667.0;
    state.counters["children_60"] = large.canvas->getNumChildComponents();
    state.counters["wires_at_box_30"] = small.wiresAtBox;
    state.counters["wires_at_box_60"] = large.wiresAtBox;

    scratch.edit->getUndoManager().clearUndoHistory();
}

BENCHMARK (BM_DragOneBoxIn30And60PluginRacks)->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
