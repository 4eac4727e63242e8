#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiToolStatus;
class TrackComponent;

//==============================================================================
/**
    The keys of a track's MIDI pop-out keyboard. They follow the track row's note view, so that
    each key is level with its row in the note editor; the keyboard scrolls and rescales that
    view. A left press plays the key as a guide note (a glissando plays each new key once) and
    picks it as the aftertouch note; Ctrl-click toggles the selection of every note of that pitch
    in the track's last-used MIDI strip; a right drag rescales, a right click offers the octave
    menu; the wheel scrolls, with Shift or Ctrl it zooms around the mouse.

    Owned by the MidiPopoutKeyboard. Message thread only.
*/
class KeyboardComp  : public juce::Component,
                      public juce::TooltipClient
{
public:
    KeyboardComp (TrackComponent*, MidiToolStatus&);
    ~KeyboardComp() override;

    /** The bottom edge of the note's row in the keyboard, as the track row maps it. */
    int noteToY (int note) const;
    int yToNote (int y) const;
    int getRowHeight() const;

    /** Draws the given notes highlighted; the value and name are kept for the caller. */
    void updateMouseInfo (const juce::Array<int>& notes, const juce::Array<int>& velocities,
                          int value, const juce::String& name);
    const juce::Array<int>& getHighlightedNotes() const noexcept        { return highlightedNotes; }

    void beginRescale (int y);
    void dragRescale (int y);
    void playNoteAt (const juce::MouseEvent&);

    /** The octave menu: 1, 2, 3 or 4 octaves, the full scale (ten octaves), the side. */
    juce::PopupMenu createMenu() const;
    void applyMenuResult (int result);
    void showMenu();

    static constexpr int fullScaleItem = 10, popupOnLeftItem = 1000;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    juce::String getTooltip() override;

private:
    //==============================================================================
    juce::Component::SafePointer<TrackComponent> trackComponent;
    MidiToolStatus* toolStatus;
    int pressX = 0, dragStartY = 0, offsetAtStart = 0, anchorY = 0;
    juce::Array<int> highlightedNotes;
    double scaleAtStart = 1.0, anchorValue = 0.0;
    juce::String controllerName;
    int controllerValue = -1;
    int lastPlayedNote = -1;

    void toggleSelectionOfPitch (int note);
    void turnOffGuideNotes();
    int getGuideNoteChannel() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardComp)
};
