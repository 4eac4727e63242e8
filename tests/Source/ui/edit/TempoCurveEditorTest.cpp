/*
 * Drives a tempo curve editor with mouse events and direct calls, and checks the outcome in the
 * tempo sequence, the undo history and the selection. The fixture builds an edit from a list of
 * beats and lays an editor with a fixed scale over it, so that tests can turn times and tempos
 * into pixels. Edits go through the editor into the sequence, whose sections are rebuilt before
 * beats are converted to times again. The tempo changes belong to the sequence; the editor and the
 * selection manager only refer to them. One test opens the whole edit window instead, to check the
 * lane that hosts the editor.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/edit/TempoCurveEditor.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>

#include <limits>

using namespace fervaline_engine;
using fervaline_test::MouseDriver;
using fervaline_test::EditWindowTest;

//==============================================================================
/** A 1000 x 101 tempo editor over 0 .. 10 s (100 pixels a second, 20 .. 300 bpm), with tempo
    changes at the given beats, all 120 bpm unless said: beat 8 is 4 s. */
class TempoCurveEditorTest  : public fervaline_test::WindowTest
{
protected:
    void TearDown() override
    {
        // The editor was built on the selection manager, and both on the edit, so they go in this
        // order and before the base class tears down.
        editor = nullptr;
        selection = nullptr;
        WindowTest::TearDown();
    }

    // Gives all the changes the same bpm. A test may call this repeatedly, but each call destroys
    // the previous editor, so a reference returned earlier must not be used afterwards.
    TempoCurveEditor& openWithTempos (std::initializer_list<int> beats, double bpm = 120.0)
    {
        editor = nullptr;
        selection = nullptr;
        juce::String tempos;

        for (auto b : beats)
            tempos << "<TEMPO startBeat=\"" << b << "\" bpm=\"" << bpm << "\" curve=\"0\"/>";

        openEditFromXml ("<EDIT><TEMPOSEQUENCE>" + tempos + "</TEMPOSEQUENCE></EDIT>");
        // With snapping off, a drag lands where the pixels say, apart from the rounding to whole
        // beats.
        edit->getViewState().snapToTimecode = false;
        selection = std::make_unique<SelectionManager>();
        selection->setEditViewState (&edit->getViewState(), edit.get());
        editor = std::make_unique<TempoCurveEditor> (edit->getViewState(), *edit->getTempoTrack(), *selection);
        editor->setBounds (0, 0, 1000, 101);
        // xOf relies on this range: 10 s over 1000 pixels.
        editor->viewStartTime = 0.0;
        editor->viewEndTime = 10.0;
        tempo().rebuildSections();
        // Tests expect canUndo() to be false after undoing their one edit, so the setup must leave
        // nothing in the history.
        edit->getUndoManager().clearUndoHistory();
        return *editor;
    }

    TempoSequence& tempo() const            { return edit->getTempoSequence(); }
    int beatOf (int i) const                { return tempo().getTempo (i)->getStartBeat(); }
    double bpmOf (int i) const              { return tempo().getTempo (i)->getBpm(); }

    // Maps 300 bpm to y 1 and 20 bpm to y 100, so one pixel is about 2.8 bpm. For 120 bpm it gives
    // (1 - 100 / 280) * 99 + 1, about 64.6.
    static float yOf (double bpm)           { return (float) ((1.0 - (bpm - 20.0) / 280.0) * 99.0 + 1.0); }
    static float xOf (double t)             { return (float) (t * 100.0); }

    // Moves to the start point before pressing, so the editor sees the mouse hover there first.
    // The sections are rebuilt afterwards so that later conversions from beats to times take in
    // the moved changes.
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {}, int steps = 6)
    {
        MouseDriver mouse (*editor, &services);
        mouse.move (from);
        mouse.dragFromTo (from, to, steps, mods);
        tempo().rebuildSections();
    }

    std::unique_ptr<SelectionManager> selection;
    std::unique_ptr<TempoCurveEditor> editor;
};

//==============================================================================
TEST_F (TempoCurveEditorTest, ANewPointTakesTheWholeBpmAndAnOccupiedBeatTakesNone)
{
    auto& e = openWithTempos ({ 0, 16 });
    // At 120 bpm 3.1 s is beat 6.2, which rounds to 6, and 127.6 bpm rounds to 128. The new change
    // goes between beats 0 and 16, hence index 1.
    const auto index = e.addPoint (3.1, 127.6f, 1.0f);
    ASSERT_EQ (index, 1);
    EXPECT_EQ (bpmOf (1), 128.0);
    EXPECT_EQ (beatOf (1), 6);

    // Just after beat 6 is nearest beat 6 too; a second change there could never be reached apart.
    EXPECT_EQ (e.addPoint (tempo().beatsToTime (6.0) + 0.05, 90.0f, 0.0f), -1);
    // A time that is not a number is refused with -1, like an occupied beat, and the count below
    // stays at 3.
    EXPECT_EQ (e.addPoint (std::numeric_limits<double>::quiet_NaN(), 90.0f, 0.0f), -1);
    EXPECT_EQ (tempo().getNumTempos(), 3);
}

TEST_F (TempoCurveEditorTest, DraggedPointsLandOnWholeBeatsBetweenTheirNeighbours)
{
    // A point dropped on its neighbour would merge into it: the stopped drags also change the bpm.
    struct Case { const char* name; int point; double toTime, toBpm; int expectedBeat; };
    // At 120 bpm a second is two beats: 4.3 s is beat 8.6 and lands on 9, while 9.5 s would be
    // beat 19 but stops at the neighbour on 16. In the third case 1.0 s would be beat 2, and the
    // point stops at 8. The first point takes a new bpm but no new time.
    const Case cases[] = {
        { "on to the nearest beat",      1, 4.3, 120,  9 },
        { "stopped by the next point",   1, 9.5, 200, 16 },
        { "stopped by the one before",   2, 1.0, 200,  8 },
        { "the first stays at 0",        0, 3.0, 120,  0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& e = openWithTempos ({ 0, 8, 16 });
        const auto from = tempo().beatsToTime (beatOf (c.point));
        drag ({ xOf (from), yOf (120) }, { xOf (c.toTime), yOf (c.toBpm) });
        ASSERT_EQ (tempo().getNumTempos(), 3);
        EXPECT_EQ (beatOf (c.point), c.expectedBeat);
        EXPECT_NEAR (bpmOf (c.point), c.toBpm, 0.5);
        EXPECT_FALSE (e.hasCachedPoints());
    }

    // The last point can go as far as 48 hours, no further.
    auto& e = openWithTempos ({ 0, 8 });
    e.setPointTime (1, 200000.0);
    tempo().rebuildSections();
    // Beats are half a second apart here, so the last whole beat within the limit is at most 0.5 s
    // before it. The check below demands that rounding never goes past the limit.
    EXPECT_NEAR (tempo().beatsToTime (beatOf (1)), TempoCurveEditor::latestTime, 0.5);
    EXPECT_LE (tempo().beatsToTime (beatOf (1)), TempoCurveEditor::latestTime);
}

TEST_F (TempoCurveEditorTest, AboveAndBelowTheLaneGiveTheTempoLimitsAndOneUndoRestoresTheDrag)
{
    auto& e = openWithTempos ({ 0, 8, 16 });
    // Ends 60 pixels above the editor, which clamps to 300 bpm, and at 5 s, which is beat 10.
    drag ({ xOf (4), yOf (120) }, { xOf (5), -60.0f }, {}, 10);
    EXPECT_EQ (bpmOf (1), 300.0);
    EXPECT_EQ (beatOf (1), 10);

    // The drag had ten steps that changed both beat and bpm, yet one undo restores both and leaves
    // the history empty.
    ASSERT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (bpmOf (1), 120.0);
    EXPECT_EQ (beatOf (1), 8);
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    // The undo moved the change back to beat 8 outside the drag helper, so the sections are
    // rebuilt here before the next drag.
    tempo().rebuildSections();
    drag ({ xOf (4), yOf (120) }, { xOf (4), 300.0f });
    EXPECT_EQ (bpmOf (1), 20.0);
    EXPECT_EQ (e.getPointValue (1), 20.0f);
}

TEST_F (TempoCurveEditorTest, AMoveAllDragBackAndForthEndsAtTheFinalOffsetOnly)
{
    openWithTempos ({ 0, 8, 16, 24 });
    edit->getViewState().snapToTimecode = true;   // Ctrl turns it off: the drag moves freely
    MouseDriver mouse (*editor, &services);
    const juce::Point<float> start (xOf (4), yOf (120));
    const auto both = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier;
    mouse.move (start);
    mouse.down (start, both);
    // The offsets are measured from the start of the drag: 50 pixels are 0.5 s, or one beat. The
    // last one, -50, puts beats 8, 16 and 24 on 7, 15 and 23. Adding up the steps would give +75
    // pixels and move the points the other way.
    mouse.drag (start.translated (50, 0));
    mouse.drag (start.translated (100, 0));
    mouse.drag (start.translated (-25, 0));
    mouse.drag (start.translated (-50, 0));
    mouse.up (start.translated (-50, 0));

    // The first change stays at beat 0 even when everything else moves.
    EXPECT_EQ (beatOf (0), 0);
    EXPECT_EQ (beatOf (1), 7);
    EXPECT_EQ (beatOf (2), 15);
    EXPECT_EQ (beatOf (3), 23);

    ASSERT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (beatOf (3), 24);
}

TEST_F (TempoCurveEditorTest, TheFirstPointIsKeptAndALoneOneStaysPut)
{
    auto& e = openWithTempos ({ 0 });
    MouseDriver mouse (*editor, &services);
    const juce::Point<float> first (1.0f, yOf (120));
    mouse.move (first);
    mouse.click (first, {}, 1);
    // The clicks, the removal of point 0 and the index past the end must all leave the single
    // change in place.
    mouse.click (first, {}, 2);
    e.removePoint (0);
    e.removePoint (5);
    EXPECT_EQ (tempo().getNumTempos(), 1);

    // Dragging the lone point sideways and up changes only its bpm; it cannot leave beat 0.
    drag (first, { xOf (3), yOf (150) });
    EXPECT_EQ (beatOf (0), 0);
    EXPECT_NEAR (bpmOf (0), 150.0, 1e-3);

    // Indexes past the end answer harmlessly and change nothing.
    e.setPointBpm (3, 90.0f);
    e.setPointTime (3, 2.0);
    e.setPointCurve (3, 0.5f);
    EXPECT_EQ (e.getPointTime (3), 0.0);
    EXPECT_EQ (e.createPoint (3), nullptr);
    EXPECT_NEAR (bpmOf (0), 150.0, 1e-3);
}

TEST_F (TempoCurveEditorTest, PreviewedOffsetsReachTheTempoOnlyAtTheEndAsOneUndoStep)
{
    auto& e = openWithTempos ({ 0, 8, 16 });
    e.startPreviewMode();
    e.offsetPointValues (10.0f, 0.0, 5.0);
    // Drops the first offset but stays in the preview, so the next one starts from the real 120
    // bpm and gives 150, not 160.
    e.clearPreviewValues();
    e.offsetPointValues (30.0f, 0.0, 5.0);

    EXPECT_EQ (e.getPointValue (1), 150.0f);
    EXPECT_EQ (e.getPointValue (2), 120.0f);   // 8 s is outside [0, 5)
    // During the preview the editor answers with the new value while the sequence still holds the
    // old one.
    EXPECT_EQ (bpmOf (1), 120.0);

    e.endPreviewMode();
    EXPECT_EQ (bpmOf (0), 150.0);
    EXPECT_EQ (bpmOf (1), 150.0);
    EXPECT_EQ (bpmOf (2), 120.0);

    ASSERT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (bpmOf (0), 120.0);
    EXPECT_EQ (bpmOf (1), 120.0);
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    // Outside the preview the tools write at once, within the limits.
    e.scalePointValues (10.0f, 0.0, 100.0);
    // Ten times 120 would be 1200 bpm, so the result is clamped to 300.
    EXPECT_EQ (bpmOf (2), 300.0);
}

TEST_F (TempoCurveEditorTest, TwoTemposOnOneBeatStillHoverPaintAndEdit)
{
    // Two changes on beat 8 leave a stretch of zero length between them, where interpolating by
    // time would divide by zero.
    auto& e = openWithTempos ({ 0, 8, 8, 16 });
    ASSERT_EQ (tempo().getNumTempos(), 4);

    // Pixels 400 and 401 are on and just past the doubled beat at 4 s, 800 is the last change, and
    // 999 is the last column of the editor.
    for (int x : { 0, 400, 401, 800, 999 })
        e.updateHover (x, juce::roundToInt (yOf (120)));

    fervaline_test::paintToImage (e);
    EXPECT_NEAR (e.getValueAt (4.0), 120.0f, 1e-3);
    EXPECT_NEAR (e.getValueAt (6.0), 120.0f, 1e-3);
}

//==============================================================================
TEST_F (EditWindowTest, TheTempoTrackLaneHostsTheTempoCurveOverTheView)
{
    open ("<EDIT>" + track ("a") + "</EDIT>");
    view().tempoTrackVisible = true;
    view().viewLeft = 2.0;
    view().viewRight = 6.0;
    update();

    auto* row = stack().findTrackComponentFor (edit->getTempoTrack());
    ASSERT_NE (row, nullptr);
    auto* curve = dynamic_cast<TempoCurveEditor*> (row->getLane().getCurveEditor());
    ASSERT_NE (curve, nullptr);
    EXPECT_EQ (curve->getBounds(), row->getLane().getLocalBounds());
    EXPECT_EQ (curve->viewStartTime, 2.0);
    EXPECT_EQ (curve->viewEndTime, 6.0);
    // A row of 12 pixels or less keeps its curve editor but hides it.
    EXPECT_EQ (curve->isVisible(), row->getHeight() > 12);

    // Audio lanes get theirs with automation; the tempo editor is the tempo track's only.
    TrackComponent* audioRow = nullptr;

    for (auto* t : collectAllTracks (*edit))
        if (t->getName() == "a")
            audioRow = stack().findTrackComponentFor (t);

    ASSERT_NE (audioRow, nullptr);
    // The cast gives null both for a lane without a curve editor and for one of another type, so
    // either is accepted.
    EXPECT_EQ (dynamic_cast<TempoCurveEditor*> (audioRow->getLane().getCurveEditor()), nullptr);
}

TEST_F (TempoCurveEditorTest, TheTempoChangesAreTheSelectedPointsAndThePanelsReadTheirRange)
{
    auto& e = openWithTempos ({ 0, 8, 16 });

    // A click on the point at beat 8 (4 s, 120 bpm) selects that tempo change itself.
    MouseDriver (*editor, &services).click ({ xOf (4.0), yOf (120.0) });
    ASSERT_EQ (selection->getNumObjectsSelected(), 1);
    auto* selected = selection->getSelectedObjects().getFirst();
    EXPECT_EQ (selected, tempo().getTempo (1));
    // The selected object is the tempo change itself, and it points back to the editor that shows
    // it.
    EXPECT_EQ (tempo().getTempo (1)->getEditor(), &e);
    EXPECT_TRUE (e.isPointSelected (1));
    EXPECT_EQ (e.getLineThickness(), 2.0f);

    struct Case { std::vector<int> points; double start, end; bool contiguous; };
    // In the third case the points are selected in reverse and point 1 is left out: the range
    // still runs from 0 to 8 s, but the selection is not contiguous. An empty selection gives the
    // range 0 to 0 and counts as contiguous and as being in one editor.
    const Case cases[] = {
        { { 1 },       4.0, 4.0, true },
        { { 0, 1 },    0.0, 4.0, true },
        { { 2, 0 },    0.0, 8.0, false },
        { {},          0.0, 0.0, true },
    };

    for (auto& c : cases)
    {
        selection->deselectAll();

        for (auto i : c.points)
            e.selectPoint (i, true);

        const auto range = CurveEditor::getSelectedPointsRange (*selection);
        EXPECT_EQ (range.getStart(), c.start);
        EXPECT_EQ (range.getEnd(), c.end);
        EXPECT_EQ (CurveEditor::areSelectedPointsContiguous (*selection), c.contiguous);
        EXPECT_TRUE (CurveEditor::areSelectedPointsInOneEditor (*selection));
    }
}

TEST_F (TempoCurveEditorTest, ASelectedTempoChangeLeavesTheSelectionWhenRemovedAndKeepsItsIndexOtherwise)
{
    auto& e = openWithTempos ({ 0, 8, 16, 24 });
    e.selectPoint (1, false);
    e.selectPoint (3, true);
    // Keeps the object alive after its removal, so isSelected below is asked about a valid
    // pointer.
    TempoSetting::Ptr held (tempo().getTempo (1));

    // Removed while something still holds it: it must not stay selected as a dead point.
    edit->getUndoManager().beginNewTransaction();
    tempo().removeTempo (1, true);
    EXPECT_FALSE (selection->isSelected (held.get()));
    EXPECT_EQ (selection->getNumObjectsSelected(), 1);

    // The change at beat 24 is now point 2, and the editor still finds it there.
    EXPECT_TRUE (e.isPointSelected (2));
    EXPECT_FALSE (e.isPointSelected (3));

    // A change added before it moves it on by one; undo of the removal brings back an unselected change.
    edit->getUndoManager().beginNewTransaction();
    // 1.0 s is beat 2, so the new change takes index 1 and the selected one at beat 24 moves from
    // 2 to 3.
    ASSERT_GE (e.addPoint (1.0, 100.0f, 1.0f), 0);
    EXPECT_TRUE (e.isPointSelected (3));
    // The removal and the addition each began their own transaction, so the first undo takes out
    // the added change and the second brings back beat 8.
    edit->getUndoManager().undo();
    edit->getUndoManager().undo();
    ASSERT_EQ (tempo().getNumTempos(), 4);
    EXPECT_TRUE (e.isPointSelected (3));
    EXPECT_FALSE (e.isPointSelected (1));
}

TEST_F (TempoCurveEditorTest, SelectedTempoChangesOutliveTheEditorAndTheSelectionManager)
{
    auto& e = openWithTempos ({ 0, 8 });
    e.selectPoint (1, false);
    auto* setting = tempo().getTempo (1);

    // Destroying the editor must deselect its points and clear their link to it, or the change
    // would keep a dangling pointer.
    editor = nullptr;
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);
    EXPECT_EQ (setting->getEditor(), nullptr);

    // Nothing but the sequence owns a point: a manager that dies holding one frees nothing.
    selection->select (setting, false);
    selection = nullptr;
    ASSERT_EQ (tempo().getTempo (1), setting);
    EXPECT_TRUE (Selectable::isSelectableValid (setting));
    EXPECT_EQ (setting->getBpm(), 120.0);
}
