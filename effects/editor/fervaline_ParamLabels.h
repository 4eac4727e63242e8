#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

//==============================================================================
/**
    The name above a knob: the plug-in look-and-feel's base font at 13 points, taken again
    whenever the look-and-feel or the parent changes. Message thread only.
*/
class ParamLabel  : public juce::Label
{
public:
    using juce::Label::Label;

    /** @internal */
    void parentHierarchyChanged() override      { lookAndFeelChanged(); }
    /** @internal */
    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamLabel)
};

//==============================================================================
/**
    The bold heading of a group of controls: centred, 22 pixels high, in the look-and-feel's
    foreground colour. Message thread only.
*/
class SectionLabel  : public juce::Label
{
public:
    explicit SectionLabel (const juce::String& text);

    /** @internal */
    void parentHierarchyChanged() override      { lookAndFeelChanged(); }
    /** @internal */
    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionLabel)
};

} // namespace fervaline
