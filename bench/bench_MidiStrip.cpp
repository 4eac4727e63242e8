// MIDI strips on a lane. (1) One strip of a clip of 20,000 notes and 2,000 controller events,
// painted as the lane's thumbnail into an image: median and 95th percentile over 200 frames,
// beside a plain loop that builds the same bars (one rectangle a note, one a controller line) in
// one RectangleList per colour and fills them. (2) The same clip in the in-lane editor (a tall
// strip): the note editor's paint of its notes beside a plain loop filling as many rounded
// rectangles.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"

#include "ui/ColourScheme.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/StripWindowTreeWatcher.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/edit/TrackItemHolder.h"
#include "ui/edit/trackitems/MidiStrip.h"
#include "ui/edit/trackitems/TrackItemComponentManager.h"
#include "ui/midi/MidiNoteEditorPanel.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <algorithm>

using namespace fervaline_engine;

namespace
{
    constexpr int numNotes = 20000, numControllers = 2000;
    constexpr double clipBeats = 2000.0;   // 1000 s at 120 bpm: ten notes a beat

    juce::String makeEditXml (int trackHeight)
    {
        juce::String text;
        text << "<EDIT><TRACK name=\"Midi\" height=\"" << trackHeight << "\"><CLIP type=\"midi\" name=\"M\" start=\"0\" length=\""
             << clipBeats / 2.0 << "\" mediaId=\"1234/901\"><MIDISEQUENCE>";
        juce::Random r (7);

        for (int i = 0; i < numNotes; ++i)
            text << "<NOTE p=\"" << (24 + r.nextInt (80)) << "\" b=\"" << i * clipBeats / numNotes << "\" l=\"0.25\" v=\"100\" c=\"0\"/>";

        for (int i = 0; i < numControllers; ++i)
            text << "<CONTROL type=\"7\" b=\"" << i * clipBeats / numControllers << "\" val=\"" << r.nextInt (16384) << "\"/>";

        return text + "</MIDISEQUENCE></CLIP></TRACK></EDIT>";
    }

    struct Figures { double median = 0.0, p95 = 0.0; };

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

    /** An edit window over the scratch Edit whose view shows the whole clip on a 1600-pixel lane. */
    struct Window
    {
        explicit Window (Edit& e)  : edit (e)
        {
            auto& v = edit.getViewState();
            v.trackTop = 0.0;
            selection.setEditViewState (&v, &edit);
            window = std::make_unique<StripWindow> (v, edit.getTransport(), selection);
            window->setBounds (0, 0, 2000, 800);
            v.viewLeft = 0.0;
            v.viewRight = clipBeats / 2.0;
            settle();
            getLane().updateClipPositions (true);
        }

        void settle()   { window->getTreeWatcher().handleUpdateNowIfNeeded(); }

        // The rows of the tempo and marker tracks come first.
        TrackItemHolder& getLane()
        {
            for (auto* row : window->getTrackStack().getRows())
                if (row->getTrack().getName() == "Midi")
                    return row->getLane();

            jassertfalse;
            return window->getTrackStack().getRows().getFirst()->getLane();
        }

        MidiStrip* getStrip()
        {
            for (auto* c : getLane().getChildren())
                if (auto* s = dynamic_cast<MidiStrip*> (c))
                    return s;

            return nullptr;
        }

        Edit& edit;
        SelectionManager selection;
        std::unique_ptr<StripWindow> window;
    };

    void reportFigures (benchmark::State& state, Figures own, Figures plain)
    {
        state.counters["p50_ms"] = own.median;
        state.counters["p95_ms"] = own.p95;
        state.counters["plain_p50_ms"] = plain.median;
        state.counters["plain_p95_ms"] = plain.p95;
        state.counters["p50_per_plain"] = own.median / juce::jmax (1.0e-6, plain.median);
        state.counters["p95_per_plain"] = own.p95 / juce::jmax (1.0e-6, plain.p95);
    }
}

//==============================================================================
static void BM_PaintAMidiStripOf20000Notes (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    fervaline_bench::ScratchEdit scratch ("fervaline_bench_midistrip", makeEditXml (120));
    Window w (*scratch.edit);
    auto* strip = w.getStrip();

    if (strip == nullptr || strip->areEditorsShown())
    {
        state.SkipWithError ("no thumbnail strip");
        return;
    }

    juce::Image image (juce::Image::RGB, strip->getWidth(), strip->getHeight(), true);
    juce::Image plainImage (juce::Image::RGB, strip->getWidth(), strip->getHeight(), true);
    const float width = (float) strip->getWidth(), top = (float) MidiStrip::thumbnailTop;
    const float height = (float) strip->getHeight() - 1.0f - top, rowHeight = height / 128.0f;
    const float pixelsPerBeat = width / (float) clipBeats;
    auto& list = strip->getMidiClip().getCurrentTakeList();
    Figures own, plain;

    for (auto _ : state)
    {
        own = timeFrames (200, [&] { juce::Graphics g (image); strip->paintEntireComponent (g, true); });

        // The same bars from the same lists, without the tempo conversions, in two fills.
        plain = timeFrames (200, [&]
        {
            juce::Graphics g (plainImage);
            g.fillAll (juce::Colours::darkgrey);
            juce::RectangleList<float> events, notes;

            for (auto* e : list.getControllerEvents())
            {
                const float y = (float) (127 - (e->getControllerValue() >> 7)) * rowHeight + top;
                events.addWithoutMerging ({ (float) e->getBeatPosition() * pixelsPerBeat, y, 1.0f, top + height - y });
            }

            g.setColour (juce::Colours::grey);
            g.fillRectList (events);

            for (auto* n : list.getNotes())
                notes.addWithoutMerging ({ (float) n->getStartBeat() * pixelsPerBeat, (float) (127 - n->getNoteNumber()) * rowHeight + top - 1.0f,
                                           juce::jmax ((float) n->getLengthBeats() * pixelsPerBeat, 2.0f), 2.0f });

            g.setColour (juce::Colours::white);
            g.fillRectList (notes);
        });
    }

    state.counters["notes"] = list.getNumNotes();
    state.counters["strip_width_px"] = strip->getWidth();
    reportFigures (state, own, plain);
}

static void BM_PaintTheNoteEditorOf20000Notes (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    fervaline_bench::ScratchEdit scratch ("fervaline_bench_midieditor", makeEditXml (600));
    Window w (*scratch.edit);
    auto* strip = w.getStrip();
    auto* editor = strip != nullptr ? strip->getNoteEditor() : nullptr;

    if (editor == nullptr)
    {
        state.SkipWithError ("no note editor");
        return;
    }

    juce::Image image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    juce::Image plainImage (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    auto& list = strip->getMidiClip().getCurrentTakeList();
    const float pixelsPerBeat = (float) editor->getWidth() / (float) clipBeats;
    const int rowHeight = juce::jmax (1, editor->getNoteRowHeight());
    Figures own, plain;

    for (auto _ : state)
    {
        own = timeFrames (200, [&] { juce::Graphics g (image); editor->paintEntireComponent (g, true); });

        // The same notes as two rounded rectangles each (the rim and the body), from the lists.
        plain = timeFrames (200, [&]
        {
            juce::Graphics g (plainImage);
            g.fillAll (juce::Colours::darkgrey);

            for (auto* n : list.getNotes())
            {
                const int bottom = editor->noteNumberToY (n->getNoteNumber());
                juce::Rectangle<float> r ((float) n->getStartBeat() * pixelsPerBeat, (float) (bottom - rowHeight),
                                          juce::jmax ((float) n->getLengthBeats() * pixelsPerBeat, 2.0f), (float) rowHeight);
                g.setColour (juce::Colours::black);
                g.fillRoundedRectangle (r, 0.4f);
                g.setColour (juce::Colours::orange.withAlpha ((float) n->getVelocity() / 127.0f));
                g.fillRoundedRectangle (r.reduced (0.1f), 0.3f);
            }
        });
    }

    state.counters["notes"] = list.getNumNotes();
    state.counters["editor_height_px"] = editor->getHeight();
    reportFigures (state, own, plain);
}

BENCHMARK (BM_PaintAMidiStripOf20000Notes)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PaintTheNoteEditorOf20000Notes)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
