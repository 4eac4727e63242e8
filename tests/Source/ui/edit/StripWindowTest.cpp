/*
 * Runs a real strip window over a small Edit and checks how view state, input and painting meet.
 * Most tests get the window from the fixture's open, then write the view state or send mouse
 * input, call update where the window has to follow, and read back bounds, pixels or the view
 * state. Expected times rest on a view of 0 to 10 seconds. The MIDI warning is timed by a clock
 * the test supplies, while the plugin selector's delayed deletion is waited for in real time.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/edit/CurrentQuantiseLevelComp.h"
#include "ui/edit/StripWindowSidePanel.h"
#include "ui/edit/StripWindowUprightResizeComponent.h"
#include "ui/edit/EditDrawing.h"
#include "ui/edit/ZoomButton.h"
#include "ui/macros/BuiltInCommandTable.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <support/fervaline_TestSupport.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    // Tracks are named b0, b1 and so on, each 50 high: 20 of them make 1000, enough for the list
    // to scroll.
    juce::String manyTracks (int n)
    {
        juce::String s ("<EDIT>");

        for (int i = 0; i < n; ++i)
            s << EditWindowTest::track ("b" + juce::String (i), {}, "height=\"50\"");

        return s + "</EDIT>";
    }
}

//==============================================================================
TEST_F (EditWindowTest, MarkerLinesShowOnlyInsideTheTimeBar)
{
    auto& w = open (threeTracks());
    auto& bar = w.getTimeBar();
    ASSERT_GT (bar.getWidth(), 100);
    // The view spans 0 to 10 s, so 10 s falls one pixel past the bar's last column. Hence the
    // start counts as visible and the end does not.
    const auto secondsAtRightEdge = 10.0;   // x == width exactly

    struct Case { const char* name; double time; bool shown; };

    const Case cases[] = {
        { "at the visible start",       0.0,                        true },
        { "inside",                     5.0,                        true },
        { "just before the right edge", secondsAtRightEdge - 0.001, true },
        { "at the time bar's width",    secondsAtRightEdge,         false },
        { "before the visible start",   -0.5,                       false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        view().cursorPosition = c.time;
        update();
        EXPECT_EQ (w.getCursor().isVisible(), c.shown);

        if (c.shown)
        {
            auto x = bar.getX() + (float) (c.time * bar.getWidth() / 10.0);
            // The component starts 2 pixels left of the time's own x. With a bar of 800 pixels at
            // x 100, 5 s lies at 500 and the component at 498.
            EXPECT_EQ (w.getCursor().getX(), juce::roundToInt (x) - 2);
            EXPECT_EQ (w.getCursor().getY(), bar.getY() + CursorComponent::gapBelowTop);
            EXPECT_EQ (w.getCursor().getBottom(), stack().getBottom());
        }
    }

    // The window keeps the view state's time per pixel up to date.
    EXPECT_DOUBLE_EQ (view().getSecondsPerPixel(), 10.0 / stack().getWidth());
}

TEST_F (EditWindowTest, TheWheelZoomsScrollsOrMovesTheTracksByWhereAndWhatIsHeld)
{
    auto& w = open (manyTracks (20));
    auto& bar = w.getTimeBar();
    const juce::Point<float> overLanes ((float) bar.getX() + bar.getWidth() * 0.5f, 200.0f);
    const juce::Point<float> overHeaders ((float) bar.getX() - 20.0f, 200.0f);
    const double t = 5.0;   // the time under overLanes

    struct Case
    {
        const char* name;
        juce::Point<float> where;
        float dx, dy;
        juce::ModifierKeys mods;
        bool canScrollOverClips;
        double left, right;     // expected view
        bool tracksMoved;
    };

    // Scales an edge's distance from t by f: for 0.93, 0 goes to 0.35 and 10 to 9.65, while t
    // itself stays under the pointer.
    auto zoomed = [t] (double f, double edge) { return (edge - t) * f + t; };

    // A wheel move of 0.1 changes the factor by 0.07, so 2.0 is far past either limit; a factor of
    // 0.2 leaves 4 to 6 s. Scrolling shifts the 10 s view by 0.15 s for a move of 0.1 and keeps
    // its width. Rows that move the tracks leave time alone.
    const Case cases[] = {
        { "over the lanes: zooms in about the pointer",   overLanes,   0.0f,  0.1f, {}, false, zoomed (0.93, 0), zoomed (0.93, 10), false },
        { "zooming out",                                  overLanes,   0.0f, -0.1f, {}, false, zoomed (1.07, 0), zoomed (1.07, 10), false },
        { "the factor stops at 0.2",                      overLanes,   0.0f,  2.0f, {}, false, zoomed (0.2, 0),  zoomed (0.2, 10),  false },
        // 1.9 would start at -4.5 s: the view keeps its width and its start at -1 s.
        { "the factor stops at 1.9",                      overLanes,   0.0f, -2.0f, {}, false, -1.0, -1.0 + 19.0, false },
        { "with shift: scrolls time",                     overLanes,   0.0f,  0.1f, juce::ModifierKeys::shiftModifier, false, -0.15, 9.85, false },
        { "horizontal wheel scrolls time",                overLanes,   0.2f,  0.0f, {}, false, -0.3, 9.7, false },
        { "over the headers: scrolls the tracks",         overHeaders, 0.0f, -1.0f, {}, false, 0.0, 10.0, true },
        { "over the headers with shift too",              overHeaders, 0.0f, -1.0f, juce::ModifierKeys::shiftModifier, false, 0.0, 10.0, true },
        { "scrolling over clips: shift moves tracks",     overLanes,   0.0f, -1.0f, juce::ModifierKeys::shiftModifier, true, 0.0, 10.0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The wheel writes its result back into the view, and the expected edges are worked out
        // from 0 and 10, so each case has to start there.
        view().viewLeft = 0.0;
        view().viewRight = 10.0;
        view().trackTop = 0.0;
        update();
        GlobalFunctions::setUserSetting (SettingKeys::canScrollOverClips, c.canScrollOverClips);

        fervaline_test::MouseDriver mouse (w, &services);
        mouse.wheel (c.where, c.dx, c.dy, c.mods);

        // The factors are single floats.
        EXPECT_NEAR (view().viewLeft.get(), c.left, 1.0e-5);
        EXPECT_NEAR (view().viewRight.get(), c.right, 1.0e-5);
        EXPECT_EQ (view().trackTop.get() != 0.0, c.tracksMoved);
    }

    // A zoom shows the snap resolution for a moment.
    EXPECT_TRUE (w.getSnapResolutionBox().isVisible());
}

TEST_F (EditWindowTest, CtrlWheelScalesTheTrackHeights)
{
    auto& w = open (manyTracks (4));
    auto tracks = collectAllTracks (*edit);
    auto heights = [&tracks]
    {
        juce::Array<double> h;

        for (auto* t : tracks)
            if (! t->isPinnedTrack())
                h.add (t->getHeight());

        return h;
    };

    // The list's bottom is moved to 1.7 x the last track's top, so every unpinned track is
    // scaled by one ratio: (1.7 lastTop - base) / (bottom - base), base the first unpinned top.
    auto tops = view().getTrackTopPositions();
    const int last = tracks.size() - 1;
    int firstUnpinned = 0;

    // Stops only because the Edit has at least one unpinned track; without one the index would run
    // off the end.
    while (tracks[firstUnpinned]->isPinnedTrack())
        ++firstUnpinned;

    const double base = juce::jmax (0.0, tops[firstUnpinned]);
    // trackPositionToY of the track count gives the bottom of the list. For example, with base 0
    // and four tracks of 50 without gaps, the last top is 150 and the bottom 200, so the ratio is
    // 255 / 200 = 1.275 and 50 becomes 63.75.
    const double ratio = (1.7 * tops[last] - base) / (view().trackPositionToY (tracks.size()) - base);
    // At a ratio of 1 the heights would match even if the wheel did nothing.
    ASSERT_GT (ratio, 1.0);

    auto before = heights();
    fervaline_test::MouseDriver mouse (w, &services);

    // Control: without ctrl the same wheel leaves the heights alone.
    mouse.wheel ({ 500.0f, 100.0f }, 0.0f, 1.0f, {});
    EXPECT_EQ (heights(), before);
    // The plain wheel acts on time, so the view goes back to 0 to 10 before the ctrl case, which
    // must leave it there.
    view().viewLeft = 0.0;
    view().viewRight = 10.0;
    update();

    mouse.wheel ({ 500.0f, 100.0f }, 0.0f, 1.0f, juce::ModifierKeys::ctrlModifier);
    auto after = heights();
    ASSERT_EQ (after.size(), before.size());

    for (int i = 0; i < after.size(); ++i)
        EXPECT_NEAR (after[i], before[i] * ratio, 0.01) << "track " << i;

    EXPECT_DOUBLE_EQ (view().viewRight.get(), 10.0);   // time untouched
}

TEST_F (EditWindowTest, APinchZoomsTimeUnlessCtrlIsHeld)
{
    auto& w = open (threeTracks());
    auto& bar = w.getTimeBar();
    fervaline_test::MouseDriver mouse (w, &services);
    // The event supplies the position, the middle of the bar and so 5 s; mouseMagnify is called
    // directly with it. Each edge then moves half way towards 5: 0 to 2.5 and 10 to 7.5.
    auto e = mouse.makeEvent ({ (float) bar.getX() + bar.getWidth() * 0.5f, 200.0f });
    w.mouseMagnify (e, 1.5f);   // f = 0.5 about 5 s
    EXPECT_NEAR (view().viewLeft.get(), 2.5, 1.0e-9);
    EXPECT_NEAR (view().viewRight.get(), 7.5, 1.0e-9);
}

//==============================================================================
TEST_F (EditWindowTest, ProportionSettersStoreTheViewsFormsAndBadCountsGiveOnePanel)
{
    // Built by hand and not through open, because the panel count of 0 has to be in the XML. The
    // selection is made before the window, which is constructed with it.
    openEditFromXml ("<EDIT><VIEWSTATE sidePanelsCount=\"0\"/>" + track ("a") + "</EDIT>");
    selection = std::make_unique<SelectionManager>();
    window = std::make_unique<StripWindow> (view(), edit->getTransport(), *selection);
    window->setBounds (0, 0, 1000, 600);
    EXPECT_EQ (window->getSidePanels().size(), 1);

    // The view stores a place within the allowed range, not a share of the window: 0.40 is the
    // widest and is stored as 1.0. The getter turns it back.
    window->setSidePanelsProportion (0.40f);
    EXPECT_FLOAT_EQ (view().sidePanelsWidth.get(), 1.0f);
    EXPECT_FLOAT_EQ (window->getSidePanelsProportion(), 0.40f);

    window->setFilterAreaProportion (0.6f);
    // The filter area's range starts at 0.4 and is 0.55 long, so 0.6 is stored as (0.6 - 0.4) /
    // 0.55, about 0.364.
    EXPECT_NEAR (view().filterAreaWidth.get(), 0.2f / 0.55f, 1.0e-6);
    EXPECT_FLOAT_EQ (window->getFilterAreaProportion(), 0.6f);
    update();
    EXPECT_EQ (stack().getClipAreaRight(), juce::roundToInt (stack().getWidth() * 0.6));
    EXPECT_EQ (window->getFilterAreaResizer().getX(), stack().getX() + stack().getClipAreaRight());

    // An unknown arrangement has no side-panel area: the track stack starts at the left edge.
    GlobalFunctions::setUserSetting (SettingKeys::sidePanelPosition, 5);
    window->resized();
    EXPECT_EQ (window->getSidePanelContainer().getWidth(), 0);
    EXPECT_EQ (stack().getX(), 0);
}

TEST_F (EditWindowTest, TheHiddenPluginSelectorWaitsForTheDragToEnd)
{
    auto& w = open (threeTracks());
    bool dragging = true;
    w.isDragInProgress = [&dragging] { return dragging; };

    w.showPluginSelector (true);
    ASSERT_NE (w.getPluginSelector(), nullptr);
    EXPECT_EQ (w.getPluginSelector()->getX(), stack().getX());
    EXPECT_EQ (w.getPluginSelector()->getHeight(), w.getHeight());

    w.showPluginSelector (false);
    // Hiding and deleting are two steps: the selector is invisible at once but must exist while a
    // drag is reported.
    ASSERT_NE (w.getPluginSelector(), nullptr);
    EXPECT_FALSE (w.getPluginSelector()->isVisible());

    // The deleter checks again every 200 ms: time is what is tested here.
    fervaline_test::pumpFor (450);
    // The 450 ms above leave room for two checks, at 200 and 400, and both must find the drag
    // still running.
    EXPECT_NE (w.getPluginSelector(), nullptr);

    dragging = false;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&w] { return w.getPluginSelector() == nullptr; }));

    // Shown again after it went: a new one.
    w.showPluginSelector (true);
    EXPECT_NE (w.getPluginSelector(), nullptr);
}

//==============================================================================
TEST_F (EditWindowTest, LostMidiWarnsOnceInTenQuietSecondsWithTheReasonForIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("a display for a showing window");

    auto& w = open (threeTracks());
    // A component counts as showing only when it is visible and on the desktop, which is why this
    // test needs a display.
    w.addToDesktop (0);
    w.setVisible (true);
    ASSERT_TRUE (w.isShowing());

    juce::int64 now = 1000000;
    w.setClock ([&now] { return now; });
    // The Edit's first tracks are pinned ones; the report is about the first audio track.
    Track* track = edit->getTracksOfType<AudioTrack>().getFirst();
    ASSERT_NE (track, nullptr);

    // Shown items pile up over the test, so the count is compared before and after a report.
    auto bubbles = [this]
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            if (item.kind.containsIgnoreCase ("bubble") && item.text.contains ("MIDI events in this track"))
                ++n;

        return n;
    };

    struct Case { juce::int64 atSeconds; bool shown; };

    // The report at 20 comes 11 s after the muted one at 9 and 20 s after the one shown at 0, so
    // it shows whichever of them the quiet time runs from. The one at 21 follows a shown one by 1
    // s and is muted.
    for (auto c : { Case { 0, true }, Case { 9, false }, Case { 20, true }, Case { 21, false }, Case { 40, true } })
    {
        SCOPED_TRACE (c.atSeconds);
        now = 1000000 + c.atSeconds * 1000;
        auto before = bubbles();
        w.warnOfWastedMidiMessages (nullptr, track);
        EXPECT_EQ (bubbles() - before, c.shown ? 1 : 0);
    }

    // Only an audio track's report is taken: a pinned track's shows nothing, even after quiet.
    auto* pinned = collectAllTracks (*edit).getFirst();
    ASSERT_EQ (dynamic_cast<AudioTrack*> (pinned), nullptr);
    // Twenty seconds more, so that the quiet time cannot be what keeps the bubble away.
    now += 20000;
    auto beforePinned = bubbles();
    w.warnOfWastedMidiMessages (nullptr, pinned);
    EXPECT_EQ (bubbles(), beforePinned);

    // The reason depends on whether the engine runs while stopped.
    edit->endToEnd = false;
    EXPECT_TRUE (w.getMidiLossWarningText (false, track).contains ("'Run audio engine when stopped' is disabled"));
    edit->endToEnd = true;
    EXPECT_TRUE (w.getMidiLossWarningText (false, track).contains ("doesn't output to a MIDI device"));

    // Switched off, nothing shows and the quiet time is left alone.
    GlobalFunctions::setUserSetting (SettingKeys::showMidiLossWarning, false);
    // Again well past the quiet time, which leaves the setting as the reason for silence.
    now += 60000;
    auto before = bubbles();
    w.warnOfWastedMidiMessages (nullptr, track);
    EXPECT_EQ (bubbles(), before);
    w.removeFromDesktop();
}

TEST_F (EditWindowTest, ReportsForATrackOrDeviceTheWindowDoesNotShowShowNothing)
{
    auto& w = open (threeTracks());
    Track* track = edit->getTracksOfType<AudioTrack>().getFirst();

    // Not showing: nothing, but the report still starts the quiet time.
    w.setClock ([] { return (juce::int64) 500000; });
    w.warnOfWastedMidiMessages (nullptr, track);
    // The last warning time is static, so it is shared between windows and outlives this one. It
    // takes the clock's value even though no bubble appeared.
    EXPECT_EQ (StripWindow::lastMidiLossWarningTime, 500000);
    w.warnOfWastedMidiMessages (nullptr, nullptr);
    EXPECT_TRUE (services.getShownItems().empty());
}

//==============================================================================
TEST_F (EditWindowTest, ThePlayCursorIsPaintedAtItsTimeAndOnlyOverTheLanes)
{
    auto& w = open (threeTracks());
    view().cursorPosition = 4.0;
    update();

    auto image = fervaline_test::paintToImage (w);
    auto& bar = w.getTimeBar();
    // The component begins 2 pixels left of its time, so this is the column of the line itself.
    auto x = w.getCursor().getX() + 2;
    auto cursorColour = EditDrawing::getCursorColour();

    // Alpha is set to 1 on both sides so that only red, green and blue are compared.
    EXPECT_EQ (image.getPixelAt (x, stack().getY() + 60).withAlpha (1.0f), cursorColour.withAlpha (1.0f));

    // Control: ten pixels beside it, and over the time bar's upper part, no cursor colour.
    EXPECT_NE (image.getPixelAt (x + 10, stack().getY() + 60).withAlpha (1.0f), cursorColour.withAlpha (1.0f));
    EXPECT_NE (image.getPixelAt (x, bar.getY() + 10).withAlpha (1.0f), cursorColour.withAlpha (1.0f));

    // Moved: the colour follows.
    view().cursorPosition = 6.0;
    update();
    auto moved = fervaline_test::paintToImage (w);
    // Two seconds are a fifth of the view, so the old column is well clear of the new line.
    EXPECT_NE (moved.getPixelAt (x, stack().getY() + 60).withAlpha (1.0f), cursorColour.withAlpha (1.0f));
    EXPECT_EQ (moved.getPixelAt (w.getCursor().getX() + 2, stack().getY() + 60).withAlpha (1.0f), cursorColour.withAlpha (1.0f));
}

// The zoom-to-fit button in the corner runs the command the table describes as fitting both
// ways (so that it does what that command's key does), under its name, text and tooltip.
TEST_F (EditWindowTest, TheZoomToFitButtonRunsTheCommandThatFitsBothWays)
{
    auto& w = open (threeTracks());
    auto& button = dynamic_cast<ZoomComponent::ZoomButton&> (w.getZoomToFitButton());
    EXPECT_EQ (button.getName(), "F");
    EXPECT_EQ (button.getButtonText(), "Zoom to fit");
    EXPECT_EQ (button.getTooltip(), " %%Zoom to fit horizontally and vertically%%");

    juce::Array<juce::CommandID> run;
    // Takes the place of running the command: the click only records the id.
    button.invokeCommand = [&] (juce::CommandID id) { run.add (id); };
    fervaline_test::MouseDriver mouse (button, &services);
    mouse.click ({ 7.0f, 7.0f });
    ASSERT_EQ (run.size(), 1);
    // The id is looked up in the command table, so the test follows a renumbered command but fails
    // if the button runs one with another description.
    EXPECT_STREQ (BuiltInCommandTable::getCommandDescription (run[0]), "Zoom to fit horizontally and vertically");
}
