#pragma once

#include "MuteSoloDisplayState.h"
#include "MuteSoloFlasher.h"
#include "../MidiLearnOverlay.h"

#include <fervaline_engine/model/tracks/fervaline_Track.h>

//==============================================================================
/**
    The mute and solo buttons of a track: two shapes one above the other ("M" above, "S" or "SI"
    below). A click on mute toggles the track's mute; on solo it toggles the solo, or solos the
    track alone (the "soloBehavior" setting decides whether a plain click or a Shift/Ctrl-click
    does which); Alt-click on solo toggles solo-isolate. The right button opens a menu of the
    three switches and a reset of every track's. States the track has only through another track
    blink with the shared flash phase; an X lies over the control while the track is not heard.
    Clicks outside the two shapes reach the header below.

    MIDI learn: "Mute" 1100 and "Solo" 1200. The track row owns it; the track must outlive it.
    Message thread only.

    A plain component: it draws all of itself, and is never drawn highlighted as a plug-in block
    would be.
*/
class MuteSoloComponent  : public juce::Component,
                           public juce::TooltipClient,
                           public MidiLearnOverlay,
                           public MuteSoloFlasher
{
public:
    explicit MuteSoloComponent (fervaline_engine::Track&);
    ~MuteSoloComponent() override;

    fervaline_engine::Track* getTrack() override            { return track; }

    /** Re-reads the track's state; repaints only when what is drawn changed. */
    void updateMuteSoloState();

    const MuteSoloDisplayState& getDisplayState() const noexcept    { return displayState; }
    const juce::Path& getMutePath() const noexcept          { return mutePath; }
    const juce::Path& getSoloPath() const noexcept          { return soloPath; }

    //==============================================================================
    void setFlashState (bool) override;
    juce::String getAssignableName() override;
    juce::String getTooltip() override;

    void resized() override;
    void paint (juce::Graphics&) override                   {}
    void paintOverChildren (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    juce::MouseCursor getMouseCursor() override             { return juce::MouseCursor::NormalCursor; }
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent& e) override     { mouseMove (e); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    /** The two button shapes in the control's own coordinates; also their hit areas. */
    virtual void layoutButtonShapes (juce::Path& mutePath, juce::Path& soloPath);

private:
    fervaline_engine::Track* track;
    juce::Path mutePath, soloPath, muteOutline, soloOutline, crossPath;
    juce::Rectangle<int> soloTextArea, muteTextArea;
    juce::GlyphArrangement muteGlyphs, soloGlyphs, isolateGlyphs;
    bool flashOn = false, mouseOverMute = false, mouseOverSolo = false;
    MuteSoloDisplayState displayState;

    void clickSolo (const juce::ModifierKeys&);
    void showMenu();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteSoloComponent)
};
