/*
 * Tests the keyboard that pops out beside an audio track's row: its alignment with the note
 * editor, its mouse gestures, its menu, its toolbar and its lifetime. The fixture opens a row with
 * one MIDI clip and shows the pop-out; gestures on the keys then act on the track's visible note
 * range, the clip's notes, or listeners that report what was played. Step entry and the controller
 * panel are switches on one shared MidiToolStatus, and the pop-out's side is a user setting, so
 * tests that change them put them back.
 */
#include "../edit/trackitems/TrackItemTestFixture.h"
#include "ui/ColourVariables.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/trackitems/MidiStrip.h"
#include "ui/midi/KeyboardComp.h"
#include "ui/midi/KeyboardResizerComp.h"
#include "ui/midi/MidiNoteEditorPanel.h"
#include "ui/midi/MidiPopoutKeyboard.h"
#include "ui/midi/MidiStripToolbar.h"
#include "ui/midi/MidiToolStatus.h"
#include "../support/ComponentTestHelpers.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/devices/fervaline_MidiInputDevice.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;
using fervaline_test::MouseDriver;

namespace
{
    // Records the played notes in order and keeps repeats, so a key that sounded twice during one
    // drag would show up as an extra entry. The dispatcher is shared, so the destructor has to
    // unregister the object before it goes away.
    struct KeyReports  : public MidiInputDevice::MidiKeyChangeDispatcher::Listener
    {
        KeyReports()            { MidiInputDevice::MidiKeyChangeDispatcher::getInstance().addListener (this); }
        ~KeyReports() override  { MidiInputDevice::MidiKeyChangeDispatcher::getInstance().removeListener (this); }

        void keysPressed (AudioTrack&, const juce::Array<int>& notes, const juce::Array<int>&) override
        {
            for (auto n : notes)
                played.add (n);
        }

        juce::Array<int> played;
    };
}

//==============================================================================
class MidiPopoutKeyboardTest  : public fervaline_test::TrackItemTest
{
protected:
    void SetUp() override
    {
        TrackItemTest::SetUp();
        // Two notes of pitch 60 with a 62 between them let the selection test tell "all of this
        // pitch" from "all notes" or "just one".
        openRows (track ("t1", "<CLIP type=\"midi\" name=\"M\" start=\"1\" length=\"4\" mediaId=\"1234/78\"><MIDISEQUENCE>"
                               "<NOTE p=\"60\" b=\"0\" l=\"1\" v=\"100\" c=\"0\"/><NOTE p=\"62\" b=\"1\" l=\"1\" v=\"100\" c=\"0\"/>"
                               "<NOTE p=\"60\" b=\"2\" l=\"1\" v=\"100\" c=\"0\"/></MIDISEQUENCE></CLIP>",
                         "height=\"300\""));
        // A proportion of 0.25 shows 32 of the 128 notes. Several tests compare against these two
        // values or set them again.
        audioTrack().setMidiVerticalPos (0.25, 0.4);
        MidiToolStatus::getInstance().setStepEntry (false);
        row().showMidiPopups();
        ASSERT_NE (row().getMidiPopup(), nullptr);

        // The row closes an unpinned pop-out that the (absent) mouse is not over whenever it
        // lays out, as gestures on the keys make it do.
        popout().setPinned (true);
    }

    // These accessors look their object up on each call, so a test does not hold on to a row or
    // pop-out that a new layout has replaced. They dereference without a check: the track, the
    // clip and a shown pop-out must exist.
    AudioTrack& audioTrack() const      { return dynamic_cast<AudioTrack&> (*trackNamed ("t1")); }
    TrackComponent& row() const         { return *stack().findTrackComponentFor (&audioTrack()); }
    MidiPopoutKeyboard& popout() const  { return *row().getMidiPopup(); }
    KeyboardComp& keys() const          { return popout().getKeyboard(); }
    MidiStrip& strip() const            { return *dynamic_cast<MidiStrip*> (componentOf (clipNamed ("M"))); }

    /** The middle of a note's key, in the keyboard's coordinates. */
    juce::Point<float> keyOf (int note, float x = 10.0f) const
    {
        // Averages the y of this note and of the next one up, which gives the middle of the key
        // whatever the current zoom.
        return { x, (keys().noteToY (note) + keys().noteToY (note + 1)) / 2.0f };
    }
};

TEST_F (MidiPopoutKeyboardTest, TheKeysAreLevelWithTheNoteEditorsRowsAndShowTheHighlightedKey)
{
    auto* editor = strip().getNoteEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_GE (keys().getRowHeight(), 4);

    for (int note : { 40, 61, 72 })
    {
        // The keys and the editor are different components with their own origins, so both
        // positions are converted to the row's coordinates before they are compared.
        const int keyY = row().getLocalPoint (&keys(), juce::Point<int> (0, keys().noteToY (note))).y;
        const int editorY = row().getLocalPoint (editor, juce::Point<int> (0, editor->noteNumberToY (note))).y;
        EXPECT_EQ (keyY, editorY) << note;
    }

    auto image = fervaline_test::paintToImage (keys());
    const auto black = keyOf (61, 4.0f).roundToInt(), white = keyOf (64, 4.0f).roundToInt();
    EXPECT_EQ (image.getPixelAt (black.x, black.y), keyboardBlackKey);
    EXPECT_NE (image.getPixelAt (white.x, white.y), keyboardBlackKey) << "the control: a white key";
    EXPECT_NE (image.getPixelAt (white.x, white.y), keyboardKeyHighlight);

    popout().setHighlightedNotes ({ 64, 61 }, { 127, 127 }, -1, {});
    auto lit = fervaline_test::paintToImage (keys());
    EXPECT_EQ (lit.getPixelAt (black.x, black.y), keyboardKeyHighlight);
    EXPECT_EQ (lit.getPixelAt (white.x + 30, white.y), keyboardKeyHighlight) << "right of the black keys";
    // A neighbouring key, taken at the same x as the lit white key, shows that the highlight does
    // not spill over.
    const auto other = keyOf (65, 34.0f).roundToInt();
    EXPECT_NE (lit.getPixelAt (other.x, other.y), keyboardKeyHighlight);
}

TEST_F (MidiPopoutKeyboardTest, TheOctaveMenuSetsTheShownRangeAndTheSide)
{
    // Item n asks for n octaves, n x 12 of 128 notes: 2 gives 24 / 128 = 0.1875. One octave would
    // be 12 / 128, about 0.094, which is raised to the 0.1 minimum, as is item 0.
    struct Case { int item; double proportion; };
    const Case cases[] = { { 2, 24 / 128.0 }, { 4, 48 / 128.0 }, { KeyboardComp::fullScaleItem, 0.9375 }, { 1, 0.1 }, { 0, 0.1 } };

    for (auto& c : cases)
    {
        keys().applyMenuResult (c.item);
        EXPECT_DOUBLE_EQ (audioTrack().getMidiVisibleProportion(), c.proportion) << c.item;
    }

    const bool wasLeft = isPopupOnLeft();
    const auto area = row().getMidiPopupArea();
    // The row lays itself out again, which closes a pop-out the mouse is not over.
    keys().applyMenuResult (KeyboardComp::popupOnLeftItem);
    EXPECT_NE (isPopupOnLeft(), wasLeft);
    EXPECT_EQ ((bool) GlobalFunctions::getUserSetting (SettingKeys::midiPopupOnLeft), isPopupOnLeft());
    EXPECT_NE (row().getMidiPopupArea().getX(), area.getX());
    // Puts the shared setting back for later tests and also shows that the area returns to exactly
    // where it was.
    setPopupOnLeft (wasLeft);
    EXPECT_EQ (row().getMidiPopupArea(), area);
}

TEST_F (MidiPopoutKeyboardTest, ALeftDragPlaysEachKeyOnceAndWithStepEntryAClickEntersTheKeyAtTheCursor)
{
    KeyReports reports;

    // Without a running graph a guide note's MIDI reaches the Edit's listeners as code 0.
    struct GuideNotes  : public Edit::Listener
    {
        void editCallback (int change, Selectable* object) override    { heard += (change == 0 && object == track) ? 1 : 0; }
        Selectable* track = nullptr;
        int heard = 0;
    } guide;

    guide.track = &audioTrack();
    edit->addListener (&guide);
    MouseDriver mouse (keys(), &services);
    mouse.down (keyOf (60));
    // Moves within the key that is already down, which must not play it a second time.
    mouse.drag (keyOf (60, 12.0f));
    mouse.drag (keyOf (61));
    mouse.drag (keyOf (61, 14.0f));
    mouse.drag (keyOf (62));
    mouse.up (keyOf (62));
    EXPECT_EQ (reports.played, juce::Array<int> ({ 60, 61, 62 }));
    EXPECT_EQ (MidiToolStatus::getInstance().getAftertouchNote(), 62);

    EXPECT_EQ (strip().getMidiClip().getCurrentTakeList().getNumNotes(), 3) << "played keys enter nothing";
    EXPECT_GT (guide.heard, 0) << "the control: played keys are heard";
    const auto heardBefore = guide.heard;

    // With step entry on, a click enters the key at the cursor (the key is still picked).
    auto& list = strip().getMidiClip().getCurrentTakeList();
    // The cursor is at 2 s and the clip starts at 1 s, so the entered note lands inside the clip.
    view().setCursorPosition (2.0, false);
    MidiToolStatus::getInstance().setStepEntry (true);
    mouse.click (keyOf (64));
    EXPECT_EQ (MidiToolStatus::getInstance().getAftertouchNote(), 64) << "the key is still picked";
    ASSERT_EQ (list.getNumNotes(), 4);
    int entered = 0;

    for (auto* n : list.getNotes())
        if (n->getNoteNumber() == 64)
        {
            ++entered;
            // Note starts are counted from the clip's content start, so the cursor's beat in the
            // Edit has to be reduced by that offset.
            EXPECT_NEAR (n->getStartBeat(), edit->getTempoSequence().timeToBeats (2.0) - strip().getMidiClip().getContentStartBeat(), 1.0e-9);
        }

    EXPECT_EQ (entered, 1);
    EXPECT_EQ (guide.heard, heardBefore) << "no guide note while step entry is on";
    MidiToolStatus::getInstance().setStepEntry (false);
    // The listener is a local of this test, so it must be removed before it goes out of scope.
    edit->removeListener (&guide);
}

TEST_F (MidiPopoutKeyboardTest, CtrlClickTogglesTheSelectionOfEveryNoteOfThatPitch)
{
    auto& notes = strip().getMidiClip().getCurrentTakeList();
    strip().notePressTime();
    MouseDriver mouse (keys(), &services);

    mouse.click (keyOf (60), juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    // In the fixture's clip, notes 0 and 2 have pitch 60 and note 1 has pitch 62.
    EXPECT_TRUE (strip().isNoteSelected (notes.getNotes()[0]));
    EXPECT_TRUE (strip().isNoteSelected (notes.getNotes()[2]));
    EXPECT_FALSE (strip().isNoteSelected (notes.getNotes()[1])) << "the control: another pitch";

    mouse.click (keyOf (60), juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (strip().getNumSelectedNotes(), 0);
}

TEST_F (MidiPopoutKeyboardTest, TheWheelScrollsAndZoomsAndTheResizersRescaleAwayFromTheFixedEdge)
{
    MouseDriver mouse (keys(), &services);
    const int offset = row().getVerticalOffset();
    mouse.wheel (keyOf (60), 0.0f, 0.25f);
    // A quarter of a wheel unit moves the rows by 20 pixels, with one pixel allowed for rounding.
    EXPECT_NEAR (row().getVerticalOffset(), offset - 20, 1);

    mouse.wheel (keyOf (60), 0.0f, 0.5f, juce::ModifierKeys::shiftModifier);
    // Half a wheel unit divides the range by 2 to the power 0.4, about 1.32: 0.25 becomes roughly
    // 0.189, or 24 notes instead of 32.
    EXPECT_NEAR (audioTrack().getMidiVisibleProportion(), 0.25 / std::pow (2.0, 0.4), 1.0e-6);

    // A press in the lower half keeps the top edge: dragging further down shows fewer notes.
    audioTrack().setMidiVerticalPos (0.25, 0.4);
    const int h = keys().getHeight();
    // The drag goes from three quarters to seven eighths of the height, away from the fixed top
    // edge, so the keys grow and fewer of them fit.
    keys().beginRescale (h * 3 / 4);
    keys().dragRescale (h * 7 / 8);
    EXPECT_LT (audioTrack().getMidiVisibleProportion(), 0.25);
    EXPECT_NEAR (audioTrack().getMidiVisibleOffset(), 0.4, 1.0e-9) << "the top edge stayed";

    // A press within 6 pixels of the fixed edge does nothing (a keyboard of 10 pixels, so that
    // a press below its middle can be that close).
    keys().setSize (keys().getWidth(), 10);
    struct Case { int pressY; bool rescales; };
    // Both presses lie below the middle of the 10-pixel keyboard, so the top edge is the fixed
    // one. A press 6 pixels from it is refused and one at 7 is accepted.
    const Case cases[] = { { 6, false }, { 7, true } };

    for (auto& c : cases)
    {
        // Each case starts from the same range, since a drag that worked has changed it.
        audioTrack().setMidiVerticalPos (0.25, 0.4);
        keys().beginRescale (c.pressY);
        keys().dragRescale (c.pressY + 30);
        EXPECT_EQ (audioTrack().getMidiVisibleProportion() != 0.25, c.rescales) << c.pressY;
    }
}

TEST_F (MidiPopoutKeyboardTest, AResizerClickWarnsOnTheSecondAndEverySixteenthClick)
{
    juce::Array<int> warned;

    // The click count outlives a single test and may start anywhere, so only the spacing of the
    // warnings is checked. Any 34 clicks in a row hold two or three warnings that come 16 apart.
    for (int i = 0; i < 34; ++i)
        if (KeyboardResizerComp::countClickAndCheckWarning())
            warned.add (i);

    ASSERT_GE (warned.size(), 2);
    EXPECT_LE (warned.size(), 3);
    EXPECT_EQ (warned[1] - warned[0], 16);
}

TEST_F (MidiPopoutKeyboardTest, HidingDeletesTheToolbarAndTrackDeletionDeletesEveryPopOut)
{
    // A SafePointer turns null when its component is deleted, so the test can check for deletion
    // without touching freed memory.
    juce::Component::SafePointer<MidiStripToolbar> toolbar (popout().getToolbar());
    ASSERT_NE (toolbar, nullptr);

    popout().setPinned (false);
    EXPECT_FALSE (popout().shouldStay()) << "the mouse is nowhere near in a headless test";
    popout().setPinned (true);
    EXPECT_TRUE (popout().shouldStay());
    popout().setPinned (false);

    // Hiding deletes the toolbar but only hides the keyboard, which exists until the pop-outs are
    // deleted below.
    popout().hidePopup();
    EXPECT_EQ (toolbar, nullptr);
    EXPECT_FALSE (popout().isVisible());

    juce::Component::SafePointer<MidiPopoutKeyboard> keyboard (&popout());
    deleteAllMidiPopups();
    EXPECT_EQ (keyboard, nullptr);
    EXPECT_EQ (row().getMidiPopup(), nullptr);

    // A row deleted while its pop-out shows takes it along.
    row().showMidiPopups();
    keyboard = row().getMidiPopup();
    ASSERT_NE (keyboard, nullptr);
    // A pinned pop-out is not closed by a new layout merely because the mouse is elsewhere, so its
    // disappearance below is due to the deleted row.
    keyboard->setPinned (true);
    edit->deleteTrack (&audioTrack());
    relayOut();
    EXPECT_EQ (keyboard, nullptr);
}

TEST_F (MidiPopoutKeyboardTest, KeysOfARowThatIsNotAnAudioTrackAllMapToNoteZero)
{
    openRows (folder ("f1", {}));
    auto* folderRow = stack().findTrackComponentFor (trackNamed ("f1"));
    ASSERT_NE (folderRow, nullptr);
    // Built directly on the folder's row, because such a row has no audio track to supply a note
    // range. Both conversions must then give 0, and a click must report nothing.
    KeyboardComp keyboard (folderRow, MidiToolStatus::getInstance());
    keyboard.setBounds (0, 0, 42, 200);
    EXPECT_EQ (keyboard.yToNote (50), 0);
    EXPECT_EQ (keyboard.noteToY (60), 0);

    KeyReports reports;
    MouseDriver mouse (keyboard, &services);
    mouse.click ({ 10.0f, 50.0f });
    EXPECT_TRUE (reports.played.isEmpty()) << "no guide notes";
}

TEST_F (MidiPopoutKeyboardTest, ThePopOutMakesItsToolbarBesideItAndTheActionFlipsIt)
{
    auto* toolbar = popout().getToolbar();
    ASSERT_NE (toolbar, nullptr);
    EXPECT_EQ (toolbar->getParentComponent(), popout().getParentComponent());
    EXPECT_EQ (toolbar->getX(), popout().getRight());
    EXPECT_EQ (toolbar->getY(), popout().getParentComponent()->getLocalPoint (&row(), juce::Point<int>()).y + 18);
    EXPECT_EQ (toolbar->getWidth(), 640);
    EXPECT_TRUE (toolbar->isVisible()) << "autoShowMidiToolbar is on by default";

    // The first call hides the toolbar and the second shows it again, so the test ends in the
    // state it began with.
    toggleAllMidiToolbars();
    EXPECT_FALSE (toolbar->isVisible());
    toggleAllMidiToolbars();
    EXPECT_TRUE (toolbar->isVisible());

    // The keys end with the note editor: above the controller panel's share.
    MidiToolStatus::getInstance().setShowControllers (true);
    popout().resized();
    // The controller panel takes a fraction of the pop-out's height, rounded to whole pixels, and
    // the lower resizer ends where that share begins.
    const int notesBottom = popout().getHeight() - juce::roundToInt (popout().getHeight() * window->getEditViewState().midiControllerHeight.get());
    EXPECT_EQ (popout().getResizer (false).getBottom(), notesBottom);
    MidiToolStatus::getInstance().setShowControllers (false);
}
