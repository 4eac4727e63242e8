#pragma once

#include "../propertypanels/PropertyComp.h"

#include <fervaline_engine/model/tempo/fervaline_GrooveTemplate.h>

class GrooveEditorComp;

//==============================================================================
/**
    One note's bar in the groove editor: its shift drawn up (late) or down (early) from the
    centre, dragged by the mouse. A drag changes only the editor's copy; the release stores it.
*/
class GrooveLevelAdjuster  : public juce::Component
{
public:
    GrooveLevelAdjuster (GrooveEditorComp& owner, int noteIndex);

    int getNoteIndex() const noexcept           { return noteIndex; }

    /** The centre line and the pixels from it to a shift of 1, set from the height. */
    int getCentreY() const noexcept             { return centreY; }
    int getHalfRange() const noexcept           { return halfRange; }

    /** The shift's text under the bar ("+25%"); empty for a shift of 0. */
    static juce::String getShiftText (float shift);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    GrooveEditorComp& owner;
    const int noteIndex;
    float startValue = 0.0f;
    int centreY = 0, halfRange = 0;

    float getShift() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveLevelAdjuster)
};

//==============================================================================
/**
    The bars of one template of the manager, over a copy of it that the bars edit; a completed
    edit stores the copy back at its index.
*/
class GrooveEditorComp  : public juce::Component
{
public:
    GrooveEditorComp() = default;

    /** Copies the manager's template at the index and shows its bars; an index without a
        template shows none (and reads as -1). */
    void setTemplate (int index);

    /** One bar per note at (4 + 34 i, 4), 32 wide, as tall as the parent less 24; the editor's
        width follows (34 n + 6). Nothing without a parent or a template. */
    void rebuild();

    int getTemplateIndex() const noexcept               { return templateIndex; }
    fervaline_engine::GrooveTemplate& getTemplateCopy() noexcept    { return grooveTemplate; }

    /** Stores the copy at its index, unless the manager's template there is equal to it: an
        edit left where it started changes nothing (and stops no recording). True when stored. */
    bool storeIfChanged();

    int getNumBars() const noexcept                     { return bars.size(); }
    GrooveLevelAdjuster* getBar (int index) const       { return bars[index]; }

    void parentSizeChanged() override;

private:
    int templateIndex = -1;
    fervaline_engine::GrooveTemplate grooveTemplate;
    juce::OwnedArray<GrooveLevelAdjuster> bars;
    bool rebuilding = false, rebuildAgain = false;

    void rebuildBars();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveEditorComp)
};

//==============================================================================
/**
    The "Groove editor" row of the groove window: the selected template's name, its pattern and
    note lengths in two boxes, and its bars in a viewport that scrolls sideways.
*/
class GrooveEditorCompHolder  : public PropertyComp,
                                private juce::ComboBox::Listener
{
public:
    explicit GrooveEditorCompHolder (const fervaline_engine::SelectableList&);
    ~GrooveEditorCompHolder() override;

    /** Shows the manager's template at the index (-1: none), its lengths selected in the boxes
        without telling the boxes' listeners, so that showing it stores nothing. */
    void setTemplate (int index);

    GrooveEditorComp& getEditor() noexcept              { return editor; }
    juce::Viewport& getViewport() noexcept              { return viewport; }
    juce::ComboBox& getPatternLengthBox() noexcept      { return patternLengthBox; }
    juce::ComboBox& getNoteLengthBox() noexcept         { return noteLengthBox; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Viewport viewport;
    GrooveEditorComp editor;
    juce::ComboBox patternLengthBox { "b1" }, noteLengthBox { "b2" };

    void comboBoxChanged (juce::ComboBox*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveEditorCompHolder)
};
