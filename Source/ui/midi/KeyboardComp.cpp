/*
 * Draws a piano keyboard whose vertical positions come from the track row, and turns mouse input
 * into guide notes, note selection, scrolling and rescaling of that row. noteToY and yToNote are
 * the link between the two coordinate systems, and both painting and hit testing go through them.
 * A press records the scroll offset, scale and fixed edge in beginRescale; later drag steps are
 * computed from those stored values, not from the previous step. The row is held by a SafePointer
 * and may vanish, so methods fetch it anew and check it on use.
 */
#include "KeyboardComp.h"
#include "MidiPopoutKeyboard.h"
#include "MidiToolStatus.h"
#include "../ColourVariables.h"
#include "../edit/TrackComponent.h"
#include "../edit/trackitems/MidiStrip.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/devices/fervaline_MidiInputDevice.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // Gives null both for a missing row and for a row whose track is not an audio track, so
    // callers need a single null check before using the track.
    AudioTrack* audioTrackOf (TrackComponent* row)
    {
        return row != nullptr ? dynamic_cast<AudioTrack*> (&row->getTrack()) : nullptr;
    }

    // A rescale press needs this much room from the fixed edge, and a drag keeps this much.
    constexpr int rescaleDeadZone = 6, rescaleMinimumDistance = 8;
}

KeyboardComp::KeyboardComp (TrackComponent* row, MidiToolStatus& status)
    : trackComponent (row), toolStatus (&status)
{
}

KeyboardComp::~KeyboardComp() = default;

//==============================================================================
int KeyboardComp::noteToY (int note) const
{
    auto* row = trackComponent.getComponent();

    // Without an audio track row there is no note mapping, and 0 is returned. That is also a valid
    // position, so callers cannot tell the two cases apart by the result.
    if (row == nullptr || audioTrackOf (row) == nullptr)
        return 0;

    return getLocalPoint (row, juce::Point<int> (0, row->getYForNoteNumber (note))).y;
}

int KeyboardComp::yToNote (int y) const
{
    auto* row = trackComponent.getComponent();

    if (row == nullptr || audioTrackOf (row) == nullptr)
        return 0;

    return row->getNoteNumberForY (row->getLocalPoint (this, juce::Point<int> (0, y)).y);
}

int KeyboardComp::getRowHeight() const
{
    // The floor of 2 pixels applies to a missing row too, so the key and font sizes derived from
    // it in paint stay above zero.
    return juce::jmax (2, trackComponent != nullptr ? trackComponent->getNoteHeight() : 0);
}

void KeyboardComp::updateMouseInfo (const juce::Array<int>& notes, const juce::Array<int>&, int value, const juce::String& name)
{
    // Mouse moves arrive far more often than the key under the mouse changes, so a repaint is
    // asked for only when the set of notes differs. The velocities are not used here.
    if (notes != highlightedNotes)
    {
        highlightedNotes = notes;
        repaint();
    }

    if (value != controllerValue)
    {
        controllerValue = value;
        controllerName = name;
    }
}

juce::String KeyboardComp::getTooltip()
{
    return TRANS ("Drag this keyboard with the left mouse button to scroll, right-click for options") + "$midikeyboardpopup";
}

//==============================================================================
void KeyboardComp::paint (juce::Graphics& g)
{
    auto* row = trackComponent.getComponent();

    if (row == nullptr || row->getWidth() == 0 || ! row->isVisible())
        return;

    const float w = (float) getWidth();
    const int rowHeight = getRowHeight();
    g.fillAll (keyboardWhiteKey);
    g.setFont (juce::jmin (10.0f, (float) rowHeight * 1.3f));

    juce::RectangleList<float> boundaries, boundaryEdges;

    // Each pass covers one octave, from note m - 12 up to m. The last one runs from 120 to 131,
    // past MIDI's top note 127, because stopping an octave earlier would leave notes 120 to 127
    // without keys.
    for (int m = 12; m <= 132; m += 12)
    {
        const float bottom = (float) noteToY (m - 12);
        // The seven white keys share the octave evenly instead of following the semitone rows. An
        // octave 120 pixels tall gives s of about -17.1, negative because y falls as notes rise.
        const float s = ((float) noteToY (m) - bottom) / 7.0f;

        for (int k = 0; k < 7; ++k)
        {
            const float y = bottom + (float) k * s;
            boundaries.addWithoutMerging ({ 1.0f, y, w - 2.0f, 0.5f });
            boundaryEdges.addWithoutMerging ({ 1.0f, y - 1.0f, w - 2.0f, 0.5f });
            boundaryEdges.addWithoutMerging ({ 1.0f, y + 1.0f, w - 2.0f, 0.5f });
        }
    }

    g.setColour (light);
    g.fillRectList (boundaryEdges);
    g.setColour (dark.withAlpha (0.8f));
    g.fillRectList (boundaries);

    static constexpr int whiteSemitones[] = { 0, 2, 4, 5, 7, 9, 11 };
    static constexpr int blackSemitones[] = { 1, 3, 6, 8, 10 };

    for (int m = 12; m <= 132; m += 12)
    {
        const int c = m - 12;
        const float bottom = (float) noteToY (c);
        const float s = ((float) noteToY (m) - bottom) / 7.0f;   // negative: keys go up the screen

        for (int k = 0; k < 7; ++k)
        {
            if (! highlightedNotes.contains (c + whiteSemitones[k]))
                continue;

            // keyBottom is the key's lower edge, so the rectangle starts one key height above it.
            // It covers a seventh of the octave, to match the boundaries drawn before, not a
            // semitone row.
            const float keyBottom = bottom + (float) k * s;
            g.setColour (keyboardKeyHighlight);
            g.fillRect (juce::Rectangle<float> (1.0f, keyBottom - std::abs (s) + 0.5f, w - 2.0f, std::abs (s) - 0.5f));
        }

        // Black keys come after the white highlights, so they cover the part of a lit white key
        // that lies beneath them.
        for (int semitone : blackSemitones)
        {
            const int n = c + semitone;
            // noteToY gives the bottom edge of a row, so the top of note n is the bottom of n + 1.
            // Unlike the white keys, a black key is exactly one semitone row tall and lines up
            // with the row's notes.
            const juce::Rectangle<int> key (0, noteToY (n + 1), juce::roundToInt (w * 0.6f), rowHeight);

            if (highlightedNotes.contains (n))
            {
                g.setColour (keyboardKeyHighlight);
                g.fillRect (key);
            }
            else
            {
                g.setColour (keyboardBlackKey);
                g.fillRect (key);
                g.setColour (light.withAlpha (0.16f));
                g.drawRect (key.reduced (1));
            }

            g.setColour (dark);
            g.drawRect (key);
        }

        // At 5 pixels a row or less the octave names are left out. At 6 pixels the font chosen
        // above is 7.8 high; from 8 pixels upwards it stays at 10.
        if (rowHeight > 5)
        {
            g.setColour (keyboardBlackKey);
            g.drawSingleLineText (juce::MidiMessage::getMidiNoteName (c, true, true, GlobalFunctions::getMiddleCOctave()),
                                  juce::roundToInt (w * 0.7f), noteToY (c) - rowHeight / 3);
        }
    }

    g.setColour (dark.withAlpha (0.32f));
    g.fillRect (getWidth() - 2, 0, 1, getHeight());
    g.setColour (dark);
    g.fillRect (0, 0, 1, getHeight());
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}

//==============================================================================
void KeyboardComp::mouseMove (const juce::MouseEvent& e)
{
    updateMouseInfo ({ yToNote (e.y) }, { 127 }, -1, {});
}

void KeyboardComp::mouseExit (const juce::MouseEvent&)
{
    updateMouseInfo ({}, {}, -1, {});
}

void KeyboardComp::toggleSelectionOfPitch (int note)
{
    // A mixed selection counts as not selected: if two of three notes at the pitch are selected,
    // the first Ctrl-click selects all three and the next deselects them. With no note at that
    // pitch allSelected stays true, but both loops have nothing to do.
    auto* strip = findMidiStripForClip (audioTrackOf (trackComponent.getComponent()));

    if (strip == nullptr || strip->getMidiClip().getNumTakes (true) == 0)
        return;

    juce::Array<MidiNote*> ofPitch;

    // The notes are gathered first, since the choice between selecting and deselecting depends on
    // all of them and must be settled before the first one is changed.
    for (auto* n : strip->getMidiClip().getCurrentTakeList().getNotes())
        if (n->getNoteNumber() == note)
            ofPitch.add (n);

    bool allSelected = true;

    for (auto* n : ofPitch)
        allSelected = allSelected && strip->isNoteSelected (n);

    for (auto* n : ofPitch)
    {
        if (allSelected)
            strip->deselectNote (n);
        else
            strip->selectNote (n, true);
    }

    strip->repaint();
}

void KeyboardComp::mouseDown (const juce::MouseEvent& e)
{
    // The Ctrl toggle does not end the press: with the left button down the key is played as well.
    if (e.mods.isCtrlDown())
        toggleSelectionOfPitch (yToNote (e.y));

    pressX = e.x;
    // Needed for every button, not just for the right-drag rescale: the Ctrl-drag scroll reads the
    // dragStartY and offsetAtStart that this call stores.
    beginRescale (e.y);

    if (e.mods.isLeftButtonDown())
        playNoteAt (e);
    else
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void KeyboardComp::mouseDrag (const juce::MouseEvent& e)
{
    auto* row = trackComponent.getComponent();

    if (e.mods.isLeftButtonDown() && e.mods.isCtrlDown())
    {
        // Measured from the press, so rounding cannot build up over a drag. With an offset of 300
        // at a press on y = 100, dragging up to 80 gives 320.
        if (row != nullptr)
            row->setVerticalOffset (offsetAtStart + dragStartY - e.y);
    }
    else if (e.mods.isLeftButtonDown())
    {
        playNoteAt (e);
    }
    else if (e.mods.isRightButtonDown())
    {
        dragRescale (e.y);
    }
}

void KeyboardComp::mouseUp (const juce::MouseEvent& e)
{
    // Forgetting the last key lets the next press play the same key again; otherwise playNoteAt
    // would take it for a repeat and return early.
    lastPlayedNote = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    turnOffGuideNotes();

    // Comes last because this component may be deleted while the menu is open, so no member may be
    // touched after it.
    if (! e.mouseWasDraggedSinceMouseDown() && e.mods.isPopupMenu())
        showMenu();
}

void KeyboardComp::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* row = trackComponent.getComponent();
    auto* track = audioTrackOf (row);

    if (track == nullptr)
        return;

    if (e.mods.isShiftDown() || e.mods.isCtrlDown())
    {
        // f is the mouse's place down the keyboard, 0 at the top. The value under the mouse is
        // proportion * f + offset, and 1 - f names the same spot counted from the bottom, as in
        // dragRescale. At y = 100 of 400, with proportion 0.5 and offset 0.2, the value 0.325 is
        // held at 0.75.
        const double f = getHeight() > 0 ? e.y / (double) getHeight() : 0.0;
        const double proportion = track->getMidiVisibleProportion();
        // The exponent makes zooming multiplicative: a deltaY of 1 divides the visible proportion
        // by about 1.74, and a deltaY of -1 multiplies it by the same factor, so opposite turns
        // cancel out unless a limit steps in.
        row->setVerticalScale (proportion * f + track->getMidiVisibleOffset(), 1.0 - f,
                               proportion / std::pow (2.0, wheel.deltaY * 0.8));
    }
    else
    {
        row->setVerticalOffset (juce::roundToInt (row->getVerticalOffset() - wheel.deltaY * 80.0f));
    }

    if (auto* strip = findMidiStripForClip (track))
        strip->notifyViewChanged();

    repaint();
}

//==============================================================================
int KeyboardComp::getGuideNoteChannel() const
{
    auto* strip = findMidiStripForClip (audioTrackOf (trackComponent.getComponent()));

    // Without a strip or a take there is no list to ask for a channel, so guide notes use channel
    // 1. Playing and turning off both come through here and so agree on the channel.
    if (strip == nullptr || strip->getMidiClip().getNumTakes (true) == 0)
        return 1;

    return strip->getMidiClip().getCurrentTakeList().getMidiChannel();
}

void KeyboardComp::turnOffGuideNotes()
{
    if (auto* track = audioTrackOf (trackComponent.getComponent()))
        track->turnOffGuideNotes (getGuideNoteChannel());
}

void KeyboardComp::playNoteAt (const juce::MouseEvent& e)
{
    const int n = yToNote (e.y);

    // Runs for the press and for each left-drag step without Ctrl. Returning while the pointer
    // stays on one key is what makes a glissando sound a key once rather than at every mouse move.
    if (n == lastPlayedNote)
        return;

    // Listeners are told only on a real change of the aftertouch note.
    if (n != toolStatus->getAftertouchNote())
    {
        toolStatus->setAftertouchNote (n);
        toolStatus->notifyListeners();
    }

    lastPlayedNote = n;
    const juce::Array<int> notes { n };
    // The horizontal position sets the velocity: x = 20 on a keyboard 80 wide gives 31.75, rounded
    // to 32. The limits matter because a drag can carry x beyond either side.
    const juce::Array<int> velocities { juce::jlimit (0, 127, juce::roundToInt (e.x / (double) juce::jmax (1, getWidth()) * 127.0)) };
    updateMouseInfo (notes, velocities, -1, {});

    if (auto* track = audioTrackOf (trackComponent.getComponent()))
    {
        // While step entry is on the key is not heard; it is reported all the same, as a MIDI
        // input's key is, so that step entry enters it at the cursor.
        if (! toolStatus->getStepEntry())
            track->playGuideNotes (notes, getGuideNoteChannel(), velocities, nullptr);

        MidiInputDevice::MidiKeyChangeDispatcher::getInstance().keysPressed (*track, notes, velocities);
    }
}

//==============================================================================
void KeyboardComp::beginRescale (int y)
{
    // Everything a rescale or scroll drag needs is captured here, so it must run before
    // dragRescale. Without an audio track the scale falls back to 1 and the offset to 0.
    dragStartY = y;
    offsetAtStart = trackComponent != nullptr ? trackComponent->getVerticalOffset() : 0;
    auto* track = audioTrackOf (trackComponent.getComponent());
    scaleAtStart = track != nullptr ? track->getMidiVisibleProportion() : 1.0;
    const double offset = track != nullptr ? track->getMidiVisibleOffset() : 0.0;

    // A press in the upper half keeps the bottom edge where it is, else the top.
    if (y <= getHeight() / 2)
    {
        anchorY = getHeight();
        anchorValue = offset + scaleAtStart;
    }
    else
    {
        anchorY = 0;
        anchorValue = offset;
    }
}

void KeyboardComp::dragRescale (int y)
{
    auto* row = trackComponent.getComponent();
    // Signed distance from the fixed edge to the press. That edge is the one farther from the
    // press, so the distance is at least half the height, and the dead zone takes effect only on a
    // keyboard of 12 pixels or less.
    const int d0 = dragStartY - anchorY;

    if (row == nullptr || std::abs (d0) <= rescaleDeadZone)
        return;

    int d = y - anchorY;
    // Keeps d on the press's side of the fixed edge and at least 8 away from it, so dragging past
    // the edge can neither flip the sign of the scale nor divide by zero.
    d = d0 <= 0 ? juce::jmin (d, -rescaleMinimumDistance) : juce::jmax (d, rescaleMinimumDistance);

    // The grabbed spot follows the mouse. In a height of 400, a press at 100 fixes the bottom and
    // d0 is -300; dragging to 200 makes d -200, so 1.5 times as many notes show. Within 8 pixels
    // of the fixed edge the view is left as it was.
    if (std::abs (y - anchorY) > rescaleMinimumDistance)
        row->setVerticalScale (anchorValue, anchorY == 0 ? 1.0 : 0.0, d0 * scaleAtStart / d);

    repaint();
}

//==============================================================================
juce::PopupMenu KeyboardComp::createMenu() const
{
    juce::PopupMenu menu;
    // The item numbers double as octave counts, since applyMenuResult multiplies them by 12.
    // Renumbering an item would change the range it shows.
    menu.addItem (1, TRANS ("Show 1 octave"));
    menu.addItem (2, TRANS ("Show 2 octaves"));
    menu.addItem (3, TRANS ("Show 3 octaves"));
    menu.addItem (4, TRANS ("Show 4 octaves"));
    menu.addItem (fullScaleItem, TRANS ("Show full scale"));
    menu.addSeparator();
    menu.addItem (popupOnLeftItem, TRANS ("Show keyboard to left of the track"), true, isPopupOnLeft());
    return menu;
}

void KeyboardComp::applyMenuResult (int result)
{
    auto* row = trackComponent.getComponent();

    // Handled before the track check, because changing sides needs no audio track. The row is laid
    // out again so that the new side shows at once.
    if (result == popupOnLeftItem)
    {
        setPopupOnLeft (! isPopupOnLeft());

        if (row != nullptr)
            row->resized();

        return;
    }

    auto* track = audioTrackOf (row);

    if (result < 1 || result > fullScaleItem || track == nullptr)
        return;

    // Two octaves give 24 notes, a visible proportion of 24 / 128 = 0.1875. The full-scale item,
    // 10, gives 120 notes. The offset is passed on as it stands.
    const int notes = juce::jlimit (1, 128, result * 12);
    track->setMidiVerticalPos (notes / 128.0, track->getMidiVisibleOffset());
    repaint();
    row->repaint();
}

void KeyboardComp::showMenu()
{
    juce::Component::SafePointer<KeyboardComp> safeThis (this);
    const int result = showPopupMenu (createMenu());

    // The pop-out may have gone while the menu was open.
    if (safeThis != nullptr)
        applyMenuResult (result);
}
