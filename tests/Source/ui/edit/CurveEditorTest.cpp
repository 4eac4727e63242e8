// The engine's curve editor, tested here because its gestures need the window tests' mouse driver.
#include "../support/WindowTest.h"
#include "../support/MouseDriver.h"
#include "../PixelProbe.h"
#include "../support/ComponentTestHelpers.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_CurveEditor.h>

#include <array>
#include <cmath>
#include <limits>

using namespace fervaline_engine;
using fervaline_test::MouseDriver;

namespace
{
    // The object that is selected when the curve as a whole is selected, as opposed to one of its
    // points.
    struct WholeCurve  : public Selectable
    {
        juce::String getDescription() override      { return "curve"; }
    };

    struct TestPoint  : public CurveEditorPoint
    {
        using CurveEditorPoint::CurveEditorPoint;
        juce::String getDescription() override      { return "point"; }
    };

    /** A curve of POINT children ("t", "v", "c") edited through the Edit's undo manager, values
        0..1, handles at g = 2c as an automation curve has them. */
    struct TreeCurveEditor  : public CurveEditor
    {
        TreeCurveEditor (EditViewState& v, SelectionManager& sm)  : CurveEditor (v, sm) {}

        // The selection may hold this editor's own wholeCurve or pointObjects, so it is emptied
        // while they still exist. The selection manager must therefore outlive the editor.
        ~TreeCurveEditor() override
        {
            selectionManager.deselectAll();
        }

        // Each triple is time, value and curvature. The points must come in ascending time, since
        // they are stored as given and the searches below rely on it. The null undo manager keeps
        // this out of the history, so the undo checks see gestures only.
        void setPoints (std::initializer_list<std::array<double, 3>> points)
        {
            tree.removeAllChildren (nullptr);

            for (auto& p : points)
                tree.appendChild (juce::ValueTree ("POINT", { { "t", p[0] }, { "v", p[1] }, { "c", p[2] } }), nullptr);
        }

        // The returned tree shares its data with the curve, so it shows the point as it is after a
        // drag or an undo. Beyond the last point it is an invalid tree whose properties read as 0.
        juce::ValueTree pointTree (int i) const     { return tree.getChild (i); }

        float getValueAt (double t) override        { return getNumPoints() == 0 ? constant : getValueAtByCurvature (t); }
        double getPointTime (int i) override        { return tree.getChild (i)["t"]; }
        float getPointValue (int i) override        { return (float) (double) tree.getChild (i)["v"]; }
        float getPointCurve (int i) override        { return (float) (double) tree.getChild (i)["c"]; }
        void removePoint (int i) override           { tree.removeChild (i, undoManager); }
        int getNumPoints() override                 { return tree.getNumChildren(); }

        // Inserts after points of the same time and returns the new index. With points at 2, 5 and
        // 8 s, a new one at 5 s gets index 2.
        int addPoint (double t, float v, float c) override
        {
            int i = 0;

            while (i < getNumPoints() && getPointTime (i) <= t)
                ++i;

            tree.addChild (juce::ValueTree ("POINT", { { "t", t }, { "v", v }, { "c", c } }), i, undoManager);
            return i;
        }

        // The handle reaches its limit at half the curvature: c = 0.25 gives 0.5, c = 0.5 gives 1,
        // and c = 0.75 gives 1.5, which is limited to 1.
        CurvePoint getBezierHandle (int i) override
        {
            auto s = getSegment (i);
            return bezierHandleFor (s, juce::jlimit (-1.0f, 1.0f, 2.0f * s.curve));
        }

        CurvePoint getBezierPoint (int i) override  { return bezierPointFor (getSegment (i), getBezierHandle (i)); }

        void getBezierEnds (int i, double& st, float& sv, double& et, float& ev) override
        {
            bezierEndsFor (getSegment (i), st, sv, et, ev);
        }

        // Gives the first point at or after the time, or the number of points when there is none.
        // With points at 2, 5 and 8 s, 5 s gives 1 and 9 s gives 3. Unlike addPoint, it stops at a
        // point of the same time.
        int nextIndexAfter (double t) override
        {
            int i = 0;

            while (i < getNumPoints() && getPointTime (i) < t)
                ++i;

            return i;
        }

        // Holds the point between its neighbours' times, so the points stay in order and the index
        // stays valid; that is why it can return i unchanged. The first point is held at 0 or
        // later, and the value within 0..1. Both writes go through the undo manager.
        int movePoint (int i, double t, float v, bool) override
        {
            const auto earliest = i > 0 ? getPointTime (i - 1) : 0.0;
            const auto latest = i + 1 < getNumPoints() ? getPointTime (i + 1) : 1.0e9;
            tree.getChild (i).setProperty ("t", juce::jlimit (earliest, latest, t), undoManager);
            tree.getChild (i).setProperty ("v", juce::jlimit (0.0f, 1.0f, v), undoManager);
            return i;
        }

        // Sets a plain member and not the tree, so it leaves no undo step, and setPoints doesn't
        // reset it.
        void setValueWithoutPoints (float v) override           { constant = v; }
        // The array owns each object made here and keeps it until the editor goes, so a pointer
        // held by the selection stays valid when more points are created.
        CurveEditorPoint* createPoint (int i) override          { return pointObjects.add (new TestPoint (i, this)); }
        void setPointCurve (int i, float c) override            { tree.getChild (i).setProperty ("c", c, undoManager); }
        juce::String getCurveName() override                    { return "Curve"; }
        int getLabelRightEdge() override                        { return getWidth(); }
        Selectable* getCurveSelectable() override               { return &wholeCurve; }
        bool hasCurve() override                                { return true; }
        // Nothing is cached: the accessors read the tree on every call, so there is nothing to
        // bring up to date.
        void updateFromModel() override                         {}
        // The colours all differ, so a painted pixel tells whether the line, the selected curve, a
        // point's fill or its outline was drawn there.
        juce::Colour getCurrentLineColour() override            { return curveSelected ? juce::Colours::yellow : getLineColour(); }
        juce::Colour getLineColour() override                   { return juce::Colours::lime; }
        juce::Colour getSelectedLineColour() override           { return juce::Colours::red; }
        juce::Colour getPointFillColour() override              { return juce::Colours::blue; }
        juce::Colour getLabelBackgroundColour() override        { return juce::Colours::grey; }
        juce::Colour getPointOutlineColour() override           { return juce::Colours::white; }
        void showBubbleForPointUnderMouse() override            { ++bubbles; }
        void hideBubble() override                              {}
        juce::String getTooltip() override                      { return {}; }

        // The only store of the points; the undo manager works on it directly.
        juce::ValueTree tree { "CURVE" };
        WholeCurve wholeCurve;
        juce::OwnedArray<CurveEditorPoint> pointObjects;
        // The curve's value while it has no points.
        float constant = 0.5f;
        int bubbles = 0;
    };
}

//==============================================================================
/** A 1000 x 101 editor over 0 .. 10 s: 100 pixels a second, value v at y = 100 - 99 v. */
class CurveEditorTest  : public fervaline_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openEditFromXml ("<EDIT/>");
        // Snapping is off so that points land where the mouse lets go; the snapping test sets the
        // flag itself.
        edit->getViewState().snapToTimecode = false;
        selection = std::make_unique<SelectionManager>();
        selection->setEditViewState (&edit->getViewState(), edit.get());
        editor = std::make_unique<TreeCurveEditor> (edit->getViewState(), *selection);
        editor->setBounds (0, 0, 1000, 101);
        editor->viewStartTime = 0.0;
        editor->viewEndTime = 10.0;
        // Clears what the set-up may have recorded, so that canUndo() speaks for the test's own
        // gestures.
        edit->getUndoManager().clearUndoHistory();
    }

    // The editor goes first because its destructor uses the selection manager. Both go before the
    // base class lets go of the Edit, whose view state they were given.
    void TearDown() override
    {
        editor = nullptr;
        selection = nullptr;
        WindowTest::TearDown();
    }

    // Value 1 lies at y = 1, value 0 at y = 100 and 0.5 at y = 50.5, so 99 pixels make up the
    // whole range.
    static float yOf (float v)          { return 100.0f - 99.0f * v; }
    static float xOf (double t)         { return (float) (t * 100.0); }

    /** Moves to the start (so the hover finds what lies there), then drags in steps and lets go. */
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {}, int steps = 4)
    {
        // The move comes first because a press acts on the point or handle that the last hover
        // found.
        MouseDriver mouse (*editor, &services);
        mouse.move (from);
        mouse.dragFromTo (from, to, steps, mods);
    }

    void doubleClick (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        MouseDriver mouse (*editor, &services);
        mouse.move (at);
        // A double click arrives as two clicks with counts 1 and 2, so the first of them also has
        // its ordinary effect.
        mouse.click (at, mods, 1);
        mouse.click (at, mods, 2);
    }

    std::unique_ptr<SelectionManager> selection;
    std::unique_ptr<TreeCurveEditor> editor;
};

//==============================================================================
TEST (CurveEditorGeometry, HandlesEndsAndValuesFollowTheCurvature)
{
    struct Case
    {
        const char* name;
        CurveEditor::CurvePoint a, b;
        float curve;
        CurveEditor::CurvePoint expectedOnCurve;    // where the handle is drawn
        double probeTime;
        // Away from the bend the value is level: at c = 0.75 the rising segment still has its
        // start value at 4 s, and its inverse already has its end value at 6 s.
        float expectedValue;                        // the segment's value at the probe
    };

    // Handles at g = 2c (limited to ±1), as an automation curve has them.
    const Case cases[] = {
        { "straight rising",       { 0, 0 }, { 10, 1 },  0.0f,   { 5.0, 0.5f },     2.5, 0.25f },
        { "half rising",           { 0, 0 }, { 10, 1 },  0.5f,   { 7.5, 0.25f },    7.5, 0.25f },
        { "half rising, inverse",  { 0, 0 }, { 10, 1 }, -0.5f,   { 2.5, 0.75f },    2.5, 0.75f },
        { "three quarters",        { 0, 0 }, { 10, 1 },  0.75f,  { 8.75, 0.125f },  4.0, 0.0f },
        { "three quarters, inv.",  { 0, 0 }, { 10, 1 }, -0.75f,  { 1.25, 0.875f },  6.0, 1.0f },
        { "step up late",          { 0, 0 }, { 10, 1 },  1.0f,   { 10.0, 0.0f },    9.9, 0.0f },
        { "step up early",         { 0, 0 }, { 10, 1 }, -1.0f,   { 0.0, 1.0f },     0.1, 1.0f },
        { "half falling",          { 0, 1 }, { 10, 0 },  0.5f,   { 7.5, 0.75f },    7.5, 0.75f },
        { "half falling, inverse", { 0, 1 }, { 10, 0 }, -0.5f,   { 2.5, 0.25f },    2.5, 0.25f },
        { "three quarters falling",{ 0, 1 }, { 10, 0 },  0.75f,  { 8.75, 0.875f },  4.0, 1.0f },
        { "step down late",        { 0, 1 }, { 10, 0 },  1.0f,   { 10.0, 1.0f },    5.0, 1.0f },
        { "equal times",           { 5, 0 }, { 5, 1 },   0.5f,   { 5.0, 0.5f },     5.0, 0.0f },
        { "equal values",          { 0, 0.5f }, { 10, 0.5f }, 0.75f, { 5.0, 0.5f }, 7.0, 0.5f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CurveEditor::Segment s { c.a, c.b, c.curve };
        // At c = 0.5 the doubled value is 1 and the handle lies in the corner (10, 0). The middle
        // of the quadratic is then 0.25 x (0, 0) + 0.5 x (10, 0) + 0.25 x (10, 1) = (7.5, 0.25).
        // Past 0.5 the handle stays in the corner while the drawn point moves on towards it: c =
        // 0.75 gives (8.75, 0.125), halfway between (7.5, 0.25) and (10, 0).
        auto handle = CurveEditor::bezierHandleFor (s, juce::jlimit (-1.0f, 1.0f, 2.0f * c.curve));
        auto onCurve = CurveEditor::bezierPointFor (s, handle);
        EXPECT_NEAR (onCurve.time, c.expectedOnCurve.time, 1e-6);
        EXPECT_NEAR (onCurve.value, c.expectedOnCurve.value, 1e-5);
        EXPECT_NEAR (CurveEditor::segmentValueAt (s, handle, c.probeTime), c.expectedValue, 1e-5);
    }

    // A handle at the middle of the time span makes the quadratic's leading term 0.
    EXPECT_NEAR (CurveEditor::bezierValueAt (0, 0, 5, 0, 10, 1, 5.0), 0.25f, 1e-6);
    // Times outside the segment give the value of the nearer end, exactly and not by extending the
    // curve.
    EXPECT_EQ (CurveEditor::bezierValueAt (0, 0.3f, 5, 0, 10, 0.9f, -1.0), 0.3f);
    EXPECT_EQ (CurveEditor::bezierValueAt (0, 0.3f, 5, 0, 10, 0.9f, 11.0), 0.9f);
}

TEST_F (CurveEditorTest, APointMovesOnlyOnceTheDragPassesOnePixelAndAFarDragIsOneUndoStep)
{
    editor->setPoints ({ { 2, 0.5, 0 }, { 5, 0.5, 0 }, { 8, 0.5, 0 } });
    const juce::Point<float> p (xOf (5), yOf (0.5f));

    // A drag of one pixel counts as a plain click: the value stays, and not even an empty undo
    // step may be left behind.
    drag (p, p.translated (0, 1), {}, 1);
    EXPECT_EQ ((double) editor->pointTree (1)["v"], 0.5);
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    // Two pixels are enough. They lie downwards, where y grows and the value falls, by about 2 /
    // 99.
    drag (p, p.translated (0, 2), {}, 1);
    EXPECT_LT ((double) editor->pointTree (1)["v"], 0.5);

    edit->getUndoManager().undo();
    EXPECT_EQ ((double) editor->pointTree (1)["v"], 0.5);
    // Clears the short drag's entries, so the check at the end counts the long drag alone.
    edit->getUndoManager().clearUndoHistory();

    // Twelve steps move the point many times in both time and value, yet one undo has to take it
    // all back and leave nothing further to undo.
    drag (p, { xOf (6.5), yOf (0.9f) }, {}, 12);
    EXPECT_NEAR ((double) editor->pointTree (1)["t"], 6.5, 0.01);
    EXPECT_NEAR ((double) editor->pointTree (1)["v"], 0.9, 0.01);

    ASSERT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ ((double) editor->pointTree (1)["t"], 5.0);
    EXPECT_EQ ((double) editor->pointTree (1)["v"], 0.5);
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (CurveEditorTest, AHandleDraggedSeventyFivePixelsDownBendsBySignOfTheSegment)
{
    struct Case { const char* name; float v1, v2, startCurve, dy, expected; };
    // 75 pixels change the curvature by 1, downwards for a rising segment and with the sign turned
    // round for a falling one. From 0.4 the result would be 1.4 and is limited to 1; 37 pixels up
    // give -37 / 75.
    const Case cases[] = {
        { "rising",             0.2f, 0.8f, 0.0f,  75.0f,  1.0f },
        { "falling",            0.8f, 0.2f, 0.0f,  75.0f, -1.0f },
        { "rising, limited",    0.2f, 0.8f, 0.4f,  75.0f,  1.0f },
        { "rising, up half",    0.2f, 0.8f, 0.0f, -37.0f, -37.0f / 75.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->setPoints ({ { 2, c.v1, c.startCurve }, { 5, c.v2, 0 } });
        // The press has to land on the drawn point on the curve, which getBezierPoint gives, and
        // not on the quadratic's control point from getBezierHandle.
        auto h = editor->getBezierPoint (0);
        const juce::Point<float> at ((float) editor->timeToX (h.time), editor->valueToY (h.value));

        drag (at, at.translated (0, c.dy));
        EXPECT_NEAR ((double) editor->pointTree (0)["c"], c.expected, 1e-5);
        // Bending a segment must leave the values at its ends alone.
        EXPECT_EQ ((double) editor->pointTree (0)["v"], c.v1);
    }
}

TEST_F (CurveEditorTest, DragsOffThePointsMoveTheConstantTheOnlyPointTheSegmentOrNothing)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::array<double, 3>> points;
        double pressTime;
        float pressValue;
        float expectedConstant;
        std::vector<double> expectedValues;
    };

    // Each drag goes up by 0.2. Without points the constant rises from 0.5 to 0.7. A single point
    // rises by the same amount though the press was far from it. On a segment both of its ends
    // rise, 0.5 to 0.7 and 0.3 to 0.5. Pressing off the curve at exactly a point's time moves
    // nothing.
    const Case cases[] = {
        { "no points",          {},                                        3.0, 0.5f, 0.7f, {} },
        { "one point",          { { 5, 0.5, 0 } },                          2.0, 0.1f, 0.5f, { 0.7 } },
        { "on the segment",     { { 2, 0.5, 0 }, { 8, 0.3, 0 } },          5.0, 0.9f, 0.5f, { 0.7, 0.5 } },
        { "at a point's time",  { { 2, 0.5, 0 }, { 5, 0.5, 0 }, { 8, 0.5, 0 } }, 5.0, 0.9f, 0.5f, { 0.5, 0.5, 0.5 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // setPoints doesn't touch the constant, so the 0.7 left by the first case would otherwise
        // carry over into the next.
        editor->constant = 0.5f;
        editor->setPoints (c.points);
        const juce::Point<float> at (xOf (c.pressTime), yOf (c.pressValue));

        // 99 pixels span the whole value range, so 19.8 pixels up are 0.2.
        drag (at, at.translated (0, -99.0f * 0.2f));
        EXPECT_NEAR (editor->constant, c.expectedConstant, 1e-4);

        for (int i = 0; i < (int) c.expectedValues.size(); ++i)
            EXPECT_NEAR ((double) editor->pointTree (i)["v"], c.expectedValues[(size_t) i], 1e-4) << "point " << i;
    }
}

TEST_F (CurveEditorTest, APointDroppedUnderSevenPixelsFromANeighbourMergesIntoIt)
{
    struct Case { int dx, dy; bool merges; };
    // The distance counts in a straight line and not for each axis: 6 and 3 give about 6.7 and
    // merge, while 5 and 5 give about 7.07 and don't. Exactly 7 is already too far.
    const Case cases[] = { { 6, 0, true }, { 7, 0, false }, { 6, 3, true }, { 5, 5, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        editor->setPoints ({ { 2, 0.5, 0 }, { 5, 0.5, 0 }, { 8, 0.5, 0 } });
        drag ({ xOf (5), yOf (0.5f) }, { xOf (2) + (float) c.dx, yOf (0.5f) + (float) c.dy });
        EXPECT_EQ (editor->getNumPoints(), c.merges ? 2 : 3);
    }

    // The merge belongs to the drag's undo step.
    editor->setPoints ({ { 2, 0.5, 0 }, { 5, 0.5, 0 }, { 8, 0.5, 0 } });
    // The drags of the loop above left undo steps behind; they are cleared so that the last check
    // counts this drag alone.
    edit->getUndoManager().clearUndoHistory();
    drag ({ xOf (5), yOf (0.5f) }, { xOf (2) + 6.0f, yOf (0.5f) });
    ASSERT_EQ (editor->getNumPoints(), 2);
    // One undo has to bring back both the removed point and its old time of 5 s.
    edit->getUndoManager().undo();
    ASSERT_EQ (editor->getNumPoints(), 3);
    EXPECT_EQ ((double) editor->pointTree (1)["t"], 5.0);
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (CurveEditorTest, AltClickAndDoubleClickDeleteAPointOrAddOneOnTheCurveOnly)
{
    struct Case { const char* name; bool alt; double time; float yOffset; int expectedPoints; };
    // A double click adds a point up to 7 pixels off the line and does nothing from 8. With three
    // points to begin with, 2 means one was deleted and 4 means one was added.
    const Case cases[] = {
        { "alt-click on a point",       true,  5.0, 0.0f, 2 },
        { "alt-click on the curve",     true,  3.0, 0.0f, 4 },
        { "double-click on a point",    false, 5.0, 0.0f, 2 },
        { "double-click on the curve",  false, 3.0, 7.0f, 4 },
        { "double-click 8 px off",      false, 3.0, 8.0f, 3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->setPoints ({ { 2, 0.5, 0 }, { 5, 0.5, 0 }, { 8, 0.5, 0 } });
        // The line lies at y = 50.5; rounding down to 50 gives the offsets a whole pixel to start
        // from.
        const juce::Point<float> at (xOf (c.time), std::floor (yOf (0.5f)) + c.yOffset);

        if (c.alt)
        {
            MouseDriver mouse (*editor, &services);
            mouse.move (at);
            mouse.click (at, juce::ModifierKeys::altModifier);
        }
        else
        {
            doubleClick (at);
        }

        EXPECT_EQ (editor->getNumPoints(), c.expectedPoints);

        if (c.expectedPoints == 4)
        {
            // The new point falls between those at 2 and 5 s and so has index 1. It also ends up
            // as the selected one.
            EXPECT_NEAR ((double) editor->pointTree (1)["t"], 3.0, 1e-9);
            EXPECT_TRUE (editor->isPointSelected (1));
        }
    }
}

// The first press of an Alt double-click acts; its second press and double-click leave that
// alone, so one undo takes the whole gesture back. A plain double-click is the control.
TEST_F (CurveEditorTest, AnAltDoubleClickAddsOrRemovesOnePointInOneUndoStep)
{
    struct Case { const char* name; bool alt; double time; int expectedPoints; };
    const Case cases[] = {
        { "alt double-click on the curve", true,  3.0, 4 },
        { "alt double-click on a point",   true,  5.0, 2 },
        { "double-click on the curve",     false, 3.0, 4 },
        { "double-click on a point",       false, 5.0, 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->setPoints ({ { 2, 0.5, 0 }, { 5, 0.5, 0 }, { 8, 0.5, 0 } });
        auto& undo = edit->getUndoManager();
        // setPoints records nothing itself, but the case before left its own history behind.
        undo.clearUndoHistory();

        doubleClick ({ xOf (c.time), std::floor (yOf (0.5f)) },
                     c.alt ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys());
        EXPECT_EQ (editor->getNumPoints(), c.expectedPoints);

        // A second press that also acted would show here, as a wrong number of points after one
        // undo or as a further step still to be undone.
        EXPECT_TRUE (undo.undo());
        EXPECT_EQ (editor->getNumPoints(), 3);
        EXPECT_FALSE (undo.canUndo()) << "more than one undo step";
    }
}

TEST_F (CurveEditorTest, SnappingFollowsTheViewFlagTurnedOverByCtrl)
{
    const double free = 5.31;

    for (bool snapOn : { false, true })
    {
        for (bool ctrl : { false, true })
        {
            SCOPED_TRACE (juce::String (snapOn ? "snap on" : "snap off") + (ctrl ? ", ctrl" : ""));
            edit->getViewState().snapToTimecode = snapOn;
            editor->setPoints ({ { 2, 0.5, 0 }, { 5, 0.5, 0 }, { 8, 0.5, 0 } });
            // The second argument turns the view's flag over, so passing the opposite of snapOn
            // gives the snapped time in both cases. The next line makes sure that the chosen time
            // isn't a snapped one, or the cases couldn't be told apart.
            const auto snapped = edit->getViewState().getSnappedTime (free, ! snapOn);
            ASSERT_NE (snapped, free);

            drag ({ xOf (5), yOf (0.5f) }, { xOf (free), yOf (0.5f) },
                  ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys());
            // Snapping applies when exactly one of the two holds: the flag is on without Ctrl, or
            // it is off with Ctrl.
            EXPECT_NEAR ((double) editor->pointTree (1)["t"], snapOn != ctrl ? snapped : free, 1e-6);
        }
    }
}

TEST_F (CurveEditorTest, PointsAtOrAfterTheViewEndAreNeverHoveredOrHit)
{
    // The view now shows 0 to 5 s, so a second is 200 pixels wide: 4.99 s lies at x = 998, and 5 s
    // at x = 1000, just outside the editor.
    editor->viewEndTime = 5.0;
    struct Case { double time; bool hit; };

    for (auto c : { Case { 5.0, false }, Case { 5.5, false }, Case { 4.99, true } })
    {
        SCOPED_TRACE (c.time);
        editor->setPoints ({ { 1, 0.2, 0 }, { c.time, 0.5, 0 } });
        // A point beyond the view is probed at the last visible pixel. For 5 s that is one pixel
        // away from it, near enough to hit if only the distance counted.
        const auto x = juce::jmin (999, editor->timeToX (c.time));
        editor->updateHover (x, juce::roundToInt (yOf (0.5f)));
        EXPECT_EQ (editor->getPointUnderMouse() == 1, c.hit);
    }
}

TEST_F (CurveEditorTest, ADeadViewALowLaneOrBrokenValuesMapNothingAndHitNothing)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case { const char* name; double viewEnd; int height; double badTime; };
    // Zero length means that the view ends where it starts, at 0. In each case the second point
    // also has a value and a curvature that are not numbers.
    const Case cases[] = {
        { "view of no length",  0.0, 101, 5.0 },
        { "lane of 2 pixels",   10.0, 2,  5.0 },
        { "not-a-number time",  10.0, 101, nan },
        { "infinite time",      10.0, 101, inf },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->setSize (1000, c.height);
        editor->viewEndTime = c.viewEnd;
        editor->setPoints ({ { 2, 0.5, 0 }, { c.badTime, nan, nan } });

        for (int x : { 0, 500, 999 })
        {
            editor->updateHover (x, 1);
            EXPECT_EQ (editor->getPointUnderMouse(), -1);
            // Only the low lane must refuse the mouse everywhere; for the taller ones these places
            // are left open.
            EXPECT_FALSE (editor->hitTest (x, 1) && c.height < 3);
        }

        // The sound point still answers where the view and the lane can show it.
        const bool healthy = c.viewEnd > 0.0 && c.height >= 3;
        const auto y = juce::roundToInt (editor->valueToY (0.5f));
        editor->updateHover (200, y);
        EXPECT_EQ (editor->getPointUnderMouse() == 0, healthy);
        EXPECT_EQ (editor->hitTest (200, y), healthy);

        // Painting has no result to compare here; it only has to get through the broken values.
        fervaline_test::paintToImage (*editor);
        // The curve has two points, so index 7 doesn't exist and must select nothing.
        editor->selectPoint (7, false);
        EXPECT_EQ (selection->getNumObjectsSelected(), 0);
    }
}

//==============================================================================
TEST_F (CurveEditorTest, PaintsAFlatOnePointCurveStepsAndSelectedPoints)
{
    selection->selectOnly (&editor->wholeCurve);   // shows the points
    // The editor is told of the new selection by hand, so it takes it in at once without the
    // message loop running.
    editor->changeListenerCallback (selection.get());

    editor->setPoints ({ { 5, 0.5, 0 } });
    {
        auto probe = fervaline_test::PixelProbe::ofComponent (*editor, juce::Colours::black);
        const auto y = juce::roundToInt (yOf (0.5f));

        // The places lie on both sides of the point at x = 500: with a single point the curve is
        // level over the whole width. It is yellow because the whole curve is selected.
        for (int x : { 1, 300, 700, 998 })
            EXPECT_TRUE (probe.hasColourAt (x, y, juce::Colours::yellow, 40)) << x;
    }

    editor->setPoints ({ { 2, 0.2, 1 }, { 5, 0.8, 0 } });
    // Selecting the second point deselects the whole curve, so the line goes back from yellow to
    // lime.
    selection->selectOnly (editor->createPoint (1));
    editor->changeListenerCallback (selection.get());
    {
        auto probe = fervaline_test::PixelProbe::ofComponent (*editor, juce::Colours::black);
        // The values 0.2 and 0.8 lie at y = 80.2 and 20.8, rounded to 80 and 21.
        const auto low = juce::roundToInt (yOf (0.2f)), high = juce::roundToInt (yOf (0.8f));

        // The c = 1 segment holds its value to the next point and rises there.
        EXPECT_TRUE (probe.hasColourAt (400, low, juce::Colours::lime, 40));
        EXPECT_TRUE (probe.isUntouchedAt (400, high));
        // Halfway up the step, one pixel before the point at x = 500, the vertical part of the
        // line must show; the colour tolerance is wider here than on the level part.
        EXPECT_TRUE (probe.hasColourAt (499, (low + high) / 2, juce::Colours::lime, 60));

        // The selected point is a solid square of the selected colour; the other is outlined.
        EXPECT_TRUE (probe.hasColourAt (500, high, juce::Colours::red, 10));
        // Just above its centre the unselected point shows its blue fill, and three pixels to the
        // left its white outline.
        EXPECT_TRUE (probe.hasColourAt (200, low - 1, juce::Colours::blue, 10));
        EXPECT_TRUE (probe.hasColourAt (197, low - 1, juce::Colours::white, 10));
    }
}
