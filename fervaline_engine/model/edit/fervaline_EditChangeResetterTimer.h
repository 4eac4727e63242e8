#pragma once

#include "fervaline_Edit.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Clears the Edit's changed flag once, 200 ms after loading finished: the fix-ups that objects
    make on the message thread just after a load are no work of the user's. When the user has
    already made an undoable change by then, the flag stays.

    Owned by the Edit, which deletes it when it has fired; message thread.
*/
class Edit::EditChangeResetterTimer  : private juce::Timer
{
public:
    explicit EditChangeResetterTimer (Edit&);
    ~EditChangeResetterTimer() override;

    static constexpr int intervalMs = 200;

private:
    Edit& edit;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditChangeResetterTimer)
};

} // namespace fervaline_engine
