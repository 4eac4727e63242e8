#pragma once

#include "fervaline_Edit.h"
#include "../../utilities/fervaline_SingletonHolder.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Deletes Edits later, on the message thread: an owner that no longer wants its Edit (on any
    thread) hands it over, and the next message-loop turn deletes every waiting Edit, the last
    handed over first.

    Process-wide, never created again after deletion (getInstance then gives null); deleted at
    shut-down, deleting any Edits still waiting.
*/
class Edit::EditDeleter  : private juce::DeletedAtShutdown,
                           private juce::AsyncUpdater
{
public:
    // Never made again: an Edit handed over after shut-down deleted the deleter has nowhere to go.
    FERVALINE_DECLARE_SINGLETON (EditDeleter, SingletonPolicy::createdOnce)

    ~EditDeleter() override;

    /** Takes ownership of the Edit; callable from any thread. */
    void deleteEdit (Edit*);

    int getNumEditsWaiting() const;

private:
    EditDeleter();

    juce::OwnedArray<Edit> editsToDelete;
    juce::CriticalSection lock;

    void deleteAllWaiting();
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditDeleter)
};

} // namespace fervaline_engine
