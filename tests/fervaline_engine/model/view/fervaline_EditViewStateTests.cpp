/*
 * Drives an Edit's view state (visible range, cursor, marks, snapping and the properties saved
 * with the Edit) through its setters and compares the outcome with worked numbers. The fixture
 * swaps in headless application services so that tests decide the mouse state, and it detaches the
 * control surfaces before the Edits go away. Many tests are tables whose rows run against one open
 * Edit, with the fields that matter written back before each row. Cursor notices to surfaces and
 * plug-ins arrive later through the message loop, so those tests pump it until the expected
 * entries appear, then compare the recorded log.
 */
#include "../../plugins/fervaline_PluginTestSupport.h"
#include "support/fervaline_RecordingControlSurface.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSetting.h"
#include "fervaline_engine/model/tempo/fervaline_TimeSigSetting.h"
#include "fervaline_engine/model/automation/fervaline_AutomationRecordManager.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fervaline_test
{

//==============================================================================
/** A plug-in that writes its "probe" name and each time it follows into a shared log. */
class CursorOfferProbeFilter  : public CountingFilter
{
public:
    using CountingFilter::CountingFilter;

    // Only records the offer and does not call the base version. An entry is the probe name, "@"
    // and the time, such as "track1@2", so one joined string shows who was offered what and in
    // which order.
    void updateParametersAtTime (double time) override
    {
        log().add (state["probe"].toString() + "@" + juce::String (time));
    }

    // One list shared by all probe instances, which is what makes the order between plug-ins
    // visible. Being static it outlives a single test, so SetUp empties it.
    static juce::StringArray& log()
    {
        static juce::StringArray entries;
        return entries;
    }
};

struct CursorOfferProbeType  : public fervaline_engine::FilterManager::BuiltInType
{
    // The name must match the type="cursorprobe" attribute in the Edit XML further down, or those
    // FILTER elements would not create probes.
    CursorOfferProbeType()  : BuiltInType ("cursorprobe") {}

    fervaline_engine::AudioFilter::Ptr create (const fervaline_engine::FilterCreationInfo& info) override
    {
        return new CursorOfferProbeFilter (info);
    }
};

/** An Edit with its view state, the headless mouse under the test's control, and the surfaces
    let go of afterwards. */
class EditViewStateTest  : public PluginTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first because the following lines use the plug-in manager it
        // prepares. The returned services pointer is kept so TearDown can put it back.
        PluginTest::SetUp();
        manager().addBuiltInType (std::make_unique<CursorOfferProbeType>());
        previousServices = fervaline_engine::ApplicationServices::setInstance (&services);
        CursorOfferProbeFilter::log().clear();
    }

    void TearDown() override
    {
        // Surfaces are detached before any Edit is destroyed, since the manager may still point at
        // the view state of one of them. The manager is not created just for this: a test that
        // never used it gets null here.
        if (auto* ecm = fervaline_engine::ExternalControllerManager::getInstanceWithoutCreating())
            ecm->setCurrentEdit (nullptr, nullptr);

        other.reset();
        PluginTest::TearDown();
        // Comes last, so the Edits are torn down while the headless services are still installed.
        // It must happen before the fixture dies, because the installed instance is a member of
        // it.
        fervaline_engine::ApplicationServices::setInstance (previousServices);
    }

    // Replaces the current Edit, so a reference returned by an earlier call dangles afterwards.
    // Tests that open an Edit per row must take the new reference each time.
    fervaline_engine::EditViewState& open (const juce::String& body = {})
    {
        edit = openEdit ("<EDIT>" + body + "</EDIT>");
        return edit->getViewState();
    }

    fervaline_engine::EditViewState& view() const     { return edit->getViewState(); }

    /** Puts the view back at 0..37 with the cursor at 0 (directly, as a file would). */
    void resetView()
    {
        view().viewLeft = 0.0;
        view().viewRight = 37.0;
        view().cursorPosition = 0.0;
    }

    // Gives the Edit a length of 100 s, from which the upper limit for marks is measured.
    static constexpr const char* hundredSecondClip = "<TRACK><CLIP type=\"wave\" start=\"0\" length=\"100\"/></TRACK>";

    fervaline_engine::HeadlessApplicationServices services;
    fervaline_engine::ApplicationServices* previousServices = nullptr;
    // A second Edit for the surfaces to follow. It is held by the fixture and not by the test
    // body, so that it lives until TearDown has detached the surfaces.
    std::unique_ptr<fervaline_engine::Edit> other;
};

using namespace fervaline_engine;

//==============================================================================
TEST_F (EditViewStateTest, ANewEditHasTheDefaultsAndAReopenedOneEveryPropertyAsLeft)
{
    auto& v = open();

    EXPECT_EQ (v.viewLeft.get(), 0.0);
    EXPECT_EQ (v.viewRight.get(), 37.0);
    EXPECT_EQ (v.cursorPosition.get(), 0.0);
    EXPECT_TRUE (v.snapToTimecode.get());
    EXPECT_TRUE (v.scrollWhenPlaying.get());
    EXPECT_FALSE (v.scrollSmoothly.get());
    EXPECT_TRUE (v.tempoTrackVisible.get());
    EXPECT_FLOAT_EQ (v.rackEditorHeight.get(), -0.4f);
    EXPECT_EQ (v.sidePanelsCount.get(), 1);

    v.cursorPosition = 12.5;
    v.viewLeft = 3.0;
    v.viewRight = 9.0;
    v.trackTop = -40.0;
    // The marks are deliberately the wrong way round: a mark-in after the mark-out must survive
    // saving without being sorted.
    v.markIn = 7.0;
    v.markOut = 2.0;
    v.filterAreaWidth = 0.5f;
    v.markerMode = 1;
    v.lastMarkerMode = 1;
    v.currentSidePanel = "Browser,Markers";
    v.sidePanelsShown = false;
    v.sidePanelsCount = 2;
    v.scrollSmoothly = true;
    v.snapToTimecode = false;
    v.loopPlayback = true;
    v.showTaggedTracks = true;
    v.minimalTransportBar = true;

    // These four are session state and not saved properties. They get non-default values here so
    // that finding the defaults after reopening proves they were not written to the file.
    v.insertPointTime = 4.0;
    v.insertPointTrack = ProjectItemID (1, 2);
    v.rememberedTrackHeights[ProjectItemID (1, 2)] = 120.0;
    v.setViewWidthInPixels (600);

    auto file = appDataFolder.getChildFile ("reopened.fervalineedit");
    ASSERT_TRUE (edit->writeToFile (file));
    // Destroys the view state that v refers to, so everything after this line goes through r.
    edit.reset();

    edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);
    auto& r = view();

    EXPECT_EQ (r.cursorPosition.get(), 12.5);
    EXPECT_EQ (r.viewLeft.get(), 3.0);
    EXPECT_EQ (r.viewRight.get(), 9.0);
    EXPECT_EQ (r.trackTop.get(), -40.0);
    EXPECT_EQ (r.markIn.get(), 7.0);
    EXPECT_EQ (r.markOut.get(), 2.0);
    EXPECT_FLOAT_EQ (r.filterAreaWidth.get(), 0.5f);
    EXPECT_EQ (r.markerMode.get(), 1);
    EXPECT_EQ (r.lastMarkerMode.get(), 1);
    EXPECT_EQ (r.currentSidePanel.get(), "Browser,Markers");
    EXPECT_FALSE (r.sidePanelsShown.get());
    EXPECT_EQ (r.sidePanelsCount.get(), 2);
    EXPECT_TRUE (r.scrollSmoothly.get());
    EXPECT_FALSE (r.snapToTimecode.get());
    EXPECT_TRUE (r.loopPlayback.get());
    EXPECT_TRUE (r.showTaggedTracks.get());
    EXPECT_TRUE (r.minimalTransportBar.get());

    // What only this session knew starts afresh.
    EXPECT_EQ (r.insertPointTime, 0.0);
    EXPECT_FALSE (r.insertPointTrack.isValid());
    EXPECT_TRUE (r.rememberedTrackHeights.empty());
    // Had the 600-pixel width been saved, the reopened 6-second range (3 to 9) would give 0.01
    // seconds per pixel instead.
    EXPECT_EQ (r.getSecondsPerPixel(), 0.05);

    // Looking at an Edit is no change to it.
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    // A real change from 3.0, so the two checks below show that writing a view property neither
    // marks the Edit as changed nor adds an undo step.
    r.viewLeft = 1.0;
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

// A value out of range becomes 0 and is not pulled to the nearest limit: -99999 is kept, while
// -100000 gives 0. Positive numbers and text that reads as NaN also end at 0.
TEST_F (EditViewStateTest, TrackTopFromAFileStaysWithinItsRange)
{
    struct Case { const char* text; double expected; };

    const Case cases[] =
    {
        { "-50",       -50.0 },
        { "-99999",    -99999.0 },
        { "-100000",   0.0 },
        { "1e9",       0.0 },
        { "-1e9",      0.0 },
        { "12",        0.0 },
        { "nan",       0.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto& v = open (juce::String ("<VIEWSTATE tracktop=\"") + c.text + "\"/>");
        EXPECT_EQ (v.trackTop.get(), c.expected);
        // Correcting the value on loading must not make a freshly opened Edit look edited.
        EXPECT_FALSE (edit->hasChangedSinceSaved());
    }
}

//==============================================================================
TEST_F (EditViewStateTest, TheVisibleRangeIsClampedAndTooNarrowOrUnreadableRangesAreIgnored)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case { const char* name; double start, end; bool limitToMinusOne; double left, right; };

    // Where a limit applies, the range is shifted and keeps its width if it fits: -5 to 10 is 15 s
    // wide and becomes -1 to 14, and 172800 to 173800 becomes 171800 to 172800. Rows expecting 0
    // to 37 are the ones where the request is refused and the range from resetView stays.
    const Case cases[] =
    {
        { "ordinary",                       2.0,      8.0,      true,  2.0,      8.0 },
        { "start before -1 keeps the width", -5.0,    10.0,     true,  -1.0,     14.0 },
        { "no limit when switched off",     -5.0,     10.0,     false, -5.0,     10.0 },
        { "end past 48 hours",              172800.0, 173800.0, true,  171800.0, 172800.0 },
        { "wider than 48 hours",            -1.0,     200000.0, true,  -1.0,     172800.0 },
        { "start within a sample of 0",     0.00001,  10.0,     true,  0.0,      10.0 },
        { "0.002 s wide",                   5.0,      5.002,    true,  0.0,      37.0 },
        { "reversed",                       10.0,     5.0,      true,  0.0,      37.0 },
        { "NaN start",                      nan,      10.0,     true,  0.0,      37.0 },
        { "infinite end",                   0.0,      inf,      true,  0.0,      37.0 },
    };

    open();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetView();
        // Set for every row because resetView does not touch it; otherwise the row that switches
        // the limit off would affect the rows after it.
        view().limitStartToMinusOne = c.limitToMinusOne;
        view().setVisibleTimeRange (c.start, c.end, true);
        EXPECT_DOUBLE_EQ (view().viewLeft.get(), c.left);
        EXPECT_DOUBLE_EQ (view().viewRight.get(), c.right);
    }
}

TEST_F (EditViewStateTest, ScrollingAndZoomingMoveTheRangeAsAsked)
{
    struct Case
    {
        const char* name;
        std::function<void (EditViewState&)> action;
        double left, right;
    };

    // Making a time visible leaves a margin of 5 % of the width: 50 + 0.05 * 37 = 51.85 on the
    // right. Zooming by 0.5 around 10 halves the distance on both sides, giving 5 to 23.5. When
    // the cursor at 0 must be kept, that range slides left until 0 lies 2.5 % of 18.5 s, or 0.4625
    // s, inside it. NaN and negative factors leave the range alone.
    const Case cases[] =
    {
        { "scroll by 5",                 [] (EditViewState& v) { v.scrollTimeBy (5.0); },                   5.0,     42.0 },
        { "a time past the end",         [] (EditViewState& v) { v.ensureTimeVisible (50.0); },             14.85,   51.85 },
        { "a time already in view",      [] (EditViewState& v) { v.ensureTimeVisible (20.0); },             0.0,     37.0 },
        { "zoom in around 10",           [] (EditViewState& v) { v.zoomAroundTime (0.5f, 10.0, false); },   5.0,     23.5 },
        { "zoom in keeping the cursor",  [] (EditViewState& v) { v.zoomAroundTime (0.5f, 10.0, true); },    -0.4625, 18.0375 },
        { "a huge zoom out",             [] (EditViewState& v) { v.zoomAroundTime (1.0e30f, 10.0, false); }, -1.0,   172800.0 },
        { "a NaN zoom factor",           [] (EditViewState& v) { v.zoomAroundTime (std::nanf (""), 10.0, false); }, 0.0, 37.0 },
        { "a negative zoom factor",      [] (EditViewState& v) { v.zoomAroundTime (-2.0f, 10.0, false); },  0.0,     37.0 },
        { "the whole of an empty Edit",  [] (EditViewState& v) { v.zoomToShowWholeEdit(); },                -1.0,    3.0 },
    };

    open();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetView();
        c.action (view());
        EXPECT_NEAR (view().viewLeft.get(), c.left, 1.0e-9);
        EXPECT_NEAR (view().viewRight.get(), c.right, 1.0e-9);
    }
}

// The last argument of setVisibleTimeRange permits the cursor to move, and keepCursorOnScreen must
// be on as well. With either one missing the cursor may end up outside the range.
TEST_F (EditViewStateTest, MovingTheRangeDragsAStoppedCursorAlongWhenAsked)
{
    auto& v = open();
    v.keepCursorOnScreen = true;

    v.setVisibleTimeRange (10.0, 47.0, false);
    EXPECT_EQ (v.cursorPosition.get(), 0.0);

    v.setVisibleTimeRange (20.0, 57.0, true);
    // The cursor was left of the range, so it lands 2 % of the width inside the left edge: 20 +
    // 0.74 = 20.74.
    EXPECT_DOUBLE_EQ (v.cursorPosition.get(), 20.0 + 0.02 * 37.0);
    EXPECT_EQ (v.insertPointTime, 0.0);   // the cursor was moved directly

    v.setVisibleTimeRange (0.0, 10.0, true);
    // Now 20.74 lies right of 0 to 10, so the cursor lands 2 % inside the right edge, at 9.8. The
    // final check relies on that value staying put.
    EXPECT_DOUBLE_EQ (v.cursorPosition.get(), 10.0 - 0.02 * 10.0);

    v.keepCursorOnScreen = false;
    v.setVisibleTimeRange (50.0, 60.0, true);
    EXPECT_DOUBLE_EQ (v.cursorPosition.get(), 9.8);
}

//==============================================================================
TEST_F (EditViewStateTest, TheCursorStaysAtOrAfterZeroAndCarriesTheInsertPointUnlessLocked)
{
    auto& v = open();

    v.setCursorPosition (-3.0, false);
    EXPECT_EQ (v.cursorPosition.get(), 0.0);

    // Set beforehand because a cursor move that carries the insert point must also clear this
    // flag.
    v.insertAfterSelection = true;
    v.setCursorPosition (5.0, false);
    EXPECT_EQ (v.cursorPosition.get(), 5.0);
    EXPECT_EQ (v.insertPointTime, 5.0);
    EXPECT_FALSE (v.insertAfterSelection);

    // With the lock on, the cursor still moves but the insert point stays where the previous move
    // left it.
    v.insertPointLock = 1;
    v.setCursorPosition (6.0, false);
    EXPECT_EQ (v.cursorPosition.get(), 6.0);
    EXPECT_EQ (v.insertPointTime, 5.0);

    // Unlike a negative time, which becomes 0, a time that is not finite is ignored and the cursor
    // keeps its last position.
    for (auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        v.setCursorPosition (bad, true);
        EXPECT_EQ (v.cursorPosition.get(), 6.0);
    }
}

TEST_F (EditViewStateTest, TheViewFollowsTheCursorByPagesSmoothlyOrByItsMargins)
{
    struct Case
    {
        const char* name;
        bool follow, scrollWhenPlaying, smooth, mouseDown, loopInView;
        double left, right;
    };

    // All rows move the cursor to 36 in a 0 to 37 view. Paging shifts by 90 % of the width, 33.3
    // s. The margin rule only makes room for 5 % on the right: 36 + 1.85 = 37.85, so the left edge
    // is 0.85. Smooth scrolling would place the cursor 35 % in, with the left edge at 36 - 12.95 =
    // 23.05, and goes 30 % of the way there: 6.915.
    const Case cases[] =
    {
        { "paged",                                 true,  true,  false, false, false, 33.3,  70.3 },
        { "not following: margins only",           false, true,  false, false, false, 0.85,  37.85 },
        { "following switched off: nothing",       true,  false, false, false, false, 0.0,   37.0 },
        { "button held: margins only",             true,  true,  false, true,  false, 0.85,  37.85 },
        { "smooth: 30 % towards 35 % of the width", true, true,  true,  false, false, 6.915, 43.915 },
        { "smooth with the loop in view: nothing", true,  true,  true,  false, true,  0.0,   37.0 },
    };

    open (hundredSecondClip);
    ASSERT_EQ (edit->getLength(), 100.0);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetView();
        view().scrollWhenPlaying = c.scrollWhenPlaying;
        view().scrollSmoothly = c.smooth;
        // The marks written below are the same for every row and lie inside the view, so this
        // switch alone decides whether a loop is in view.
        view().loopPlayback = c.loopInView;
        view().markIn = 5.0;
        view().markOut = 20.0;
        services.setMouseButtonDown (c.mouseDown);

        view().setCursorPosition (36.0, c.follow);
        // The button has to be down during the cursor move only; releasing it here keeps it from
        // influencing the next row.
        services.setMouseButtonDown (false);

        EXPECT_EQ (view().cursorPosition.get(), 36.0);
        EXPECT_NEAR (view().viewLeft.get(), c.left, 1.0e-9);
        EXPECT_NEAR (view().viewRight.get(), c.right, 1.0e-9);
    }
}

//==============================================================================
TEST_F (EditViewStateTest, MarksStayWithinTheEditAndTheRegionSettersKeepTheOtherEnd)
{
    auto& v = open (hundredSecondClip);
    // The latest allowed mark is the Edit's length plus 129600 s, so 129700 here.
    auto latest = 100.0 + 129600.0;

    struct Case { const char* name; std::function<void()> action; double in, out; };

    // The marks start at 4 and 10. The region setters work on the earlier and later time,
    // whichever mark holds it: moving the start to 1 keeps the end at 10 but leaves mark-in 10 and
    // mark-out 1. Moving one end past the other collapses the region onto the new time, as with
    // end 2 giving 2 and 2.
    const Case cases[] =
    {
        { "mark in below 0",           [&] { v.setMarkIn (-5.0); },                   0.0,    10.0 },
        { "mark out far past the end", [&] { v.setMarkOut (1.0e12); },                4.0,    latest },
        { "both",                      [&] { v.setMarkInAndOut (3.0, 1.0); },         3.0,    1.0 },
        { "a NaN mark",                [&] { v.setMarkIn (std::nan ("")); },           4.0,    10.0 },
        { "region end after it",       [&] { v.setMarkedRegionEnd (30.0); },          4.0,    30.0 },
        { "region end before it",      [&] { v.setMarkedRegionEnd (2.0); },           2.0,    2.0 },
        { "region start before it",    [&] { v.setMarkedRegionStart (1.0); },         10.0,   1.0 },
        { "region start after it",     [&] { v.setMarkedRegionStart (20.0); },        20.0,   20.0 },
        { "region start below 0",      [&] { v.setMarkedRegionStart (-7.0); },        10.0,   0.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written directly, bypassing the setters under test, so each row begins from the same
        // marks.
        v.markIn = 4.0;
        v.markOut = 10.0;
        c.action();
        EXPECT_EQ (v.markIn.get(), c.in);
        EXPECT_EQ (v.markOut.get(), c.out);
    }
}

// Runs the same steps twice, first while the surfaces follow another Edit and then while they
// follow this one. The first pass shows that silence is expected, the second that the same calls
// do reach the surface.
TEST_F (EditViewStateTest, SwitchesAndCursorMovesTellTheSurfacesOnlyWhenTheyFollowThisEdit)
{
    auto& v = open();
    other = openEdit ("<EDIT/>");
    auto& ecm = *ExternalControllerManager::getInstance();
    ScopedRecordingSurface surface (ecm);

    // Every refresh request comes more than the throttle's 250 ms after the last.
    juce::uint32 fakeNow = 100000;
    // Each reading of the clock moves it on by 1000 ms, so no refresh is dropped as too soon. The
    // lambda refers to a local variable, which is why the clock is reset before the test ends.
    ecm.setClockForTesting ([&fakeNow] { return fakeNow += 1000; });

    // Gives the last character of the newest recorded call, "0" or "1" for a switch, or an empty
    // string if there was no such call.
    auto last = [&] (const char* operation) { return surface->callsTo (operation).joinIntoString (",").getLastCharacters (1); };

    for (bool followed : { false, true })
    {
        SCOPED_TRACE (followed ? "followed" : "another Edit followed");
        ecm.setCurrentEdit (followed ? &v : &other->getViewState(), nullptr);

        // Puts the surfaces in the opposite state to the one set below, so that the switches are
        // real changes for them. The log is cleared afterwards so these two calls are not counted.
        ecm.snapChanged (true);
        ecm.loopChanged (false);
        surface->clear();

        v.setSnapToTimecode (false);
        v.setLoopPlayback (true);
        // The value is already true by default, so neither call changes it, yet a followed Edit is
        // expected to produce two faderBankChanged calls.
        v.setScrollWhenPlaying (true);
        v.setScrollWhenPlaying (true);

        EXPECT_FALSE (v.snapToTimecode.get());
        EXPECT_TRUE (v.loopPlayback.get());
        EXPECT_EQ (last ("snapChanged"), followed ? "0" : "");
        EXPECT_EQ (last ("loopChanged"), followed ? "1" : "");
        EXPECT_EQ (surface->callsTo ("faderBankChanged").size(), followed ? 2 : 0);

        // A burst of moves makes one position notice.
        v.setCursorPosition (1.0, false);
        v.setCursorPosition (2.0, false);
        v.setCursorPosition (3.0, false);

        if (followed)
            EXPECT_TRUE (pumpUntil ([&] { return surface->callsTo ("timecodeChanged").size() > 0; }));
        else
            pumpFor (30);   // fixed: no notice may come

        EXPECT_EQ (surface->callsTo ("timecodeChanged").size(), followed ? 1 : 0);

        // Back to the starting values by direct assignment, so the second pass has something to
        // switch again.
        v.snapToTimecode = true;
        v.loopPlayback = false;
    }

    // Following another Edit's view follows that Edit.
    ecm.setCurrentEdit (&other->getViewState(), nullptr);
    EXPECT_EQ (ecm.getCurrentEdit(), other.get());
    ecm.setClockForTesting ({});
}

//==============================================================================
TEST_F (EditViewStateTest, TheSnapGridIsCachedUntilSomethingThatShapesItChanges)
{
    auto& v = open (hundredSecondClip);
    v.setViewWidthInPixels (740);

    struct Case { const char* name; std::function<void()> change; bool clears; };

    // The rows build on each other and nothing is reset between them. "The same width again"
    // depends on the row before it having set 300, and the rows that clear the cache must each
    // write a value different from the current one.
    const Case cases[] =
    {
        { "a tempo",                  [&] { edit->getTempoSequence().getTempo (0)->bpm = 90.0; },               true },
        { "a time signature",         [&] { edit->getTempoSequence().getTimeSig (0)->state.setProperty (IDs::numerator, 3, nullptr); }, true },
        { "the time format",          [&] { edit->timecodeFormat = "millisecs"; },                               true },
        { "the frame rate",           [&] { edit->fps = 30; },                                                   true },
        { "the view state",           [&] { v.viewLeft = 1.0; },                                                 true },
        { "a new width in pixels",    [&] { v.setViewWidthInPixels (300); },                                     true },
        { "the same width again",     [&] { v.setViewWidthInPixels (300); },                                     false },
        { "a track's name",           [&] { collectAudioTracks (*edit)[0]->setName ("Bass"); },                      false },
        { "a clip's start",           [&] { edit->state.getChildWithName (IDs::TRACK).getChildWithName (IDs::CLIP).setProperty (IDs::start, 3.0, nullptr); }, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Fills the cache. The assertion after it matters: without a cached grid, the rows that
        // expect clearing would pass without proving anything.
        v.getSnapGridForZoom();
        ASSERT_TRUE (v.hasCachedSnapGrid());
        c.change();
        EXPECT_EQ (v.hasCachedSnapGrid(), ! c.clears);
    }

    // The grid follows the Edit's time format.
    edit->fps = 25;
    edit->timecodeFormat = "frames";
    EXPECT_EQ (v.getSnapGridForZoom().format, TimeDisplayFormat::fps25);
    edit->timecodeFormat = "millisecs";
    EXPECT_EQ (v.getSnapGridForZoom().format, TimeDisplayFormat::millisecs);
    edit->timecodeFormat = "beats";
    EXPECT_EQ (v.getSnapGridForZoom().format, TimeDisplayFormat::barsBeats);
}

// The flag on the snapping calls inverts the switch: on and not inverted snaps, on and inverted
// returns the time untouched, and with snapping off the two swap.
TEST_F (EditViewStateTest, SnappingRoundsToTheGridOnlyWhileItIsOnOrInverted)
{
    auto& v = open();
    v.setViewWidthInPixels (740);
    const double t = 1.37;

    auto down = v.snapTimeDown (t, false);
    auto up = v.snapTimeUp (t);
    auto nearest = v.getSnappedTime (t, false);

    // The strict comparisons also establish that 1.37 is not itself on the grid; otherwise the
    // checks that follow would say little. The grid's step is left open on purpose.
    EXPECT_LT (down, t);
    EXPECT_GT (up, t);
    EXPECT_TRUE (nearest == down || nearest == up);
    // The chosen neighbour must be no further away than the other one; a tie is accepted either
    // way.
    EXPECT_LE (std::abs (nearest - t), std::abs ((nearest == down ? up : down) - t));
    // A time already on the grid must not be pushed on to the next line.
    EXPECT_EQ (v.snapTimeUp (up), up);
    EXPECT_EQ (v.getSnappedTime (t, true), t);

    v.setSnapToTimecode (false);
    EXPECT_EQ (v.getSnappedTime (t, false), t);
    EXPECT_EQ (v.snapTimeDown (t, false), t);
    EXPECT_EQ (v.snapTimeUp (t), t);
    EXPECT_EQ (v.getSnappedTime (t, true), nearest);
    EXPECT_EQ (v.snapTimeDown (t, true), down);
}

//==============================================================================
TEST_F (EditViewStateTest, TheCursorOffersItsTimeToActivePluginsInOrderOncePerTime)
{
    open ("<TRACK><FILTER type=\"cursorprobe\" probe=\"track1\"/>"
            "<CLIP type=\"wave\" start=\"0\" length=\"4\"><FILTER type=\"cursorprobe\" probe=\"clipA\"/></CLIP>"
            "<CLIP type=\"wave\" start=\"5\" length=\"4\"><FILTER type=\"cursorprobe\" probe=\"clipB\"/></CLIP>"
          "</TRACK>"
          "<TRACK><FILTER type=\"cursorprobe\" probe=\"track2\"/><FILTER type=\"cursorprobe\" probe=\"idle\"/></TRACK>"
          "<MASTERFILTERS><FILTER type=\"cursorprobe\" probe=\"master\"/></MASTERFILTERS>");

    // Plug-ins with an automated parameter take cursor offers; "idle" has none.
    juce::Array<AudioFilter*> automated;

    for (auto* f : edit->getAllFilters (true))
    {
        if (f->state["probe"].toString() == "idle")
            continue;

        // A curve with two points is what makes automation active for this plug-in. The list has
        // to reach track, clip and master plug-ins, since all five probes are expected in the log.
        auto& curve = f->createParameter ("probe", "Probe", { 0.0f, 1.0f })->getCurve();
        curve.addPoint (0.0, 0.0f, 0.0f);
        curve.addPoint (10.0, 1.0f, 0.0f);
        automated.add (f);
    }

    // The new curves take effect in each plug-in's deferred update, which also moves it to the
    // transport's position (0): it must be over before the offers below are logged, however
    // late a loaded machine runs it.
    ASSERT_TRUE (pumpUntil ([&] { return std::all_of (automated.begin(), automated.end(),
                                                      [] (auto* f) { return f->isAutomationActive(); }); }));

    // Loading moved every plug-in to the transport's position already.
    auto& log = CursorOfferProbeFilter::log();
    // The cursor update that loading started offers time 0 to the five once it runs (late on a
    // loaded machine); its end shows nothing.
    pumpUntil ([&] { return log.size() >= 5; });
    // Gives any straggling offers time to arrive, so that they are cleared now and not mistaken
    // for results of the next move.
    pumpFor (20);
    log.clear();
    auto& v = view();

    v.setCursorPosition (2.0, false);
    ASSERT_TRUE (pumpUntil ([&] { return log.size() >= 5; }));
    pumpFor (20);       // fixed: no more offers may come
    // Track plug-ins come first, then clips with the later one leading, then the master list.
    // clipB is offered time 2 although its clip only starts at 5, so offers do not depend on the
    // cursor being over the clip.
    EXPECT_EQ (log.joinIntoString (" "), "track1@2 track2@2 clipB@2 clipA@2 master@2");

    // The same time again, or automation reading off: nothing followed.
    log.clear();
    // The cursor is still at 2, which every automated plug-in has already taken. The move to 3
    // then tests the other condition, with reading switched off.
    v.updateParametersAtCursor();
    edit->getAutomationRecordManager().setReadingAutomation (false);
    v.setCursorPosition (3.0, false);
    pumpFor (30);       // fixed: nothing may follow
    EXPECT_TRUE (log.isEmpty());
    edit->getAutomationRecordManager().setReadingAutomation (true);

    // A plug-in its own update stamped less than 150 ms ago is skipped; later it takes the time.
    auto* master = edit->getMasterPluginList().getFilters()[0];
    // Stamps the master plug-in just before the move, so only the two track and two clip plug-ins
    // may answer; hence the wait for four entries and not five.
    master->markUpdated();
    EXPECT_TRUE (master->wasUpdatedRecently());
    v.setCursorPosition (4.0, false);
    EXPECT_TRUE (pumpUntil ([&] { return log.size() >= 4; }));
    EXPECT_EQ (log.joinIntoString (" "), "track1@4 track2@4 clipB@4 clipA@4");

    ASSERT_TRUE (pumpUntil ([&] { return ! master->wasUpdatedRecently(); }));
    log.clear();
    // Called directly, so the result is in the log at once without pumping. Only the master
    // answers: the time last taken is remembered per plug-in, and the other four already have 4.
    v.updateParametersAtCursor();
    EXPECT_EQ (log.joinIntoString (" "), "master@4");
}

} // namespace fervaline_test
