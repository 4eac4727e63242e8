#pragma once

#include "StepStrip.h"

#include <fervaline_engine/playback/fervaline_TransportControl.h>

//==============================================================================
/**
    One section of a step clip on its strip: a grid with a row per channel and a column per
    step, lit where the pattern has a note. A click flips a cell and a drag writes the same
    value into every cell it enters (Shift writes notes, Ctrl clears them); the right button
    opens the pattern menu. Below the grid a VelocityGateEditor edits one channel's velocities
    and gates, and a FooterComp names the pattern and selects the section.

    A repeat (a section shown again later in the clip) is a dim, read-only view whose clicks go
    through to the strip. Made and placed by its StepStrip. Message thread only.
*/
class StepStrip::VariationComponent  : public juce::Component,
                                       public juce::TooltipClient
{
public:
    VariationComponent (StepStrip&, fervaline_engine::StepClip::PatternInstance*, bool isRepeat);
    ~VariationComponent() override;

    class VelocityGateEditor;
    class FooterComp;

    /** The pattern the section plays (a view of an invalid tree when it is missing). */
    fervaline_engine::StepClip::Pattern getPattern() const;
    fervaline_engine::StepClip::PatternInstance* getInstance() const noexcept  { return instance.get(); }
    StepStrip& getStrip() const noexcept                { return strip; }

    bool isRepeatGrid() const noexcept                  { return isRepeat; }
    bool isInstanceSelected() const noexcept            { return isSelected; }
    void setInstanceSelected (bool);

    /** The strip is tall enough and its clip is not in a group. */
    bool isReady() const;

    /** The right edge of each step from the grid's left; set by the strip's layout. */
    void setStepEdges (juce::Array<float>);
    const juce::Array<float>& getStepEdges() const noexcept     { return stepXs; }

    /** The step whose right edge is the first beyond x; -1 left of the grid or past its end. */
    int getStepAtX (float x) const;

    /** A step's left and right edges (the previous step's right edge, or 0). */
    juce::Range<float> getStepEdgesOf (int step) const;

    /** Takes the strip's playhead; false when neither value changed. */
    bool setPlayhead (float playheadXInStrip, bool isPlaying);
    float getPlayheadX() const noexcept                 { return playheadX; }
    bool isPlaying() const noexcept                     { return playing; }
    bool hasLitCells() const noexcept                   { return ! cellsPath.isEmpty() || ! playingCellsPath.isEmpty(); }

    int getHoverStep() const noexcept                   { return hoverStep; }
    int getHoverRow() const noexcept                    { return hoverRow; }
    bool updateHover (const juce::MouseEvent&);
    bool setHover (int step, int row);

    /** Rebuilds the lit cells (and the editor's bars) from the pattern. */
    void updatePaths();
    const juce::Path& getCellsPath() const noexcept         { return cellsPath; }
    const juce::Path& getPlayingCellsPath() const noexcept  { return playingCellsPath; }

    VelocityGateEditor* getVelocityEditor() const noexcept  { return velocityEditor.get(); }
    FooterComp* getFooter() const noexcept                  { return footer.get(); }

    //==============================================================================
    /** The items of the pattern menu. */
    enum PatternMenuItem
    {
        newPatternID = 1,
        copyToNewPatternID = 2,
        clearAllNotesID = 3,
        randomiseStepsID = 4,
        insertDuplicateSectionID = 5,
        appendDuplicateSectionID = 6,
        removeSectionID = 7,
        firstPatternID = 10
    };

    juce::PopupMenu createPatternMenu() const;

    /** Shows the menu (at the mouse) from the message loop, through the services' menus; the
        answer is carried out only while the grid lives. */
    void showPatternMenu();
    void applyPatternMenuResult (int result);

    //==============================================================================
    juce::String getTooltip() override;
    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** A cell's shape: the rectangle reduced at each side by an eighth of its size (0.5 to the
        limit), with corners up to 2 pixels. */
    static void addCell (juce::Path&, juce::Rectangle<float> cell, float insetLimit);

private:
    //==============================================================================
    juce::Array<float> stepXs;
    int hoverStep = -1, hoverRow = -1;
    StepStrip& strip;
    fervaline_engine::StepClip::PatternInstance::Ptr instance;
    float playheadX = -1.0f;
    bool playing = false;
    juce::Path cellsPath, playingCellsPath;
    const bool isRepeat;
    bool isSelected = false;
    bool drawValue = false;
    std::unique_ptr<VelocityGateEditor> velocityEditor;
    std::unique_ptr<FooterComp> footer;

    int getPatternIndex() const;
    void clearHover();
    void writeHoveredCell();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VariationComponent)
};

//==============================================================================
/**
    The band below a grid that edits one channel's notes: a bar per note, its height the
    velocity and its width the gate. A press over a bar's right edge (or with Alt) drags the
    gate, snapped to the time signature's beat unless Ctrl is held; elsewhere (or with Shift)
    the velocity. The top two pixels resize every strip's editors. Each drag is one undo step.
*/
class StepStrip::VariationComponent::VelocityGateEditor  : public juce::Component,
                                                           public juce::TooltipClient
{
public:
    explicit VelocityGateEditor (VariationComponent&);
    ~VelocityGateEditor() override;

    /** The channel edited: the one chosen, else the first selected one; null without one. */
    fervaline_engine::StepClip::Channel* getSelectedChannel();
    int getChannelIndex() const noexcept                { return channel; }
    void setChannelIndex (int);

    bool isNoteOnAtIndex (int step);

    /** The bar of a note between two step edges. */
    static juce::Rectangle<float> getRectangleToDraw (double gate, int velocity, float x0, float x1, int height);

    bool isGateUnderPixel (float x, float y);

    /** A gate from the mouse's place in its step, snapped to the time signature's beat at that
        x unless Ctrl is held. */
    double getGateAtPixel (float xInStep, float stepWidth, int mouseX);
    void setVelocityAndGate (bool editVelocity, bool editGate, bool ctrl, int x, int y);
    void showVelocityGateCaption (int x, int channel, int step);

    /** The caption a velocity/gate edit shows (what showVelocityGateCaption puts in its bubble). */
    juce::String getCaption (int channel, int step);

    void updateBars();
    void chooseMode (const juce::MouseEvent&);

    /** 127 at y = 2 down to 0 at height - 2; -1 for an editor too low to edit. */
    int yToVelocity (int y) const;

    bool isEditingVelocity() const noexcept             { return editVelocity; }
    bool isEditingGate() const noexcept                 { return editGate; }
    bool isResizing() const noexcept                    { return resizing; }
    const juce::Path& getBarsPath() const noexcept      { return barsPath; }

    juce::String getTooltip() override;
    void mouseEnter (const juce::MouseEvent&) override  { repaint(); }
    void mouseExit (const juce::MouseEvent&) override   { repaint(); }
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;

private:
    VariationComponent& grid;
    juce::Path barsPath;
    bool editVelocity = false, editGate = false, resizing = false, noteOnAtMouseDownStep = false;
    int channel = -1;
    int stepAtMouseDown = -1;
    bool ignoreSnap = false;   // Ctrl held through the edit being applied
    std::unique_ptr<fervaline_engine::TransportControl::ScopedRebuildHold> transportHold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityGateEditor)
};

//==============================================================================
/** The band along a grid's bottom: the pattern's number; a click selects the section, a click
    on a selected one (or the right button) opens the pattern menu. */
class StepStrip::VariationComponent::FooterComp  : public juce::Component,
                                                   public juce::TooltipClient
{
public:
    explicit FooterComp (VariationComponent&);

    juce::Rectangle<int> getLabelArea() const noexcept  { return label; }

    juce::String getTooltip() override;
    void mouseEnter (const juce::MouseEvent&) override  { repaint(); }
    void mouseExit (const juce::MouseEvent&) override   { repaint(); }
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    VariationComponent& grid;
    juce::Rectangle<int> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterComp)
};
