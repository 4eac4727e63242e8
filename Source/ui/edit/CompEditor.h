#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <fervaline_engine/model/clips/fervaline_CompManager.h>

class TrackItemComponent;
class WarningComponent;

//==============================================================================
/**
    Lies over a clip on its lane while the clip shows its takes, and turns mouse gestures into
    comp edits. Rows from the top: the comp, then one per plain take in take order. Drawing on a
    take's row makes a section playing that take; a boundary's drag moves it; a drag inside a
    section on its own take's row moves the section; a click gives the section under the mouse the
    clicked row's take (Shift-click clears or merges it). Every edit is the comp manager's, through
    the Edit's undo manager; a press starts the Edit's undo-transaction timer, so a gesture is one
    undo step.

    Positions are the comp's own units: seconds from the clip start for an audio clip; for a MIDI
    clip, beats from the clip's content start, measured on the owner strip's visible time range.

    Made, placed and given its visible range by the clip strip that owns it; it holds a reference
    on the comp manager. Message thread only.
*/
class CompEditor  : public juce::Component
{
public:
    CompEditor (TrackItemComponent& owner, fervaline_engine::CompManager&, bool isMidi);
    ~CompEditor() override;

    fervaline_engine::CompManager& getCompManager() const noexcept  { return *compManager; }

    /** The visible range of the comp, in its units. */
    void setVisibleRange (double start, double end);
    juce::Range<double> getVisibleRange() const noexcept            { return { viewStart, viewEnd }; }

    /** Shows the comp manager's warning as a sign at the bottom left (or removes the sign). */
    void updateWarning();
    WarningComponent* getWarning() const noexcept                   { return warningSign.get(); }

    //==============================================================================
    /** What a drag from the hovered place does. */
    enum HoverMode
    {
        noHover = 0,
        boundaryOfFollowingTake,    // on a boundary, on the row of the take after it
        boundaryOnOtherRow,         // on a boundary, on any other row that may move it
        moveSection,                // inside a section, on its own take's row
        drawSection,                // inside a section, on another take's row
        drawingSection,             // a new section is being drawn
        startNewComp                // the clip plays a plain take: a drag starts a comp
    };

    HoverMode getHoverMode() const noexcept                         { return hoverMode; }
    int getHoverSection() const noexcept                            { return hoverSection; }

    //==============================================================================
    double xToTime (int x) const;
    int timeToX (double t) const;

    /** -1 for the comp's row, 0 .. takes - 1 for the take rows. */
    int rowForY (int y) const;

    /** The pixel rows of row r (as rowForY numbers them). */
    juce::Range<int> getRowSpan (int row) const;

    int getNumPlainTakes() const;

    /** Rows at least this high show their take's number while the mouse is over the editor. */
    static constexpr int minRowHeightForNumbers = 18;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    //==============================================================================
    TrackItemComponent& owner;
    fervaline_engine::CompManager::Ptr compManager;
    const bool isMidi;
    double viewStart = 0.0, viewEnd = 0.0, secondsPerPixel = 1.0;
    double mouseDownTime = 0.0, grabbedSectionEnd = 0.0, grabOffset = 0.0;
    bool mouseIsDown = false, dragged = false, showBoundary = false, downInContent = false;
    bool passedToOwner = false, compPending = false;
    int hoverSection = -1, lastMouseX = 0;
    HoverMode hoverMode = noHover;
    std::unique_ptr<WarningComponent> warningSign;

    void updateHover (juce::Point<int>);
    void updateCursor();
    void drawNewSection (int x, int row);
    bool isInContentRange (double t) const;
    bool hasUsableView() const;
    bool isActiveTakeComp() const;
    double getSectionEnd (int sectionIndex) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompEditor)
};
