/*
 * Drives the property panel for selected automation points in an edit window whose track shows a
 * volume curve. The fixture opens the edit, fills the curve and keeps the lane's curve editor;
 * tests select points by index, and helpers then find the panel class from the first selected
 * object, so something must be selected before a row is read or written. Results are mostly read
 * back from the parameter's curve, not from the panel. Undo transactions end on a timer, so the
 * tests run the message loop until the current one is empty.
 */
#include "EditWindowTestFixture.h"
#include "ui/edit/AutomationCurveEditor.h"
#include "ui/edit/AutomationCurveEditorPoint.h"
#include "ui/propertypanels/AutomationCurveEditorPointSelectableClass.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;
using PointPanel = AutomationCurveEditorPointSelectableClass;

//==============================================================================
/** Track "a"'s lane showing its volume curve with points at 1, 2, 3 and 4 s. */
class AutomationPointPanelTest  : public fervaline_test::EditWindowTest
{
protected:
    void SetUp() override
    {
        EditWindowTest::SetUp();
        // Registered ahead of any selection, so that findClassFor() in panel() has a class to
        // return for a selected point.
        registerPropertyPanelClasses (registrations);
        open ("<EDIT>" + track ("a", "<FILTER type=\"volume\"/>", "height=\"101\"") + "</EDIT>");

        for (auto* t : collectAllTracks (*edit))
            if (t->getName() == "a")
                audio = dynamic_cast<AudioTrack*> (t);

        ASSERT_NE (audio, nullptr);
        volume = audio->getVolumeAndPanFilter()->getVolumeParameter();

        // Naming std::pair in the first element fixes the type of the list; the bare braces after
        // it could not be deduced on their own.
        for (auto [time, value] : { std::pair { 1.0, 0.2f }, { 2.0, 0.4f }, { 3.0, 0.6f }, { 4.0, 0.5f } })
            volume->getCurve().addPoint (time, value, 0.0f);

        audio->setCurrentAutomationParameter (volume);
        // The lane takes up the newly chosen parameter during update(), so the curve editor is
        // looked up only afterwards.
        update();
        editor = dynamic_cast<AutomationCurveEditor*> (stack().findTrackComponentFor (audio)->getLane().getCurveEditor());
        ASSERT_NE (editor, nullptr);
        ASSERT_EQ (editor->getParameter(), volume);
        // Ends the transaction that added the four points, then drops it from the history, so that
        // a later canUndo() tells only of what the test itself did.
        closeUndoStep();
        edit->getUndoManager().clearUndoHistory();
    }

    void TearDown() override
    {
        // The selection holds points of this edit's curve, so it is emptied before the base class
        // takes the edit window down.
        selection->deselectAll();
        EditWindowTest::TearDown();
    }

    // Replaces the selection with the points at these indices. Passing true adds each point to
    // those already selected, which is how a run such as 1 and 2 is built up after the initial
    // deselectAll().
    void select (const juce::Array<int>& indices)
    {
        selection->deselectAll();

        for (int i : indices)
            editor->selectPoint (i, true);
    }

    const SelectableList& selected() const      { return selection->getSelectedObjects(); }

    // The class is looked up from the first selected object on every call, so it follows the
    // current selection. Callers must have selected a point first.
    PointPanel& panel() const
    {
        auto* c = dynamic_cast<PointPanel*> (SelectableClass::findClassFor (selected().getFirst()));
        EXPECT_NE (c, nullptr);
        return *c;
    }

    // Writes a row as the panel would, to the whole current selection and not just to its first
    // point.
    void set (const PropertyId& id, const juce::var& value)
    {
        panel().setProperty ({ selected(), id, value, {} });
    }

    juce::var get (const PropertyId& id)
    {
        return panel().getProperty ({ selected(), id, {} });
    }

    // Gives the curve as "time:value" pairs with two decimals, so one string comparison covers the
    // order, number, times and values of all points. The starting curve reads "1.00:0.20 2.00:0.40
    // 3.00:0.60 4.00:0.50".
    juce::String describe() const
    {
        juce::StringArray s;
        auto& curve = volume->getCurve();

        for (int i = 0; i < curve.getNumPoints(); ++i)
            s.add (juce::String (curve.getPointTime (i), 2) + ":" + juce::String (curve.getPointValue (i), 2));

        return s.joinIntoString (" ");
    }

    juce::Array<int> selectedIndices() const    { return PointPanel::getSelectedIndices (selected()); }

    // The transaction is ended by a timer, which can only fire while messages are dispatched. An
    // action count of 0 shows that a new, empty transaction has begun, so the next change can't
    // join the previous step.
    void closeUndoStep()
    {
        edit->startUndoTransactionTimer();
        EXPECT_TRUE (fervaline_test::pumpUntil ([this] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    }

    SelectableClass::Registrations registrations;
    AudioTrack* audio = nullptr;
    AutomatableParameter* volume = nullptr;
    AutomationCurveEditor* editor = nullptr;
};

//==============================================================================
TEST_F (AutomationPointPanelTest, ThePanelHasRowsForOnePointARunOfPointsOrAnythingElse)
{
    // The three selections are one point, two neighbours, and two points with a gap at index 1.
    // The last has only the rows that need neither a single point nor an unbroken run.
    struct Case { juce::Array<int> points; juce::StringArray present, absent; };
    const Case cases[] =
    {
        { { 1 },       { "Parent curve", "Time", "Value", "Curvature", "Delete" }, { "Displace Curve", "Scale Curve", "Simplify<p>", "Copy Points to Clipboard" } },
        { { 1, 2 },    { "Parent curve", "Displace Curve", "Scale Curve", "Simplify<p>", "Copy Points to Clipboard", "Delete" }, { "Time", "Value" } },
        { { 0, 2 },    { "Parent curve", "Delete" }, { "Time", "Displace Curve", "Simplify<p>" } },
    };

    for (auto& c : cases)
    {
        select (c.points);
        SCOPED_TRACE (selected().size());
        ASSERT_NE (dynamic_cast<AutomationCurveEditorPoint*> (selected().getFirst()), nullptr);
        // Inside this loop the local name hides the fixture's set() helper.
        auto set = panel().createPropertySet (selected());

        for (auto& name : c.present)
            EXPECT_NE (set.findComponent (name), nullptr) << name;

        for (auto& name : c.absent)
            EXPECT_EQ (set.findComponent (name), nullptr) << name;
    }
}

TEST_F (AutomationPointPanelTest, OnePointsRowsReadAndMoveIt)
{
    select ({ 1 });
    EXPECT_EQ ((double) get ("Time"), 2.0);
    EXPECT_EQ (get ("Parent curve").toString(), volume->getFullPathName());
    EXPECT_TRUE (get ("Value").toString().contains (volume->valueToString (0.4f))) << get ("Value").toString();

    set ("Value", 0.7);
    EXPECT_EQ (describe(), "1.00:0.20 2.00:0.70 3.00:0.60 4.00:0.50");

    // Out of range is held to the parameter's range; text that is no number changes nothing.
    set ("Value", 7.0);
    // The limit is read back instead of being written out as a number, and is compared again below
    // to show that the later edits keep this value.
    const float top = volume->getCurve().getPointValue (1);
    EXPECT_GT (top, 0.7f);
    EXPECT_LE (top, volume->valueRange.getEnd());
    const auto before = describe();
    set ("Value", "loud");
    EXPECT_EQ (describe(), before);

    set ("Curvature", 0.25);
    EXPECT_FLOAT_EQ (volume->getCurve().getPointCurve (1), 0.25f);

    // A time past the next point takes its place, removing the point passed over.
    set ("Time", 3.5);
    // The point moves from 2 s to 3.5 s and passes the one at 3 s, so four points become three.
    // The one at 4 s is still ahead of it and stays.
    EXPECT_EQ (volume->getCurve().getNumPoints(), 3);
    EXPECT_EQ (describe().upToFirstOccurrenceOf (" 4.00", false, false), "1.00:0.20 3.50:" + juce::String (top, 2));
}

TEST_F (AutomationPointPanelTest, TenDisplaceMovesOfADragAreOneUndoStep)
{
    select ({ 1, 2 });
    const auto before = describe();

    // No closeUndoStep() runs between the moves, so they all stay in one transaction. Added up,
    // the ten values would give 0.55; only the last, 0.1, may remain, taking 0.4 to 0.5 and 0.6 to
    // 0.7.
    for (int k = 1; k <= 10; ++k)
        set ("Displace Curve", 0.01 * k);

    // Each move replaces the one before: the run ends 0.1 up, not 0.55.
    EXPECT_EQ (describe(), "1.00:0.20 2.00:0.50 3.00:0.70 4.00:0.50");
    closeUndoStep();
    ASSERT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (describe(), before);
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    // Scale by 10^-1 reaches the selected points only.
    set ("Scale Curve", -1.0);
    EXPECT_EQ (describe(), "1.00:0.20 2.00:0.04 3.00:0.06 4.00:0.50");
}

TEST_F (AutomationPointPanelTest, SimplifyThinsTheSelectedRunAtTheChosenStrength)
{
    // A straight line of points between 1 and 4 s: all in the middle can go.
    auto& curve = volume->getCurve();
    // The fixture's four points would lie off the straight line and keep the curve from being
    // thinned freely.
    curve.clear();

    for (int i = 0; i <= 30; ++i)
        curve.addPoint (1.0 + i * 0.1, 0.2f + 0.01f * (float) i, 0.0f);

    update();
    // Eleven of the 31 points are selected, which leaves 20 outside the run.
    select ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
    ASSERT_EQ (selected().size(), 11);

    // Answers are queued before the row is set, because setting it opens a menu that takes the
    // next one. A result of 0 must leave all 31 points in place.
    services.addAnswer (0);             // dismissed
    set ("Simplify<p>", 1);
    EXPECT_EQ (curve.getNumPoints(), 31);

    services.addAnswer (PointPanel::strongItem);
    set ("Simplify<p>", 1);
    EXPECT_LT (curve.getNumPoints(), 31);
    // More than 20 points left means that the 20 outside the run survived along with at least one
    // from inside it.
    EXPECT_GT (curve.getNumPoints(), 20) << "points outside the run stay";
    EXPECT_EQ (curve.getPointTime (0), 1.0);
}

TEST_F (AutomationPointPanelTest, DeletingCopyingAndKeyboardSelection)
{
    // Keyboard directions: 2 before, 3 after, 4 all before, 5 all after, 6 every point.
    struct Case { juce::Array<int> from; int direction; juce::Array<int> expected; };
    // A move replaces the selection and doesn't extend it: from point 1, direction 3 gives only
    // point 2, and direction 5 gives 2 and 3 without the start. Where there is no neighbour, the
    // start stays selected.
    const Case cases[] =
    {
        { { 1 },    2, { 0 } },
        { { 1 },    3, { 2 } },
        { { 3 },    3, { 3 } },     // the last point: nothing new
        { { 0 },    2, { 0 } },
        { { 2 },    4, { 0, 1 } },
        { { 1 },    5, { 2, 3 } },
        { { 1 },    6, { 0, 1, 2, 3 } },
        { { 1 },    1, { 1 } },     // up: not a point's direction
    };

    for (auto& c : cases)
    {
        select (c.from);
        SCOPED_TRACE (juce::String (c.direction) + " from " + juce::String (c.from.getFirst()));
        SelectableClass::SelectOtherObjectsParams params;
        params.selectionManager = selection.get();
        params.items = selected();
        params.relationship = c.direction;
        // The panel takes the starting points from params.items and changes the selection through
        // the manager, so the result is read from the selection afterwards.
        panel().selectOtherObjects (params);
        EXPECT_EQ (selectedIndices(), c.expected);
    }

    // Copy: the selected run as one curve section.
    select ({ 1, 2 });
    SelectableClass::AddClipboardEntryParams copy;
    copy.items = selected();
    panel().addClipboardEntriesFor (copy);
    ASSERT_EQ (copy.list.size(), 1);
    auto* section = copy.list[0]->getFirstChildElement();
    ASSERT_NE (section, nullptr);
    // One child for each of the two copied points.
    EXPECT_EQ (section->getNumChildElements(), 2) << copy.list[0]->toString();

    // Delete: both go in one undo step; the remaining points keep their order.
    set ("Delete", 1);
    EXPECT_EQ (describe(), "1.00:0.20 4.00:0.50");
    // The deleted points must also leave the selection, or it would still refer to points that are
    // no longer on the curve.
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);
    closeUndoStep();
    ASSERT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (describe(), "1.00:0.20 2.00:0.40 3.00:0.60 4.00:0.50");
}

TEST_F (AutomationPointPanelTest, ALabelledStepParametersPointIsMovedByItsLabel)
{
    // An LFO's wave: discrete, labelled by the wave names.
    auto* lfo = audio->addNewLFO (0, nullptr);
    auto* wave = lfo->waveParam;
    ASSERT_TRUE (wave->isDiscrete() && wave->hasLabels());
    // Values here are states of the wave, so the second point, the one edited below, starts at 2.0
    // and is moved to state 4.
    wave->getCurve().addPoint (1.0, 0.0f, 1.0f);
    wave->getCurve().addPoint (2.0, 2.0f, 1.0f);
    audio->setCurrentAutomationParameter (wave);
    update();
    // The same editor object now shows the other parameter, so select() can go on using the
    // pointer stored in SetUp().
    ASSERT_EQ (editor->getParameter(), wave);

    select ({ 1 });
    auto rows = panel().createPropertySet (selected());
    ASSERT_NE (rows.findComponent ("Label"), nullptr);
    EXPECT_EQ (get ("Label").toString(), wave->getLabelForValue (2.0f));

    const auto labels = wave->getAllLabels();
    // Guards the index below and makes sure that state 4 differs from the state the point starts
    // in.
    ASSERT_GT (labels.size(), 4);
    set ("Label", labels[4]);
    EXPECT_EQ (wave->getCurve().getPointValue (1), wave->getValueForState (4));
    EXPECT_EQ (wave->getCurve().getPointTime (1), 2.0);

    // A text that is no label changes nothing.
    set ("Label", "Wobble");
    EXPECT_EQ (wave->getCurve().getPointValue (1), wave->getValueForState (4));

    // The control: the volume curve has no labels, so no such row.
    audio->setCurrentAutomationParameter (volume);
    update();
    select ({ 1 });
    EXPECT_EQ (panel().createPropertySet (selected()).findComponent ("Label"), nullptr);
}
