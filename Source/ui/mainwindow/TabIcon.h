#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TabBase;

//==============================================================================
/**
    The small icon a tab button shows before its text (the Projects and Settings tabs). It is
    drawn in the interface text colour, stronger on the front tab than on the others, and takes
    no mouse clicks, so that a click on it selects the tab.

    Owned by the tab button it sits on. Message thread only.
*/
class TabIcon  : public juce::Component
{
public:
    TabIcon (TabBase& tab, const juce::Path& icon);
    ~TabIcon() override;

    TabBase& getTab() const noexcept    { return tab; }

    /** The icons of the two kinds of tab that carry one. */
    static juce::Path createProjectsIcon();
    static juce::Path createSettingsIcon();

    /** @internal */
    void paint (juce::Graphics&) override;

private:
    TabBase& tab;
    juce::Path icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabIcon)
};
