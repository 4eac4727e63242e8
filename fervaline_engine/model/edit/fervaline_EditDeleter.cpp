#include "fervaline_EditDeleter.h"

namespace fervaline_engine
{

namespace
{
    std::atomic<Edit::EditDeleter*> deleterInstance { nullptr };
    juce::CriticalSection deleterCreationLock;
    bool deleterBeingCreated = false, deleterCreatedOnce = false;
}

Edit::EditDeleter* Edit::EditDeleter::getInstance()
{
    if (auto* d = deleterInstance.load (std::memory_order_acquire))
        return d;

    const juce::ScopedLock sl (deleterCreationLock);

    if (auto* d = deleterInstance.load (std::memory_order_acquire))
        return d;

    if (deleterBeingCreated || deleterCreatedOnce)
        return nullptr;

    deleterCreatedOnce = true;
    deleterBeingCreated = true;
    auto* d = new EditDeleter();
    deleterBeingCreated = false;
    deleterInstance.store (d, std::memory_order_release);
    return d;
}

Edit::EditDeleter::EditDeleter() = default;

Edit::EditDeleter::~EditDeleter()
{
    cancelPendingUpdate();
    deleteAllWaiting();

    auto* self = this;
    deleterInstance.compare_exchange_strong (self, nullptr);
}

void Edit::EditDeleter::deleteEdit (Edit* e)
{
    if (e == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);
        editsToDelete.add (e);
    }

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
