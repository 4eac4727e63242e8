/*
 * Checks how moveAutomationForTrackSections carries stretches of automation along a track or over
 * to another one. The fixture builds the same three-track Edit for each test, and move() runs the
 * function as an undo step of its own. Results are read as text, either the curve's points or its
 * values at chosen times, or by comparing the tracks' states with a snapshot after an undo. The
 * expected numbers all derive from the volume curve that SetUp writes, unless a test replaces it.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/automation/fervaline_TrackSection.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/model/edit/fervaline_LFO.h"

using namespace fervaline_engine;

namespace fervaline_test
{

/** Track A has a volume-and-pan plug-in, B a compressor before its volume-and-pan, C only a
    compressor. A's volume carries 0:0.2 2:0.2 3:0.9 4:0.5 6:0.5 8:0.1 (straight segments). */
class TrackSectionAutomation  : public EditTest
{
protected:
    std::unique_ptr<Edit> edit;
    // These pointers refer to objects inside the Edit and are valid only while it exists.
    AudioTrack* a = nullptr;
    AudioTrack* b = nullptr;
    AudioTrack* c = nullptr;
    AutomatableParameter* volumeA = nullptr;
    AutomatableParameter* volumeB = nullptr;

    void SetUp() override
    {
        EditTest::SetUp();
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"volume\"/></TRACK>"
                         "<TRACK mediaId=\"1234/2\"><FILTER type=\"compressor\"/><FILTER type=\"volume\"/></TRACK>"
                         "<TRACK mediaId=\"1234/3\"><FILTER type=\"compressor\"/></TRACK></EDIT>");
        ASSERT_TRUE (deliverPendingMessages());

        auto tracks = collectAudioTracks (*edit);
        a = tracks[0];
        b = tracks[1];
        c = tracks[2];
        volumeA = a->getPluginList().getVolumeAndPanFilter()->getVolumeParameter();
        volumeB = b->getPluginList().getVolumeAndPanFilter()->getVolumeParameter();

        for (auto p : { std::pair { 0.0, 0.2f }, { 2.0, 0.2f }, { 3.0, 0.9f }, { 4.0, 0.5f }, { 6.0, 0.5f }, { 8.0, 0.1f } })
            volumeA->getCurve().addPoint (p.first, p.second, 0.0f);

        // Closes the step that holds the curve's points, so an undo in a test goes back to this
        // curve and not to an empty one.
        edit->getUndoManager().beginNewTransaction();
    }

    /** Each move its own undo step. */
    void move (const juce::Array<TrackSection>& sections, bool copy, double delta)
    {
        // Without a new transaction the move would join the changes before it, and one undo would
        // take those back too.
        edit->getUndoManager().beginNewTransaction();
        moveAutomationForTrackSections (sections, copy, delta);
    }

    void TearDown() override
    {
        // The Edit has to go before the base class takes down what it was opened with.
        edit.reset();
        EditTest::TearDown();
    }

    // The times are those on the source track. The shift is not part of a section; it is handed to
    // move() as the delta.
    static TrackSection section (Track* from, Track* to, double start, double end)
    {
        TrackSection s;
        s.start = start;
        s.end = end;
        s.sourceTrack = from;
        s.destTrack = to;
        return s;
    }

    // Lists the actual points, so it also reveals extra or missing ones that would not alter the
    // curve's shape.
    static juce::String describe (const AutomationCurve& curve)
    {
        juce::StringArray s;

        for (int i = 0; i < curve.getNumPoints(); ++i)
            s.add (juce::String (curve.getPointTime (i), 4) + ":" + juce::String (curve.getPointValue (i), 3));

        return s.joinIntoString (" ");
    }

    /** The curve's values at the times, to three places. */
    static juce::String valuesAt (const AutomationCurve& curve, std::initializer_list<double> times)
    {
        juce::StringArray s;

        // Rounding to whole thousandths first keeps float noise out of the text and drops trailing
        // zeros: 0.55 is rounded to 550 and printed as "0.55".
        for (auto t : times)
            s.add (juce::String (juce::roundToInt (curve.getValueAt (t) * 1000.0f) / 1000.0));

        return s.joinIntoString (" ");
    }

    /** Every track's state, to check that undo gives the Edit back exactly. */
    juce::Array<juce::ValueTree> snapshotTracks() const
    {
        // Deep copies are needed, because the tracks' own trees change with the move. The order a,
        // b, c is the one expectUndoGivesBack relies on.
        return { a->state.createCopy(), b->state.createCopy(), c->state.createCopy() };
    }

    void expectUndoGivesBack (const juce::Array<juce::ValueTree>& before)
    {
        // A single undo has to be enough, however many curves and tracks the move changed.
        edit->getUndoManager().undo();
        EXPECT_TRUE (a->state.isEquivalentTo (before[0])) << a->state.toXmlString();
        EXPECT_TRUE (b->state.isEquivalentTo (before[1])) << b->state.toXmlString();
        EXPECT_TRUE (c->state.isEquivalentTo (before[2])) << c->state.toXmlString();
    }
};

//==============================================================================
TEST_F (TrackSectionAutomation, AMoveOnOneTrackCarriesTheRegionAndHoldsTheLowerValueBehind)
{
    const auto before = snapshotTracks();
    move ({ section (a, a, 2.0, 4.0) }, false, 2.0);

    auto& curve = volumeA->getCurve();
    // Before 2 s unchanged; 2..4 holds 0.2 (the lower of 0.2 and 0.5); the peak now at 5 s;
    // after 6 s the old 6..8 slope.
    EXPECT_EQ (valuesAt (curve, { 1.0, 3.0, 3.9, 4.5, 5.0, 7.0 }), "0.2 0.2 0.2 0.55 0.9 0.3");
    // The points at 2, 3 and 4 s arrive at 4, 5 and 6 s and replace what stood there; 0 s and 8 s
    // lie outside both regions and stay. At 4.5 s the value is halfway from 0.2 to 0.9, which is
    // 0.55.
    EXPECT_EQ (describe (curve), "0.0000:0.200 4.0000:0.200 5.0000:0.900 6.0000:0.500 8.0000:0.100");

    expectUndoGivesBack (before);
}

TEST_F (TrackSectionAutomation, TheVacatedRegionHoldsTheLowerBoundaryEitherWay)
{
    // A falling boundary: 0.9 before the region, 0.1 after it.
    auto& curve = volumeA->getCurve();
    curve.clear();

    for (auto p : { std::pair { 0.0, 0.9f }, { 2.0, 0.9f }, { 3.0, 0.5f }, { 4.0, 0.1f }, { 10.0, 0.1f } })
        curve.addPoint (p.first, p.second, 0.0f);

    // The region 2..4 goes to 6..8, so 7 s shows the old value of 3 s, 0.5. This time the lower
    // boundary is the one after the region, and the gap holds 0.1 rather than 0.9.
    move ({ section (a, a, 2.0, 4.0) }, false, 4.0);

    EXPECT_EQ (valuesAt (curve, { 1.0, 2.5, 3.5, 7.0 }), "0.9 0.1 0.1 0.5");
}

TEST_F (TrackSectionAutomation, CopyingLeavesTheSourceAndWritesTheCopy)
{
    // The copy of 2..4 lands on 6..8: 7 s repeats the 0.9 of 3 s, while 3.5 s still reads 0.7,
    // halfway between 0.9 and 0.5.
    move ({ section (a, a, 2.0, 4.0) }, true, 4.0);

    auto& curve = volumeA->getCurve();
    // Source 2..4 as it was; the copy 6..8 steps in from and back to the curve's own values.
    EXPECT_EQ (valuesAt (curve, { 1.0, 3.0, 3.5, 5.0, 7.0, 9.0 }), "0.2 0.9 0.7 0.5 0.9 0.1");
}

TEST_F (TrackSectionAutomation, AMoveToAnotherTrackLandsInTheSameNamedPluginAndShowsTheSameParameter)
{
    // Set before the snapshot, so the undo at the end is not expected to take it back.
    a->setCurrentAutomationParameter (volumeA);
    const auto before = snapshotTracks();
    move ({ section (a, b, 2.0, 4.0) }, false, 1.0);

    // The source is vacated; B's volume (its second plug-in, the same parameter index) gets
    // the region at 3..5, holding its own value outside it.
    EXPECT_EQ (valuesAt (volumeA->getCurve(), { 3.0, 5.0 }), "0.2 0.5");
    // With a shift of 1 s, 4 s on B is 3 s on A, the peak of 0.9, and 3.5 s is 2.5 s on A, halfway
    // up the slope from 0.2 to 0.9.
    EXPECT_FLOAT_EQ (volumeB->getCurve().getValueAt (4.0), 0.9f);
    EXPECT_FLOAT_EQ (volumeB->getCurve().getValueAt (3.5), 0.55f);
    // B had no points of its own, so its value outside the region is the parameter's current one.
    EXPECT_FLOAT_EQ (volumeB->getCurve().getValueAt (2.0), volumeB->getCurrentValue());
    EXPECT_FLOAT_EQ (volumeB->getCurve().getValueAt (6.0), volumeB->getCurrentValue());
    EXPECT_EQ (b->getCurrentAutomationParameter(), volumeB);

    // Nothing went into the compressor that stands first on B.
    for (auto* p : b->getPluginList().getFilters().getFirst()->getAutomatableParameters())
        EXPECT_EQ (p->getCurve().getNumPoints(), 0) << p->getParameterName();

    expectUndoGivesBack (before);
}

TEST_F (TrackSectionAutomation, ADestinationWithoutTheSamePluginGetsNothing)
{
    move ({ section (a, c, 2.0, 4.0) }, true, 0.0);

    for (auto* f : c->getPluginList().getFilters())
        for (auto* p : f->getAutomatableParameters())
            EXPECT_EQ (p->getCurve().getNumPoints(), 0) << p->getParameterName();

    // The copy found no matching plug-in on C, and the source keeps its six points.
    EXPECT_EQ (volumeA->getCurve().getNumPoints(), 6);
}

TEST_F (TrackSectionAutomation, OverlappingSectionsOfOneTrackPairMoveAsOne)
{
    move ({ section (a, a, 2.0, 4.0) }, false, 2.0);
    // The reference result. Each variant below starts from the same curve, because the move before
    // it is undone first.
    const auto asOne = describe (volumeA->getCurve());
    edit->getUndoManager().undo();

    // Together the two sections cover 2..4. Moved one after the other, the second would read a
    // curve that the first had already changed.
    move ({ section (a, a, 2.0, 3.0), section (a, a, 2.5, 4.0) }, false, 2.0);
    EXPECT_EQ (describe (volumeA->getCurve()), asOne);
    edit->getUndoManager().undo();

    // Sections that only touch within the tolerance merge too; ones further apart do not.
    move ({ section (a, a, 2.0, 3.0), section (a, a, 3.00005, 4.0) }, false, 2.0);
    EXPECT_EQ (describe (volumeA->getCurve()), asOne);
    edit->getUndoManager().undo();

    // A gap of 0.1 s leaves two separate moves, each with boundaries of its own, so the curve
    // comes out differently.
    move ({ section (a, a, 2.0, 3.0), section (a, a, 3.1, 4.0) }, false, 2.0);
    EXPECT_NE (describe (volumeA->getCurve()), asOne);
}

TEST_F (TrackSectionAutomation, UnautomatedParametersAndBadSectionsAreLeftAlone)
{
    auto* pan = a->getPluginList().getVolumeAndPanFilter()->getPanParameter();
    const auto before = snapshotTracks();

    move ({ section (a, a, 2.0, 4.0) }, false, 2.0);
    EXPECT_EQ (pan->getCurve().getNumPoints(), 0);
    // A parameter without automation must not even gain an empty curve tree in the plug-in's
    // state, as that would alter the saved Edit.
    EXPECT_FALSE (pan->getCurve().state.getParent().isValid());
    edit->getUndoManager().undo();

    // A section ending before it starts, and an empty list, change nothing.
    move ({ section (a, a, 4.0, 2.0) }, false, 2.0);
    move ({}, false, 2.0);
    // The first move was undone above, so a difference here could come only from the reversed
    // section or the empty list.
    EXPECT_TRUE (a->state.isEquivalentTo (before[0]));
}

TEST_F (TrackSectionAutomation, EditElementsAreThePluginsThenTheLFOs)
{
    auto* lfo = b->addNewLFO (0, nullptr);
    ASSERT_NE (lfo, nullptr);

    auto elements = b->getAllAutomatableEditElements();
    auto filters = b->getPluginList().getFilters();

    // The one element beyond the plug-ins is the LFO just added.
    ASSERT_EQ (elements.size(), filters.size() + 1);

    // The plug-ins come first and in list order, so an index into the plug-in list is also valid
    // in the combined list.
    for (int i = 0; i < filters.size(); ++i)
        EXPECT_EQ (elements[i], filters[i]);

    EXPECT_EQ (elements.getLast(), lfo);
}

} // namespace fervaline_test
