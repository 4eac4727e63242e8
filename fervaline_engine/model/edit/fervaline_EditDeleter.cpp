/*
 * Queues edits under a lock, then empties the queue in a later message-thread callback, or in the
 * destructor if that comes first.
 */
#include "fervaline_EditDeleter.h"

namespace fervaline_engine
{

Edit::EditDeleter::EditDeleter() = default;

Edit::EditDeleter::~EditDeleter()
{
    cancelPendingUpdate();
    deleteAllWaiting();
    clearSingletonInstance();
}

void Edit::EditDeleter::deleteEdit (Edit* e)
{
    if (e == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);
        editsToDelete.add (e);
    }

    // Calls made before the callback runs share one update, which empties the whole list.
    triggerAsyncUpdate();
}

int Edit::EditDeleter::getNumEditsWaiting() const
{
    const juce::ScopedLock sl (lock);
    return editsToDelete.size();
}

void Edit::EditDeleter::deleteAllWaiting()
{
    const juce::ScopedLock sl (lock);

    // Going backwards keeps the remaining indexes valid.
    for (int i = editsToDelete.size(); --i >= 0;)
        editsToDelete.remove (i);

    editsToDelete.clear();
}

void Edit::EditDeleter::handleAsyncUpdate()
{
    JUCE_ASSERT_MESSAGE_THREAD
    deleteAllWaiting();
}

} // namespace fervaline_engine
