/*
 * Drives the floating drag controls with simulated presses and checks their value, bounds, life
 * span and painted scale. A press on an origin component creates a floating control inside the
 * top-level window; drags then change its value, and the release removes it. The fixture shares
 * one window, one origin and one fake pointer among the cases, so each case places the origin and
 * pointer again before it presses. The later tests do the same through a volume control that opens
 * either a vertical fader or a horizontal pan slider, and check how that control divides its own
 * area.
 */
#include "../support/FakePointer.h"
#include "../support/ListenedMouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "support/fervaline_ServicesTest.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/FloatingHorizontalPopupDragger.h"
#include "ui/plugins/FloatingVolumeControl.h"
#include "ui/plugins/VolumeControlComponent.h"

namespace fervaline_test
{

namespace
{
    // Keeps the value in a plain field, so a test can set it before the control is shown and read
    // it during a drag.
    struct TestDragger  : public FloatingHorizontalPopupDragger
    {
        juce::String getText() override         { return "Value: " + juce::String (value, 2); }
        double getValue() override              { return value; }
        // Stores the value without limiting it, which lets a test see that a drag may go past the
        // range, such as 1.5 after a drag of the full track.
        void setValue (double v) override       { value = v; ++sets; }

        double value = 0.5;
        int sets = 0;
    };

    struct TestFader  : public FloatingVolumeControl
    {
        float getFaderPosition() override       { return position; }
        void setFaderPosition (float p) override { position = p; }

        float position = 0.5f;
    };

    /** A small control that opens a floating control of its own on mouse-down, as a fader does. */
    template <typename Floating>
    struct Origin  : public juce::Component
    {
        void mouseDown (const juce::MouseEvent& e) override
        {
            // The origin does not own the control it creates. It keeps a SafePointer, which turns
            // null once the control is deleted, and the tests use that to see that the control has
            // gone.
            auto* f = new Floating();
            // The value must be set before showAt, because the control is placed so that the
            // marker for this value lies under the press.
            f->value = startValue;
            floating = f;
            f->showAt (e, *getTopLevelComponent());
        }

        double startValue = 0.5;
        juce::Component::SafePointer<Floating> floating;
    };

    class FloatingControlsTest  : public ServicesTest
    {
    protected:
        void SetUp() override
        {
            ServicesTest::SetUp();
            applyColourScheme (ColourScheme());
            // With the window at 0, 0 and no parent, its coordinates equal screen coordinates, so
            // pointer positions can be compared with window points directly.
            window.setBounds (0, 0, 1000, 600);
            window.addAndMakeVisible (origin);
            origin.setBounds (480, 290, 40, 20);
        }

        /** A press at a point of the window (over the origin, moved there for the case). */
        juce::Point<float> placeOriginAt (juce::Point<int> press)
        {
            // The origin is 40 x 20, so subtracting half its size centres it on the press: a press
            // at 500, 300 puts its corner at 480, 290. The returned 20, 10 is the same press in
            // the origin's own coordinates, which the mouse drivers expect.
            origin.setTopLeftPosition (press - juce::Point<int> (20, 10));
            pointer.position = press.toFloat();
            return { 20.0f, 10.0f };
        }

        juce::Component window;
        Origin<TestDragger> origin;
        FakePointer pointer;
    };
}

//==============================================================================
TEST_F (FloatingControlsTest, ADragOfTheTrackWidthMovesTheValueByOneAndSmallOrPlainPressesChangeNothing)
{
    struct Case { const char* name; float dx, dy; bool starts; double expected; };
    // The control is 408 pixels wide with a track of 340, so a value moves by dx / 340: -170
    // pixels gives 0.5 - 0.5 = 0. The 5, 5 case is about 7.1 pixels from the press, just under the
    // threshold. Vertical distance counts towards starting the drag but not towards the value.
    const Case cases[] =
    {
        { "plain click",              0.0f,   0.0f,   false, 0.5 },
        { "under 8 pixels",           5.0f,   5.0f,   false, 0.5 },
        { "the track's width",        340.0f, 0.0f,   true,  1.5 },     // passed on unlimited
        { "half of it back",          -170.0f, 0.0f,  true,  0.0 },
        { "vertical only",            0.0f,   50.0f,  true,  0.5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto press = placeOriginAt ({ 500, 300 });
        ListenedMouseDriver mouse (origin, [&] { return origin.floating.getComponent(); }, &services);

        mouse.down (press);
        auto* floating = origin.floating.getComponent();
        ASSERT_NE (floating, nullptr);
        EXPECT_EQ (floating->getParentComponent(), &window);
        EXPECT_EQ (floating->getBounds().getWidth(), 408);
        EXPECT_EQ (floating->getBounds().getHeight(), 70);
        // The marker under the press: no pointer move.
        EXPECT_EQ (window.getLocalPoint (floating, floating->getAnchorPoint()), juce::Point<float> (500, 300));

        // Two moves show that the offset is taken from the press and not added up: for 340 pixels
        // the moves are 170 and 340, and the value must end at 1.5, where a sum of both offsets
        // would give 2.0.
        mouse.drag (press + juce::Point<float> (c.dx * 0.5f, c.dy * 0.5f));
        mouse.drag (press + juce::Point<float> (c.dx, c.dy));
        EXPECT_EQ (floating->hasDragStarted(), c.starts);
        EXPECT_DOUBLE_EQ (floating->value, c.expected);

        mouse.up (press + juce::Point<float> (c.dx, c.dy));
        EXPECT_EQ (origin.floating, nullptr);
        // At 500 the control spans 296 to 704 and fits in the window, so neither opening nor
        // closing it has a reason to move the pointer.
        EXPECT_TRUE (pointer.moves.empty());
    }
}

TEST_F (FloatingControlsTest, HoldingStillForAMomentStartsTheDragButOnlyAMoveChangesTheValue)
{
    const auto press = placeOriginAt ({ 500, 300 });
    ListenedMouseDriver mouse (origin, [&] { return origin.floating.getComponent(); }, &services);
    mouse.down (press);
    auto* floating = origin.floating.getComponent();
    ASSERT_NE (floating, nullptr);

    // Still inside the 300 ms: a drag without movement does not start it.
    mouse.drag (press);
    ASSERT_FALSE (floating->hasDragStarted());

    // Read after the press, so a wait of over 320 ms from here has surely passed the 300 ms limit.
    // The unsigned subtraction also stays right if the counter wraps round.
    const auto pressed = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil ([&] { return juce::Time::getMillisecondCounter() - pressed > 320; }));
    // Two pixels are far below the 8-pixel threshold, so it can only be the elapsed time that
    // starts this drag.
    mouse.drag (press + juce::Point<float> (2.0f, 0.0f));
    EXPECT_TRUE (floating->hasDragStarted());
    EXPECT_NEAR (floating->value, 0.5 + 2.0 / 340.0, 1.0e-9);

    mouse.drag (press + juce::Point<float> (34.0f, 0.0f));
    EXPECT_NEAR (floating->value, 0.6, 1.0e-9);
    mouse.up (press);
}

TEST_F (FloatingControlsTest, APressNearTheEdgeKeepsTheControlInsideAndMovesThePointerOntoTheMarkerOnlyPast20Pixels)
{
    // At 0.5 the marker is 204 pixels from the control's left edge, which stops at x = 1000.
    struct Case { const char* name; juce::Point<int> press; float shift; };
    // The shift is how far the marker ends up from the press. At 810 the control would span 606 to
    // 1014, so it moves 14 pixels left; at 5 it would begin at -199, so it moves 199 right. A
    // shift of -1 means the exact distance is not checked, as the corner case moves on both axes.
    const Case cases[] =
    {
        { "in the middle",              { 500, 300 }, 0.0f },
        { "a 14 pixel shift",           { 810, 300 }, 14.0f },
        { "a 199 pixel shift",          { 5, 300 },   199.0f },
        { "at the bottom right corner", { 995, 595 }, -1.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The pointer is shared by all cases, and the return on release may have recorded a move
        // in the case before.
        pointer.moves.clear();
        const auto press = placeOriginAt (c.press);
        ListenedMouseDriver mouse (origin, [&] { return origin.floating.getComponent(); }, &services);
        mouse.down (press);

        auto* floating = origin.floating.getComponent();
        ASSERT_NE (floating, nullptr);
        EXPECT_TRUE (window.getLocalBounds().contains (floating->getBounds())) << floating->getBounds().toString();

        const auto anchor = window.getLocalPoint (floating, floating->getAnchorPoint());
        const auto distance = anchor.getDistanceFrom (c.press.toFloat());

        if (c.shift >= 0.0f)
            EXPECT_FLOAT_EQ (distance, c.shift);

        if (distance > 20.0f)
        {
            ASSERT_EQ (pointer.moves.size(), 1u);
            EXPECT_EQ (pointer.moves[0], anchor);
            EXPECT_EQ (floating->getPointerAnchorPosition(), anchor);

            // Drags are measured from the marker the pointer now sits on.
            mouse.drag (origin.getLocalPoint (&window, anchor + juce::Point<float> (0.0f, 3.0f)));
            // The pointer is 3 pixels from the marker, under the threshold. Measured from the
            // original press, the 199 pixel case would be far over it and the drag would have
            // started.
            EXPECT_FALSE (floating->hasDragStarted());
        }
        else
        {
            EXPECT_TRUE (pointer.moves.empty());
        }

        // A plain click: the pointer goes back to where the user pressed.
        mouse.up (press);
        ASSERT_EQ (origin.floating, nullptr);
        // Holds in both branches: a pointer that was moved has to be put back, and one that was
        // not must still be at the press.
        EXPECT_EQ (pointer.position, c.press.toFloat());
    }

    // A window smaller than the control: it shrinks to fit.
    window.setSize (300, 50);
    const auto press = placeOriginAt ({ 150, 25 });
    // This driver is not given the floating control, unlike the listened one above, so the test
    // deletes the control itself at the end.
    MouseDriver mouse (origin, &services);
    mouse.down (press);
    ASSERT_NE (origin.floating, nullptr);
    EXPECT_EQ (origin.floating->getBounds(), window.getLocalBounds());
    mouse.up (press);
    // The window does not delete its child components. If the control has already gone, the
    // SafePointer gives null and the delete does nothing.
    delete origin.floating.getComponent();
}

TEST_F (FloatingControlsTest, TheControlGoesOnReleaseOrSoonAfterItsOriginAndHidesWhenPaintedWithNoButtonHeld)
{
    auto doomed = std::make_unique<Origin<TestDragger>>();
    window.addAndMakeVisible (*doomed);
    doomed->setBounds (480, 290, 40, 20);
    pointer.position = { 500, 300 };

    MouseDriver mouse (*doomed, &services);
    mouse.down ({ 20.0f, 10.0f });
    // A copy of the pointer is needed, because the origin's own one is destroyed together with the
    // origin below.
    juce::Component::SafePointer<TestDragger> floating (doomed->floating);
    ASSERT_NE (floating, nullptr);

    // The origin lives: the control stays over several timer periods.
    pumpFor (250);
    ASSERT_NE (floating, nullptr);

    // The floating control is a child of the window and not of the origin, so it outlives this
    // line and has to notice the loss by itself.
    doomed = nullptr;
    EXPECT_TRUE (pumpUntil ([&] { return floating == nullptr; }, 2000));

    // A release that never arrived: the next paint hides it.
    const auto press = placeOriginAt ({ 500, 300 });
    MouseDriver second (origin, &services);
    second.down (press);
    ASSERT_NE (origin.floating, nullptr);
    paintToImage (*origin.floating);
    // Lets a hide that the paint may have posted take effect first; without this the visibility
    // check could pass too early.
    deliverPendingMessages();
    EXPECT_TRUE (origin.floating->isVisible());

    services.setMouseButtonDown (false);
    paintToImage (*origin.floating);
    // The hide may come after the paint has returned, hence the wait. The control is hidden but
    // still exists, so it is deleted below.
    EXPECT_TRUE (pumpUntil ([&] { return ! origin.floating->isVisible(); }));
    delete origin.floating.getComponent();
}

TEST_F (FloatingControlsTest, TheFaderScalePutsEachLevelOnItsRowByTheFaderLaw)
{
    TestFader fader;
    fader.setBounds (0, 0, 84, 300);
    // No press opened this fader, so the button is set as held by hand; a paint with no button
    // held would make the control hide itself.
    services.setMouseButtonDown (true);
    const auto image = paintToImage (fader);
    // A point in the label column but above the first label, whose search begins at row 24, so it
    // shows the plain background.
    const auto background = image.getPixelAt (80, 5);

    // The rows of the label column (x from 0.6 w + 4) holding any text ink.
    auto inkRowsNear = [&] (int y)
    {
        juce::Range<int> rows;

        // Ten rows each way cover a label without reaching its neighbours: around 0 dB the search
        // spans 84 to 104, while +3 lies near row 66 and -3 near row 118.
        for (int row = y - 10; row <= y + 10; ++row)
            for (int x = 54; x < 84; ++x)
                if (image.getPixelAt (x, row) != background)
                {
                    // The first inked row has to replace the empty range, since a union with the
                    // default 0..0 would pull the start down to row 0.
                    rows = rows.isEmpty() ? juce::Range<int> (row, row + 1) : rows.getUnionWith (row);
                    break;
                }

        return rows;
    };

    struct Case { const char* label; float db; };
    const Case cases[] = { { "+6", 6.0f }, { "0", 0.0f }, { "-12", -12.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The fader position is exp ((dB - 6) / 20), so +6 dB is position 1 at the top of the
        // track. The track is 300 - 68 = 232 pixels high and starts 34 pixels down, which gives
        // row 34 for +6, 94 for 0 and 171 for -12.
        const auto y = (int) std::floor ((300 - 68) * (1.0f - std::exp ((c.db - 6.0f) * 0.05f)) + 34);
        const auto rows = inkRowsNear (y);
        ASSERT_FALSE (rows.isEmpty());
        EXPECT_NEAR ((rows.getStart() + rows.getEnd()) * 0.5, y, 2.0) << rows.getStart() << ".." << rows.getEnd();
    }

    // "0" at about 26 % of the track (a base-10 law would put it at row 149).
    EXPECT_EQ ((int) std::floor ((300 - 68) * (1.0f - std::exp (-0.3f)) + 34), 94);

    // Ten labels, in order from +6 to -INF.
    juce::String text;
    auto labels = fader.getScaleLabels();

    for (int i = 0; i < labels.getNumGlyphs(); ++i)
        text << labels.getGlyph (i).getCharacter();
    // The glyphs are joined without separators, so the text reads +6, +3, 0, -3, -6, -12, -20,
    // -30, -50, -INF.
    EXPECT_EQ (text, "+6+30-3-6-12-20-30-50-INF");
}

//==============================================================================
namespace
{
    struct TestVolume  : public VolumeControlComponent
    {
        explicit TestVolume (bool withPan = true) : VolumeControlComponent (withPan) {}

        void setFaderPosition (float p) override  { position = p; }
        float getFaderPosition (bool) override          { return position; }
        // About exp (-0.3), the position of 0 dB on the fader scale. It differs from the 0.5 each
        // case starts with, so a reset is visible.
        void resetToDefault() override                     { position = 0.74f; ++resets; }
        juce::String getValueText() override            { return text; }
        void setPan (float p) override                  { pan = p; }
        float getPan (bool) override                    { return pan; }
        juce::String getVolumeTooltip() override        { return {}; }
        juce::String getPanTooltip() override           { return {}; }
        juce::Colour getBackgroundColour() override     { return juce::Colours::black; }
        void selectOwner (const juce::MouseEvent&) override { ++selects; }

        float position = 0.5f, pan = 0.0f;
        int resets = 0, selects = 0;
        juce::String text;
    };
}

TEST_F (FloatingControlsTest, AFaderPressOpensTheFloatingFaderOrPanSliderThatTheDragMoves)
{
    TestVolume volume;
    window.addAndMakeVisible (volume);
    volume.setBounds (400, 100, 30, 100);
    ListenedMouseDriver mouse (volume, [&] { return volume.getOpenFloatingControl(); }, &services);

    struct Case { const char* name; bool onPan; juce::ModifierKeys mods; juce::Point<float> move;
                  float position, pan; int resets; };
    // The floating fader's track is 232 pixels: 58 down is a quarter, so 0.5 becomes 0.25, and 150
    // up would give 1.15 but is limited to 1. Pan runs from -1 to 1 over 340 pixels, so 85 pixels
    // add 0.5 to the starting 0.3. Movement across a control's axis is ignored.
    const Case cases[] =
    {
        { "fader up, stops at the top",   false, {}, { 0.0f, -150.0f }, 1.0f, 0.0f, 0 },
        { "fader down a quarter",         false, {}, { 30.0f, 58.0f },  0.25f, 0.0f, 0 },
        { "Alt-click on the fader",       false, juce::ModifierKeys::altModifier, {}, 0.74f, 0.0f, 1 },
        { "pan right by a quarter track", true,  {}, { 85.0f, 40.0f },  0.5f, 0.8f, 0 },
        { "Alt-click on the pan strip",   true,  juce::ModifierKeys::altModifier, {}, 0.5f, 0.0f, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        volume.position = 0.5f;
        volume.pan = c.onPan ? 0.3f : 0.0f;     // an Alt-click centres it
        volume.resets = 0;
        const auto press = (c.onPan ? volume.getPanArea() : volume.getVolumeArea()).getCentre();
        pointer.position = volume.localPointToGlobal (press).toFloat();

        mouse.down (press.toFloat(), c.mods);
        auto* floating = volume.getOpenFloatingControl();

        // An Alt-click on the pan strip centres the pan and opens nothing, whereas on the fader it
        // resets the level and still opens the floating fader.
        if (c.onPan && c.mods.isAltDown())
        {
            EXPECT_EQ (floating, nullptr);
        }
        else
        {
            ASSERT_NE (floating, nullptr);
            EXPECT_EQ (floating->getParentComponent(), &window);
            EXPECT_EQ (floating->getWidth(), c.onPan ? 408 : 84);
            EXPECT_EQ (floating->getHeight(), c.onPan ? 70 : 300);
            EXPECT_EQ (dynamic_cast<FloatingHorizontalPopupDragger*> (floating) != nullptr, c.onPan);

            // The drag starts from the marker's screen position, converted to the volume control's
            // coordinates, because opening the control can move the pointer away from the press.
            const auto from = volume.getLocalPoint (nullptr, floating->getPointerAnchorPosition());
            mouse.drag (from + c.move * 0.5f);
            mouse.drag (from + c.move);
        }

        mouse.up (press.toFloat());
        EXPECT_EQ (volume.getOpenFloatingControl(), nullptr);
        EXPECT_NEAR (volume.position, c.position, 1.0e-5f);
        EXPECT_NEAR (volume.pan, c.pan, 1.0e-5f);
        EXPECT_EQ (volume.resets, c.resets);
    }

    // The count is not cleared between cases, so five means that every press selects the owner
    // exactly once, Alt-clicks included.
    EXPECT_EQ (volume.selects, 5);

    // A second press closes what the first left open.
    mouse.down (volume.getVolumeArea().getCentre().toFloat());
    juce::Component::SafePointer<FloatingComponent> first (volume.getOpenFloatingControl());
    // There is no release between the two presses, so it is the new press itself that must delete
    // the open fader.
    mouse.down (volume.getPanArea().getCentre().toFloat());
    EXPECT_EQ (first, nullptr);
    ASSERT_NE (volume.getFloatingPan(), nullptr);
    EXPECT_TRUE (volume.getFloatingPan()->isCentredMode());
    mouse.up (volume.getPanArea().getCentre().toFloat());
}

// A wide control keeps a square fader; with at least 46 spare pixels a 42-pixel value label
// sits at its right. Only the label shows the value, and only the fader's columns take the mouse.
TEST_F (FloatingControlsTest, AWideControlKeepsASquareFaderAndShowsItsValueOnlyInTheLabel)
{
    struct Case { const char* name; bool withPan; int w, h; juce::Rectangle<int> pan, fader, label; };
    // At 100 x 40 the fader, a 3-pixel gap and the label take 41 + 3 + 42 = 86 pixels, which
    // leaves 7 on each side. At 85 x 40 only 85 - 40 = 45 pixels are spare, one too few for a
    // label, so the fader is centred. A pan strip takes a fifth of the height, and the fader
    // begins one pixel below it.
    const Case cases[] =
    {
        { "100 x 40",          false, 100, 40, {},                  { 7, 0, 41, 40 },   { 51, 0, 42, 40 } },
        { "80 x 40: no label", false, 80,  40, {},                  { 20, 0, 40, 40 },  {} },
        { "85 x 40: no label", false, 85,  40, {},                  { 22, 0, 41, 40 },  {} },
        { "tall, with pan",    true,  30,  100, { 0, 0, 30, 20 },   { 0, 21, 30, 79 },  {} },
        { "100 x 40, pan",     true,  100, 40, { 7, 0, 41, 8 },     { 7, 9, 41, 31 },   { 51, 0, 42, 40 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestVolume volume (c.withPan);
        volume.setSize (c.w, c.h);
        EXPECT_EQ (volume.getPanArea(), c.pan);
        EXPECT_EQ (volume.getVolumeArea(), c.fader);
        EXPECT_EQ (volume.getLabelArea(), c.label);
        // Row 0 belongs to the pan strip where there is one, so this also checks that the strip
        // takes the mouse.
        EXPECT_TRUE (volume.hitTest (c.fader.getCentreX(), 0));
        // The right edge is exclusive, so this is the first column outside the fader.
        EXPECT_EQ (volume.hitTest (c.fader.getRight(), c.h / 2), false) << "right of the fader";

        // The label's pixels change with the text; without a label no text is drawn anywhere.
        const auto blank = volume.createComponentSnapshot (volume.getLocalBounds(), false);
        volume.text = "+0.0 dB";
        const auto shown = volume.createComponentSnapshot (volume.getLocalBounds(), false);
        int changed = 0, changedOutsideLabel = 0;

        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (blank.getPixelAt (x, y) != shown.getPixelAt (x, y))
                {
                    ++changed;
                    // An empty label area contains no point, so without a label every changed
                    // pixel counts as outside.
                    changedOutsideLabel += c.label.contains (x, y) ? 0 : 1;
                }

        EXPECT_EQ (changed > 0, ! c.label.isEmpty());
        EXPECT_EQ (changedOutsideLabel, 0);
    }
}

} // namespace fervaline_test
