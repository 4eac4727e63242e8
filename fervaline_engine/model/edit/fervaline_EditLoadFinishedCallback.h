#pragma once

#include "fervaline_Edit.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Calls its owner's editFinishedLoading() once, on the message thread, after the Edit has
    stopped loading and its constructor has returned. Objects made while their Edit loads (perhaps on a pool thread) create one
    and keep the work that needs the finished Edit or the message thread for it.

    The owner owns the callback and deletes it in its destructor; it may also delete it from
    editFinishedLoading(). Polls every 10 ms; message thread (it may be made on the loading thread).
*/
template <typename OwnerType>
class Edit::LoadFinishedCallback  : private juce::Timer
{
public:
    LoadFinishedCallback (OwnerType& o, Edit& e)
        : owner (o), edit (e)
    {
        startTimer (intervalMs);
    }

    ~LoadFinishedCallback() override
    {
        stopTimer();
    }

    static constexpr int intervalMs = 10;

    bool isWaiting() const      { return isTimerRunning(); }

private:
    OwnerType& owner;
    Edit& edit;

    void timerCallback() override
    {
        // Loading ends inside the constructor, which may still be running on the loading thread.
        if (edit.isLoading() || ! edit.hasConstructorFinished())
            return;

        stopTimer();
        owner.editFinishedLoading();    // may delete this
    }

    JUCE_DECLARE_NON_COPYABLE (LoadFinishedCallback)
};

} // namespace fervaline_engine
