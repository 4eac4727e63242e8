/*
 * Drives the delay processor and its editor through gtest cases: parameters are written or mouse
 * events sent, then the parameters, component states, bounds and rendered pixels are read back.
 * Most cases start from a small holder that owns one processor and opens its editor, and that has
 * to tell the processor before the editor goes away. Parameter writes are expected to show in the
 * editor at once, while triggered button clicks and tempo changes arrive later, so those are
 * awaited with pumpUntil before anything that depends on them is checked. Tap, lane and grid
 * numbers count from 0 in the code, but combo box ids count from 1.
 */
#include "../../Source/ui/PixelProbe.h"
#include "../../Source/ui/support/MouseDriver.h"
#include "support/fervaline_TestSupport.h"

#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/processors/fervaline_DelayDesignerAudioProcessorEditor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace fervaline_test
{

using namespace fervaline;
using Echo = DelayDesignerAudioProcessor;

namespace
{
    /** The effect with its editor open, closed as a host closes it. */
    struct OpenedEcho
    {
        OpenedEcho()        { open(); }
        ~OpenedEcho()       { close(); }

        void open()
        {
            // The cast yields null if the processor makes any other kind of editor, which is why
            // the first test asserts the pointer before using it.
            editor.reset (dynamic_cast<DelayDesignerAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        }

        // May be called by a test and then again by the destructor: the second call finds a null
        // pointer and does nothing.
        void close()
        {
            // The processor has to hear of the closing while the editor still exists, so this
            // comes before the reset.
            if (editor != nullptr)
                processor.editorBeingDeleted (editor.get());

            editor.reset();
        }

        // Declared before the editor so that it is destroyed after it; the editor refers to the
        // processor for its whole life.
        Echo processor;
        std::unique_ptr<DelayDesignerAudioProcessorEditor> editor;
    };

    // Values are in the parameter's own units, not 0 to 1: 500.0f for delayMS means 500 ms. get()
    // reads back in the same units, so a test can compare the two directly.
    void setPlain (Echo& p, int index, float plainValue)    { p.getParameterAsValue (index).setValue (plainValue); }
    float get (Echo& p, int index)                          { return p.getParameterValue (index)->load(); }
    int tapIndex (int tap, Echo::TapParameter role)         { return Echo::getTapParameterIndex (tap, role); }

    // Sets the millisecond delay only. A test that needs a certain step in synced mode writes
    // delayIndex itself afterwards.
    void enableTapAt (Echo& p, int tap, float milliseconds)
    {
        setPlain (p, tapIndex (tap, Echo::tapEnable), 1.0f);
        setPlain (p, tapIndex (tap, Echo::delayMS), milliseconds);
    }

    /** A host position of the test's tempo. */
    struct TempoPlayHead  : public juce::AudioPlayHead
    {
        explicit TempoPlayHead (double b) : bpm (b) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            // Only tempo and time signature are filled in; the other optional fields stay empty,
            // as from a host that doesn't report them.
            PositionInfo info;
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature { 4, 4 });
            return info;
        }

        double bpm;
    };

    // Hands the processor a host tempo the way a host does, through the play head during a block,
    // because the tempo is not a parameter that setPlain could write.
    void processOneBlockAt (Echo& p, double bpm)
    {
        TempoPlayHead head (bpm);
        p.setPlayHead (&head);
        p.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> block (2, 512);
        // A new AudioBuffer's samples are not initialised, so it is cleared to make the input
        // silence.
        block.clear();
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
        // The play head lives on this function's stack, so the processor must not keep the pointer
        // after the return.
        p.setPlayHead (nullptr);
    }

    /** Counts the host's change gestures. */
    struct EchoGestureCounter  : public juce::AudioProcessorListener
    {
        // The listener interface requires these two overrides; value changes don't matter here,
        // only the gestures around them.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override                    {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override                  {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override         { ++begun; lastIndex = index; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override                 { ++ended; }

        // lastIndex is taken from the begin callback and stays -1 until a first gesture. Equal
        // begun and ended counts mean that no gesture was left open.
        int begun = 0, ended = 0, lastIndex = -1;
    };

    /** The centre of a tap's handle in the selector's coordinates. */
    juce::Point<float> handleCentreInSelector (TapSelector& selector, int tap)
    {
        // The handle is nested inside the tap's column, so its area is converted to the selector's
        // space. The centre is taken in whole pixels before it becomes a float.
        auto& handle = selector.getItem (tap).getHandle();
        return selector.getLocalArea (&handle, handle.getLocalBounds()).getCentre().toFloat();
    }
}

// Adds nothing to its base; it gives the cases below their common suite name.
struct EchoAtelierEditor  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (EchoAtelierEditor, OpensOnTapOneWithTheFilterAndPitchReadoutsAndTheGridFollowingSync)
{
    OpenedEcho e;
    ASSERT_NE (e.editor, nullptr) << "the processor opens its own editor, not the generic one";
    auto& ed = *e.editor;

    EXPECT_EQ (ed.getSelectedTap(), 0);
    EXPECT_EQ (ed.getTapArea().getTapBox().getSelectedId(), 1);
    EXPECT_EQ (ed.getTapArea().getVisibleRange(), juce::Range<double> (0.0, 2.0));
    EXPECT_EQ (ed.getTapArea().getLane(), 0);
    EXPECT_TRUE (ed.getTapArea().getLaneButton (0).getToggleState());

    const char* captions[] = { "Filter", "HP", "LP", "Resonance", "Pitch", "Transpose", "Flip", "Pan", "Spread", "Level" };
    // With both switches off at the start, the controls that depend on them are off: HP, LP and
    // Resonance hang on Filter, Transpose hangs on Pitch. The remaining ones don't depend on a
    // switch.
    const bool enabled[] = { true, false, false, false, true, false, true, true, true, true };

    // Both arrays have ten entries in the row's order, so a change of numTapControls has to be
    // matched in them.
    for (int i = 0; i < DelayDesignerAudioProcessorEditor::numTapControls; ++i)
    {
        EXPECT_EQ (ed.getSectionLabel (i)->getText(), captions[i]);
        EXPECT_EQ (ed.getTapControl (i)->isEnabled(), enabled[i]) << captions[i];
    }

    // The row is tap 1's: switching its filter on enables the three read-outs.
    setPlain (e.processor, tapIndex (0, Echo::filterEnable), 1.0f);
    EXPECT_TRUE (ed.getTapControl (1)->isEnabled() && ed.getTapControl (2)->isEnabled() && ed.getTapControl (3)->isEnabled());
    // Tap 2's switch is set while tap 1 is still selected, so it must leave the row alone now and
    // show up once tap 2 is selected below.
    setPlain (e.processor, tapIndex (1, Echo::transposeEnable), 1.0f);
    EXPECT_FALSE (ed.getTapControl (5)->isEnabled()) << "tap 2's switch is not the row's";

    // Selecting tap 2 rebuilds the row on tap 2.
    ed.setSelectedTap (1);
    EXPECT_TRUE (ed.getTapControl (5)->isEnabled());
    EXPECT_FALSE (ed.getTapControl (1)->isEnabled());
    // The parameter index proves that the read-out is attached to tap 2; the enabled states alone
    // would not show that for Level.
    EXPECT_EQ (dynamic_cast<ParamReadout*> (ed.getTapControl (9))->getParameterIndex(), tapIndex (1, Echo::level));

    // Sync off: grid, Swing and its read-out are off; on: all three on, and the button follows.
    auto* swing = ed.getParameterComponent (Echo::swingIndex);
    ASSERT_NE (swing, nullptr);

    // The cast gives the braced list one element type, which the loop needs since the three
    // components have different classes.
    for (auto* c : { (juce::Component*) &ed.getGridBox(), swing, ed.getReadoutForControl (swing) })
        EXPECT_FALSE (c->isEnabled());

    EXPECT_FALSE (ed.getSyncButton().getToggleState());
    // No pump follows, so the enabled states and the button have to be up to date by the time this
    // write returns.
    setPlain (e.processor, Echo::syncIndex, 1.0f);

    for (auto* c : { (juce::Component*) &ed.getGridBox(), swing, ed.getReadoutForControl (swing) })
        EXPECT_TRUE (c->isEnabled());

    EXPECT_TRUE (ed.getSyncButton().getToggleState());

    const juce::StringArray grids { "1 / 4", "1 / 6", "1 / 8", "1 / 12", "1 / 16", "1 / 24", "1 / 32", "1 / 48", "1 / 64", "1 / 96", "1 / 128" };
    EXPECT_EQ (DelayDesignerAudioProcessorEditor::getGridNames(), grids);
}

TEST_F (EchoAtelierEditor, SyncAndGridChangesKeepTheTapTimes)
{
    OpenedEcho e;
    auto& p = e.processor;
    enableTapAt (p, 0, 500.0f);
    enableTapAt (p, 1, 750.0f);
    enableTapAt (p, 2, 1200.0f);

    // 120 bpm in 4/4, grid 0: steps of 0.5 s. 750 ms lies between steps 1 and 2; the earlier wins.
    e.editor->getSyncButton().triggerClick();
    // triggerClick() only posts the click, so the parameter changes once messages are pumped.
    ASSERT_TRUE (pumpUntil ([&] { return get (p, Echo::syncIndex) == 1.0f; }));
    EXPECT_EQ (get (p, tapIndex (0, Echo::delayIndex)), 1.0f);
    EXPECT_EQ (get (p, tapIndex (1, Echo::delayIndex)), 1.0f);
    // 1200 ms lies between step 2 (1000 ms) and step 3 (1500 ms); 200 ms is nearer than 300 ms, so
    // step 2 wins.
    EXPECT_EQ (get (p, tapIndex (2, Echo::delayIndex)), 2.0f);

    e.editor->getSyncButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return get (p, Echo::syncIndex) == 0.0f; }));
    EXPECT_NEAR (get (p, tapIndex (0, Echo::delayMS)), 500.0f, 0.01f);
    // Switching sync off converts the step back to a time, so the original 750 ms is not restored:
    // step 1 gives 500 ms. In the same way 1200 ms returns as 1000 ms.
    EXPECT_NEAR (get (p, tapIndex (1, Echo::delayMS)), 500.0f, 0.01f);
    EXPECT_NEAR (get (p, tapIndex (2, Echo::delayMS)), 1000.0f, 0.01f);

    // Synced on the quarter grid at steps 1 and 3 (0.5 and 1.5 s): the eighth-of-a-bar item keeps
    // both times, at steps 2 and 6.
    setPlain (p, Echo::syncIndex, 1.0f);
    setPlain (p, tapIndex (0, Echo::delayIndex), 1.0f);
    setPlain (p, tapIndex (1, Echo::delayIndex), 3.0f);
    // The notification is synchronous, so the conversion is done before the next line reads the
    // parameters. Item 2 is "1 / 8" with steps of 0.25 s: 0.5 s becomes step 2 and 1.5 s becomes
    // step 6.
    e.editor->getGridBox().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (get (p, Echo::gridIndex), 2.0f);
    EXPECT_EQ (get (p, tapIndex (0, Echo::delayIndex)), 2.0f);
    EXPECT_EQ (get (p, tapIndex (1, Echo::delayIndex)), 6.0f);
    EXPECT_NEAR (p.getTapDelaySeconds (1), 1.5f, 1.0e-5f);

    // The control: the grid set without the box moves the taps (step 6 of a quarter is 3 s).
    setPlain (p, Echo::gridIndex, 0.0f);
    EXPECT_EQ (e.editor->getGridBox().getSelectedId(), 1) << "the box follows the parameter";
    // The step number stays 6 while the step grows from 0.25 s to 0.5 s, so the time doubles from
    // 1.5 s to 3 s. Only a choice in the box converts the steps.
    EXPECT_NEAR (p.getTapDelaySeconds (1), 3.0f, 1.0e-5f);
}

//==============================================================================
TEST_F (EchoAtelierEditor, DoubleClicksAddTheFirstFreeTapAndHandlesRemoveTheirs)
{
    OpenedEcho e;
    auto& p = e.processor;
    auto& frame = e.editor->getTapArea();
    auto& selector = frame.getSelector();

    for (int t = 0; t < Echo::numTaps; ++t)
        EXPECT_FALSE (selector.getItem (t).isVisible());

    // The middle of the fresh 2 s view.
    const auto middle = frame.getWidth() / 2 - selector.getX();
    MouseDriver mouse (selector);
    // A double-click is sent as a plain click followed by one with a click count of 2, the order
    // in which real ones arrive.
    mouse.click ({ (float) middle, 100.0f });
    mouse.click ({ (float) middle, 100.0f }, {}, 2);

    EXPECT_EQ (get (p, tapIndex (0, Echo::tapEnable)), 1.0f);
    // The tolerance covers the 8 px margins at the ends of the time line. With a frame of 688 px
    // the selector is 3440 px wide and middle is 344, so the time is (344 - 8) / 3424 * 10, about
    // 0.98 s.
    EXPECT_NEAR (p.getTapDelaySeconds (0), 1.0f, 0.03f);
    EXPECT_EQ (e.editor->getSelectedTap(), 0);
    EXPECT_TRUE (selector.getItem (0).isVisible());
    EXPECT_NEAR (selector.getItem (0).getBounds().getCentreX(), middle, 1);

    // Beside the column's bar (its empty side) the time line takes the clicks; on the bar and
    // the handle, they do.
    const auto column = selector.getItem (0).getBounds();
    // The column is wider than what it draws, so its empty part must let clicks through; otherwise
    // a visible tap would block adding another one close beside it.
    EXPECT_EQ (selector.getComponentAt (column.getX() + 1, 100), &selector);
    EXPECT_EQ (selector.getComponentAt (column.getCentreX(), 100), &selector.getItem (0).getSlider (0));
    EXPECT_EQ (selector.getComponentAt (column.getCentreX(), column.getBottom() - 5), &selector.getItem (0).getHandle());

    // The next free tap is the second; it is selected, and the row and the box follow.
    mouse.click ({ (float) middle + 200.0f, 100.0f });
    mouse.click ({ (float) middle + 200.0f, 100.0f }, {}, 2);
    EXPECT_EQ (get (p, tapIndex (1, Echo::tapEnable)), 1.0f);
    EXPECT_EQ (e.editor->getSelectedTap(), 1);
    // The box follows the selection only after messages have run, unlike getSelectedTap(). Id 2 is
    // tap index 1.
    ASSERT_TRUE (pumpUntil ([&] { return frame.getTapBox().getSelectedId() == 2; }));
    // The label drops the fraction of a millisecond instead of rounding, so the expected text uses
    // an int cast: 1565.4 would read "1565 ms".
    EXPECT_EQ (frame.getDelayLabel().getText(), juce::String ((int) (p.getTapDelaySeconds (1) * 1000.0f)) + " ms");

    // A handle's double-click switches its tap off; the column goes.
    MouseDriver handle (selector.getItem (0).getHandle());
    // These points are in the handle's own coordinates, not the selector's as in the clicks above.
    handle.click ({ 8.0f, 10.0f });
    handle.click ({ 8.0f, 10.0f }, {}, 2);
    EXPECT_EQ (get (p, tapIndex (0, Echo::tapEnable)), 0.0f);
    EXPECT_FALSE (selector.getItem (0).isVisible());

    // All twenty on, at one time: every column stands there, and a double-click adds nothing.
    for (int t = 0; t < Echo::numTaps; ++t)
        enableTapAt (p, t, 500.0f);

    // Taps at the same time are not spread apart or merged; their columns lie exactly on top of
    // each other.
    for (int t = 0; t < Echo::numTaps; ++t)
        EXPECT_EQ (selector.getItem (t).getBounds(), selector.getItem (0).getBounds());

    // Tap 7 is selected beforehand so that a double-click which wrongly picked some tap would be
    // noticed below.
    e.editor->setSelectedTap (7);
    EXPECT_FALSE (selector.addTapAt (middle));
    mouse.click ({ 300.0f, 100.0f });
    mouse.click ({ 300.0f, 100.0f }, {}, 2);
    EXPECT_EQ (e.editor->getSelectedTap(), 7);

    // Also shows that the refused double-click did not move an existing tap to the pointer.
    for (int t = 0; t < Echo::numTaps; ++t)
        EXPECT_NEAR (p.getTapDelaySeconds (t), 0.5f, 1.0e-6f);

    EXPECT_GT (PixelProbe::ofComponent (*e.editor).countChangedPixels(), 0);
}

TEST_F (EchoAtelierEditor, AHandleDragMovesItsTapInOneGestureOnTheGridOrByPixels)
{
    OpenedEcho e;
    auto& p = e.processor;
    auto& selector = e.editor->getTapArea().getSelector();
    enableTapAt (p, 0, 500.0f);

    EchoGestureCounter gestures;
    // Added after the tap is set up, so that only what the drags do is counted.
    p.addListener (&gestures);

    // The pointer's path is given in the selector; each event is made in the handle's place of
    // the moment, as the toolkit makes them while the column moves under the pointer.
    auto dragBy = [&] (float dx, int steps)
    {
        auto& handle = selector.getItem (0).getHandle();
        MouseDriver mouse (handle);
        // The start point is taken once and kept. Each move is measured from it, so the column's
        // own movement doesn't add up in the path.
        const auto from = handleCentreInSelector (selector, 0);
        auto inHandle = [&] (juce::Point<float> p) { return handle.getLocalPoint (&selector, p); };
        mouse.down (inHandle (from));

        // Equal parts of the way: 100 px in 5 steps gives moves at 20, 40, 60, 80 and 100 px. The
        // release then happens at the last point and adds no movement.
        for (int k = 1; k <= steps; ++k)
            mouse.drag (inHandle (from + juce::Point<float> (dx * (float) k / (float) steps, 0.0f)));

        mouse.up (inHandle (from + juce::Point<float> (dx, 0.0f)));
    };

    // Free: the time under the pointer, to the pixel.
    const auto start = handleCentreInSelector (selector, 0);
    dragBy (100.0f, 5);
    // The time line has 8 px of margin at each end and spreads 10 s over the rest. For a width of
    // 3440 px, 500 ms starts near x = 179; 100 px further is about 271 / 3424 * 10 = 0.79 s.
    const auto expected = (start.x + 100.0f - 8.0f) / (float) (selector.getWidth() - 16) * 10.0f;
    EXPECT_NEAR (p.getTapDelaySeconds (0), expected, 1.0e-4f);
    EXPECT_NEAR (handleCentreInSelector (selector, 0).x, start.x + 100.0f, 1.0f) << "the column follows";
    EXPECT_EQ (gestures.begun, 2) << "one gesture over the drag's five moves (Delay and Note Delay)";
    EXPECT_EQ (gestures.ended, 2);

    // Held to 5 ms .. 10 s.
    dragBy (-100000.0f, 2);
    // The huge distances push the pointer far past both ends, so the limits themselves are checked
    // and not a value near them.
    EXPECT_NEAR (p.getTapDelaySeconds (0), 0.005f, 1.0e-6f);
    dragBy (1000000.0f, 2);
    EXPECT_NEAR (p.getTapDelaySeconds (0), 10.0f, 1.0e-6f);

    // Synced (0.5 s steps): whole steps only.
    setPlain (p, Echo::syncIndex, 1.0f);
    setPlain (p, tapIndex (0, Echo::delayIndex), 2.0f);
    dragBy (40.0f, 4);
    EXPECT_EQ (get (p, tapIndex (0, Echo::delayIndex)), 2.0f) << "0.12 s from step 2: it stays";
    // The previous drag left the tap on step 2, so this one starts at 1 s again and not at 1.12 s:
    // 200 px adds about 0.58 s.
    dragBy (200.0f, 4);
    EXPECT_EQ (get (p, tapIndex (0, Echo::delayIndex)), 3.0f) << "about 1.58 s: step 3 (1.5 s)";
    EXPECT_NEAR (p.getTapDelaySeconds (0), 1.5f, 1.0e-5f);

    // The counter is destroyed before the processor, so it has to be unregistered first.
    p.removeListener (&gestures);
}

TEST_F (EchoAtelierEditor, BarsAndHandlesShowTheirValuesInABubbleAndABarDragIsOneGesture)
{
    OpenedEcho e;
    auto& p = e.processor;
    enableTapAt (p, 3, 750.0f);
    auto& item = e.editor->getTapArea().getSelector().getItem (3);
    // Bubbles are children of the editor itself. Counting them there shows that a finished bubble
    // is removed and not just hidden.
    auto countBubbles = [&]
    {
        int n = 0;

        for (auto* c : e.editor->getChildren())
            n += dynamic_cast<juce::BubbleMessageComponent*> (c) != nullptr ? 1 : 0;

        return n;
    };

    // The handle: the delay while the pointer is on it.
    auto& handle = item.getHandle();
    MouseDriver pointer (handle);
    pointer.enter ({ 8.0f, 10.0f });
    EXPECT_TRUE (handle.isShowingBubble());
    EXPECT_EQ (handle.getBubbleText(), "750 ms");
    EXPECT_EQ (countBubbles(), 1);
    pointer.exit ({ 8.0f, 30.0f });
    EXPECT_FALSE (handle.isShowingBubble());
    EXPECT_EQ (countBubbles(), 0);

    // The Level bar dragged up: one gesture, the tap selected, the value in a bubble meanwhile.
    e.editor->getTapArea().getLaneButton (4).triggerClick();
    // The lane changes when the posted click is handled; until then the Level bar is not the one
    // shown.
    ASSERT_TRUE (pumpUntil ([&] { return item.getLane() == 4; }));
    auto& level = item.getSlider (4);
    ASSERT_TRUE (level.isVisible());
    // The drag below uses fractions of the height, and on a very low bar a single pixel would be
    // worth more than the tolerance allows.
    ASSERT_GT (level.getHeight(), 100);

    EchoGestureCounter gestures;
    p.addListener (&gestures);
    MouseDriver mouse (level);
    const auto h = (float) level.getHeight();
    mouse.down ({ 2.0f, h * 0.5f });
    // y grows downwards, so going from 0.5 to 0.1 of the height raises the level.
    mouse.drag ({ 2.0f, h * 0.3f });
    mouse.drag ({ 2.0f, h * 0.1f });
    // Checked before the button is released, since the bubble has to be gone after that.
    EXPECT_TRUE (level.isShowingBubble());
    EXPECT_EQ (countBubbles(), 1);
    EXPECT_EQ (level.getBubbleText(), juce::String::formatted ("%.1f", (double) get (p, tapIndex (3, Echo::level))));
    mouse.up ({ 2.0f, h * 0.1f });
    p.removeListener (&gestures);

    // Level runs from -100 to 6 dB, a span of 106. At 0.9 of the height that is -100 + 95.4 = -4.6
    // dB; 1.5 dB is allowed for pixel rounding.
    EXPECT_NEAR (get (p, tapIndex (3, Echo::level)), -100.0f + 106.0f * 0.9f, 1.5f) << "the level under the pointer, 0.9 up";
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (gestures.lastIndex, tapIndex (3, Echo::level));
    EXPECT_FALSE (level.isShowingBubble());
    EXPECT_EQ (countBubbles(), 0);
    EXPECT_EQ (e.editor->getSelectedTap(), 3);
}

TEST_F (EchoAtelierEditor, TheOverviewKeepsTheRangeWideEnoughAndInside)
{
    OpenedEcho e;
    auto& frame = e.editor->getTapArea();
    auto& overview = frame.getOverview();
    const auto w = (float) overview.getWidth();
    // The pixel distances in the table count on this width: 175 px for 10 s is 17.5 px per second.
    ASSERT_EQ (overview.getWidth(), 175);

    auto drag = [&] (float fromX, float dx)
    {
        MouseDriver mouse (overview);
        mouse.dragFromTo ({ fromX, 5.0f }, { fromX + dx, 5.0f }, 4);
    };

    // Turns seconds into overview pixels, for positions and distances alike: x (2.0) is 35 px.
    auto x = [w] (double seconds) { return (float) (w * seconds / 10.0); };

    // from decides what is grabbed: a point on an edge moves that edge, one between the edges
    // moves the whole range, and one outside moves nothing. Moving an edge stops 0.25 s before the
    // other one; moving the middle keeps the length, so 1 .. 3 s pushed past 0 ends as 0 .. 2 s.
    struct Row { const char* what; double left, right; float from, dx; double expectedLeft, expectedRight; };
    const Row rows[] = {
        { "left edge past the right", 0.0, 2.0, 1.0f, 100.0f, 1.75, 2.0 },
        { "left edge past 0", 1.0, 3.0, x (1.0), -100.0f, 0.0, 3.0 },
        { "right edge past the left", 1.0, 3.0, x (3.0), -200.0f, 1.0, 1.25 },
        { "right edge past 10", 1.0, 3.0, x (3.0), 500.0f, 1.0, 10.0 },
        { "middle past 0", 1.0, 3.0, x (2.0), -500.0f, 0.0, 2.0 },
        { "middle past 10", 1.0, 3.0, x (2.0), 500.0f, 8.0, 10.0 },
        { "middle by 2 s", 1.0, 3.0, x (2.0), x (2.0), 3.0, 5.0 },
        { "outside the range", 1.0, 3.0, x (8.0), -50.0f, 1.0, 3.0 },
    };

    for (auto& r : rows)
    {
        // Each drag changes the range, so every row sets its own start and doesn't depend on the
        // order of the table.
        frame.setVisibleRange (r.left, r.right);
        drag (r.from, r.dx);
        EXPECT_NEAR (frame.getVisibleRange().getStart(), r.expectedLeft, 1.0e-3) << r.what;
        EXPECT_NEAR (frame.getVisibleRange().getEnd(), r.expectedRight, 1.0e-3) << r.what;
        EXPECT_GE (frame.getVisibleRange().getLength(), 0.25 - 1.0e-9) << r.what;
    }

    // The selector is laid out for the range: 2 .. 4 s fills the frame's width.
    frame.setVisibleRange (2.0, 4.0);
    auto& selector = frame.getSelector();
    // Two of the ten seconds fill the frame, so the whole time line needs five frame widths.
    EXPECT_EQ (selector.getWidth(), frame.getWidth() * 5);
    // 2 s is a fifth of the time line, so the selector is shifted left by a fifth of its width,
    // which is one frame width: -688 for a width of 3440.
    EXPECT_EQ (selector.getX(), -(frame.getWidth() * 5) / 5);
}

//==============================================================================
TEST_F (EchoAtelierEditor, TheViewTravelsWithAStateSavedWhileOpenAndComesBackOnReopening)
{
    juce::MemoryBlock saved;

    {
        OpenedEcho e;
        e.editor->getTapArea().setVisibleRange (1.0, 3.5);
        e.editor->getTapArea().getLaneButton (3).triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return e.editor->getTapArea().getLane() == 3; }));
        e.editor->setSelectedTap (5);

        // Saved while the editor is still open.
        e.processor.getStateInformation (saved);

        // Closing and reopening keeps it too.
        e.close();
        // The editor is a new object while the processor is the same, so whatever comes back was
        // kept on the processor's side.
        e.open();
        EXPECT_EQ (e.editor->getSelectedTap(), 5);
        EXPECT_EQ (e.editor->getTapArea().getVisibleRange(), juce::Range<double> (1.0, 3.5));
        EXPECT_EQ (e.editor->getTapArea().getLane(), 3);
        // isVisible() tells only the bar's own flag, so this works although tap 1 is off and its
        // column is hidden. It shows that the lane reached the columns and not just the lane
        // button.
        EXPECT_TRUE (e.editor->getTapArea().getSelector().getItem (0).getSlider (3).isVisible());
    }

    OpenedEcho loaded;
    // The view is read when an editor opens, so the state is loaded with none open and the editor
    // is created afterwards.
    loaded.close();
    loaded.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    loaded.open();
    auto& frame = loaded.editor->getTapArea();
    EXPECT_EQ (loaded.editor->getSelectedTap(), 5);
    EXPECT_EQ (frame.getTapBox().getSelectedId(), 6);
    EXPECT_EQ (frame.getVisibleRange(), juce::Range<double> (1.0, 3.5));
    EXPECT_EQ (frame.getLane(), 3);
    EXPECT_TRUE (frame.getLaneButton (3).getToggleState());
    EXPECT_FALSE (frame.getLaneButton (0).getToggleState());
    // The row is built for the restored tap too, not only the selection number: its Filter button
    // belongs to tap index 5.
    EXPECT_EQ (dynamic_cast<ParamButton*> (loaded.editor->getTapControl (0))->getParameterIndex(), tapIndex (5, Echo::filterEnable));
}

// Range, tap and lane are judged separately: the "inside out" row loses its range but keeps tap 2
// and lane 1. Taps outside 0 .. 19 and lanes outside 0 .. 4 fall back to 0, and a bad range falls
// back to 0 .. 2 s.
TEST_F (EchoAtelierEditor, AStoredViewThatMakesNoSenseOpensTheDefault)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // The stored fields are juce::var because a state can hold any type under these names, such as
    // text where a number belongs.
    struct Row { const char* what; juce::var left, right, tap, mode; double expectedLeft, expectedRight; int expectedTap, expectedLane; };
    const Row rows[] = {
        { "inside out", 3.0, 1.0, 2, 1, 0.0, 2.0, 2, 1 },
        { "equal ends", 1.0, 1.0, 2, 2, 0.0, 2.0, 2, 2 },
        { "NaN", nan, 2.0, -1, 7, 0.0, 2.0, 0, 0 },
        { "past 10 s", 9.0, 12.0, 25, -1, 0.0, 2.0, 0, 0 },
        { "before 0", -1.0, 1.0, "x", nan, 0.0, 2.0, 0, 0 },
        { "a text", "abc", "def", 19, 4, 0.0, 2.0, 19, 4 },
        { "a good one", 4.0, 4.5, 19, 4, 4.0, 4.5, 19, 4 },
    };

    for (auto& r : rows)
    {
        OpenedEcho e;
        e.close();
        // Copying a ValueTree copies a reference to the same data, so the properties set on this
        // local end up in the processor's state.
        auto state = e.processor.getParameterState().state;
        state.setProperty (TapSelectorFrame::viewLeftProperty, r.left, nullptr);
        state.setProperty (TapSelectorFrame::viewRightProperty, r.right, nullptr);
        state.setProperty (TapSelectorFrame::selectedTapProperty, r.tap, nullptr);
        state.setProperty (TapSelectorFrame::viewModeProperty, r.mode, nullptr);
        e.open();

        auto& frame = e.editor->getTapArea();
        EXPECT_EQ (frame.getVisibleRange(), juce::Range<double> (r.expectedLeft, r.expectedRight)) << r.what;
        EXPECT_EQ (e.editor->getSelectedTap(), r.expectedTap) << r.what;
        EXPECT_EQ (frame.getLane(), r.expectedLane) << r.what;
        // The selector's width comes from dividing by the range's length, so a range with equal
        // ends must not get as far as the layout.
        EXPECT_GT (frame.getSelector().getWidth(), 0) << r.what;
    }
}

TEST_F (EchoAtelierEditor, TicksFollowTheGridAndAFineFastGridDrawsNone)
{
    OpenedEcho e;
    auto& p = e.processor;
    auto& selector = e.editor->getTapArea().getSelector();
    const auto w = selector.getWidth();

    // Free: every 0.25 s, 41 of them from 0 to 10 s.
    auto ticks = selector.getTickPositions();
    // 10 s / 0.25 s is 40 intervals, and the tick at 0 makes 41.
    ASSERT_EQ (ticks.size(), 41);
    EXPECT_EQ (ticks.getFirst(), 8);
    EXPECT_EQ (ticks.getLast(), w - 8);

    // Synced at 120 bpm, grid 10: steps of 15.625 ms, the first ones held at 5 ms.
    setPlain (p, Echo::syncIndex, 1.0f);
    setPlain (p, Echo::gridIndex, 10.0f);
    ticks = selector.getTickPositions();
    // At 120 bpm a bar of 4/4 lasts 2 s, and 2 s / 128 is 15.625 ms. 10 s holds 640 such steps,
    // plus the one at 0.
    EXPECT_GE (ticks.size(), 641);     // 0 .. 10 s, and the few that still fit past the 10 s line
    EXPECT_LE (ticks.size(), 643);
    // 0.0005 is 5 ms as a fraction of 10 s. For w = 3440 that is 1.7 + 8, cut to pixel 9.
    EXPECT_EQ (ticks[0], (int) ((w - 16) * 0.0005 + 8));
    EXPECT_EQ (ticks[64], (int) ((w - 16) * 0.1 + 8)) << "step 64 is 1 s";

    // A synced tap's column and the delay read-out follow a new host tempo: step 2 is 1 s at
    // 120 bpm, 2 s at 60.
    enableTapAt (p, 0, 500.0f);
    setPlain (p, Echo::gridIndex, 0.0f);
    setPlain (p, tapIndex (0, Echo::delayIndex), 2.0f);
    auto& frame = e.editor->getTapArea();
    EXPECT_EQ (selector.getItem (0).getBounds().getCentreX(), selector.timeToX (1.0));
    processOneBlockAt (p, 60.0);
    // The tempo comes in with a processed block and not as a parameter change, so the column moves
    // only after the editor has had messages to handle.
    ASSERT_TRUE (pumpUntil ([&] { return selector.getItem (0).getBounds().getCentreX() == selector.timeToX (2.0); }));
    EXPECT_EQ (frame.getDelayLabel().getText(), "2000 ms");
    setPlain (p, Echo::gridIndex, 10.0f);

    // 1000 bpm: 1.875 ms steps would give more ticks than pixels; none, and no hang in paint.
    processOneBlockAt (p, 1000.0);
    // Makes sure the extreme tempo was really taken over; otherwise the empty tick list below
    // could have some other reason.
    EXPECT_EQ (p.getLastPosition().bpm, 1000.0);
    // 10 s / 1.875 ms would be about 5333 ticks, more than the selector has pixels.
    EXPECT_TRUE (selector.getTickPositions().isEmpty());
    PixelProbe::ofComponent (*e.editor);

    // A tap dragged to the end at that tempo finds the last step Note Delay has (2000), no hang.
    p.setTapDelaySeconds (0, 10.0f);
    // At 1.875 ms per step, 10 s would be step 5333. The parameter ends at 2000, so the search has
    // to stop there even though the wanted time is not reached.
    EXPECT_EQ (get (p, tapIndex (0, Echo::delayIndex)), 2000.0f);
}

//==============================================================================
TEST_F (EchoAtelierEditor, BarsGrowFromTheirBaseOrTheMiddleAndFadeWithTheirSwitch)
{
    // No editor is needed here: the bars are made directly on the processor's parameters.
    Echo p;
    // -1 for second means a bar with one value, and -1 for enable one without a switch. A bipolar
    // bar grows from the middle, the others from the bottom.
    auto bar = [&p] (int first, int second, int enable, bool bipolar)
    {
        auto s = std::make_unique<TapSlider> (p, first, second, enable, bipolar);
        // With a height of 100 px, one pixel is one percent of the range, which makes the expected
        // rectangles easy to read.
        s->setBounds (0, 0, 4, 100);
        s->setColour (PluginLookAndFeel::accentColourId, juce::Colours::red);
        // With a transparent track and an opaque accent colour, a pixel's alpha alone tells the
        // filled part from the rest and shows the fading.
        s->setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
        return s;
    };

    auto transpose = bar (tapIndex (0, Echo::transpose), -1, tapIndex (0, Echo::transposeEnable), true);
    auto pan = bar (tapIndex (0, Echo::pan), -1, -1, true);
    auto level = bar (tapIndex (0, Echo::level), -1, -1, false);
    auto cutoff = bar (tapIndex (0, Echo::lowcut), tapIndex (0, Echo::highcut), tapIndex (0, Echo::filterEnable), false);
    EXPECT_TRUE (cutoff->isTwoValue());
    EXPECT_EQ (cutoff->getSliderStyle(), juce::Slider::TwoValueVertical);
    EXPECT_EQ (level->getSliderStyle(), juce::Slider::LinearBarVertical);

    struct Row { const char* what; TapSlider* s; int index; float value; juce::Rectangle<int> fill; };
    // Transpose covers -12 to +12, so +12 fills the upper 50 px and -6 fills 25 px below the
    // middle. At 0 the fill would be empty, so 2 px stay to mark the middle. y counts from the
    // top: an empty Level bar sits at y = 100.
    const Row rows[] = {
        { "transpose 0: 2 px at the middle", transpose.get(), tapIndex (0, Echo::transpose), 0.0f, { 0, 49, 4, 2 } },
        { "transpose +12: middle to top", transpose.get(), tapIndex (0, Echo::transpose), 12.0f, { 0, 0, 4, 50 } },
        { "transpose -6: middle down a quarter", transpose.get(), tapIndex (0, Echo::transpose), -6.0f, { 0, 50, 4, 25 } },
        { "pan -1: middle to bottom", pan.get(), tapIndex (0, Echo::pan), -1.0f, { 0, 50, 4, 50 } },
        { "level 6 dB: all", level.get(), tapIndex (0, Echo::level), 6.0f, { 0, 0, 4, 100 } },
        { "level -100 dB: none", level.get(), tapIndex (0, Echo::level), -100.0f, { 0, 100, 4, 0 } },
    };

    for (auto& r : rows)
    {
        setPlain (p, r.index, r.value);
        EXPECT_EQ (r.s->getFillArea(), r.fill) << r.what;
    }

    // The cutoff bar spans Low Cut to High Cut (on the skewed range), faint while the filter is off.
    setPlain (p, tapIndex (0, Echo::lowcut), 200.0f);
    setPlain (p, tapIndex (0, Echo::highcut), 5000.0f);
    const auto range = juce::NormalisableRange<double> (20.0, 20000.0, 0.5, 0.2);
    // The skew of 0.2 gives low frequencies more room: 200 Hz is at about 0.39 and 5000 Hz at
    // 0.76. The fill is then 37 px high with its top at y = 24.
    const auto low = juce::roundToInt (range.convertTo0to1 (200.0) * 100), high = juce::roundToInt (range.convertTo0to1 (5000.0) * 100);
    EXPECT_EQ (cutoff->getFillArea(), juce::Rectangle<int> (0, 100 - high, 4, high - low));
    EXPECT_EQ (cutoff->getBubbleText(), "200.0 - 5000.0");

    // Renders the bar anew on each call, so a switch changed between two calls shows in the
    // second.
    auto alphaInside = [&] (TapSlider& s) { return PixelProbe::ofComponent (s).getPixel (1, s.getFillArea().getCentreY()).getAlpha(); };
    // y = 2 is clear of the fill, whose top is at 24 for the values set above.
    auto alphaOutside = [&] (TapSlider& s) { return PixelProbe::ofComponent (s).getPixel (1, 2).getAlpha(); };
    // 128 is half of the full 255: a bar whose switch is off is drawn at half opacity.
    EXPECT_NEAR (alphaInside (*cutoff), 128, 2);
    EXPECT_EQ (alphaOutside (*cutoff), 0);
    setPlain (p, tapIndex (0, Echo::filterEnable), 1.0f);
    EXPECT_EQ (alphaInside (*cutoff), 255);

    // A drag writes both ends to the parameters.
    cutoff->setMinAndMaxValues (1000.0, 8000.0, juce::sendNotificationSync);
    // The values were set with a synchronous notification, so both parameters are already written
    // here.
    EXPECT_EQ (get (p, tapIndex (0, Echo::lowcut)), 1000.0f);
    EXPECT_EQ (get (p, tapIndex (0, Echo::highcut)), 8000.0f);
}

TEST_F (EchoAtelierEditor, TheLayoutAt1000By650)
{
    OpenedEcho e;
    auto& ed = *e.editor;
    // Brings nested components into the editor's coordinates. A missing component gives an empty
    // rectangle, so its row fails with its name and the others are still checked.
    auto boundsOf = [&ed] (juce::Component* c) { return c != nullptr ? ed.getLocalArea (c->getParentComponent(), c->getBounds()) : juce::Rectangle<int>(); };

    struct Row { const char* what; juce::Rectangle<int> actual, expected; };
    // The columns of the bottom row are 87 px apart from x = 63: caption 4 is at 63 + 3 * 87 = 324
    // and control 10 at 63 + 9 * 87 = 846. The selector is wider than the tap area because the
    // default view shows 2 of 10 s.
    const Row rows[] = {
        { "editor", ed.getBounds(), { 0, 0, 1000, 650 } },
        { "centre", ed.getCentreArea(), { 63, 36, 874, 614 } },
        { "tap area", boundsOf (&ed.getTapArea()), { 156, 44, 688, 548 } },
        { "waveform", boundsOf (&ed.getWaveform()), { 156, 44, 688, 548 } },
        { "input meter 1", boundsOf (ed.getInputMeter (0)), { 7, 46, 10, 594 } },
        { "output meter 2", boundsOf (ed.getOutputMeter (1)), { 983, 46, 10, 594 } },
        { "tap control 1", boundsOf (ed.getTapControl (0)), { 63, 625, 87, 20 } },
        { "tap control 10", boundsOf (ed.getTapControl (9)), { 846, 625, 87, 20 } },
        { "caption 4", boundsOf (ed.getSectionLabel (3)), { 324, 605, 87, 20 } },
        { "tap box", boundsOf (&ed.getTapArea().getTapBox()), { 156 + 23, 46, 75, 16 } },
        { "overview", boundsOf (&ed.getTapArea().getOverview()), { 156 + 688 - 2 - 175, 42, 175, 24 } },
        { "selector", boundsOf (&ed.getTapArea().getSelector()), { 156, 44, 688 * 5, 548 } },
    };

    for (auto& r : rows)
        EXPECT_EQ (r.actual, r.expected) << r.what;

    // The waveform is on top of the tap area and lets the clicks through.
    EXPECT_GT (ed.getIndexOfChildComponent (&ed.getWaveform()), ed.getIndexOfChildComponent (&ed.getTapArea()));
    // The point lies inside the waveform's bounds, so a different result means that its hit test
    // refuses the mouse.
    EXPECT_NE (ed.getComponentAt (500, 300), &ed.getWaveform());

    // The frames: the lines at the columns' edges and above the captions, in the line colour.
    auto probe = PixelProbe::ofComponent (ed);
    // The line colour is a translucent light blue over the background: bluer than beside it.
    auto blue = [&probe] (int x, int y) { return (int) probe.getPixel (x, y).getBlue(); };
    // The lines are at x = 148, x = 852 and y = 600. Each is compared with a pixel two away, so
    // the test needs no exact colour, only a clear difference.
    EXPECT_GT (blue (63 + 85, 300), blue (63 + 87, 300) + 20);
    EXPECT_GT (blue (63 + 874 - 85, 300), blue (63 + 874 - 87, 300) + 20);
    EXPECT_GT (blue (500, 36 + 614 - 50), blue (500, 36 + 614 - 52) + 20);
    EXPECT_NEAR (blue (63 + 87, 300), blue (63 + 89, 300), 3) << "the control: no line beside the line";
}

//==============================================================================
TEST_F (EchoAtelierEditor, ClosingWhileBlocksAreProcessedDeliversNoneToTheGoneDisplay)
{
    Echo p;
    p.prepareToPlay (44100.0, 256);
    // Both are shared between the test's thread and the audio thread, so they are atomic.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;

        while (running)
        {
            // A click every 64 samples on the first channel gives the display something to show.
            // It is written again for each block because processBlock() replaces the buffer's
            // content with its output.
            for (int i = 0; i < 256; ++i)
                block.setSample (0, i, (i % 64) == 0 ? 1.0f : 0.0f);

            p.processBlock (block, midi);
            ++blocks;
        }
    });

    // Opening and closing is repeated because it depends on timing whether a block is under way at
    // the moment an editor goes.
    for (int round = 0; round < 8; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<DelayDesignerAudioProcessorEditor*> (editor.get()), nullptr);
        const auto seen = blocks.load();
        // Waits for at least five more blocks, so that audio is running while the editor is open.
        pumpUntil ([&] { return blocks.load() > seen + 4; }, 2000);
        // The audio thread goes on processing during this call and the reset, which is the
        // situation under test.
        p.editorBeingDeleted (editor.get());
        editor.reset();
    }

    const auto seen = blocks.load();
    // Lets some blocks run after the last editor is gone, when a delivery to its display would
    // still do harm.
    pumpUntil ([&] { return blocks.load() > seen + 4; }, 2000);
    running = false;
    // The thread uses the processor and both atomics by reference, so it has to end before they go
    // out of scope.
    audio.join();
    EXPECT_GT (blocks.load(), 8);
}

} // namespace fervaline_test
