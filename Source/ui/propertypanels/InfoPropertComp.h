#pragma once

#include "PropertyComp.h"

//==============================================================================
/**
    An information cell: a small "i" icon whose row value is a help text. Clicking it shows the
    text in a bubble pointing at the cell; an empty text shows nothing and the icon stays plain.
    Message thread.
*/
class InfoPropertComp  : public PropertyComp
{
public:
    InfoPropertComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection);

    /** The icon's side as a proportion of the row height. */
    static constexpr float iconSize = 0.8f;

    void refresh() override;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override      { repaint(); }
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override       { repaint(); }
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPropertComp)
};
