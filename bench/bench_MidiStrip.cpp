// MIDI strips on a lane. (1) One strip of a clip of 20,000 notes and 2,000 controller events,
// painted as the lane's thumbnail into an image: median and 95th percentile over 200 frames,
// beside a plain loop that builds the same bars (one rectangle a note, one a controller line) in
// one RectangleList per colour and fills them. (2) The same clip in the in-lane editor (a tall
// strip): the note editor's paint of its notes beside a plain loop filling as many rounded
// rectangles. (3) A marquee step of the note editor's select tool over 5,000 notes, and (4) a
// move step of 1,000 selected notes, each beside a plain loop over the same notes (the
// rectangle test and selection list; the same setter calls on the notes).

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
#include "ui/midi/MidiToolStatus.h"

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

    juce::String makeEditXml (int trackHeight, int notesInClip = numNotes)
    {
        juce::String text;
        text << "<EDIT><TRACK name=\"Midi\" height=\"" << trackHeight << "\"><CLIP type=\"midi\" name=\"M\" start=\"0\" length=\""
             << clipBeats / 2.0 << "\" mediaId=\"1234/901\"><MIDISEQUENCE>";
        juce::Random r (7);

        for (int i = 0; i < notesInClip; ++i)
            text << "<NOTE p=\"" << (24 + r.nextInt (80)) << "\" b=\"" << i * clipBeats / notesInClip << "\" l=\"0.25\" v=\"100\" c=\"0\"/>";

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

//==============================================================================
namespace
{
    /** A mouse event on a component as the toolkit makes it for a left-button gesture. */
    juce::MouseEvent makeMouseEvent (juce::Component& c, juce::Point<float> at, juce::Point<float> down, bool dragged)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(),
                                 down, juce::Time::getCurrentTime(), 1, dragged);
    }
}

static void BM_MarqueeStepOver5000Notes (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    fervaline_bench::ScratchEdit scratch ("fervaline_bench_midimarquee", makeEditXml (600, 5000));
    Window w (*scratch.edit);
    auto* strip = w.getStrip();
    auto* editor = strip != nullptr ? strip->getNoteEditor() : nullptr;

    if (editor == nullptr)
    {
        state.SkipWithError ("no note editor");
        return;
    }

    auto& status = MidiToolStatus::getInstance();
    status.setTool (MidiToolStatus::selectTool);
    auto& list = strip->getMidiClip().getCurrentTakeList();
    const float pixelsPerBeat = (float) editor->getWidth() / (float) clipBeats;
    const int rowHeight = juce::jmax (1, editor->getNoteRowHeight());

    // From the top-left (no note that high) to two corners over most of the notes, in turn.
    const juce::Point<float> press (4.0f, (float) editor->noteNumberToY (126));
    const juce::Point<float> corners[] = { { editor->getWidth() * 0.9f, (float) editor->noteNumberToY (20) },
                                           { editor->getWidth() * 0.8f, (float) editor->noteNumberToY (30) } };
    editor->mouseDown (makeMouseEvent (*editor, press, press, false));
    int step = 0;
    Figures own, plain;
    int selectedAtEnd = 0;

    for (auto _ : state)
    {
        own = timeFrames (200, [&] { const auto at = corners[step++ % 2]; editor->mouseDrag (makeMouseEvent (*editor, at, press, true)); });
        selectedAtEnd = strip->getNumSelectedNotes();

        // The same rectangle test on the same notes and a list of the ones inside.
        step = 0;
        plain = timeFrames (200, [&]
        {
            const auto at = corners[step++ % 2];
            const juce::Rectangle<float> r (press, at);
            juce::Array<MidiNote*> found;

            for (auto* n : list.getNotes())
            {
                const float bottom = (float) editor->noteNumberToY (n->getNoteNumber());
                const juce::Rectangle<float> noteArea ((float) n->getStartBeat() * pixelsPerBeat, bottom - (float) rowHeight,
                                                       (float) n->getLengthBeats() * pixelsPerBeat, (float) rowHeight);

                if (noteArea.intersects (r))
                    found.add (n);
            }

            benchmark::DoNotOptimize (found.size());
        });
    }

    editor->mouseUp (makeMouseEvent (*editor, corners[0], press, true));
    status.setTool (MidiToolStatus::pencilTool);
    state.counters["notes"] = list.getNumNotes();
    state.counters["selected"] = selectedAtEnd;
    reportFigures (state, own, plain);
}

static void BM_MoveStepOf1000SelectedNotes (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    fervaline_bench::ScratchEdit scratch ("fervaline_bench_midimove", makeEditXml (600, 1000));
    Window w (*scratch.edit);
    auto* strip = w.getStrip();
    auto* editor = strip != nullptr ? strip->getNoteEditor() : nullptr;

    if (editor == nullptr)
    {
        state.SkipWithError ("no note editor");
        return;
    }

    auto& status = MidiToolStatus::getInstance();
    status.setTool (MidiToolStatus::selectTool);
    auto& list = strip->getMidiClip().getCurrentTakeList();
    auto& um = scratch.edit->getUndoManager();
    const juce::Array<MidiNote*> notes (list.getNotes());

    for (auto* n : notes)
        strip->selectNote (n, true);

    // Zoomed in to the first 100 beats, so that the grabbed note is wide enough to press; the
    // press is on it, and the steps go two rows up and right, and one row down.
    auto& view = scratch.edit->getViewState();
    view.viewRight = 50.0;
    w.settle();
    w.getLane().updateClipPositions (true);
    auto* grabbed = notes[10];
    const float rowY = (float) editor->noteNumberToY (grabbed->getNoteNumber()) - 0.5f * (float) editor->getNoteRowHeight();
    const juce::Point<float> press (strip->beatToXFloat (grabbed->getStartBeat() + 0.1, true) - (float) editor->getX(), rowY);
    const juce::Point<float> targets[] = { press.translated (12.0f, -2.0f * (float) editor->getNoteRowHeight()),
                                           press.translated (24.0f, (float) editor->getNoteRowHeight()) };
    um.beginNewTransaction();
    editor->mouseDown (makeMouseEvent (*editor, press, press, false));
    int step = 0;
    Figures own, plain;

    for (auto _ : state)
    {
        own = timeFrames (200, [&] { const auto at = targets[step++ % 2]; editor->mouseDrag (makeMouseEvent (*editor, at, press, true)); });

        // The same two writes to each note, through the undo manager, without the drag's logic.
        editor->mouseUp (makeMouseEvent (*editor, targets[0], press, true));
        um.beginNewTransaction();
        step = 0;
        plain = timeFrames (200, [&]
        {
            const int delta = (step++ % 2) == 0 ? 1 : -1;

            for (auto* n : notes)
            {
                n->setStartAndLength (n->getStartBeat() + 0.1 * delta, n->getLengthBeats(), &um);
                n->setNoteNumber (n->getNoteNumber() + delta, &um);
            }
        });
    }

    status.setTool (MidiToolStatus::pencilTool);
    state.counters["notes"] = notes.size();
    state.counters["selected"] = strip->getNumSelectedNotes();
    reportFigures (state, own, plain);
}

BENCHMARK (BM_PaintAMidiStripOf20000Notes)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PaintTheNoteEditorOf20000Notes)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MarqueeStepOver5000Notes)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MoveStepOf1000SelectedNotes)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
