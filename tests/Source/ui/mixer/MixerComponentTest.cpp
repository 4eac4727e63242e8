/*
 * Tests the mixer view on Edits built from small XML strings: strips, scroll bar, width buttons,
 * faders, meters, painting and saved settings. A test opens an Edit, changes the view state, a
 * track or a control, and calls update() to run the refresh that the mixer's tree watcher has
 * deferred; only then are layout and strips compared. Controls are driven through mouse events,
 * button clicks or direct calls, and painting is checked by probing pixels of a rendered
 * component. The settings test also saves the Edit and reads the file with a separate XML parser.
 */
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/RenderingHelpers.h"
#include "ui/meters/LevelMeterComponentManager.h"
#include "ui/mixer/MixerComponent.h"
#include "../PixelProbe.h"
#include "../support/MouseDriver.h"
#include "../support/RepaintRecorder.h"
#include "../support/WindowTest.h"

#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <support/fervaline_TestSupport.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    // The least a strip needs for both of its halves: a volume plug-in for the fader and a level
    // plug-in for the meter.
    juce::String plugins()
    {
        return "<FILTER type=\"volume\"/><FILTER type=\"level\"/>";
    }

    // The media id is made from the name, so tracks in one Edit need different names to have
    // different ids. Passing an empty inside gives a track without plug-ins.
    juce::String track (const juce::String& name, const juce::String& inside = plugins(), const juce::String& attributes = {})
    {
        return "<TRACK name=\"" + name + "\" mediaId=\"1234/" + name + "\" " + attributes + ">" + inside + "</TRACK>";
    }

    // Names run from "t1", while strip indices run from 0: strip (2) shows "t3".
    juce::String tracks (int n)
    {
        juce::String s;

        for (int i = 0; i < n; ++i)
            s << track ("t" + juce::String (i + 1));

        return s;
    }

    // The mixer's saved state is a direct child of the Edit, beside the tracks, which is also
    // where the saving test looks for it.
    juce::String editXml (const juce::String& inside, const juce::String& mixerState = {})
    {
        return "<EDIT>" + inside + mixerState + "</EDIT>";
    }

    // Holds one mixer at a time over the Edit of the base class. Nothing runs the message loop by
    // itself, so a test decides when a deferred refresh happens and can look at the state before
    // it.
    class MixerTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
        }

        // The test clock is static and would leak into later tests if it were not reset. The mixer
        // holds references to the selection and the Edit, so it goes before either of them.
        void TearDown() override
        {
            LevelMeterComponentManager::setClockForTests ({});
            mixer = nullptr;
            selection = nullptr;
            WindowTest::TearDown();
        }

        /** A mixer of that size over a new Edit, its first refresh done. */
        MixerComponent& open (const juce::String& editXml, int w = 600, int h = 400)
        {
            // A test may open several Edits in turn. The old mixer has to go first, because it
            // refers to the Edit and the selection that the next lines replace.
            mixer = nullptr;
            openEditFromXml (editXml);
            selection = std::make_unique<SelectionManager>();
            mixer = std::make_unique<MixerComponent> (*edit, edit->getTransport(), *selection);
            mixer->setBounds (0, 0, w, h);
            update();
            return *mixer;
        }

        /** What the message loop would run next. */
        void update()                               { mixer->getTreeWatcher().handleUpdateNowIfNeeded(); }

        MixerViewState& state()                     { return mixer->getViewState(); }
        FaderComponentHolder& holder()              { return mixer->getHolder(); }
        // Looks the strip up anew at each call, so it stays right after a rebuild. The index is
        // not checked: callers test the number of strips first where there may be none.
        FaderComponent& strip (int i)               { return *holder().getStrips()[i]; }

        juce::StringArray stripNames()
        {
            juce::StringArray names;

            for (auto* s : holder().getStrips())
                names.add (s->getShownName());

            return names;
        }

        // The look-and-feel and the selection are declared before the mixer that uses them, so
        // they are destroyed after it.
        DarkLookAndFeel dark;
        std::unique_ptr<SelectionManager> selection;
        std::unique_ptr<MixerComponent> mixer;
    };
}

//==============================================================================
TEST_F (MixerTest, TheStripsAreTheAudioTracksInOrderFoldersIncluded)
{
    // The folder itself gets no strip; the tracks inside it take their place in the row between
    // "a" and "d".
    open (editXml (track ("a") + "<FOLDERTRACK name=\"f\" mediaId=\"1234/f\">" + track ("b") + track ("c") + "</FOLDERTRACK>"
                  + track ("d")));

    EXPECT_EQ (stripNames().joinIntoString (","), "a,b,c,d");

    // Laid out side by side at the default width under the name row, the meter on the left half.
    EXPECT_EQ (strip (2).getBounds(), juce::Rectangle<int> (200, 0, 100, holder().getHeight()));
    // The name row is 24 pixels high and the inset is 4, so the frame starts at 28 and ends 4
    // above the bottom. Its width is half of the 100-pixel strip less 4 on both sides: 42.
    EXPECT_EQ (strip (0).getMeterFrame().getBounds(), juce::Rectangle<int> (4, 28, 42, holder().getHeight() - 32));
    ASSERT_NE (strip (0).getMeter(), nullptr);
    // Compared by address: the meter has to show the measurer of the track's own plug-in, not one
    // that merely has equal levels.
    EXPECT_EQ (strip (0).getMeter()->getMeasurer(),
               &strip (0).getTrack().getPluginList().getLevelMeterFilter()->getMeasurer());
    ASSERT_NE (strip (0).getVolPan().getControl(), nullptr);
}

TEST_F (MixerTest, TheScrollBarMapsToTrackLeftAndAFittingRowForcesItToZero)
{
    struct Case { const char* name; int numTracks; double trackLeft; double barStart; double expectedStart, expectedLength, expectedLeftAfterMove; };

    // The holder is 576 pixels wide (600 less the buttons' 24).
    const Case cases[] = {
        { "3 strips fit: whole range, the move forces 0", 3,  0.7, 0.2, 0.0, 1.0, 0.0 },
        { "no tracks: whole range",                       0,  0.5, 0.0, 0.0, 1.0, 0.0 },
        { "12 strips at the left end",                    12, 0.0, 0.26, 0.0, 0.48, 0.5 },
        { "12 strips at the right end",                   12, 1.0, 0.0, 0.52, 0.48, 0.0 },
        { "12 strips in the middle",                      12, 0.5, 0.52, 0.26, 0.48, 1.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (editXml (tracks (juce::jmax (1, c.numTracks)), "<MIXERVIEWSTATE trackLeft=\"" + juce::String (c.trackLeft) + "\"/>"));

        // (An Edit opened without tracks is given some: take the one away instead.)
        if (c.numTracks == 0)
        {
            edit->deleteTrack (&strip (0).getTrack());
            update();
            ASSERT_EQ (holder().getStrips().size(), 0);
        }

        auto& bar = mixer->getScrollBar();
        EXPECT_NEAR (bar.getCurrentRangeStart(), c.expectedStart, 1.0e-9);
        EXPECT_NEAR (bar.getCurrentRangeSize(), c.expectedLength, 1.0e-9);

        // A bar showing everything cannot move its thumb: it moves once it has been given the
        // whole range again.
        const auto size = bar.getCurrentRangeSize();

        // Done without notification, so that the mixer hears only the move that is under test.
        if (size >= 1.0)
            bar.setCurrentRange (0.0, 0.5, juce::dontSendNotification);

        // The move is sent synchronously, so trackLeft can be read at once, without update().
        bar.setCurrentRange (c.barStart, size, juce::sendNotificationSync);
        EXPECT_NEAR (state().trackLeft.get(), c.expectedLeftAfterMove, 1.0e-9);
    }

    // The strips follow trackLeft: at the right end the last strip ends at the holder's edge.
    open (editXml (tracks (12)));
    state().setTrackLeft (1.0);
    update();
    EXPECT_EQ (strip (11).getRight(), holder().getWidth());
    // At the right end the row is shifted by its whole overhang, 1200 - 576 = 624 pixels, so the
    // first strip starts at -624.
    EXPECT_EQ (strip (0).getX(), 576 - 1200);
}

TEST_F (MixerTest, TheWidthButtonsSetTheWidthAndLightTheOneThatMatches)
{
    open (editXml (tracks (2)));
    auto& buttons = mixer->getButtons();

    // Joins the texts of the lit buttons, so two lit at once would give "SM" and fail, as would
    // none where one is expected.
    auto lit = [&]
    {
        juce::String s;

        for (auto* b : { &buttons.getSmallButton(), &buttons.getMediumButton(), &buttons.getLargeButton() })
            if (b->getToggleState())
                s << b->getButtonText();

        return s;
    };

    // Each button stands for a range of widths, not for the one it sets: 51 and 100 both light
    // "L", although a click on it gives 90. A width of 10 still counts as small, while 150 lies
    // beyond the last range and lights nothing.
    struct Case { double width; const char* lit; };
    const Case cases[] = { { 20, "S" }, { 50, "M" }, { 51, "L" }, { 100, "L" }, { 10, "S" }, { 150, "" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.width);

        // Written from elsewhere, out of range or not, as it stands.
        state().state.setProperty (MixerViewState::trackWidthID, c.width, nullptr);
        update();
        EXPECT_EQ (lit(), juce::String (c.lit));
    }

    // The medium button is clicked twice in a row: the second click has to leave it lit and not
    // toggle it off.
    struct Click { juce::TextButton* button; double width; const char* lit; };
    const Click clicks[] = { { &buttons.getSmallButton(), 20, "S" }, { &buttons.getLargeButton(), 90, "L" },
                             { &buttons.getMediumButton(), 50, "M" }, { &buttons.getMediumButton(), 50, "M" } };

    for (auto& c : clicks)
    {
        SCOPED_TRACE (c.button->getButtonText());
        // triggerClick() only posts the click. It has to be delivered before update(), or there
        // would be no new width to refresh from.
        c.button->triggerClick();
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        update();
        EXPECT_EQ (state().trackWidth.get(), c.width);
        EXPECT_EQ (lit(), juce::String (c.lit));
        // The second strip starts where the first one ends, so its x shows that the layout took
        // the new width.
        EXPECT_EQ (strip (1).getX(), (int) c.width);
    }

    // The buttons sit bottom up in the 20-pixel column: "B", a gap, "S", "M", "L".
    EXPECT_EQ (buttons.getBounds(), juce::Rectangle<int> (580, 0, 20, 388));
    // Buttons of 16 pixels sit 20 apart, with 2 pixels around them: 388 - 2 - 16 = 370 for the
    // lowest. The slot at 350 stays empty, then come 330, 310 and 290.
    EXPECT_EQ (buttons.getBigMetersButton().getBounds(), juce::Rectangle<int> (2, 370, 16, 16));
    EXPECT_EQ (buttons.getSmallButton().getBounds(), juce::Rectangle<int> (2, 330, 16, 16));
    EXPECT_EQ (buttons.getLargeButton().getBounds(), juce::Rectangle<int> (2, 290, 16, 16));
}

TEST_F (MixerTest, TheStripsFollowTracksAddedMovedAndDeletedAndANarrowStripShowsNoName)
{
    open (editXml (tracks (3)));
    // Kept as an address to show below that a deletion elsewhere in the row leaves this strip
    // object alone.
    auto* first = &strip (0);

    edit->deleteTrack (&strip (2).getTrack());
    update();
    EXPECT_EQ (stripNames().joinIntoString (","), "t1,t2");
    EXPECT_EQ (&strip (0), first);      // kept, not made again

    // Renamed and deleted in one burst: the rebuild runs first, the rename finds the strips whole.
    auto& t2 = strip (1).getTrack();
    // Nothing refreshes until update(), so at that point both a rename and a rebuild are pending,
    // and one of the renamed tracks no longer exists.
    t2.setName ("renamed");
    edit->deleteTrack (&t2);
    strip (0).getTrack().setName ("one");
    update();
    EXPECT_EQ (stripNames().joinIntoString (","), "one");

    edit->deleteTrack (&strip (0).getTrack());
    update();
    EXPECT_EQ (holder().getStrips().size(), 0);
    // An empty row counts as fitting: the bar shows the whole range and no division by a row width
    // of 0 gets in the way.
    EXPECT_EQ (mixer->getScrollBar().getCurrentRangeSize(), 1.0);

    // Tracks added after the last one: strips at the end, and the scroll bar follows the row.
    open (editXml (tracks (5)));
    EXPECT_EQ (mixer->getScrollBar().getCurrentRangeSize(), 1.0);

    // The insert point is worked out again each time, so every new track goes behind the one added
    // before it.
    for (int i = 0; i < 3; ++i)
        edit->insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, collectAudioTracks (*edit).getLast()));

    update();
    EXPECT_EQ (holder().getStrips().size(), 8);
    EXPECT_EQ (stripNames()[0], "t1");
    // Eight strips of 100 pixels make a row of 800, of which the holder shows 576: a length of
    // 0.72.
    EXPECT_NEAR (mixer->getScrollBar().getCurrentRangeSize(), 576.0 / 800.0, 1.0e-9);

    // A strip needs 21 pixels inside its 4-pixel inset for a name.
    open (editXml (tracks (1)));

    // The inset takes 4 pixels from both sides: a width of 28 leaves 20, one too few, and 29
    // leaves exactly the 21 that a name needs.
    for (auto [width, glyphs] : { std::pair { 28, false }, std::pair { 29, true }, std::pair { 100, true } })
    {
        SCOPED_TRACE (width);
        state().setTrackWidth (width);
        update();
        EXPECT_EQ (strip (0).getNumNameGlyphs() > 0, glyphs);
        EXPECT_EQ (strip (0).getNameArea().isEmpty(), ! glyphs);
    }
}

TEST_F (MixerTest, ABurstOfMuteChangesRefreshesOnceAndARenameRepaintsOnlyTheNameAreas)
{
    open (editXml (tracks (3)));
    // Hosts the mixer and records the areas it asks to have repainted. The update after it gets
    // any refresh left over from the setup out of the way.
    fervaline_test::RepaintRecorder window (*mixer, 600, 400);
    update();

    int refreshes = 0;
    auto& muteSolo = strip (1).getMuteSolo();
    const auto mutedBefore = muteSolo.getDisplayState();

    // Mute goes off and on in turn and ends on, because the last i is 99. The end state thus
    // differs from the start, and the refresh has something to show.
    for (int i = 0; i < 100; ++i)
        strip (1).getTrack().setMute (i % 2 == 1);

    EXPECT_EQ (muteSolo.getDisplayState(), mutedBefore);     // nothing yet: deferred
    // The count so far is the baseline, since opening the mixer may already have run this refresh.
    // The checks below look at the increase only.
    refreshes = mixer->getTreeWatcher().getNumRuns (MixerComponent::TreeWatcher::refreshMuteSolo);
    update();
    EXPECT_EQ (mixer->getTreeWatcher().getNumRuns (MixerComponent::TreeWatcher::refreshMuteSolo), refreshes + 1);
    EXPECT_NE (muteSolo.getDisplayState(), mutedBefore);     // the last change left it muted

    // The control: a change after the refresh is one more.
    strip (1).getTrack().setMute (false);
    update();
    EXPECT_EQ (mixer->getTreeWatcher().getNumRuns (MixerComponent::TreeWatcher::refreshMuteSolo), refreshes + 2);

    // A rename repaints the union of the old and the new name area of that strip alone.
    window.clear();
    // The name area is relative to its strip, so the strip's position is added before it is
    // compared with the recorded areas.
    const auto oldArea = strip (1).getNameArea() + strip (1).getPosition();
    strip (1).getTrack().setName ("a much longer name");
    update();
    const auto newArea = strip (1).getNameArea() + strip (1).getPosition();
    // The new area has to be wider than the old, otherwise the union would be no different from
    // the old area and would prove little.
    EXPECT_GT (newArea.getWidth(), oldArea.getWidth());
    EXPECT_EQ (window.getRepaintedBounds(), oldArea.getUnion (newArea));

    window.clear();
    // Setting the name it already has changes nothing, so not a single area may be repainted.
    strip (1).getTrack().setName ("a much longer name");
    update();
    EXPECT_TRUE (window.getRepaintedAreas().isEmpty());
}

// The stored proportion runs from 0 to 1 over the allowed part of the strip, 20 to 80 percent of
// the height below the names. With 376 pixels there, q 0.5 gives proportion 0.5 and a row end of
// 24 + 188 = 212; q 0.1 is held at 20 percent, which is 24 + 75 = 99 and proportion 0.
TEST_F (MixerTest, TheBigMeterBoundaryMovesBetween20And80PercentOfTheStrip)
{
    open (editXml (tracks (2)), 600, 414);     // a holder 400 high: 376 below the names
    state().bigMetersVisible = true;
    update();

    auto* resizer = holder().getResizer();
    ASSERT_NE (resizer, nullptr);
    ASSERT_NE (strip (0).getBigMeter(), nullptr);
    // The boundary range covers the whole height under the name row. The 20 and 80 percent limits
    // are applied within it.
    EXPECT_EQ (holder().getLayout().boundaryRange, juce::Range<int> (24, 400));

    struct Case { float q; double proportion; int meterRowEnd; };
    const Case cases[] = {
        { 0.1f, 0.0, 24 + (int) (0.2 * 376) },
        { 0.2f, 0.0, 24 + (int) (0.2 * 376) },
        { 0.5f, 0.5, 24 + (int) (0.5 * 376) },
        { 0.8f, 1.0, 24 + (int) (0.8 * 376) },
        { 0.95f, 1.0, 24 + (int) (0.8 * 376) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.q);

        // A drag of the bar to q of its range, from wherever it is now.
        const auto target = 24.0f + c.q * 376.0f;
        fervaline_test::MouseDriver mouse (*resizer);
        mouse.down ({ 10.0f, 1.0f });
        mouse.drag ({ 10.0f, 1.0f + target - (float) resizer->getY() });
        mouse.up ({ 10.0f, 1.0f + target - (float) resizer->getY() });
        update();

        EXPECT_NEAR (state().bigMetersProportion.get(), c.proportion, 1.0e-3);
        EXPECT_EQ (holder().getLayout().bigMeterRow.getEnd(), c.meterRowEnd);
        EXPECT_EQ (strip (0).getBigMeter()->getBounds(), juce::Rectangle<int> (0, 24, 100, c.meterRowEnd - 24));
        EXPECT_EQ (resizer->getY(), c.meterRowEnd);
        // The level meter's frame keeps its 4-pixel inset, now measured from the end of the big
        // meter's row instead of the name row.
        EXPECT_EQ (strip (1).getMeterFrame().getY(), c.meterRowEnd + 4);
    }

    // Hidden again: no big meters, no bar, the level meters back under the names.
    mixer->getButtons().getBigMetersButton().triggerClick();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    update();
    EXPECT_FALSE (state().bigMetersVisible.get());
    EXPECT_EQ (holder().getResizer(), nullptr);
    EXPECT_EQ (strip (0).getBigMeter(), nullptr);
    EXPECT_EQ (strip (0).getMeterFrame().getY(), 28);
}

// Positions are limited to 0..1, and one just above 0 is stored as 0: 0.0049 becomes silence while
// 0.0051 is kept.
TEST_F (MixerTest, TheFaderStoresPositionsAndSilencesWhatItCannotTellFromSilence)
{
    open (editXml (tracks (1)));
    auto* control = strip (0).getVolPan().getControl();
    ASSERT_NE (control, nullptr);

    struct Case { float position, stored; };
    const Case cases[] = { { 0.0f, 0.0f }, { 0.004f, 0.0f }, { 0.0049f, 0.0f }, { 0.0051f, 0.0051f },
                           { 0.5f, 0.5f }, { 1.0f, 1.0f }, { 1.5f, 1.0f }, { -0.2f, 0.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        control->setVolume (c.position);
        // Both the control and the plug-in's filter are read, so a value that is limited in the
        // display but not in the filter would fail.
        EXPECT_NEAR (control->getVolumePosition(), c.stored, 1.0e-5f);
        EXPECT_NEAR (control->getFilter().getVolume(), c.stored, 1.0e-5f);
    }

    control->resetVolume();
    // Position 1 is above unity gain: 0 dB sits at exp (-0.3), about 0.741 of the travel.
    EXPECT_NEAR (control->getVolumePosition(), std::exp (-0.3f), 1.0e-6f);
    EXPECT_NEAR (control->getFilter().getVolumeDb(), 0.0f, 1.0e-4f);

    struct PanCase { float pan, stored; };
    // Pan is limited to -1..1 and snaps to the centre when it is close: 0.005 on either side
    // becomes 0, while 0.006 stays.
    const PanCase pans[] = { { 0.005f, 0.0f }, { -0.005f, 0.0f }, { 0.006f, 0.006f }, { -0.5f, -0.5f }, { 2.0f, 1.0f }, { -3.0f, -1.0f } };

    for (auto& c : pans)
    {
        SCOPED_TRACE (c.pan);
        control->setPan (c.pan);
        EXPECT_NEAR (control->getPan(), c.stored, 1.0e-6f);
    }

    // One change is one undo step.
    edit->getUndoManager().beginNewTransaction();
    control->setVolume (0.25f);
    // Closes the step that holds the volume change. The transaction begun before the change keeps
    // the earlier reset and pan settings out of it, so the undo goes back to the 0 dB position and
    // no further.
    edit->getUndoManager().beginNewTransaction();
    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_NEAR (control->getVolumePosition(), std::exp (-0.3f), 1.0e-6f);
}

// The wheel's horizontal delta is added to trackLeft as it is, so 0.25 moves the row by a quarter
// of its overhang, whatever the number of tracks.
TEST_F (MixerTest, AHorizontalWheelScrollsTheRowAndAVerticalOneDoesNot)
{
    open (editXml (tracks (12)));
    fervaline_test::MouseDriver mouse (holder());

    // The vertical delta comes first, while trackLeft is still 0 and any movement to the right
    // would show.
    mouse.wheel ({ 50.0f, 50.0f }, 0.0f, 0.3f);
    EXPECT_EQ (state().trackLeft.get(), 0.0);

    mouse.wheel ({ 50.0f, 50.0f }, 0.25f, 0.0f);
    EXPECT_NEAR (state().trackLeft.get(), 0.25, 1.0e-6);

    // A reversed wheel moves the other way; the ends hold.
    auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0,
                               &holder(), &holder(), juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    // Called directly, because the reversed flag has to be set in the wheel details. Reversed, a
    // delta of 0.1 is subtracted: 0.25 - 0.1 = 0.15.
    holder().mouseWheelMove (e, { 0.1f, 0.0f, true, false, false });
    EXPECT_NEAR (state().trackLeft.get(), 0.15, 1.0e-6);
    // A delta of -5 is far more than is left to scroll, so trackLeft stops at 0.
    holder().mouseWheelMove (e, { -5.0f, 0.0f, false, false, false });
    EXPECT_EQ (state().trackLeft.get(), 0.0);

    update();
    EXPECT_EQ (strip (0).getX(), 0);
}

// Finite values are limited to their range: a width of 500 becomes 100 and one of 3 becomes 20.
// Text and infinities are replaced by the defaults instead, so a width of "-1e999" gives 100 and
// not the lower limit 20. A missing attribute gives its default as well.
TEST_F (MixerTest, BadSavedSettingsAndTracksWithoutPluginsLeaveAUsableView)
{
    struct Case { const char* name; const char* attributes; double left, width, proportion; };
    const Case cases[] = {
        { "out of range", "trackLeft=\"7\" trackWidth=\"500\" bigMetersProportion=\"-2\"", 1.0, 100.0, 0.0 },
        { "below range",  "trackLeft=\"-1\" trackWidth=\"3\"",                              0.0, 20.0, 0.5 },
        { "not numbers",  "trackLeft=\"left\" trackWidth=\"wide\" bigMetersProportion=\"nan\"", 0.0, 100.0, 0.5 },
        { "infinite",     "trackLeft=\"1e999\" trackWidth=\"-1e999\"",                         0.0, 100.0, 0.5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (editXml (tracks (12), "<MIXERVIEWSTATE " + juce::String (c.attributes) + "/>"));
        EXPECT_EQ (state().trackLeft.get(), c.left);
        EXPECT_EQ (state().trackWidth.get(), c.width);
        EXPECT_EQ (state().bigMetersProportion.get(), c.proportion);
        // The difference of two positions is compared because the scrolling shifts both strips
        // alike: in the first case trackLeft is 1 and the row starts left of the holder.
        EXPECT_EQ (strip (1).getX() - strip (0).getX(), (int) c.width);
    }

    // No plug-ins: no meter, and an empty inset box where the fader would be.
    open (editXml (track ("bare", {}) + track ("full")));
    EXPECT_EQ (strip (0).getMeter(), nullptr);
    EXPECT_EQ (strip (0).getVolPan().getControl(), nullptr);
    EXPECT_NE (strip (1).getVolPan().getControl(), nullptr);

    mixer->setLookAndFeel (&dark);
    auto& box = strip (0).getVolPan();
    // A box without a control still has to paint something, so the place of the fader is visible.
    EXPECT_GT (fervaline_test::PixelProbe::ofComponent (box).countChangedPixels(), 0);

    // Plug-ins added later give the strip its fader and meter; the strip stays the same.
    auto* bare = &strip (0);
    // A ValueTree is a handle to shared data, so appending to this copy changes the track itself
    // and the mixer hears of it.
    auto node = bare->getTrack().state;
    node.appendChild (VolumeAndPanFilter::createState(), &edit->getUndoManager());
    node.appendChild (LevelMeterFilter::createState(), &edit->getUndoManager());
    update();
    // The strip fills in its missing parts in place. A new strip object would make the pointer
    // above stale.
    EXPECT_EQ (&strip (0), bare);
    ASSERT_NE (strip (0).getVolPan().getControl(), nullptr);
    // The fader has to work on the filter that the track itself made from the new state, not on
    // one of its own.
    EXPECT_EQ (&strip (0).getVolPan().getControl()->getFilter(), strip (0).getTrack().getPluginList().getVolumeAndPanFilter());
    ASSERT_NE (strip (0).getMeter(), nullptr);
}

//==============================================================================
TEST_F (MixerTest, AStripPaintsItsTrackColourAndItsMeterShowsMinus6dBAtItsScalePosition)
{
    // The meters' clock stands still at 1000, so nothing they derive from elapsed time changes
    // between feeding the signal and reading the pixels. TearDown() puts the normal clock back.
    LevelMeterComponentManager::setClockForTests ([] { return (juce::uint32) 1000; });
    open (editXml (track ("red", plugins(), "colour=\"ffd94141\"") + track ("blue", plugins(), "colour=\"ff4141d9\"")));
    mixer->setLookAndFeel (&dark);

    for (int i : { 0, 1 })
    {
        SCOPED_TRACE (i);
        auto& s = strip (i);
        // The expected colour comes from the same look-and-feel call, so what is checked is that
        // the strip uses its own track's colour, not how the shade is mixed.
        const auto expected = dark.getFaderBackgroundColour (getTrackColourWithSurfaceHighlight (s.getTrack()));
        auto probe = fervaline_test::PixelProbe::ofComponent (s);

        // Right of the short name, in the name row: the body; the edge: the outline.
        EXPECT_TRUE (probe.hasColourAt (s.getWidth() - 4, 12, expected, 2));
        EXPECT_TRUE (probe.hasColourAt (0, 12, background, 2));
        EXPECT_GT (probe.countChangedPixels (s.getNameArea()), 0);
    }

    // Guards the loop above: with two equal colours it could pass even if the strips had mixed up
    // their tracks.
    EXPECT_NE (strip (0).getBackgroundColour(), strip (1).getBackgroundColour());

    // A -6 dBFS signal into the track's level meter plug-in.
    auto& s = strip (0);
    auto* meter = s.getMeter();
    ASSERT_NE (meter, nullptr);
    juce::AudioBuffer<float> half (2, 256);

    // A constant 0.5 on both channels has a peak of 0.5, which is about -6.02 dB.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (half.getWritePointer (c), 0.5f, 256);

    // The signal goes straight into the measurer that the strip's meter reads, so no playback is
    // needed. updateLevels() then fetches the level at once, without waiting for a timer.
    s.getTrack().getPluginList().getLevelMeterFilter()->getMeasurer().processBuffer (half, 0, 256);
    meter->updateLevels();

    const int position = meter->dbToMeterPosition (juce::Decibels::gainToDecibels (0.5f));
    ASSERT_EQ (meter->getLevelPosition (0), position);

    auto probe = fervaline_test::PixelProbe::ofComponent (s);
    // The probe holds an image of the whole strip, so the meter's area is converted to the strip's
    // coordinates first.
    const auto meterArea = s.getLocalArea (meter, meter->getLocalBounds());
    const int x = meterArea.getX() + meterArea.getWidth() / 4;
    // Meter positions count upwards from the bottom, while y grows downwards, hence the
    // subtraction.
    const int barTop = meterArea.getBottom() - position;
    // The meter's empty part, near its top: above the bar it is the same, at the bar not.
    const auto empty = probe.getPixel (x, meterArea.getY() + 2);
    // The sample points keep off the bar's edge: 3 pixels above it the meter still looks empty, 1
    // pixel below it does not. The last check, near the bottom, shows that the bar is filled all
    // the way down.
    EXPECT_TRUE (probe.hasColourAt (x, barTop - 3, empty, 2));
    EXPECT_FALSE (probe.hasColourAt (x, barTop + 1, empty, 8));
    EXPECT_FALSE (probe.hasColourAt (x, meterArea.getBottom() - 2, empty, 8));

}

TEST_F (MixerTest, ThePanStripDrawsCentreInTheMiddleAndTheEndsAtTheEnds)
{
    open (editXml (tracks (1)));
    mixer->setLookAndFeel (&dark);
    auto* control = strip (0).getVolPan().getControl();
    ASSERT_NE (control, nullptr);
    const auto pan = control->getPanArea().reduced (1);
    // With a strip this wide the ends lie well over the 2-pixel tolerance from the centre, so the
    // cases can be told apart.
    ASSERT_GT (pan.getWidth(), 20);

    // A pan of p sits at (p + 1) / 2 of the way across: 0.5 gives 0.75.
    struct Case { float pan; float expectedX; };
    const Case cases[] = { { 0.0f, 0.5f }, { -1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.5f, 0.75f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.pan);
        control->setPan (c.pan);
        auto probe = fervaline_test::PixelProbe::ofComponent (*control);

        // The line is the pixel of the row nearest the glow colour.
        int lineX = -1;
        // The distance is a sum of three channel differences of at most 1 each, so the first pixel
        // beats this start value and lineX is always set.
        float best = 1.0e9f;
        const int y = pan.getCentreY();

        for (int x = pan.getX(); x < pan.getRight(); ++x)
        {
            auto p = probe.getPixel (x, y);
            const auto d = std::abs (p.getFloatRed() - glow.getFloatRed()) + std::abs (p.getFloatGreen() - glow.getFloatGreen())
                             + std::abs (p.getFloatBlue() - glow.getFloatBlue());

            if (d < best)
            {
                best = d;
                lineX = x;
            }
        }

        // The line's centre keeps 2 pixels away from both ends, so it travels over the width less
        // 4.
        const auto expected = (float) pan.getX() + 2.0f + (float) (pan.getWidth() - 4) * c.expectedX;
        EXPECT_NEAR ((float) lineX, expected, 2.0f);
    }
}

TEST_F (MixerTest, TheBigMeterScaleLabelsSitAtTheirMeterPositions)
{
    // The extra window height gives the scale room, so that neighbouring labels such as -50 and
    // -40 do not touch.
    open (editXml (tracks (1)), 600, 614);
    state().bigMetersVisible = true;
    update();
    mixer->setLookAndFeel (&dark);

    auto* big = strip (0).getBigMeter();
    ASSERT_NE (big, nullptr);
    ASSERT_NE (big->getMeter(), nullptr);
    auto* meter = big->getMeter();
    const auto meterArea = big->getLocalArea (meter, meter->getLocalBounds());

    for (int dB : { -50, -20, 0, 5 })
    {
        SCOPED_TRACE (dB);
        const auto box = big->getLabelBox (dB);
        // An 11-pixel box that starts 5 above the mark has its middle row exactly on the meter
        // position of that level.
        EXPECT_EQ (box.getY(), meterArea.getHeight() - meter->dbToMeterPosition ((float) dB) - 5);
        EXPECT_EQ (box.getHeight(), 11);
    }

    // Ink of the labels in each box's text part, none between -50 and -40.
    auto probe = fervaline_test::PixelProbe::ofComponent (*big);
    // Only the left two thirds of a label box are searched, so that what is drawn in its right
    // third does not count as text.
    const auto textPart = [&] (int dB) { auto b = big->getLabelBox (dB); return b.withWidth (b.getWidth() * 2 / 3); };

    auto ink = [&] (juce::Rectangle<int> r)
    {
        int n = 0;

        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (probe.getPixel (x, y).getBrightness() > 0.6f)
                    ++n;

        return n;
    };

    EXPECT_GT (ink (textPart (-50)), 3);
    EXPECT_GT (ink (textPart (0)), 3);
    // -40 lies above -50 on the scale, so the gap runs from just below the upper box to just above
    // the lower one and contains no row of either.
    const auto gap = juce::Rectangle<int>::leftTopRightBottom (textPart (-50).getX(), textPart (-40).getBottom() + 1,
                                                               textPart (-50).getRight(), textPart (-50).getY() - 1);
    // An empty rectangle would have no ink in any case, and the next check would pass without
    // testing anything.
    ASSERT_FALSE (gap.isEmpty());
    EXPECT_EQ (ink (gap), 0);

    // Too narrow for a scale: the meter takes the width and nothing is drawn beside it.
    state().setTrackWidth (40);
    update();
    // The pointer taken before the width change is used again, so the same big meter has to
    // survive it. Its meter sits in a container that now fills the whole component, leaving no
    // space for labels.
    EXPECT_EQ (big->getMeter()->getParentComponent()->getParentComponent(), big);
    EXPECT_EQ (big->getMeter()->getParentComponent()->getBounds(), big->getLocalBounds());

}

//==============================================================================
TEST_F (MixerTest, TheSettingsAreSavedWithTheEditAndReadBack)
{
    // All four settings are moved away from their defaults, so a value that was not saved cannot
    // pass by coming back as the default.
    open (editXml (tracks (12)));
    state().setTrackWidth (50);
    state().setTrackLeft (0.25);
    state().bigMetersVisible = true;
    state().setBigMetersProportion (0.75);
    update();

    ASSERT_TRUE (edit->save (false, true, true, false));
    const auto file = edit->getFile();

    // An independent reader of the saved file.
    int exitCode = -1;
    // The script takes the file's path as its argument and prints the four attributes as raw text,
    // so it also checks how they are written: the width as "50.0" and the flag as "1". It needs
    // python3 on the machine that runs the tests.
    const auto out = fervaline_test::runProgram ({ "python3", "-c",
        "import sys, xml.etree.ElementTree as E\n"
        "s = E.parse (sys.argv[1]).getroot().find ('MIXERVIEWSTATE')\n"
        "print (s.get ('trackWidth'), s.get ('trackLeft'), s.get ('bigMetersVisible'), s.get ('bigMetersProportion'))",
        file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << out;
    EXPECT_EQ (out.trim(), "50.0 0.25 1 0.75");

    // Opened again, the view comes back as it was.
    const auto text = file.loadFileAsString();
    // The mixer goes before the Edit it refers to. With both gone, nothing of the old state in
    // memory can be mistaken for settings read back from the text.
    mixer = nullptr;
    edit = nullptr;
    open (text);
    // The values chosen are exact in binary, so they can be compared without a tolerance after the
    // trip through text.
    EXPECT_EQ (state().trackWidth.get(), 50.0);
    EXPECT_EQ (state().trackLeft.get(), 0.25);
    EXPECT_TRUE (state().bigMetersVisible.get());
    EXPECT_NE (strip (0).getBigMeter(), nullptr);
    // The view itself has to follow the restored state, not just hold it: the width of 50 lights
    // "M" after the first refresh, without a click.
    EXPECT_TRUE (mixer->getButtons().getMediumButton().getToggleState());
}
