#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A tree view that declines every file drag, so that files dragged over it reach the component
    below (the window's drop target) rather than stopping at the tree. It draws with the tree-view
    look-and-feel of the set in force (LookAndFeelInstances), taken again whenever its look may
    have changed. Message thread.
*/
class TreeViewWhichIgnoresFileDrag  : public juce::TreeView
{
public:
    TreeViewWhichIgnoresFileDrag();
    ~TreeViewWhichIgnoresFileDrag() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override     { return false; }

    /** @internal */
    void lookAndFeelChanged() override;

private:
    void useTreeViewLookAndFeel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreeViewWhichIgnoresFileDrag)
};
