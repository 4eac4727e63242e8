#pragma once

#include "Refreshable.h"
#include "ReorderingListBox.h"

//==============================================================================
/**
    The word list of a reordering row. The row's value is the words joined by single blanks; a
    new order is sent to the row when it differs from the row's value.

    Lives in its row (the parent). Message thread only.
*/
class ReorderingComp  : public ReorderingListBox,
                        public Refreshable,
                        private juce::ChangeListener
{
public:
    ReorderingComp();
    ~ReorderingComp() override;

    void refresh() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReorderingComp)
};
