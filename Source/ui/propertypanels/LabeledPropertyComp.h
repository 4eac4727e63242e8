#pragma once

#include "PropertyComp.h"

//==============================================================================
/**
    A property row with a label at its left and one editor component filling the rest. The
    label is the row's name with one ":" after it; its width is given in grid columns and turned
    into pixels by the panel the row sits in. Row kinds make their editor and hand it to
    setEditor; a Refreshable editor is refreshed with the row.

    Message thread only.
*/
class LabeledPropertyComp  : public PropertyComp
{
public:
    LabeledPropertyComp (const PropertyId& id, const juce::String& tooltip,
                         const fervaline_engine::SelectableList& selection, float labelWidthInColumns);
    ~LabeledPropertyComp() override;

    /** Deletes the previous editor, owns this one and lays the row out again. */
    void setEditor (juce::Component* newEditor);
    juce::Component* getEditor() const noexcept             { return editor.get(); }

    /** The label width in pixels: the share of the enclosing panel's width its columns take, or,
        outside a panel, of this row taken as 8 columns; halves round to even. */
    int getLabelWidthInPixels() const;

    const juce::String& getLabelText() const noexcept       { return labelText; }

    /** A label other than the row's name (a colon is added when it has none). */
    void setLabelText (const juce::String&);
    float getLabelWidth() const noexcept                    { return labelWidth; }

    /** Draws the label text. */
    void paintLabel (juce::Graphics&);

    //==============================================================================
    void refresh() override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;
    /** @internal */
    void resized() override;

protected:
    bool drawEditorOutline = false, showLabel = false;

private:
    std::unique_ptr<juce::Component> editor;
    float labelWidth;
    juce::String labelText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledPropertyComp)
};
