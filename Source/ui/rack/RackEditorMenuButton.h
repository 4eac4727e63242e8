#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace RackEditorClasses
{

//==============================================================================
/**
    The small plus that opens a menu of the rack canvas or of a side panel: the shared plus bars
    kept in proportion inside a 4-pixel border, in the background's contrasting text colour at
    half opacity (dimmer under the mouse and when pressed). The owner places it and listens.

    Message thread only.
*/
class RackEditorMenuButton  : public juce::ShapeButton
{
public:
    RackEditorMenuButton();

    /** Normal, mouse-over and pressed colours from the contrasting text colour at that opacity:
        over is 0.8 and pressed 0.5 times the normal opacity. */
    static void setColoursFromBackground (juce::ShapeButton&, float opacity);

    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackEditorMenuButton)
};

} // namespace RackEditorClasses
