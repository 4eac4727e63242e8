/*
 * Drives the curve panel's property class against a real Edit and compares the resulting curve
 * points, notices and undo results with worked values. The fixture loads two tracks and keeps
 * pointers to their volume and pan parameters. Tests fill curves with setPoints, close the undo
 * step, then send a property request through set or work the pane itself, and read the result back
 * with describe. Menus are answered from a queue in the test services, so answers must be added
 * before the request that opens the menu. The region mode and the clipboard are shared by the
 * whole process, which is why the fixture resets them.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/AutomatableParameterSelectableClass.h"
#include "ui/propertypanels/ButtonComp.h"
#include "ui/propertypanels/ButtonPropertyComp.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/EndlessSliderPropertyComp.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;
using Panel = AutomatableParameterSelectableClass;

namespace
{
    // The name is also put into the media id, so tracks with different names get different ids. It
    // goes into the XML unescaped, so it must hold no markup characters.
    juce::String track (const juce::String& name)
    {
        return "<TRACK name=\"" + name + "\" mediaId=\"1234/" + name + "\"><FILTER type=\"volume\"/></TRACK>";
    }

    using Points = std::vector<std::pair<double, float>>;

    // Replaces whatever the curve held, so a test can call it again for a fresh start. It counts
    // as an edit like any other: call closeUndoStep afterwards, or a later undo takes these points
    // back as well.
    void setPoints (AutomationCurve& curve, const Points& points)
    {
        curve.clear();

        for (auto& p : points)
            curve.addPoint (p.first, p.second, 0.0f);
    }

    // Gives the points as "time:value" pairs, rounded to three decimals so that float noise does
    // not fail a comparison. Zeros are trimmed before the dot, and in two steps: "10.000" becomes
    // "10." and then "10", where trimming both at once would leave "1". An empty curve gives an
    // empty string.
    juce::String describe (const AutomationCurve& curve)
    {
        juce::StringArray s;

        for (int i = 0; i < curve.getNumPoints(); ++i)
            s.add (juce::String (curve.getPointTime (i), 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".")
                     + ":" + juce::String (curve.getPointValue (i), 3).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."));

        return s.joinIntoString (" ");
    }
}

//==============================================================================
/** Two audio tracks with their volume (0..1) and pan (-1..1) curves, the panel classes as the
    program registers them, and a pane over a selection manager of the Edit. */
class CurvePanelTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
        // The region mode is static and the clipboard a singleton, so both would otherwise carry
        // over from whichever test ran before.
        Panel::setRegionSwitch (Panel::RegionMode::wholeCurve, false);
        Clipboard::getInstance()->clear();

        auto& e = openEditFromXml ("<EDIT>" + track ("A") + track ("B") + "</EDIT>");
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&e.getViewState(), &e);
        services.setActiveEdit (&e);

        // The tracks are found by name, not by position, so the tests do not depend on what else
        // the Edit puts in its track list.
        for (auto* t : collectAllTracks (e))
        {
            if (t->getName() == "A")    volumeA = t->getVolumeAndPanFilter()->getVolumeParameter(), panA = t->getVolumeAndPanFilter()->getPanParameter();
            if (t->getName() == "B")    volumeB = t->getVolumeAndPanFilter()->getVolumeParameter();
        }

        ASSERT_NE (volumeA, nullptr);
        ASSERT_NE (volumeB, nullptr);
    }

    // Takes things down in the reverse order of their use: the pane holds on to the manager, and
    // the manager has parameters of the Edit selected. Both go before the base class's own
    // teardown runs.
    void TearDown() override
    {
        holder = nullptr;

        if (manager != nullptr)
            manager->deselectAll();

        manager = nullptr;
        Panel::setRegionSwitch (Panel::RegionMode::wholeCurve, false);
        WindowTest::TearDown();
    }

    // Asks the class registry which class handles a volume parameter, so the tests work on the
    // registered instance and also prove that the registration leads to this panel.
    Panel& panel() const
    {
        auto* c = dynamic_cast<Panel*> (SelectableClass::findClassFor (volumeA));
        EXPECT_NE (c, nullptr);
        return *c;
    }

    EditViewState& view() const             { return edit->getViewState(); }

    void mark (double in, double out)       { view().setMarkInAndOut (in, out); }

    // Sends a property change straight to the panel class, without a pane. With withViewState
    // false the request's context stays empty, so the panel has no marks or cursor to work from;
    // several tests use this to check what it does then.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value, bool withViewState = true)
    {
        SetPropertyRequest r { selection, id, value, {} };

        if (withViewState)
            r.context = { edit.get(), &view() };

        panel().setProperty (r);
    }

    /** Closes what was changed so far into an undo step, as the timer does after an edit. */
    void closeUndoStep()
    {
        // Without this wait the points a test prepares and the change it examines would share one
        // transaction, and a single undo would remove both. If nothing has changed, the
        // transaction is already empty and the wait ends at once.
        edit->startUndoTransactionTimer();
        EXPECT_TRUE (pumpUntil ([this] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    }

    // Collects the texts of the shown bubble notices in the order they appeared. The match leaves
    // out the first letter because contains is case-sensitive and the kind may be written with a
    // capital or a small b. The list grows until clearShownItems is called, so tests clear it
    // before checking for a new notice.
    juce::StringArray bubbles() const
    {
        juce::StringArray texts;

        for (auto& item : services.getShownItems())
            if (item.kind.contains ("ubble"))
                texts.add (item.text);

        return texts;
    }

    SelectableClass::Registrations registrations;
    std::unique_ptr<SelectionManager> manager;
    // Declared after the manager it refers to, so that it is also destroyed first if the teardown
    // does not get that far.
    std::unique_ptr<DetailComponentHolder> holder;
    // Not owned: these belong to the plugins of the open Edit and must not be used once it is
    // closed.
    AutomatableParameter* volumeA = nullptr;
    AutomatableParameter* panA = nullptr;
    AutomatableParameter* volumeB = nullptr;
};

//==============================================================================
TEST_F (CurvePanelTest, SelectingCurvesShowsTheCurvePanelWithItsNameAndCount)
{
    EXPECT_EQ (panel().getSelectionDescription ({ volumeA }), "Automation Curve");
    EXPECT_EQ (panel().getSelectionDescription ({ volumeA, panA, volumeB }), "3 Automation curves");

    holder = std::make_unique<DetailComponentHolder> (*manager);
    holder->setBounds (0, 0, 1000, 300);
    manager->selectOnly (volumeA);
    // The pane builds its panel in response to a message, so pending messages have to be delivered
    // before getPanel is of use.
    EXPECT_TRUE (deliverPendingMessages());
    ASSERT_NE (holder->getPanel(), nullptr);

    auto& set = holder->getPanel()->getPropertySet();
    EXPECT_NE (dynamic_cast<EndlessSliderPropertyComp*> (set.findComponent ("Displace Curve")), nullptr);
    EXPECT_NE (set.findComponent ("Paste from Clipboard<p>"), nullptr);
    EXPECT_EQ (panel().getProperty ({ { volumeA }, PropertyId ("Curve"), {} }).toString(), volumeA->getFullPathName());
    EXPECT_TRUE (volumeA->getFullPathName().startsWith ("A >> "));

    // The name is drawn where the row shows its value, right of the label.
    auto* nameRow = set.findComponent ("Curve");
    ASSERT_NE (nameRow, nullptr);
    nameRow->refresh();
    EXPECT_TRUE (deliverPendingMessages());
    auto image = paintToImage (*nameRow);
    // Counts pixels that are not fully transparent from 30% of the width onwards, so an image 1000
    // px wide is scanned from x = 300. The label to the left is thus left out, and the count
    // proves that the value text itself was painted.
    int drawn = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = image.getWidth() * 3 / 10; x < image.getWidth(); ++x)
            drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    EXPECT_GT (drawn, 20);
}

TEST_F (CurvePanelTest, TheRegionSwitchesAreExclusiveAndThePanelShowsTheChangeAtOnce)
{
    holder = std::make_unique<DetailComponentHolder> (*manager);
    holder->setBounds (0, 0, 1000, 300);
    manager->selectOnly (volumeA);
    EXPECT_TRUE (deliverPendingMessages());

    // Finds the button afresh on every call. A change of mode can rebuild the panel, so after
    // messages have been delivered a reference from an earlier call may no longer be valid.
    auto toggle = [this] (const char* name) -> ButtonComp&
    {
        auto* row = dynamic_cast<ButtonPropertyComp*> (holder->getPanel()->getPropertySet().findComponent (name));
        EXPECT_NE (row, nullptr);
        return row->getButton();
    };

    auto& only = toggle ("Only Displace/Scale the Marked Region");
    MouseDriver (only, &services).click (only.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (Panel::getRegionMode(), Panel::RegionMode::onlyMarkedRegion);
    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_TRUE (toggle ("Only Displace/Scale the Marked Region").isHighlighted());

    auto& fromEnd = toggle ("Ramp from the end of the Marked Region");
    MouseDriver (fromEnd, &services).click (fromEnd.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (Panel::getRegionMode(), Panel::RegionMode::rampFromEnd);
    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_FALSE (toggle ("Only Displace/Scale the Marked Region").isHighlighted());
    EXPECT_TRUE (toggle ("Ramp from the end of the Marked Region").isHighlighted());

    // Switching the lit one off leaves none on.
    set ({ volumeA }, PropertyId ("Ramp from the end of the Marked Region"), false);
    EXPECT_EQ (Panel::getRegionMode(), Panel::RegionMode::wholeCurve);
}

TEST_F (CurvePanelTest, OneDragIsOneStepOnEveryCurveAndDraggingBackRestores)
{
    // At +1 the factor is 10, so 0.05 becomes 0.5 and 0.2 would become 2, which is clamped to 1.
    // If the steps built on one another, the first point would already have been multiplied by
    // about 3.16 at +0.5 and would end at 1 as well.
    setPoints (volumeA->getCurve(), { { 1, 0.05f }, { 2, 0.2f } });
    setPoints (volumeB->getCurve(), { { 1, 0.3f } });
    closeUndoStep();
    const auto before = describe (volumeA->getCurve());

    // Scale: each step is measured from the drag's start, so +1 is x 10 (clamped at the top).
    services.setMouseButtonDown (true);
    set ({ volumeA }, PropertyId ("Scale Curve"), "0.5");
    set ({ volumeA }, PropertyId ("Scale Curve"), "1");
    EXPECT_EQ (describe (volumeA->getCurve()), "1:0.5 2:1");
    // Back at 0 the factor is 1. The second point had been clamped to 1, so its 0.2 can come back
    // only if the panel scales the values kept from the start of the drag, not the current ones.
    set ({ volumeA }, PropertyId ("Scale Curve"), "0\"release\"");
    services.setMouseButtonDown (false);
    EXPECT_EQ (describe (volumeA->getCurve()), before);
    closeUndoStep();

    // Displace on two curves: both move by the drag's amount, not the second alone.
    services.setMouseButtonDown (true);
    set ({ volumeA, volumeB }, PropertyId ("Displace Curve"), "0.05");
    // The second step replaces the first: 0.05 + 0.1 gives 0.15 and 0.3 + 0.1 gives 0.4. Adding
    // both steps would give 0.2 and 0.45.
    set ({ volumeA, volumeB }, PropertyId ("Displace Curve"), "0.1");
    services.setMouseButtonDown (false);
    EXPECT_EQ (describe (volumeA->getCurve()), "1:0.15 2:0.3");
    EXPECT_EQ (describe (volumeB->getCurve()), "1:0.4");
    closeUndoStep();

    // One undo has to take back both steps of the drag on both curves.
    edit->getUndoManager().undo();
    EXPECT_EQ (describe (volumeA->getCurve()), before);
    EXPECT_EQ (describe (volumeB->getCurve()), "1:0.3");

    // Text that is no number moves nothing.
    set ({ volumeA }, PropertyId ("Displace Curve"), "nan");
    set ({ volumeA }, PropertyId ("Displace Curve"), "abc");
    EXPECT_EQ (describe (volumeA->getCurve()), before);
}

TEST_F (CurvePanelTest, DraggingTheDisplaceSliderInThePaneIsOneUndoStep)
{
    setPoints (volumeA->getCurve(), { { 1, 0.2f }, { 2, 0.4f } });
    closeUndoStep();

    holder = std::make_unique<DetailComponentHolder> (*manager);
    holder->setBounds (0, 0, 1000, 300);
    manager->selectOnly (volumeA);
    EXPECT_TRUE (deliverPendingMessages());
    ASSERT_NE (holder->getPanel(), nullptr);
    auto* row = dynamic_cast<EndlessSliderPropertyComp*> (holder->getPanel()->getPropertySet().findComponent ("Displace Curve"));
    ASSERT_NE (row, nullptr);

    // 50 px to the right in steps: the span of 0..1 gives 0.002 per pixel, so +0.1 in all.
    auto& slider = row->getSlider();
    const auto from = slider.getLocalBounds().getCentre().toFloat();
    MouseDriver (slider, &services).dragFromTo (from, from + juce::Point<float> (50.0f, 0.0f), 5);
    EXPECT_EQ (describe (volumeA->getCurve()), "1:0.3 2:0.5");
    closeUndoStep();

    // If the slider's intermediate moves had become undo steps of their own, this single undo
    // would leave the first point somewhere between 0.2 and 0.3.
    edit->getUndoManager().undo();
    EXPECT_EQ (describe (volumeA->getCurve()), "1:0.2 2:0.4");
}

TEST_F (CurvePanelTest, TheRegionModesChooseWhichPointsMoveAndByHowMuch)
{
    // Each case displaces a flat curve of 0.1 by 0.2 with the marks at 2 and 4. The point at 3
    // lies half way, so either ramp gives it 0.1 + 0.5 * 0.2 = 0.2. The point at 2 gets the full
    // 0.3 when ramping from the start and stays at 0.1 when ramping from the end.
    struct Case
    {
        Panel::RegionMode mode;
        bool withViewState;
        const char* expected;
    };

    const Case cases[] = {
        { Panel::RegionMode::wholeCurve,       true,  "0:0.3 2:0.3 3:0.3 6:0.3" },
        { Panel::RegionMode::onlyMarkedRegion, true,  "0:0.1 2:0.3 3:0.3 6:0.1" },
        // Weight 0 at the region's start, 0.5 half way (the end itself is outside); from the
        // start the other way round.
        { Panel::RegionMode::rampFromEnd,      true,  "0:0.1 2:0.1 3:0.2 6:0.1" },
        { Panel::RegionMode::rampFromStart,    true,  "0:0.1 2:0.3 3:0.2 6:0.1" },
        // Ramps need the marks: without a view state nothing moves.
        { Panel::RegionMode::rampFromEnd,      false, "0:0.1 2:0.1 3:0.1 6:0.1" },
        // Without a view state "only the marked region" falls back to the whole curve.
        { Panel::RegionMode::onlyMarkedRegion, false, "0:0.3 2:0.3 3:0.3 6:0.3" },
    };

    mark (2.0, 4.0);

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.mode);
        // The displacement of the previous case is still in the curve, so the points are set anew
        // before each one.
        setPoints (volumeA->getCurve(), { { 0, 0.1f }, { 2, 0.1f }, { 3, 0.1f }, { 6, 0.1f } });
        closeUndoStep();
        Panel::setRegionSwitch (c.mode, true);
        set ({ volumeA }, PropertyId ("Displace Curve"), "0.2", c.withViewState);
        EXPECT_EQ (describe (volumeA->getCurve()), c.expected);
        closeUndoStep();
    }
}

TEST_F (CurvePanelTest, PatternPeriodsComeFromTheRepetitionsOrTheTempoAndTimeSignature)
{
    // Small ids are repetition counts that divide the region: id 2 over 2 s gives 1 s. Larger ids
    // are beat lengths with 960 to the beat: at 120 bpm a beat is 0.5 s, so 60 gives a sixteenth
    // of that and 7680 at 60 bpm gives 8 s. A denominator of 8 halves the beat. Without a region
    // or a tempo the result is 0, which callers can take as "no period".
    struct Case
    {
        int id;
        double regionLength;
        int denominator;
        double bpm;
        double expected;
    };

    const Case cases[] = {
        { 2,    2.0, 4, 120.0, 1.0 },
        { 7,    7.0, 4, 120.0, 1.0 },
        { 960,  2.0, 4, 120.0, 0.5 },     // 1 beat in 4/4
        { 960,  2.0, 8, 120.0, 0.25 },    // 1 beat in 6/8
        { 60,   2.0, 4, 120.0, 0.5 / 16 },
        { 7680, 2.0, 4, 60.0,  8.0 },
        { 4,    0.0, 4, 120.0, 0.0 },     // no region: no period
        { 960,  2.0, 4, 0.0,   0.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_DOUBLE_EQ (AutomationPattern::getPeriod (c.id, c.regionLength, c.denominator, c.bpm), c.expected);
    }
}

TEST_F (CurvePanelTest, ASinePatternFillsTheMarksEveryTwelfthOfAPeriodAndClosesJustAfterThem)
{
    setPoints (volumeA->getCurve(), { { 0.0, 0.2f }, { 2.0, 0.9f }, { 10.0, 0.4f } });
    closeUndoStep();
    mark (1.0, 3.0);

    // Shape "Sin", then "2 repititions", through the menus.
    services.addAnswer ((int) AutomationPattern::Shape::sine);
    services.addAnswer (2);
    set ({ volumeA }, PropertyId ("Create Pattern Between the Marked Region<p>"), true);

    auto& curve = volumeA->getCurve();
    const auto valueAtStart = AutomationCurve::getSegmentValueAt ({ 0.0, 0.2f }, { 2.0, 0.9f }, 1.0);

    struct Expect { double time; float value; };
    // The wave swings around 0.5: a quarter period after the start, at 1.25, it is at the top, and
    // at three quarters, 1.75, at the bottom. The second period repeats this one second later.
    const Expect expected[] = { { 1.0, 0.5f }, { 1.25, 1.0f }, { 1.75, 0.0f }, { 2.0, 0.5f }, { 2.25, 1.0f }, { 2.75, 0.0f } };

    for (auto& e : expected)
    {
        SCOPED_TRACE (e.time);
        // The small addition makes a point lying exactly at the expected time count as being
        // before the looked-up time; without it the search could return the previous point.
        const auto i = curve.indexBefore (e.time + 1.0e-9);
        ASSERT_GE (i, 0);
        EXPECT_NEAR (curve.getPointTime (i), e.time, 1.0e-9);
        EXPECT_NEAR (curve.getPointValue (i), e.value, 1.0e-5);
    }

    // Every point inside the marks lies on the 1/12-s grid from their start.
    for (int i = 0; i < curve.getNumPoints(); ++i)
    {
        const auto t = curve.getPointTime (i);

        if (t > 1.0 && t < 3.0)
        {
            EXPECT_NEAR ((t - 1.0) * 12.0, std::round ((t - 1.0) * 12.0), 1.0e-6) << t;
        }
    }

    // The value before the marks is kept at their start; just after them the greater of the
    // curve's old values at both ends; the points after the marks stay.
    EXPECT_NEAR (curve.getValueAt (1.0 - 1.0e-7), valueAtStart, 1.0e-4);
    // Looks slightly beyond the closing point, whose offset from the mark is smaller than this, so
    // the search lands on it and not on the untouched point at 10.
    const auto closing = curve.indexBefore (3.0 + 2.0e-6);
    EXPECT_NEAR (curve.getPointTime (closing), 3.0 + AutomationPattern::closingPointOffset, 1.0e-9);
    EXPECT_GE (curve.getPointValue (closing), valueAtStart);
    EXPECT_EQ (curve.getPointTime (curve.getNumPoints() - 1), 10.0);

    closeUndoStep();
    // One undo must both remove the pattern's points and bring back the old one at 2, which lay
    // between the marks and was replaced.
    edit->getUndoManager().undo();
    EXPECT_EQ (describe (curve), "0:0.2 2:0.9 10:0.4");
}

TEST_F (CurvePanelTest, PatternsRefuseWhatTheyCannotFillAndMenusDismissedChangeNothing)
{
    setPoints (volumeA->getCurve(), { { 0.0, 0.2f } });
    closeUndoStep();
    const auto before = describe (volumeA->getCurve());

    // An empty marked region has no period for a repetition count.
    mark (2.0, 2.0);
    services.addAnswer (1);
    services.addAnswer (4);
    set ({ volumeA }, PropertyId ("Create Pattern Between the Marked Region<p>"), true);
    EXPECT_TRUE (bubbles().contains ("Selection is too short"));

    // Dismissed menus, and no view state: nothing, and nothing said.
    services.clearShownItems();
    mark (1.0, 3.0);
    // An answer of 0 stands for a menu closed without a choice. First the shape menu is dismissed,
    // then a shape is picked and the period menu dismissed.
    services.addAnswer (0);
    set ({ volumeA }, PropertyId ("Create Pattern Between the Marked Region<p>"), true);
    services.addAnswer (1);
    services.addAnswer (0);
    set ({ volumeA }, PropertyId ("Create Pattern Between the Marked Region<p>"), true);

    for (auto* row : { "Create Pattern Between the Marked Region<p>", "Simplify<p>", "Delete Points from Curve<p>", "Paste from Clipboard<p>" })
    {
        // Were a menu to open in spite of the missing view state, these answers would pick an item
        // and the curve would change. As none opens they stay in the queue, and the control
        // further down uses them instead of adding its own.
        services.addAnswer (1);
        services.addAnswer (1);
        set ({ volumeA }, PropertyId (row), true, false);
    }

    EXPECT_TRUE (bubbles().isEmpty());
    EXPECT_EQ (describe (volumeA->getCurve()), before);

    // Control: with the answers and the marks it does write.
    services.clearShownItems();
    set ({ volumeA }, PropertyId ("Create Pattern Between the Marked Region<p>"), true);
    EXPECT_NE (describe (volumeA->getCurve()), before);

    // No curve selected.
    services.clearShownItems();
    Panel::showPatternMenu ({}, view());
    EXPECT_TRUE (bubbles().contains ("No automation selected"));
}

TEST_F (CurvePanelTest, DeleteMenuRemovesAllTheRegionOrTheRegionClosingTheGap)
{
    // The marks at 2 and 4 include their start but not their end, so item 2 removes the points at
    // 2 and 3 and keeps the one at 4. Item 3 also moves what follows back by the 2 s that were
    // cut: the point at 4 lands at 2, beside one that keeps the old value 0.2.
    struct Case
    {
        int item;
        const char* expected;
    };

    const Case cases[] = {
        { 1, "" },
        { 2, "1:0.1 4:0.4" },
        { 3, "1:0.1 2:0.2 2:0.4" },   // the later values move back; the cut is a step
    };

    mark (2.0, 4.0);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        setPoints (volumeA->getCurve(), { { 1, 0.1f }, { 2, 0.2f }, { 3, 0.3f }, { 4, 0.4f } });
        closeUndoStep();
        services.addAnswer (c.item);
        set ({ volumeA }, PropertyId ("Delete Points from Curve<p>"), true);
        EXPECT_EQ (describe (volumeA->getCurve()), c.expected);
    }

    // Nothing inside the marks: said, and no curve changes.
    setPoints (volumeA->getCurve(), { { 1, 0.1f }, { 5, 0.5f } });
    services.clearShownItems();
    services.addAnswer (2);
    set ({ volumeA }, PropertyId ("Delete Points from Curve<p>"), true);
    EXPECT_TRUE (bubbles().contains ("Couldn't find any points inside the marked region"));
    EXPECT_EQ (describe (volumeA->getCurve()), "1:0.1 5:0.5");
}

TEST_F (CurvePanelTest, SimplifyMenuThinsTheRegionOrTheWholeCurveAndSaysHowMany)
{
    Points dense;

    // A flat line of 101 points, one every 0.01 s, so nearly every point is redundant and even the
    // light setting has something to remove.
    for (int i = 0; i <= 100; ++i)
        dense.push_back ({ i * 0.01, 0.5f });

    mark (0.0, 0.5);
    setPoints (volumeA->getCurve(), dense);
    closeUndoStep();
    services.addAnswer (1);     // Light, in the marked region
    set ({ volumeA }, PropertyId ("Simplify<p>"), true);
    const auto leftAfterRegion = volumeA->getCurve().getNumPoints();
    EXPECT_LT (leftAfterRegion, 101);
    // The points from 0.51 to 1.00 number 50 and lie after the marks, so thinning the region must
    // leave them alone. The same count falls below 50 once the whole curve is simplified.
    EXPECT_GE (volumeA->getCurve().countPointsInRange (0.51, 1.01), 50);
    ASSERT_FALSE (bubbles().isEmpty());
    EXPECT_EQ (bubbles()[bubbles().size() - 1], juce::String (101 - leftAfterRegion) + " Points Removed");

    services.addAnswer (6);     // Strong, the whole curve
    set ({ volumeA }, PropertyId ("Simplify<p>"), true);
    EXPECT_LT (volumeA->getCurve().countPointsInRange (0.51, 1.01), 50);
}

TEST_F (CurvePanelTest, SectionsCopyBetweenTheMarksAndPasteIntoAnotherRangeAtTheCursorOrToFit)
{
    setPoints (panA->getCurve(), { { 1, -1.0f }, { 2, 0.0f }, { 3, 1.0f } });
    setPoints (volumeB->getCurve(), { { 0, 0.25f } });
    closeUndoStep();

    // Too short to copy: said, and the clipboard stays empty.
    mark (1.0, 1.005);
    SelectableClass::AddClipboardEntryParams tooShort;
    tooShort.items = { panA };
    tooShort.editViewState = &view();
    panel().addClipboardEntriesFor (tooShort);
    EXPECT_EQ (tooShort.list.size(), 0);
    EXPECT_TRUE (bubbles().contains ("The marked region of this curve was too short to copy to the clipboard"));

    mark (1.0, 3.0);
    SelectableClass::AddClipboardEntryParams copy;
    copy.items = { panA };
    copy.editViewState = &view();
    panel().addClipboardEntriesFor (copy);
    ASSERT_EQ (copy.list.size(), 1);
    Clipboard::getInstance()->addEntry (*copy.list[0]);

    // At the cursor: pan's -1..1 becomes volume's 0..1.
    view().setCursorPosition (5.0, false);
    EXPECT_TRUE (panel().pasteClipboard ({ volumeB }, &view()));
    EXPECT_NEAR (volumeB->getCurve().getValueAt (5.001), 0.0f, 1.0e-3);     // a step from the old 0.25
    EXPECT_NEAR (volumeB->getCurve().getValueAt (6.0), 0.5f, 1.0e-5);
    EXPECT_NEAR (volumeB->getCurve().getValueAt (7.0), 1.0f, 1.0e-5);
    // Without a view state there is no cursor to paste at, so the paste reports failure.
    EXPECT_FALSE (panel().pasteClipboard ({ volumeB }, nullptr));

    // To fit: stretched over the marks; too short marks are refused and said.
    closeUndoStep();
    const auto beforeFit = describe (volumeB->getCurve());
    mark (10.0, 10.005);
    services.clearShownItems();
    services.addAnswer (2);
    set ({ volumeB }, PropertyId ("Paste from Clipboard<p>"), true);
    EXPECT_TRUE (bubbles().contains ("The marked region was too short to paste into"));
    EXPECT_EQ (describe (volumeB->getCurve()), beforeFit);

    // The marks are 4 s apart and the section is 2 s long, so its times are stretched by two: its
    // middle point falls at 12 and its last at 14.
    mark (10.0, 14.0);
    services.addAnswer (2);
    set ({ volumeB }, PropertyId ("Paste from Clipboard<p>"), true);
    EXPECT_NEAR (volumeB->getCurve().getValueAt (12.0), 0.5f, 1.0e-5);
    EXPECT_NEAR (volumeB->getCurve().getValueAt (14.0), 1.0f, 1.0e-5);

    // Without a section on the clipboard nothing is pasted.
    closeUndoStep();
    const auto afterFit = describe (volumeB->getCurve());
    Clipboard::getInstance()->clear();
    services.addAnswer (2);
    set ({ volumeB }, PropertyId ("Paste from Clipboard<p>"), true);
    EXPECT_FALSE (panel().pasteClipboard ({ volumeB }, &view()));
    EXPECT_EQ (describe (volumeB->getCurve()), afterFit);
}

TEST_F (CurvePanelTest, PastedSectionsWithoutAUsableRangeAreRefusedAndValuesStayInRange)
{
    setPoints (volumeA->getCurve(), { { 0, 0.25f } });
    closeUndoStep();
    view().setCursorPosition (1.0, false);

    const auto points = juce::String ("<AUTOMATIONCURVE><POINT t=\"0\" v=\"0\" c=\"0\"/><POINT t=\"1\" v=\"5\" c=\"0\"/></AUTOMATIONCURVE>");

    // A section carries the value range it was copied from, and pasting maps that range onto the
    // target's. A range that is missing, inverted, empty or not a number gives nothing to map
    // from, so such a section must be refused.
    struct Case
    {
        const char* attributes;
        bool pasted;
    };

    const Case cases[] = {
        { "",                          false },    // no range
        { " min=\"1\" max=\"0\"",      false },    // inverted
        { " min=\"0\" max=\"0\"",      false },    // empty
        { " min=\"0\" max=\"nan\"",    false },
        { " min=\"0\" max=\"1\"",      true },     // control; v=5 is above the range
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        // Clears the previous case's entry, so the paste can only find the section built here.
        Clipboard::getInstance()->clear();
        auto xml = juce::parseXML ("<CURVESECTION" + juce::String (c.attributes) + ">" + points + "</CURVESECTION>");
        ASSERT_NE (xml, nullptr);
        Clipboard::getInstance()->addEntry (*xml);

        EXPECT_EQ (panel().pasteClipboard ({ volumeA }, &view()), c.pasted);

        // In the control the value 5 exceeds the section's range and has to be limited to the top
        // of the volume's. In the refused cases the curve is still what it was before the paste.
        for (int i = 0; i < volumeA->getCurve().getNumPoints(); ++i)
            EXPECT_LE (volumeA->getCurve().getPointValue (i), 1.0f);
    }
}

TEST_F (CurvePanelTest, DeletingTheSelectionClearsEveryCurveInOneStep)
{
    setPoints (volumeA->getCurve(), { { 1, 0.1f } });
    setPoints (volumeB->getCurve(), { { 2, 0.2f } });
    closeUndoStep();

    panel().deleteSelected ({ volumeA, volumeB }, false);
    EXPECT_EQ (volumeA->getCurve().getNumPoints() + volumeB->getCurve().getNumPoints(), 0);
    closeUndoStep();

    // A single undo has to bring back both curves, which shows that the deletion did not make one
    // step for each parameter.
    edit->getUndoManager().undo();
    EXPECT_EQ (describe (volumeA->getCurve()), "1:0.1");
    EXPECT_EQ (describe (volumeB->getCurve()), "2:0.2");
}

} // namespace fervaline_test
