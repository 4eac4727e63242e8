#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The list boxes of the side-panel pages. While the user shift-drags rows (a drag of every side
    panel's selection) the drag image is a round badge with the number of files when there is
    more than one; otherwise it is the usual picture of the dragged rows.

    Owned by their page. Message thread only.
*/
class SidePanelListBoxWithRowCountBadge  : public juce::ListBox
{
public:
    using juce::ListBox::ListBox;

    juce::ScaledImage createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y) override;

    /** The 20 x 20 badge for a count of files. */
    static juce::Image createBadge (int numFiles);

    /** How many files a shift-drag from inside this component's edit window carries, or 0 when
        the shift key is up or there is no edit window. */
    static int countFilesOfShiftDrag (juce::Component&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidePanelListBoxWithRowCountBadge)
};

//==============================================================================
/** The table form of the side-panel list box, with the same badge. */
class SidePanelTableListBoxWithRowCountBadge  : public juce::TableListBox
{
public:
    using juce::TableListBox::TableListBox;

    juce::ScaledImage createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidePanelTableListBoxWithRowCountBadge)
};
