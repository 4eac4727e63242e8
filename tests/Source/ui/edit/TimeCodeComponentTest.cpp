/*
 * Drives a time display through its own key and mouse handlers and reads the resulting time back.
 * Most tests build a display with make(), pick a field by part index, send it digits or a drag,
 * and compare getTime(). Part indexes count up from the smallest unit: in the milliseconds format
 * 1 is seconds, 2 minutes and 3 hours, and in bars and beats 1 is the beat and 2 the bar. The last
 * test uses a display tied to the view and transport instead, where a drag must also move the play
 * position.
 */
#include "TransportTestFixture.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "ui/edit/CurrentTimeDisplay.h"
#include "ui/edit/TimeCodeComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

namespace fervaline_test
{

using TimeDisplayFormat = fervaline_engine::TimeDisplayFormat;

//==============================================================================
/** A position display over the fixture's Edit (120 bpm in 4/4: a bar lasts 2 s). */
class TimeCodeComponentTest  : public TransportTest
{
protected:
    void TearDown() override
    {
        // Both displays were built over the Edit, its view or its transport, so they go before the
        // base class tears anything down.
        display = nullptr;
        current = nullptr;
        TransportTest::TearDown();
    }

    // Replaces the display of an earlier call, so a reference got from make() or field() before is
    // no longer valid afterwards.
    TimeCodeComponent& make (TimeDisplayFormat format, double time, bool relative = false)
    {
        display = std::make_unique<TimeCodeComponent> ("t", *edit, relative, false, false, format);
        display->setBounds (0, 0, 240, 26);
        display->setTime (time, false);
        return *display;
    }

    // The part must exist in the current format, as the result is dereferenced unchecked: bars and
    // beats has no part 3.
    TimeCodeComponent::SubPartComponent& field (int partIndex) const
    {
        return *display->getSubPartForIndex (partIndex);
    }

    /** Gives the field the focus as a click would, then sends the keys. */
    void type (int partIndex, const juce::String& keys)
    {
        auto& f = field (partIndex);
        // Calling the handler directly means the display needs no window on screen and no real
        // keyboard focus.
        f.focusGained (juce::Component::focusChangedByMouseClick);

        for (auto c : keys)
            f.keyPressed (juce::KeyPress (c));
    }

    // Leaves the focus alone, so digits sent by type() are still pending when this key arrives.
    void press (int partIndex, int keyCode)
    {
        field (partIndex).keyPressed (juce::KeyPress (keyCode));
    }

    std::unique_ptr<TimeCodeComponent> display;
    std::unique_ptr<CurrentTimeDisplay> current;
};

TEST_F (TimeCodeComponentTest, TypedDigitsReplaceTheRightmostOnesAndCommitClamped)
{
    const auto ret = juce::KeyPress::returnKey;

    // typedShown is the pending text before the closing key; expected is the time after it.
    struct Case { const char* name; TimeDisplayFormat format; double time; int part; const char* keys; int key;
                  const char* typedShown; double expected; };

    // Typed digits overwrite from the right: 5 into 42 gives 45, and of 1, 2, 3 the field keeps
    // the last two. Limits apply at the commit, so 75 is shown as typed but becomes 59, and frame
    // 30 at 25 fps becomes frame 24, which is 1.96 s. At 4 s the position is bar 3, beat 1; beats
    // last 0.5 s, so beat 3 is at 5 s.
    const Case cases[] =
    {
        { "5 into 42 s",               TimeDisplayFormat::millisecs, 42.0,   1, "5",   ret, "5",  45.0 },
        { "1, 2, 3 keep 23",           TimeDisplayFormat::millisecs, 42.0,   1, "123", ret, "23", 23.0 },
        { "75 s is 59",                TimeDisplayFormat::millisecs, 42.0,   1, "75",  ret, "75", 59.0 },
        { "hours past 48",             TimeDisplayFormat::millisecs, 0.0,    3, "99",  ret, "99", 48.0 * 3600.0 },
        { "frames past the second",    TimeDisplayFormat::fps25,     1.0,    0, "30",  ret, "30", 1.0 + 24.0 / 25.0 },
        { "bar 0 is bar 1",            TimeDisplayFormat::barsBeats, 4.0,    2, "0",   ret, "0",  0.0 },
        { "beat 3 of bar 3",           TimeDisplayFormat::barsBeats, 4.0,    1, "3",   ret, "3",  5.0 },
        { "Escape drops the digits",   TimeDisplayFormat::millisecs, 42.0,   1, "5",   juce::KeyPress::escapeKey, "5", 42.0 },
        { "Backspace takes one back",  TimeDisplayFormat::millisecs, 42.0,   1, "57",  juce::KeyPress::backspaceKey, "57", 42.0 },
        { "an arrow commits",          TimeDisplayFormat::millisecs, 42.0,   1, "7",   juce::KeyPress::leftKey, "7", 47.0 },
        { "letters are not used",      TimeDisplayFormat::millisecs, 42.0,   1, "ab",  ret, "", 42.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        make (c.format, c.time);
        type (c.part, c.keys);
        // Has to be read before the closing key, which may commit or drop the digits.
        EXPECT_EQ (field (c.part).getTypedText(), juce::String (c.typedShown));
        press (c.part, c.key);
        EXPECT_NEAR (display->getTime(), c.expected, 1.0e-6);

        // Backspace edits the pending digits without ending the typing; the other closing keys end
        // it.
        if (c.key != juce::KeyPress::backspaceKey)
            EXPECT_FALSE (field (c.part).isTypingNow());
    }

    // Backspace left "5" typed: Return commits 45.
    make (TimeDisplayFormat::millisecs, 42.0);
    type (1, "57");
    press (1, juce::KeyPress::backspaceKey);
    press (1, ret);
    EXPECT_DOUBLE_EQ (display->getTime(), 45.0);
}

TEST_F (TimeCodeComponentTest, DraggingStepsEveryEightPixelsAndWrapsAFieldAlone)
{
    struct Case { const char* name; double time; int part; juce::Point<float> offset; double expected; };

    // Pixels to the right and pixels upwards add up, and each full 8 make one step: 8 right and 8
    // up are 16, so two steps. 119 s is 1:59; one step takes the seconds to 0 without a carry into
    // the minutes, giving 1:00, or 60 s. Two steps on the minutes add 120 s to 42.
    const Case cases[] =
    {
        { "7 px right: nothing",       42.0,  1, { 7.0f, 0.0f },    42.0 },
        { "8 px right: one more",      42.0,  1, { 8.0f, 0.0f },    43.0 },
        { "8 up: one more",            42.0,  1, { 0.0f, -8.0f },   43.0 },
        { "8 right and 8 up: two",     42.0,  1, { 8.0f, -8.0f },   44.0 },
        { "8 down: one less",          42.0,  1, { 0.0f, 8.0f },    41.0 },
        { "past 59 wraps alone",       119.0, 1, { 8.0f, 0.0f },    60.0 },
        { "minutes",                   42.0,  2, { 16.0f, 0.0f },   162.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        make (TimeDisplayFormat::millisecs, c.time);
        const juce::Point<float> start (5.0f, 10.0f);
        // The driver is made after make(), because the field belongs to the display just built.
        MouseDriver mouse (field (c.part), &services);
        mouse.down (start);
        mouse.drag (start + c.offset);
        mouse.up (start + c.offset);
        EXPECT_DOUBLE_EQ (display->getTime(), c.expected);
    }
}

TEST_F (TimeCodeComponentTest, NegativeTimesMinusAndFormatChangesAtTheNextPaint)
{
    // Without negatives a negative time shows as 0; a relative display negates on minus.
    make (TimeDisplayFormat::millisecs, -5.0);
    EXPECT_EQ (display->getTime(), 0.0);
    display->setTime (3.0, false);
    // make() leaves the display without negatives, so the minus key must change nothing.
    press (1, '-');
    EXPECT_EQ (display->getTime(), 3.0);

    // Built by hand because make() always passes false for the flag after the relative one, and
    // here both are on.
    display = std::make_unique<TimeCodeComponent> ("t", *edit, true, true, false, TimeDisplayFormat::millisecs);
    display->setBounds (0, 0, 240, 26);
    display->setTime (3.0, false);
    press (1, '-');
    EXPECT_EQ (display->getTime(), -3.0);

    // The fields follow a new format when next painted; digits typed before go nowhere.
    make (TimeDisplayFormat::millisecs, 42.0);
    EXPECT_EQ (display->getNumSubParts(), 4);
    type (1, "5");
    display->setTimeFormat (TimeDisplayFormat::barsBeats);
    // Setting the format does not rebuild the fields; the four old ones stay until the paint
    // below.
    EXPECT_EQ (display->getNumSubParts(), 4);
    paintToImage (*display);
    EXPECT_EQ (display->getNumSubParts(), 3);
    // Position and part index are different numbers: position 0 holds part 2, the bar.
    EXPECT_EQ (display->getSubPart (0)->getPartIndex(), 2);
    EXPECT_EQ (display->getSubPart (0)->getText(), "22");   // bar 22 at 42 s
    // Had the pending 5 been committed, the time would be 45.
    EXPECT_DOUBLE_EQ (display->getTime(), 42.0);
}

TEST_F (TimeCodeComponentTest, TheCurrentTimeFollowsTheCursorAndADragMovesTheTransport)
{
    // The display is given no format of its own, so the Edit's is set before it is built; part 1
    // is then the seconds.
    edit->setTimecodeFormat (TimeDisplayFormat::millisecs);
    current = std::make_unique<CurrentTimeDisplay> (view(), transport());
    current->setBounds (0, 0, 240, 26);

    view().setCursorPosition (12.0, false);
    // The display catches up through the message loop, and the drag below counts from the 12 s it
    // shows, so the test stops here if that never arrives.
    ASSERT_TRUE (pumpUntil ([&] { return current->getTime() == 12.0; }));

    auto& seconds = *current->getSubPartForIndex (1);
    MouseDriver mouse (seconds, &services);
    mouse.down ({ 5.0f, 10.0f });
    EXPECT_TRUE (transport().isUserDragging());
    mouse.drag ({ 21.0f, 10.0f });
    // 16 pixels are two steps, 12 to 14 s; the view's cursor has moved before the button is
    // released.
    EXPECT_DOUBLE_EQ (view().cursorPosition.get(), 14.0);
    mouse.up ({ 21.0f, 10.0f });
    EXPECT_FALSE (transport().isUserDragging());
    EXPECT_DOUBLE_EQ (transport().getPosition(), 14.0);
}

} // namespace fervaline_test
