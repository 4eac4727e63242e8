/*
 * Drives a warp-marker editor with simulated mouse input over a short click file and checks the
 * marker list, the visible range and the painted pixels. The fixture opens one clip and takes its
 * WarpTimeManager; open() builds an editor on both, and inStrip() turns a warp time into a mouse
 * position using the editor's current zoom. Gestures go in through MouseDriver, and results are
 * read back from the manager, mostly through describe(). The manager, clip and editor refer to one
 * another, so the editor has to go before the manager, and both before the Edit.
 */
#include "trackitems/AudioStripTestFixture.h"
#include "ui/edit/WarpTimeComponent.h"
#include "ui/edit/WarpTimePreviewComponent.h"
#include "ui/edit/TimeBar.h"
#include "ui/ColourVariables.h"
#include "../PixelProbe.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using namespace fervaline_test;

//==============================================================================
// A clip over a sox-made click file of 2 s (four clicks 0.5 s apart), edited by a clip-based
// warp editor 400 pixels wide: 200 pixels a second while it shows the whole source.
class WarpTimeComponentTest  : public AudioStripTest
{
protected:
    void SetUp() override
    {
        AudioStripTest::SetUp();
        auto clicks = makeWave ("clicks", { "synth", "0.01", "sine", "1000", "pad", "0", "0.49", "repeat", "3" }, 1);
        openRows (row ("t", waveClip ("c", clicks, 0.0, 2.0)));
        clip = dynamic_cast<AudioClipBase*> (clipNamed ("c"));
        ASSERT_NE (clip, nullptr);
        wtm = clip->getWarpTimeManager();
        ASSERT_NE (wtm, nullptr);
        ASSERT_NEAR (wtm->getSourceLength(), 2.0, 0.01);
        // Clears the transients, since a click near one inserts the marker at the transient and
        // not under the mouse. Tests that want this set their own times.
        wtm->setTransientTimes ({});
    }

    void TearDown() override
    {
        // The editor was built on *wtm and *clip, so it goes first, then the manager, and only
        // then whatever the base fixture holds.
        editor = nullptr;
        wtm = nullptr;
        AudioStripTest::TearDown();
    }

    // The new editor is built before the assignment deletes the old one. A test that needs a real
    // close and reopen must set editor to nullptr first.
    WarpTimeComponent& open()
    {
        editor = std::make_unique<WarpTimeComponent> (*wtm, new ClipBasedWarpTimeComponentContext (*clip), clip->getLoopInfo());
        editor->setSize (400, 120);
        return *editor;
    }

    /** In the lower half of the marker strip, at a warp time shifted by some pixels. */
    juce::Point<float> inStrip (double t, float dx = 0.0f) const
    {
        // dx is added after the conversion, so it stays a pixel distance at any zoom.
        return { editor->timeToX (t) + dx, 20.0f };
    }

    // Lists each marker as source:warp to three decimals, the two end markers included, so one
    // string comparison checks count, order and both times.
    juce::String describe() const
    {
        juce::StringArray s;

        for (auto& m : wtm->getMarkers())
            s.add (juce::String (m.sourceTime, 3) + ":" + juce::String (m.warpTime, 3));

        return s.joinIntoString (" ");
    }

    // Not owned: it is found in the open rows and must not be used once other rows are opened.
    AudioClipBase* clip = nullptr;
    WarpTimeManager::Ptr wtm;
    std::unique_ptr<WarpTimeComponent> editor;
};

// The cases share one editor and one marker list, so they build on each other. The 6 px case comes
// last because its marker stays: 6 / 200 = 0.03 s, giving 1.030.
TEST_F (WarpTimeComponentTest, ClicksGrabWithinFivePixelsInsertFromSixAndHoldRebuildsUntilTheRelease)
{
    auto& e = open();
    wtm->insertMarker (1, { 1.0, 1.0 });
    ASSERT_EQ (describe(), "0.000:0.000 1.000:1.000 2.000:2.000");
    ASSERT_NE (e.getTimeBar(), nullptr);
    EXPECT_TRUE (e.getTimeBar()->isVisible());
    e.setVisible (true);
    EXPECT_EQ (e.getComponentAt (inStrip (1.0).toInt()), &e) << "the time bar over the strip lets clicks through";
    MouseDriver mouse (e, &services);

    struct Case { const char* what; double t; float dx; const char* expected; };
    const Case cases[] =
    {
        { "5 px right of the marker grabs it", 1.0, 5.0f, "0.000:0.000 1.000:1.000 2.000:2.000" },
        { "5 px left of it too", 1.0, -5.0f, "0.000:0.000 1.000:1.000 2.000:2.000" },
        { "6 px right inserts a marker there", 1.0, 6.0f, "0.000:0.000 1.000:1.000 1.030:1.030 2.000:2.000" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        mouse.down (inStrip (c.t, c.dx));
        // The hold must begin with the press itself, before any drag, and end with the release.
        EXPECT_TRUE (e.isHoldingRebuilds());
        EXPECT_EQ (edit->getTransport().getNumRebuildHolds(), 1) << "one hold for the press";
        mouse.up (inStrip (c.t, c.dx));
        EXPECT_FALSE (e.isHoldingRebuilds());
        EXPECT_EQ (describe(), c.expected);
    }

    // Before the first marker: the new one goes in at index 0.
    e.getViewState().setVisibleTimeRange (-0.5, 2.0, false);
    e.refresh();
    // The view now spans 2.5 s in 400 pixels, or 160 a second, so this click lands at x = 40. One
    // pixel is 6.25 ms, within the 0.01 tolerance below.
    mouse.click (inStrip (-0.25));
    ASSERT_EQ (wtm->getMarkers().size(), 5);
    EXPECT_NEAR (wtm->getMarkers().getFirst().warpTime, -0.25, 0.01);

    // Shift-click removes an inner marker and resets an end one to its source time.
    mouse.click (inStrip (1.03), juce::ModifierKeys::shiftModifier);
    // At 160 pixels a second the markers at 1.0 and 1.03 are only 4.8 px apart, so both are within
    // grabbing distance; the check is on the count, not on which one went.
    EXPECT_EQ (wtm->getMarkers().size(), 4);
    mouse.click (inStrip (wtm->getMarkers().getFirst().warpTime), juce::ModifierKeys::shiftModifier);
    // The marker inserted at -0.25 is now the first, so it counts as an end marker: it is reset
    // and the count stays at 4.
    ASSERT_EQ (wtm->getMarkers().size(), 4);
    EXPECT_NEAR (wtm->getMarkers().getFirst().warpTime, wtm->getMarkers().getFirst().sourceTime, 1.0e-9);
}

TEST_F (WarpTimeComponentTest, DragsSnapByTheViewsFlagUnlessCtrlAndTransientsCatchClicks)
{
    auto& e = open();
    wtm->insertMarker (1, { 1.0, 1.0 });
    MouseDriver mouse (e, &services);

    struct Case { bool snapOn, ctrl, snaps; };
    // A drag snaps in just one of the four combinations. Ctrl turns snapping off but does not turn
    // it on when the flag is off.
    const Case cases[] = { { true, false, true }, { true, true, false }, { false, false, false }, { false, true, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("snap ") + (c.snapOn ? "on" : "off") + (c.ctrl ? ", Ctrl" : ""));
        // Each case leaves the marker elsewhere, so it is put back where the next press expects to
        // grab it.
        wtm->moveMarker (1.0, 1);
        e.getViewState().setSnapToTimecode (c.snapOn);
        // 13 px at 200 pixels a second is 0.065 s, so the unsnapped target is 1.065.
        const double target = 1.0 + 13.0 / 200.0;
        // The second argument is the reverse of the flag, because the snapped time is needed for
        // comparison even in the cases with snapping off. The 0.002 gap is twice the final
        // tolerance, so no result can pass as both snapped and unsnapped.
        const double snapped = e.getViewState().getSnappedTime (target, ! c.snapOn);
        ASSERT_GT (std::abs (snapped - target), 0.002) << "the grid must lie off the target";

        mouse.down (inStrip (1.0), c.ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys());
        mouse.drag (inStrip (1.0, 7.0f));
        // Both offsets are measured from the marker's start, so the last position alone decides:
        // 13 px, not 7 + 13.
        mouse.drag (inStrip (1.0, 13.0f));
        mouse.up (inStrip (1.0, 13.0f));
        EXPECT_NEAR (wtm->getMarkers()[1].warpTime, c.snaps ? snapped : target, 1.0e-3);
    }

    // Dragged past the view's end, the marker pulls the view along, its length kept.
    e.getViewState().setSnapToTimecode (false);
    e.getViewState().setVisibleTimeRange (0.0, 1.5, false);
    e.refresh();
    wtm->moveMarker (1.0, 1);
    mouse.down (inStrip (1.0));
    // 1.5 s in 400 pixels puts 1.0 at about x = 267; 160 px more is about 427, past the right edge
    // and near 1.6 s.
    mouse.drag (inStrip (1.0, 160.0f));
    // Read before the release: the view has moved, so inStrip() with the same arguments now gives
    // a different x.
    const double dragged = wtm->getMarkers()[1].warpTime;
    mouse.up (inStrip (1.0, 160.0f));
    ASSERT_GT (dragged, 1.5);
    EXPECT_NEAR (e.getVisibleRange().getEnd(), dragged, 1.0e-6);
    EXPECT_NEAR (e.getVisibleRange().getLength(), 1.5, 1.0e-6);

    // A transient at 0.5 s catches a click 3 px off; with Ctrl the marker goes where the mouse is.
    e.getViewState().setVisibleTimeRange (0.0, 2.0, false);
    e.refresh();
    wtm->removeAllMarkers();
    wtm->setTransientTimes ({ 0.5 });
    mouse.move (inStrip (0.5, 3.0f));
    EXPECT_EQ (e.getHoveredTransient(), 0);
    mouse.click (inStrip (0.5, 3.0f));
    EXPECT_EQ (describe(), "0.000:0.000 0.500:0.500 2.000:2.000");

    // Without this the marker left at 0.5 would be grabbed, being only 3 px away, and nothing
    // would be inserted. The Ctrl-click then gives 0.5 + 3 / 200 = 0.515.
    wtm->removeAllMarkers();
    mouse.move (inStrip (0.5, 3.0f));
    mouse.click (inStrip (0.5, 3.0f), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (describe(), "0.000:0.000 0.515:0.515 2.000:2.000");
}

TEST_F (WarpTimeComponentTest, TheMenuRemovesMarkersAndTheViewZoomsScrollsAndIsRemembered)
{
    auto& e = open();
    // Source and warp times differ on purpose: the clicks below aim at 1.4 and 0.7, which shows
    // that markers are found by warp time.
    wtm->insertMarker (1, { 0.5, 0.7 });
    wtm->insertMarker (2, { 1.5, 1.4 });
    MouseDriver mouse (e, &services);

    // The answer is queued before the right-click that opens the menu; 1 picks the first item and,
    // further down, 2 the second.
    services.addAnswer (1);
    mouse.move (inStrip (1.4));
    mouse.click (inStrip (1.4), juce::ModifierKeys::rightButtonModifier);
    const auto items = services.getLastMenu().getItems();
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "Remove marker");
    EXPECT_EQ (items[1].text, "Remove all markers");
    EXPECT_EQ (describe(), "0.000:0.000 0.500:0.700 2.000:2.000") << "Remove marker";

    services.addAnswer (2);
    mouse.move (inStrip (0.7));
    mouse.click (inStrip (0.7), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (describe(), "0.000:0.000 2.000:2.000") << "Remove all markers";
    EXPECT_NEAR (wtm->getWarpEndMarkerTime(), 2.0, 0.01);

    // Well inside the content, a wheel step zooms about the mouse; a sideways one scrolls by L/4.
    e.getViewState().setVisibleTimeRange (0.5, 1.5, false);
    e.refresh();
    // 1 s across 400 pixels puts x = 100 at 0.75 s, the time that must stay under the mouse while
    // the range shrinks.
    const double underMouse = e.xToTime (100.0f);
    mouse.wheel ({ 100.0f, 60.0f }, 0.0f, 0.5f);
    EXPECT_NEAR (e.xToTime (100.0f), underMouse, 1.0e-6);
    EXPECT_LT (e.getVisibleRange().getLength(), 1.0);

    e.getViewState().setVisibleTimeRange (0.5, 1.5, false);
    e.refresh();
    mouse.wheel ({ 100.0f, 60.0f }, 1.0f, 0.0f);
    // The range is 1 s long, so a quarter of it moves the start from 0.5 to 0.25.
    EXPECT_NEAR (e.getVisibleRange().getStart(), 0.25, 1.0e-6);
    EXPECT_NEAR (e.getVisibleRange().getLength(), 1.0, 1.0e-6);

    // Closed and opened again: the same range and time format, and the user's Edit untouched.
    const auto editsFormat = edit->getTimecodeFormat();
    // Picks a format the Edit does not have, so the reopened editor cannot match by falling back
    // on the Edit's own.
    const auto otherFormat = editsFormat == TimeDisplayFormat::fps25 ? TimeDisplayFormat::millisecs : TimeDisplayFormat::fps25;
    e.getOwnEdit().setTimecodeFormat (otherFormat);
    e.getViewState().setVisibleTimeRange (0.3, 1.1, false);
    editor = nullptr;
    auto& reopened = open();
    EXPECT_NEAR (reopened.getVisibleRange().getStart(), 0.3, 1.0e-9);
    EXPECT_NEAR (reopened.getVisibleRange().getEnd(), 1.1, 1.0e-9);
    EXPECT_EQ (reopened.getOwnEdit().getTimecodeFormat(), otherFormat);
    EXPECT_EQ (edit->getTimecodeFormat(), editsFormat);
}

TEST_F (WarpTimeComponentTest, TheEndFlagSitsAtTheEndMarkerAndAHashZeroSourceDrawsNoWaveform)
{
    auto& e = open();
    wtm->setWarpEndMarkerTime (1.5);
    ASSERT_NE (e.getThumbnail(), nullptr);

    auto probe = PixelProbe::ofComponent (e, juce::Colours::black);
    // About x = 300 at 200 pixels a second. The flag is probed to the left of the line, and 40 px
    // further left there must be no glow.
    const int endX = (int) e.timeToX (1.5);
    EXPECT_TRUE (probe.hasColourAt (endX, 80, glow, 8)) << "the end line";
    EXPECT_TRUE (probe.hasColourAt (endX - 3, 2, glow, 40)) << "the flag";
    EXPECT_FALSE (probe.hasColourAt (endX - 40, 80, glow, 40));

    // A hovered marker is drawn larger; while it is held, in the glow colour with a dashed line below.
    wtm->insertMarker (1, { 1.0, 1.0 });
    const int x = (int) e.timeToX (1.0);
    // Comes to 21, in the same part of the strip that inStrip() clicks at 20.
    const int shapeY = 26 - 10 + 5;
    MouseDriver mouse (e, &services);
    // Paints afresh on each call; a probe taken earlier keeps showing the state it was made in.
    auto painted = [&] { return PixelProbe::ofComponent (e, juce::Colours::black); };

    mouse.move ({ (float) x + 30.0f, 60.0f });
    auto plain = painted();
    mouse.move (inStrip (1.0));
    ASSERT_EQ (e.getHoveredMarker(), 1);
    auto hovered = painted();
    // 6 px from the centre lies between the two half-widths, so this pixel is bare strip on the
    // plain marker and covered on the hovered one. The pixel 30 px away serves as the bare strip.
    EXPECT_TRUE (plain.hasColourAt (x + 6, shapeY, plain.getPixel (x + 30, shapeY), 3)) << "not hovered: 5 px half-width";
    EXPECT_FALSE (hovered.hasColourAt (x + 6, shapeY, plain.getPixel (x + 30, shapeY), 20)) << "hovered: 6.5 px half-width";

    mouse.down (inStrip (1.0));
    auto held = painted();
    EXPECT_TRUE (held.hasColourAt (x, shapeY, glow, 60)) << held.getPixel (x, shapeY).toDisplayString (true);
    EXPECT_FALSE (held.hasColourAt (x, 90, held.getPixel (x + 30, 90), 3)) << "the dashed line";
    mouse.up (inStrip (1.0));
    EXPECT_FALSE (painted().hasColourAt (x, shapeY, glow, 60)) << "released: the marker colour again";

    // A source that cannot be read gives no thumbnail: only the background below the strip.
    juce::ValueTree effect (IDs::EFFECT);
    // A manager on an empty AudioFile, declared before the editor that refers to it so that it
    // outlives it.
    WarpTimeManager::Ptr unread (new WarpTimeManager (*edit, AudioFile(), effect));
    WarpTimeComponent none (*unread, new ClipBasedWarpTimeComponentContext (*clip), clip->getLoopInfo());
    none.setSize (400, 120);
    EXPECT_EQ (none.getThumbnail(), nullptr);
    auto blank = PixelProbe::ofComponent (none, juce::Colours::black);
    EXPECT_TRUE (blank.hasColourAt (200, 70, background));
    // No expectation follows: the click only has to get through without a thumbnail.
    MouseDriver (none, &services).click ({ 200.0f, 20.0f });
}

TEST_F (WarpTimeComponentTest, ASourceOfNoLengthStillGivesAWorkingEditor)
{
    // The fixture's clip and its Edit go first.
    wtm = nullptr;
    // The file holds no samples, yet the clip placed on it is 1 s long.
    auto empty = makeWave ("empty", { "trim", "0", "0" }, 1);
    openRows (row ("t", waveClip ("z", empty, 0.0, 1.0)));
    auto* zero = dynamic_cast<AudioClipBase*> (clipNamed ("z"));
    ASSERT_NE (zero, nullptr);
    auto* zeroWarp = zero->getWarpTimeManager();
    ASSERT_NE (zeroWarp, nullptr);

    WarpTimeComponent z (*zeroWarp, new ClipBasedWarpTimeComponentContext (*zero), zero->getLoopInfo());
    z.setSize (400, 120);
    // With a source length of zero, a division by the length would give infinity or NaN, which
    // this catches.
    EXPECT_TRUE (std::isfinite (z.xToTime (200.0f)));
    MouseDriver mouse (z, &services);
    mouse.click ({ 200.0f, 20.0f });
    mouse.wheel ({ 200.0f, 60.0f }, 0.0f, 1.0f);
    EXPECT_GE (z.getVisibleRange().getLength(), 0.0);
    // The image is dropped; painting just has to complete.
    PixelProbe::ofComponent (z, juce::Colours::black);
}
