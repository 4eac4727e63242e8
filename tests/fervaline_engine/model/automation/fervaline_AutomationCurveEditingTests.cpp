/*
 * Edits the automation curves of an Edit's master volume and pan and compares the results as short
 * "t:v" texts. Most tests fill a curve with setPoints, run one operation and read the curve back
 * with describe, often driven by a table of cases. Undo checks depend on where transactions begin,
 * so filling a curve and editing it are kept in separate ones. Messages shown to the user are read
 * from the headless application services, whose record is cleared before the step under test.
 * Further tests cover clipboard sections, bad point data and the conversion of parameter values.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

using namespace fervaline_engine;

namespace fervaline_test
{

/** The master volume (range 0..1) and pan (-1..1) of an empty Edit, and a way to write and read
    a curve as "t:v" pairs. */
class AutomationCurveEditing  : public EditTest
{
protected:
    // The two parameters below are raw pointers into this Edit and are good only as long as it
    // lives.
    std::unique_ptr<Edit> edit;
    AutomatableParameter* volume = nullptr;
    AutomatableParameter* pan = nullptr;

    // The base class sets up first, then a fresh Edit is opened, so curves and undo history do not
    // carry over from one test to another.
    void SetUp() override
    {
        EditTest::SetUp();
        edit = openMissing (0);
        volume = edit->getMasterVolumeFilter()->getVolumeParameter();
        pan = edit->getMasterVolumeFilter()->getPanParameter();
    }

    using Points = std::vector<std::pair<double, float>>;

    // Replaces the whole curve. Points are added in the given order, and two at the same time keep
    // that order, which makes a step. All get the same shape, with 0 for straight segments.
    static void setPoints (AutomationCurve& curve, const Points& points, float shape = 0.0f)
    {
        curve.clear();

        for (auto& p : points)
            curve.addPoint (p.first, p.second, shape);
    }

    static juce::String describe (const AutomationCurve& curve)
    {
        juce::StringArray s;

        // The zeros and the point must be trimmed in two separate calls. "10.00000" becomes "10."
        // and then "10", while a single trim of both characters would go on and leave "1". Times
        // keep five decimals and values three, so 4.4999 stays distinct from 4.5 and 2/3 reads as
        // 0.667.
        for (int i = 0; i < curve.getNumPoints(); ++i)
            s.add (juce::String (curve.getPointTime (i), 5).trimCharactersAtEnd ("0").trimCharactersAtEnd (".")
                     + ":" + juce::String (curve.getPointValue (i), 3).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."));

        return s.joinIntoString (" ");
    }

    // Works only while the running services are the headless ones, which record what is shown and
    // let a test set the mouse button.
    HeadlessApplicationServices& services()
    {
        return *dynamic_cast<HeadlessApplicationServices*> (&ApplicationServices::get());
    }
};

TEST_F (AutomationCurveEditing, AlgorithmsLeaveTheirPointsAndUndoPutsTheOldOnesBack)
{
    // One operation on one curve: points is the state before, which undo must bring back, and
    // expected is the text of the curve afterwards.
    struct Case
    {
        const char* name;
        Points points;
        std::function<void (AutomationCurve&)> edit;
        const char* expected;
    };

    // In the first row the span 3..7 goes and later points move 4 to the left, so 10 becomes 6.
    // The values at the two edges, 0.2 and 0.8, meet at 3 as a step. Of a flat run only the last
    // point stays, as it starts the next slope, and of two near duplicates the later one stays. In
    // the offset row 0.9 + 0.3 is held at 1, and the point at 2 is not moved because the region's
    // end is exclusive.
    const Case cases[] =
    {
        { "closing a gap leaves a step where the values either side differ",
          { { 0, 0.2f }, { 4, 0.2f }, { 6, 0.8f }, { 10, 0.8f } },
          [] (AutomationCurve& c) { c.removeRegionAndCloseGap (3.0, 7.0); },
          "0:0.2 3:0.2 3:0.8 6:0.8" },
        { "closing a gap in a flat curve adds nothing",
          { { 0, 0.5f }, { 4, 0.5f }, { 10, 0.5f } },
          [] (AutomationCurve& c) { c.removeRegionAndCloseGap (3.0, 7.0); },
          "0:0.5 6:0.5" },
        { "redundant points: flat runs and a near duplicate go",
          { { 0, 0.5f }, { 1, 0.5f }, { 2, 0.5f }, { 3, 0.9f }, { 3.00005, 0.9f }, { 4, 0.2f } },
          [] (AutomationCurve& c) { c.removeRedundantPoints (0.0, 10.0); },
          "2:0.5 3.00005:0.9 4:0.2" },
        { "redundant points outside the range stay",
          { { 0, 0.5f }, { 1, 0.5f }, { 2, 0.5f }, { 4, 0.2f } },
          [] (AutomationCurve& c) { c.removeRedundantPoints (3.0, 10.0); },
          "0:0.5 1:0.5 2:0.5 4:0.2" },
        { "simplify drops a point on the line and restarts behind it",
          { { 0, 0.0f }, { 1, 0.1f }, { 2, 0.2f }, { 3, 0.3f }, { 4, 0.9f } },
          [] (AutomationCurve& c) { c.simplify (0.0, 10.0, 0.05, 0.01f); },
          "0:0 2:0.2 3:0.3 4:0.9" },
        { "simplify drops a point too close to the previous one",
          { { 0, 0.0f }, { 0.01, 0.001f }, { 1, 1.0f } },
          [] (AutomationCurve& c) { c.simplify (0.0, 10.0, 0.05, 0.01f); },
          "0:0 1:1" },
        { "offset keeps values in range and leaves the region's end alone",
          { { 0, 0.5f }, { 1, 0.9f }, { 2, 0.5f } },
          [] (AutomationCurve& c) { c.offsetPointValues (0.3f, 0.0, 2.0); },
          "0:0.8 1:1 2:0.5" },
        { "scale",
          { { 0, 0.5f }, { 1, 0.2f } },
          [] (AutomationCurve& c) { c.scalePointValues (0.5f, 0.0, 5.0); },
          "0:0.25 1:0.1" },
    };

    auto& curve = volume->getCurve();
    auto& um = edit->getUndoManager();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Filling the curve gets its own transaction and the edit another, so undo goes back to
        // this row's points and not to those of the row before.
        um.beginNewTransaction();
        setPoints (curve, c.points);
        // Needed to tell whether the edit did anything. The row with points outside the range
        // changes nothing, and an undo there would take back the filling instead.
        auto before = describe (curve);

        um.beginNewTransaction();
        c.edit (curve);
        EXPECT_EQ (describe (curve), c.expected);

        // An edit that changed nothing left nothing to undo.
        if (before != c.expected)
        {
            um.undo();
            EXPECT_EQ (describe (curve), before);
        }
    }
}

TEST_F (AutomationCurveEditing, MergingReplacesTheRegionWithOrWithoutFades)
{
    // The two flags leave out the edge points that otherwise keep the old curve unchanged outside
    // the region.
    struct Case
    {
        const char* name;
        Points source;
        double fadeLength;
        bool leaveOpenAtStart, leaveOpenEnded;
        const char* expected;
    };

    // The destination is flat at 0.2 from 0 to 10; the source is merged into 4..6 from its 0.
    const Case cases[] =
    {
        { "no fade: two points at destStart, old value then new",
          { { 1, 0.8f }, { 1.5, 0.8f } }, 0.0, false, false,
          "0:0.2 4:0.2 4:0.8 5:0.8 5.5:0.8 6:0.8 6:0.2 10:0.2" },
        { "fades pull the edge points to the old curve",
          { { 0, 0.8f }, { 1, 0.8f }, { 2, 0.8f } }, 0.5, false, false,
          "0:0.2 4:0.8 4:0.2 5:0.8 6:0.2 6:0.2 10:0.2" },
        { "a fade without a source point near the start gets its own point",
          { { 1, 0.8f } }, 0.5, false, false,
          "0:0.2 4:0.8 4.4999:0.2 5:0.8 5.5:0.8 6:0.2 10:0.2" },
        { "left open at both ends",
          { { 1, 0.8f } }, 0.0, true, true,
          "0:0.2 4:0.2 5:0.8 10:0.2" },
    };

    // Source times are shifted by 4, so points at 1 and 1.5 arrive at 5 and 5.5. Without a fade,
    // pairs at 4 and 6 switch between the old 0.2 and the new 0.8 and back. Left open at both
    // ends, the curve gains only one old-value point at 4 and the source's own point.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& curve = volume->getCurve();
        // Merging changes the destination, so it is made flat again for each row.
        setPoints (curve, { { 0, 0.2f }, { 10, 0.2f } });

        // A source with an owner of its own range: pan's curve, its values set without clamping.
        auto& source = pan->getCurve();
        setPoints (source, c.source);

        curve.mergeOtherCurve (source, 4.0, 6.0, 0.0, c.fadeLength, c.leaveOpenAtStart, c.leaveOpenEnded);
        EXPECT_EQ (describe (curve), c.expected);
    }
}

TEST_F (AutomationCurveEditing, SectionsRoundTripThroughClipboardTextAndMapRanges)
{
    auto& curve = volume->getCurve();
    // The section to be cut starts between two points, where the value is halfway from 0.25 to
    // 0.75, so 0.5. At its end it is 0.75 - 0.25 / 3 = 0.667. Counted from 1.5, the times become
    // 0, 0.5 and 1.5.
    setPoints (curve, { { 1, 0.25f }, { 2, 0.75f }, { 5, 0.5f } });

    // 1.5 and 3 are not points: edge points with the values there open and close the section.
    auto text = curve.createSectionXml (1.5, 3.0)->toString();
    auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getStringAttribute ("name"), "automation curve section");
    // The section carries the range of the parameter it came from, which pasting needs to map the
    // values onto another range.
    EXPECT_EQ (parsed->getDoubleAttribute ("min"), 0.0);
    EXPECT_EQ (parsed->getDoubleAttribute ("max"), 1.0);

    auto& panCurve = pan->getCurve();
    setPoints (panCurve, { { 0, 0.0f }, { 20, 0.0f } });

    // Volume's 0..1 becomes pan's -1..1: 0.5 -> 0, 0.75 -> 0.5, value at 3 (0.667) -> 0.333.
    edit->getUndoManager().beginNewTransaction();
    ASSERT_TRUE (panCurve.pasteSection (*parsed, 10.0, 0.0, 0.0));
    // The section's 0, 0.5 and 1.5 land at 10, 10.5 and 11.5. The extra points at 10 and 11.5 hold
    // the old value 0, so the curve outside the pasted part keeps its shape.
    EXPECT_EQ (describe (panCurve), "0:0 10:0 10:0 10.5:0.5 11.5:0.333 11.5:0 20:0");

    // One undo removes the whole paste, with the points that border it.
    edit->getUndoManager().undo();
    EXPECT_EQ (describe (panCurve), "0:0 20:0");

    // Stretched over a range; the same range maps nothing.
    setPoints (curve, { { 0, 0.1f }, { 10, 0.1f } });
    // The last two arguments give the target range 2..5, which replaces the insert time 0. The
    // section is 1.5 long and is stretched to 3, so its middle point goes from 0.5 to 2 + 1 = 3.
    // In the earlier paste both were 0, which means no stretching.
    ASSERT_TRUE (curve.pasteSection (*parsed, 0.0, 2.0, 5.0));
    EXPECT_EQ (describe (curve), "0:0.1 2:0.1 2:0.5 2:0.5 3:0.75 5:0.667 5:0.1 10:0.1");
}

TEST_F (AutomationCurveEditing, SectionsThatCannotBePastedAreRefused)
{
    struct Case { const char* name; const char* xml; bool pastes; };

    // The first row must stay a section that pastes: it proves that the others fail for their own
    // defect, and it is used again at the end. Its lower-case tag also shows that the case of the
    // tag name does not matter.
    const Case cases[] =
    {
        { "a good section (control)",
          "<curvesection min=\"0\" max=\"1\"><AUTOMATIONCURVE><POINT t=\"0\" v=\"0.5\"/><POINT t=\"1\" v=\"1\"/></AUTOMATIONCURVE></curvesection>", true },
        { "another tag",
          "<CURVE min=\"0\" max=\"1\"><AUTOMATIONCURVE><POINT t=\"0\" v=\"0.5\"/><POINT t=\"1\" v=\"1\"/></AUTOMATIONCURVE></CURVE>", false },
        { "last time not above 0",
          "<CURVESECTION><AUTOMATIONCURVE><POINT t=\"0\" v=\"0.5\"/></AUTOMATIONCURVE></CURVESECTION>", false },
        { "min equals max",
          "<CURVESECTION min=\"3\" max=\"3\"><AUTOMATIONCURVE><POINT t=\"0\" v=\"3\"/><POINT t=\"1\" v=\"3\"/></AUTOMATIONCURVE></CURVESECTION>", false },
        { "a value that is not a number",
          "<CURVESECTION><AUTOMATIONCURVE><POINT t=\"0\" v=\"nan\"/><POINT t=\"1\" v=\"1\"/></AUTOMATIONCURVE></CURVESECTION>", false },
        { "no curve inside",
          "<CURVESECTION min=\"0\" max=\"1\"/>", false },
    };

    auto& curve = volume->getCurve();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row starts from two points again, which is what the count below is compared with.
        setPoints (curve, { { 0, 0.1f }, { 10, 0.1f } });
        auto xml = juce::parseXML (c.xml);
        // All rows are well-formed XML, so a refusal comes from pasteSection and not from the
        // parser.
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (curve.pasteSection (*xml, 2.0, 0.0, 0.0), c.pastes);
        // A paste leaves more than the two original points, and a refusal must leave just those,
        // with nothing half inserted.
        EXPECT_EQ (curve.getNumPoints() > 2, c.pastes);

        for (int i = 0; i < curve.getNumPoints(); ++i)
            EXPECT_TRUE (std::isfinite (curve.getPointValue (i)));
    }

    // A curve without an owner pastes nothing either.
    AutomationCurve detached;
    // Uses the row known to paste, so the refusal can only come from the missing owner.
    auto good = juce::parseXML (cases[0].xml);
    EXPECT_FALSE (detached.pasteSection (*good, 0.0, 0.0, 0.0));
    EXPECT_EQ (detached.getNumPoints(), 0);
}

TEST_F (AutomationCurveEditing, ThinningReportsHowManyPointsWent)
{
    // The returned count and the text shown to the user are checked against each other's row, so
    // both must agree.
    struct Case { Points points; int removed; const char* message; };

    // The wording is singular for exactly one point and plural for zero as well as two. A message
    // appears even when nothing was removed. The last row crowds three points of the same value
    // into 0.02 and loses two points.
    const Case cases[] =
    {
        { { { 0, 0.0f }, { 1, 1.0f } },                          0, "0 Points Removed" },
        { { { 0, 0.0f }, { 0.01, 0.001f }, { 1, 1.0f } },        1, "1 Point Removed" },
        { { { 0, 0.0f }, { 1, 0.1f }, { 1.01, 0.1f }, { 1.02, 0.1f }, { 5, 1.0f } }, 2, "2 Points Removed" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        setPoints (volume->getCurve(), c.points);
        // Drops the message of the previous row, so exactly one must be there after the call.
        services().clearShownItems();

        EXPECT_EQ (volume->thinOutCurve (0, 0.0, 100.0), c.removed);

        auto shown = services().getShownItems();
        // Stops here if nothing was shown, as the next lines read the first entry.
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0].kind, "editWindowBubble");
        EXPECT_EQ (shown[0].text, c.message);
    }
}

TEST_F (AutomationCurveEditing, ReadingPointsCurveHandlesAndBadPointData)
{
    auto& curve = volume->getCurve();
    setPoints (curve, { { 0, 0.0f }, { 2, 1.0f }, { 2, 0.5f }, { 4, 0.5f } });

    // The two range functions treat the end differently. Counting leaves it out and finds only the
    // point at 0, while collecting includes it and returns both points at 2 as well.
    EXPECT_EQ (curve.countPointsInRange (0.0, 2.0), 1);
    juce::Array<AutomationCurve::AutomationPoint> inRange;
    curve.getPointsInRange (0.0, 2.0, inRange);
    EXPECT_EQ (inRange.size(), 3);
    EXPECT_EQ (curve.getLastPointTime(), 4.0);

    struct Case { const char* name; float shape; double time; float value; };

    // The handle of the segment from (0, 0) to (2, 1).
    const Case handles[] =
    {
        { "straight: the middle",     0.0f,  1.0, 0.5f },
        { "step: where it jumps",     1.0f,  2.0, 0.0f },
        { "reverse step",            -1.0f,  0.0, 1.0f },
        { "0.5: on the slow Bezier",  0.5f,  1.5, 0.25f },
    };

    for (auto& h : handles)
    {
        SCOPED_TRACE (h.name);
        // The shape belongs to the point where the segment starts, so setting it on point 0 bends
        // the stretch from 0 to 2.
        curve.setPointCurve (0, h.shape);
        auto p = curve.getCurveHandlePosition (0);
        EXPECT_NEAR (p.time, h.time, 1.0e-6);
        EXPECT_NEAR (p.value, h.value, 1.0e-5);

        // The handle of a curved segment lies on the curve.
        if (std::abs (h.shape) < 1.0f)
            EXPECT_NEAR (curve.getValueAt (p.time), p.value, 1.0e-5);
    }

    // A file's point that is not a number reads as 0 and never reaches a value.
    curve.state.getChild (1).setProperty (IDs::v, std::numeric_limits<double>::quiet_NaN(), nullptr);
    EXPECT_EQ (curve.getPointValue (1), 0.0f);
    // 1.5 lies between point 0 and the bad point, so the bad value takes part in the interpolation
    // and must already have been replaced by 0.
    EXPECT_TRUE (std::isfinite (curve.getValueAt (1.5)));

    // Stripping the curves out of a copied plug-in state.
    auto copy = edit->getMasterVolumeFilter()->state.createCopy();
    // Makes sure there is a curve to remove, or the check after the removal would prove nothing.
    ASSERT_TRUE (copy.getChildWithName (IDs::AUTOMATIONCURVE).isValid());
    AutomationCurve::removeAutomationCurves (copy);
    EXPECT_FALSE (copy.getChildWithName (IDs::AUTOMATIONCURVE).isValid());
    // The copy is separate from the live plug-in state, which keeps its curve.
    EXPECT_TRUE (edit->getMasterVolumeFilter()->state.getChildWithName (IDs::AUTOMATIONCURVE).isValid());
}

TEST_F (AutomationCurveEditing, TextFunctionsStatesAndNormalisedValues)
{
    // The base's texts (the faders' own parameters show decibels and pans instead).
    auto* plain = edit->getMasterVolumeFilter()->createParameter ("plain", "Plain", { -1.0f, 1.0f });

    struct Case { const char* text; float value; };
    // The leading number is read and the rest ignored, and a text without one gives 0. The value
    // is not limited to the parameter's range: 1.5 comes back although the maximum is 1.
    const Case cases[] = { { "0.25", 0.25f }, { "1.5dB", 1.5f }, { "-0.5", -0.5f }, { "loud", 0.0f }, { "", 0.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_FLOAT_EQ (plain->stringToValue (c.text), c.value);
    }

    EXPECT_EQ (plain->valueToString (0.5f), "0.500");
    // A function set here replaces the built-in parsing, which would have read "L" as 0.
    plain->stringToValueFunction = [] (const juce::String& t) { return t == "L" ? -1.0f : 1.0f; };
    EXPECT_EQ (plain->stringToValue ("L"), -1.0f);

    // 0..1 maps onto the range; a continuous parameter has no next state.
    pan->setNormalisedParameter (0.75f);
    // The range is 2 wide and starts at -1, so 0.75 gives -1 + 0.75 * 2 = 0.5.
    EXPECT_FLOAT_EQ (pan->getCurrentValue(), 0.5f);
    pan->selectNextState();
    EXPECT_FLOAT_EQ (pan->getCurrentValue(), 0.5f);
    EXPECT_EQ (pan->getCurrentValueAsString(), "+0.500 Right");

    // Not a number leaves the value; infinities clamp like any value out of range.
    pan->applyNewValue (std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_FLOAT_EQ (pan->getCurrentValue(), 0.5f);
    pan->applyNewValue (std::numeric_limits<float>::infinity(), false);
    EXPECT_FLOAT_EQ (pan->getCurrentValue(), 1.0f);
    // The clamped value also reaches the plug-in's state, not just the parameter.
    EXPECT_FLOAT_EQ ((float) edit->getMasterVolumeFilter()->state[IDs::pan], 1.0f);
}

TEST_F (AutomationCurveEditing, OffsettingARegionMovesOnlyItsPointsAndLeavesTheOpenTransactionToTheCaller)
{
    auto& curve = volume->getCurve();
    auto& um = edit->getUndoManager();
    // The points at 1 and 2 lie inside the region 0..5 used below, and the one at 8 outside it.
    setPoints (curve, { { 1, 0.5f }, { 2, 0.5f }, { 8, 0.5f } });
    um.beginNewTransaction();

    // Two calls add up: a drag reverts its previous step itself (the panel does, once for all
    // its curves), so a second curve of the same step never undoes the first one's change.
    volume->offsetOrScaleCurveRegion (true, 0.0, 5.0, 0.1f);
    volume->offsetOrScaleCurveRegion (true, 0.0, 5.0, 0.1f);
    // Two steps of 0.1 on 0.5 give 0.7.
    EXPECT_EQ (describe (curve), "1:0.7 2:0.7 8:0.5");
    // Takes back both calls at once, which works only because neither began a transaction of its
    // own.
    um.undoCurrentTransactionOnly();
    EXPECT_EQ (describe (curve), "1:0.5 2:0.5 8:0.5");

    // Scaling by 10^amount over the whole curve, in a new gesture.
    um.beginNewTransaction();
    // Start and end are equal, which selects the whole curve, so the point at 8 changes too. The
    // factor is 10^log10 (0.5) = 0.5, and 0.5 * 0.5 = 0.25.
    volume->offsetOrScaleCurveRegion (false, 0.0, 0.0, std::log10 (0.5f));
    EXPECT_EQ (describe (curve), "1:0.25 2:0.25 8:0.25");

    // No point in the region: with the mouse held the user hears why.
    services().clearShownItems();
    // The button state belongs to the shared services, so it is set just for this call and
    // released right after it. The region 3..4 falls between the points at 2 and 8.
    services().setMouseButtonDown (true);
    volume->offsetOrScaleCurveRegion (true, 3.0, 4.0, 0.1f);
    services().setMouseButtonDown (false);
    auto shown = services().getShownItems();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].text, "This region of the curve doesn't contain any points to move");
    EXPECT_EQ (describe (curve), "1:0.25 2:0.25 8:0.25");
}

} // namespace fervaline_test
