// The properties pane on big selections. (1) Rebuilding the pane (class lookup, the track
// panel's rows, each row listening to every selected track, every row's first read) with 2,000
// selected tracks, against the same rebuild with one (goal under 100 ms). (2) The tracks of a
// 5,000-object selection, each once, in order (getSelectedObjectsOfType), against a plain copy
// of the same array (goal under 1 ms). (3) The same rebuild with 2,000 selected clips against
// one clip (goal under 100 ms), and (4) one step of a Start drag over those clips against one
// (goal under 16 ms). (5) The MIDI clip panel's program menu with 16 banks (2 x 16 x 128
// programs) built and measured as its window does (each item's text width), against the menu of
// one bank (goal under 150 ms). (6) Painting a 600 x 200 equaliser editor against filling the
// same response path, computed beforehand, into the same image (goal: a paint under 2 ms).

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/AudioClipBaseSelectableClass.h"
#include "ui/propertypanels/ClipSelectableClass.h"
#include "ui/propertypanels/MissingSourceSearch.h"
#include "ui/propertypanels/MidiClipSelectableClass.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/EqEditorComponent.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/SelectedObjects.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    // Holds one edit of 5,000 tracks with a selection manager and a properties pane over it,
    // shared by the track benchmarks. The first call of getPane builds it, and in paneRebuild that
    // call lies inside the library's timed loop. Read the counters for the result, since they
    // cover only the lambdas given to bestSecondsOf.
    struct Pane
    {
        Pane()
        {
            juce::String xml ("<EDIT>");

            // Every track needs its own mediaId. Starting at 16 gives hex 10 for i = 0 and hex
            // 1397 for i = 4999.
            for (int i = 0; i < 5000; ++i)
                xml << "<TRACK name=\"T" << i << "\" mediaId=\"1234/" << juce::String::toHexString (i + 16) << "\"/>";

            scratch = std::make_unique<fervaline_bench::ScratchEdit> ("fervaline_bench_propertypanels", xml + "</EDIT>");
            applyColourScheme (ColourScheme());
            registerPropertyPanelClasses (registrations);
            // The manager keeps working on the view state and edit owned by scratch, so scratch
            // has to be loaded before this call and outlive the manager.
            manager.setEditViewState (&scratch->edit->getViewState(), scratch->edit.get());
            holder = std::make_unique<DetailComponentHolder> (manager);
            holder->setBounds (0, 0, 1000, 200);

            // Only audio tracks are kept, so an index into tracks never lands on another kind of
            // track that the edit may hold.
            for (auto* t : collectAllTracks (*scratch->edit))
                if (dynamic_cast<AudioTrack*> (t) != nullptr)
                    tracks.add (t);
        }

        // The pane goes first, while the manager it was built on still exists, so deselecting has
        // no pane left to update. Deselecting then happens while the edit and its tracks are still
        // alive.
        ~Pane()
        {
            holder = nullptr;
            manager.deselectAll();
        }

        // Takes the tracks in the order they were collected. n must not exceed the number of
        // tracks; the callers pass 1 and 2,000 out of 5,000.
        SelectableList firstTracks (int n) const
        {
            SelectableList list;

            for (int i = 0; i < n; ++i)
                list.add (tracks[i]);

            return list;
        }

        // The order of these members matters, since they are destroyed from the last to the first:
        // the manager goes before the scratch edit whose objects it refers to, and the
        // registrations go last.
        SelectableClass::Registrations registrations;
        std::unique_ptr<fervaline_bench::ScratchEdit> scratch;
        SelectionManager manager;
        std::unique_ptr<DetailComponentHolder> holder;
        SelectableList tracks;
    };

    // A pointer, so that the edit is built only if a benchmark asks for it, and so that main can
    // release it before static destruction.
    std::unique_ptr<Pane> pane;

    /** Two tracks of 1,000 clips each (a track holds at most 1,500), a pane over their selection. */
    struct ClipPane
    {
        ClipPane()
        {
            juce::String xml ("<EDIT>");
            // One counter serves tracks and clips alike, so no id occurs twice. The first track
            // takes 16 (hex 10), its clips 17 to 1016, and the second track 1017 (hex 3f9).
            int id = 16;

            // Two tracks of MIDI clips, then two of wave clips.
            for (int t = 0; t < 4; ++t)
            {
                xml << "<TRACK name=\"T" << t << "\" mediaId=\"1234/" << juce::String::toHexString (id++) << "\">";

                // A clip starts every 2 units and lasts 1, so neighbours never overlap: clip 3
                // covers 6 to 7 and clip 4 starts at 8. The gains cycle from 0 down to -11 (clip
                // 13 has -1), which gives a Gain drag different distances to keep.
                for (int i = 0; i < 1000; ++i)
                    xml << "<CLIP type=\"" << (t < 2 ? "midi" : "wave") << "\" name=\"C" << i << "\" start=\"" << (i * 2)
                        << "\" length=\"1\" gain=\"" << (-(i % 12)) << "\" mediaId=\"1234/" << juce::String::toHexString (id++) << "\"/>";

                xml << "</TRACK>";
            }

            scratch = std::make_unique<fervaline_bench::ScratchEdit> ("fervaline_bench_clippanels", xml + "</EDIT>");
            applyColourScheme (ColourScheme());
            registerPropertyPanelClasses (registrations);
            manager.setEditViewState (&scratch->edit->getViewState(), scratch->edit.get());
            holder = std::make_unique<DetailComponentHolder> (manager);
            holder->setBounds (0, 0, 1000, 200);

            // Sorts the clips by kind, not by track, so each list runs on from one track into the
            // next.
            for (auto* t : scratch->edit->getClipTracks())
                for (auto* c : t->getClips())
                    (c->isMidi() ? clips : waveClips).add (c);
        }

        ~ClipPane()
        {
            holder = nullptr;
            manager.deselectAll();
        }

        // n may be at most 2,000, the number of clips of each kind written to the edit; asking for
        // 2,000 therefore spans two tracks.
        SelectableList firstClips (int n, bool wave = false) const
        {
            SelectableList list;

            for (int i = 0; i < n; ++i)
                list.add ((wave ? waveClips : clips)[i]);

            return list;
        }

        SelectableClass::Registrations registrations;
        std::unique_ptr<fervaline_bench::ScratchEdit> scratch;
        SelectionManager manager;
        std::unique_ptr<DetailComponentHolder> holder;
        SelectableList clips, waveClips;
    };

    std::unique_ptr<ClipPane> clipPane;

    ClipPane& getClipPane()
    {
        if (clipPane == nullptr)
            clipPane = std::make_unique<ClipPane>();

        return *clipPane;
    }

    // Selects MIDI clips and then times only the explicit refresh. The selecting stays outside the
    // lambda, so its cost does not count.
    double clipRebuildSeconds (int numSelected)
    {
        auto& p = getClipPane();
        p.manager.selectItems (p.firstClips (numSelected));
        return fervaline_bench::bestSecondsOf (5, [&] { p.holder->refreshFromSelection(); });
    }

    /** One value of a Start drag: the class moves every selected clip by the step. */
    double startDragStepSeconds (int numSelected)
    {
        auto& p = getClipPane();
        const auto selection = p.firstClips (numSelected);
        auto& edit = *p.scratch->edit;
        // The class is looked up from the first clip alone and is then handed the whole list. The
        // selection goes straight to the class, without passing through the manager.
        auto* panelClass = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (selection.getFirst()));
        double start = 0.0;

        // Each run asks for a new position (0.5, then 1.0, and so on), so no run repeats the value
        // set just before it. Nothing is undone afterwards: the shared clips stay where the last
        // step left them.
        const auto seconds = fervaline_bench::bestSecondsOf (5, [&]
        {
            start += 0.5;
            panelClass->setProperty ({ selection, "Start", start, { &edit, &edit.getViewState() } });
        });

        // Closes the undo transaction outside the measured time, so that the next call's changes
        // are not added to this one's.
        edit.getUndoManager().beginNewTransaction();
        return seconds;
    }

    /** One value of a Gain drag over wave clips: every clip keeps its distance to the first. */
    double gainDragStepSeconds (int numSelected)
    {
        auto& p = getClipPane();
        const auto selection = p.firstClips (numSelected, true);
        auto& edit = *p.scratch->edit;
        auto* panelClass = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (selection.getFirst()));
        // The snapshot value is -20 and the measured steps go up from there: -19.5, -19, and so
        // on. Each differs from the one before, so there is always a change to apply.
        double gain = -20.0;

        // The first value of the gesture takes the snapshot; the measured ones are the drag's.
        panelClass->setProperty ({ selection, "Gain", juce::String (gain), { &edit, &edit.getViewState() } });

        const auto seconds = fervaline_bench::bestSecondsOf (5, [&]
        {
            gain += 0.5;
            panelClass->setProperty ({ selection, "Gain", juce::String (gain), { &edit, &edit.getViewState() } });
        });

        edit.getUndoManager().beginNewTransaction();
        return seconds;
    }

    /** The program menu of a MIDI clip with the banks shown, built and measured: the width of
        every item's text, as the menu's window takes it before it shows. */
    double programMenuSeconds (int numBanks)
    {
        // The reference cast throws if the clip is of another type; the list holds only clips that
        // answered isMidi.
        auto& clip = dynamic_cast<MidiClip&> (*getClipPane().clips.getFirst());
        // This setting is global and is not restored. It has to be written before the menu is
        // created, and each call sets its own number of banks, so the order of calls does not
        // matter.
        GlobalFunctions::setSettingValue (SettingKeys::numberOfMidiBanks, juce::String (numBanks));
        const juce::Font font (15.0f);

        return fervaline_bench::bestSecondsOf (5, [&]
        {
            const auto menu = MidiClipSelectableClass::createProgramMenu (clip, clip.getStart());
            float widest = 0.0f;

            // The true makes the iterator descend into submenus. Without it only the top level
            // would be measured, and the programs inside submenus would be missed.
            for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
                widest = juce::jmax (widest, font.getStringWidthFloat (i.getItem().text));

            benchmark::DoNotOptimize (widest);
        });
    }

    /** 200 folders of 1,000 files each; the one file searched for lies in the last folder. */
    juce::File makeSearchTree()
    {
        // A fixed folder name, so that a tree of some 200,000 files is made once and found again
        // by later runs. Nothing here deletes it after the benchmark.
        auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_lostfiles");

        // The searched file is written last, so its presence shows that the tree was finished. A
        // run broken off halfway leaves no such file, and the next one deletes the remains and
        // starts again.
        if (! root.getChildFile ("d199").getChildFile ("lost.wav").existsAsFile())
        {
            root.deleteRecursively();

            for (int d = 0; d < 200; ++d)
            {
                auto folder = root.getChildFile ("d" + juce::String (d));
                folder.createDirectory();

                // Each temporary stream creates an empty file when constructed and closes it at
                // the end of the statement. The search goes by name, so no content is needed.
                for (int f = 0; f < 1000; ++f)
                    juce::FileOutputStream (folder.getChildFile ("f" + juce::String (f) + ".wav"));
            }

            juce::FileOutputStream (root.getChildFile ("d199").getChildFile ("lost.wav"));
        }

        return root;
    }

    Pane& getPane()
    {
        if (pane == nullptr)
            pane = std::make_unique<Pane>();

        return *pane;
    }

    // Counterpart of clipRebuildSeconds for tracks: the selection is made first and only the
    // refresh is timed.
    double rebuildSeconds (int numSelected)
    {
        auto& p = getPane();
        p.manager.selectItems (p.firstTracks (numSelected));

        return fervaline_bench::bestSecondsOf (5, [&] { p.holder->refreshFromSelection(); });
    }
}

static void paneRebuild (benchmark::State& state)
{
    const auto numSelected = (int) state.range (0);
    double seconds = 0;

    // With Iterations (1) this loop runs once; the repeats that steady the figure are inside
    // bestSecondsOf.
    for (auto _ : state)
        seconds = rebuildSeconds (numSelected);

    // The baseline is taken after the loop, on the same pane, so both figures share one edit and
    // differ only in the selection.
    const auto one = rebuildSeconds (1);
    state.counters["rebuild_ms"] = seconds * 1000.0;
    state.counters["one_track_ms"] = one * 1000.0;
    state.counters["ratio_to_one"] = one > 0 ? seconds / one : 0.0;
    // A flag for the goal: 0.08 s gives rebuild_ms 80 and 1 here, 0.12 s gives 120 and 0.
    state.counters["within_100ms"] = seconds <= 0.1 ? 1.0 : 0.0;
}

BENCHMARK (paneRebuild)->Arg (2000)->Iterations (1)->Unit (benchmark::kMillisecond);

static void selectedObjectsOfType (benchmark::State& state)
{
    auto& p = getPane();
    // A list of its own, not the manager's selection. With the edit added below it holds one
    // object more than there are tracks, and that is the number the objects counter reports.
    SelectableList selection;

    for (auto* t : p.tracks)
        selection.add (t);

    selection.add (p.scratch->edit.get());     // not a track: left out

    double typed = 0, copied = 0;

    for (auto _ : state)
    {
        // A hundred calls a run: one copy is too short for the clock.
        typed = fervaline_bench::bestSecondsOf (5, [&] { for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize (getSelectedTracks (selection)); }) / 100.0;
        // Both times are divided by the hundred calls, so 0.05 s for a run means 0.5 ms a call.
        copied = fervaline_bench::bestSecondsOf (5, [&] { for (int i = 0; i < 100; ++i) { SelectableList copy (selection); benchmark::DoNotOptimize (copy); } }) / 100.0;
    }

    state.counters["objects"] = (double) selection.size();
    state.counters["typed_ms"] = typed * 1000.0;
    state.counters["copy_ms"] = copied * 1000.0;
    state.counters["ratio_to_copy"] = copied > 0 ? typed / copied : 0.0;
    state.counters["within_1ms"] = typed <= 0.001 ? 1.0 : 0.0;
}

BENCHMARK (selectedObjectsOfType)->Iterations (1)->Unit (benchmark::kMillisecond);

static void clipPaneRebuild (benchmark::State& state)
{
    const auto numSelected = (int) state.range (0);
    double seconds = 0;

    for (auto _ : state)
        seconds = clipRebuildSeconds (numSelected);

    const auto one = clipRebuildSeconds (1);
    state.counters["rebuild_ms"] = seconds * 1000.0;
    state.counters["one_clip_ms"] = one * 1000.0;
    state.counters["ratio_to_one"] = one > 0 ? seconds / one : 0.0;
    state.counters["within_100ms"] = seconds <= 0.1 ? 1.0 : 0.0;
}

BENCHMARK (clipPaneRebuild)->Arg (2000)->Iterations (1)->Unit (benchmark::kMillisecond);

// Measures 2,000 clips first and then one, on the shared clips, which the first measurement has
// already moved.
static void clipStartDragStep (benchmark::State& state)
{
    const auto numSelected = (int) state.range (0);
    double seconds = 0;

    for (auto _ : state)
        seconds = startDragStepSeconds (numSelected);

    const auto one = startDragStepSeconds (1);
    state.counters["step_ms"] = seconds * 1000.0;
    state.counters["one_clip_ms"] = one * 1000.0;
    state.counters["ratio_to_one"] = one > 0 ? seconds / one : 0.0;
    state.counters["within_16ms"] = seconds <= 0.016 ? 1.0 : 0.0;
}

BENCHMARK (clipStartDragStep)->Arg (2000)->Iterations (1)->Unit (benchmark::kMillisecond);

// Uses the wave clips, unlike the Start drag, which moves the MIDI clips.
static void clipGainDragStep (benchmark::State& state)
{
    const auto numSelected = (int) state.range (0);
    double seconds = 0;

    for (auto _ : state)
        seconds = gainDragStepSeconds (numSelected);

    const auto one = gainDragStepSeconds (1);
    state.counters["step_ms"] = seconds * 1000.0;
    state.counters["one_clip_ms"] = one * 1000.0;
    state.counters["ratio_to_one"] = one > 0 ? seconds / one : 0.0;
    state.counters["within_16ms"] = seconds <= 0.016 ? 1.0 : 0.0;
}

BENCHMARK (clipGainDragStep)->Arg (2000)->Iterations (1)->Unit (benchmark::kMillisecond);

static void programMenu (benchmark::State& state)
{
    double sixteen = 0, one = 0;

    for (auto _ : state)
    {
        // Both sizes are measured on the same clip, so the ratio reflects the number of banks
        // alone.
        sixteen = programMenuSeconds (16);
        one = programMenuSeconds (1);
    }

    state.counters["sixteen_banks_ms"] = sixteen * 1000.0;
    state.counters["one_bank_ms"] = one * 1000.0;
    state.counters["ratio_to_one"] = one > 0 ? sixteen / one : 0.0;
    state.counters["within_150ms"] = sixteen <= 0.15 ? 1.0 : 0.0;
}

BENCHMARK (programMenu)->Iterations (1)->Unit (benchmark::kMillisecond);

static void lostFileSearch (benchmark::State& state)
{
    // Made before the loop, so creating the files on a first run is not timed.
    const auto root = makeSearchTree();
    double ours = 0, find = 0;
    int found = 0;

    for (auto _ : state)
    {
        ours = fervaline_bench::bestSecondsOf (3, [&] { found = MissingSourceSearch::findFilesNamed (root, "lost.wav", 1000000).size(); });
        // The time for find includes launching the process. Reading its output to the end is what
        // makes the lambda wait for the whole search; without it only the launch would be timed.
        find = fervaline_bench::bestSecondsOf (3, [&]
        {
            juce::ChildProcess p;
            p.start (juce::StringArray { "find", root.getFullPathName(), "-type", "f", "-name", "lost.wav" });
            p.readAllProcessOutput();
        });
    }

    // Expected to be 1, since the tree holds a single lost.wav; another value means that the times
    // describe a different search.
    state.counters["found"] = found;
    state.counters["search_ms"] = ours * 1000.0;
    state.counters["find_ms"] = find * 1000.0;
    state.counters["ratio_to_find"] = find > 0 ? ours / find : 0.0;
}

BENCHMARK (lostFileSearch)->Iterations (1)->Unit (benchmark::kMillisecond);

static void eqEditorPaint (benchmark::State& state)
{
    fervaline_bench::ScratchEdit scratch ("fervaline_bench_eqeditor",
                                          "<EDIT><TRACK name=\"A\" mediaId=\"1234/10\"><FILTER type=\"4bandEq\" midGain1=\"9\" "
                                          "midFreq1=\"900\" loGain=\"-6\" hiGain=\"4\"/></TRACK></EDIT>");
    applyColourScheme (ColourScheme());
    // The zero indices rely on the XML above, which has one track with one filter. The scratch
    // edit is declared before the editor and so outlives it.
    auto* eq = collectAudioTracks (*scratch.edit)[0]->getPluginList().getFilters()[0];
    EqEditorComponent editor (SelectableList { eq });
    editor.setBounds (0, 0, 600, 200);
    juce::Image image (juce::Image::ARGB, 600, 200, true);

    // The same path the editor fills, made once.
    juce::Path response;
    const auto right = (float) editor.getGraphWidth() - 2.0f;
    // Runs along the bottom from right to left, then follows the curve back from left to right,
    // and closing joins its end to the bottom right corner. The edges lie 2 pixels inside the 200
    // pixel height.
    response.startNewSubPath (right, 198.0f);
    response.lineTo (2.0f, 198.0f);

    // One point every 3 pixels (2, 5, 8, ...), stopping short of the right edge.
    for (int x = 2; (float) x < right; x += 3)
        response.lineTo ((float) x, editor.getResponseY ((float) x));

    response.closeSubPath();
    constexpr int paints = 200;
    double ours = 0, fill = 0;

    for (auto _ : state)
    {
        ours = fervaline_bench::bestSecondsOf (3, [&]
        {
            for (int i = 0; i < paints; ++i)
            {
                juce::Graphics g (image);
                editor.paintEntireComponent (g, false);
            }
        });

        fill = fervaline_bench::bestSecondsOf (3, [&]
        {
            for (int i = 0; i < paints; ++i)
            {
                // A new Graphics for each fill, as in the editor's loop, so that setting up the
                // context weighs equally on both sides.
                juce::Graphics g (image);
                g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::cyan.withAlpha (0.4f), 0.0f,
                                                                   juce::Colours::cyan.withAlpha (0.16f), 200.0f));
                g.fillPath (response);
            }
        });
    }

    // What one paint covers, so that a paint that drew nothing cannot pass for a fast one.
    image.clear (image.getBounds());
    {
        // The inner scope ends the Graphics before the pixels are read. The clearing above matters
        // too: otherwise pixels left by the timed fills would be counted as the editor's.
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }
    int painted = 0;

    // Counts each pixel that is not fully transparent; 600 x 200 allows 120,000 at most.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 600; ++x)
            painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    state.counters["painted_pixels"] = painted;
    // Time of one paint: 0.2 s for a run of 200 paints gives 1 ms.
    state.counters["paint_ms"] = ours * 1000.0 / paints;
    state.counters["fill_ms"] = fill * 1000.0 / paints;
    state.counters["ratio_to_fill"] = fill > 0 ? ours / fill : 0.0;
}

BENCHMARK (eqEditorPaint)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Hands over the release of both panes as a callback, so the edits and components they own
    // need not wait for static destruction after main. Resetting a pane that was never built does
    // nothing.
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { pane = nullptr; clipPane = nullptr; });
}
