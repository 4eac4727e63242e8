#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KeyboardComp;
class KeyboardResizerComp;
class MidiStripToolbar;
class MidiToolStatus;
class TrackComponent;

//==============================================================================
/**
    The keyboard that pops out beside an audio track's lane while the mouse is over its MIDI
    clips, its keys level with the rows of the note editor, with a rescale button above and
    below and the MIDI toolbar beside it.

    The track row makes, places and deletes it. A 300 ms timer hides it as soon as the mouse has
    left the row, the pop-out and the toolbar (never while a button is held or a modal window
    shows), or the track has no MIDI strip left; hiding deletes the toolbar. One pop-out is
    current at a time: a newly parented one makes the one before hide at its next tick.

    Message thread only.
*/
class MidiPopoutKeyboard  : public juce::Component,
                            private juce::Timer
{
public:
    MidiPopoutKeyboard (TrackComponent&, MidiToolStatus&);
    ~MidiPopoutKeyboard() override;

    static constexpr int width = 42;
    static constexpr int timerIntervalMs = 300;

    /** The height of the rescale buttons, and the toolbar's distance from the row's top. */
    static constexpr int resizerHeight = 18;

    TrackComponent* getTrackComponent() const noexcept;
    KeyboardComp& getKeyboard() const noexcept              { return *keyboard; }
    KeyboardResizerComp& getResizer (bool top) const noexcept { return top ? *topResizer : *bottomResizer; }

    /** The pop-out that painted or was parented last, or null. */
    static MidiPopoutKeyboard* getCurrent() noexcept;

    bool isPinned() const noexcept                  { return pinned; }
    void setPinned (bool shouldBePinned)            { pinned = shouldBePinned; }

    /** Shows the pop-out and, the first time, the toolbar (as "autoShowMidiToolbar" says). */
    void mouseEnteredStrip();

    /** Turns off the track's guide notes, hides the pop-out and deletes its toolbar. */
    void hidePopup();

    /** Shows or hides the toolbar of a visible pop-out. */
    void toggleToolbarVisibility();

    MidiStripToolbar* getToolbar() const noexcept;

    /** The notes the note editor has under its mouse, drawn highlighted on the keys. */
    void setHighlightedNotes (const juce::Array<int>& notes, const juce::Array<int>& velocities,
                              int value, const juce::String& name);
    void clearHighlightedNotes();

    /** What the timer decides: true while the pop-out should stay. */
    bool shouldStay() const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;

private:
    //==============================================================================
    juce::Component::SafePointer<TrackComponent> row;
    MidiToolStatus* toolStatus;
    juce::Component::SafePointer<MidiStripToolbar> toolbar;
    std::unique_ptr<KeyboardComp> keyboard;
    std::unique_ptr<KeyboardResizerComp> topResizer, bottomResizer;
    juce::Array<int> highlightedNotes;
    bool pinned = false;

    void timerCallback() override;
    void deleteToolbar();
    void makeCurrent();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPopoutKeyboard)
};

//==============================================================================
/** Whether pop-outs go on the left of the track ("midiPopupOnLeft", read once and kept). */
bool isPopupOnLeft();
void setPopupOnLeft (bool);

/** Flips the toolbar of every visible pop-out (the "toggleMidiToolbarAutoHide" action). */
void toggleAllMidiToolbars();

/** Deletes every pop-out, as the deletion of tracks does first. */
void deleteAllMidiPopups();
