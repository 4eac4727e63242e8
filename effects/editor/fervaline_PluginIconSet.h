#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

//==============================================================================
/**
    The pictures the suite's editors share: 26 icon shapes, picked by number (menu, undo and redo,
    previous and next, the crusher's modes, note values and the rest), and six drawables, three
    per scheme (the logo, the knob of rotary sliders and the thumb of linear sliders: 0 to 2 for
    the light scheme, 3 to 5 for the dark one). Owned by PluginLookAndFeelInstances; read-only
    once built; message thread only.
*/
class PluginIconSet
{
public:
    PluginIconSet();

    static constexpr int numShapes = 26;
    static constexpr int numDrawables = 6;

    /** The shape of that number, or an empty path for a number out of range. */
    const juce::Path& getShape (int index) const;

    /** The drawable of that number; null out of range or when its picture did not parse. */
    juce::Drawable* getDrawable (int index) const;

private:
    juce::Array<juce::Path> shapes;
    juce::OwnedArray<juce::Drawable> drawables;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginIconSet)
};

} // namespace fervaline
