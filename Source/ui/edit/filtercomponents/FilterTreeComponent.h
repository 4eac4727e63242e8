#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FilterType;

//==============================================================================
/**
    The row the chooser's tree view shows for an item: icon and name, the instrument mark for
    instruments, the hover highlight over its own span. A release on a plug-in row where it was
    pressed makes that type the choice of the enclosing FilterPopup. A folder row lets every
    click through to the tree view, which opens and closes folders itself.

    Made by the tree item, owned by the tree view; message thread only.
*/
class FilterTreeComponent  : public juce::Component
{
public:
    /** type is null for a folder. */
    FilterTreeComponent (FilterType* type, const juce::String& name);

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** The span the hover highlight fills: from 0 to this x. */
    int getHighlightWidth (const juce::Font&) const;

private:
    FilterType* const type;
    const juce::String name;
    bool mouseIsOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTreeComponent)
};
