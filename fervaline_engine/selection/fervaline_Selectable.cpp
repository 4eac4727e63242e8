/*
 * Carries change and deletion notices from selectable objects to their listeners, and answers
 * whether a pointer still names a live object. markChanged() raises a flag and wakes the updater,
 * which later calls back into sendChangeCallbackToListeners(). Destruction takes the object out of
 * the live set, then tells the listeners, then the selection managers. Listener arrays and the
 * live set have separate locks, and neither is held during a callback.
 */
#include "fervaline_Selectable.h"
#include "fervaline_SelectableUpdateTimer.h"
#include "fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

namespace
{
    juce::uint64 makeGeneration() noexcept
    {
        static std::atomic<juce::uint64> lastGeneration { 0 };
        return ++lastGeneration;
    }

    /** Runs a function under the updater's listener lock (without one when there is no updater). */
    template <typename Function>
    auto withListenerLock (Function&& function)
    {
        if (auto* updater = SelectableUpdateTimer::getInstanceWithoutCreating())
        {
            const juce::ScopedLock sl (updater->listenerLock);
            return function();
        }

        return function();
    }
}

//==============================================================================
Selectable::Selectable()
    : generation (makeGeneration())
{
    if (auto* updater = SelectableUpdateTimer::getInstanceWithoutCreating())
    {
        const juce::ScopedLock sl (updater->selectablesLock);
        updater->selectables.add (this);
    }
}

Selectable::~Selectable()
{
    // The derived part is already destroyed here, so this serves subclasses that have not made the
    // call themselves; after an earlier call it does nothing.
    notifyListenersOfDeletion();
}

void Selectable::selectedStateChanged (bool) {}

void Selectable::markChanged()
{
    if (withListenerLock ([this] { return listeners.isEmpty(); }))
        return;

    // Raised before the trigger because the handler collects only flagged objects: in the other
    // order it could run in between and miss this one.
    needsAnUpdate = true;

    if (auto* updater = SelectableUpdateTimer::getInstanceWithoutCreating())
        updater->triggerAsyncUpdate();
}

void Selectable::cancelAnyPendingUpdates()
{
    needsAnUpdate = false;
}

void Selectable::addSelectableListener (SelectableListener* listener)
{
    if (listener != nullptr)
        withListenerLock ([this, listener] { listeners.addIfNotAlreadyThere (listener); });
}

void Selectable::removeSelectableListener (SelectableListener* listener)
{
    withListenerLock ([this, listener] { listeners.removeAllInstancesOf (listener); });
}

void Selectable::sendChangeCallbackToListeners()
{
    // Cleared before the calls, so that a markChanged() made inside a callback raises it again and
    // earns another round.
    needsAnUpdate = false;

    // A listener may delete this object: stop as soon as it is gone.
    juce::WeakReference<Selectable> self (this);

    // Going backwards, a listener that removes itself leaves the lower indices in place: after
    // index 2 of 3 goes, index 1 is still next. An index past a shrunken array reads as null.
    for (int i = withListenerLock ([this] { return listeners.size(); }); --i >= 0;)
    {
        auto* listener = withListenerLock ([this, i] { return listeners[i]; });

        if (listener != nullptr)
            listener->selectableObjectChanged (this);

        if (self == nullptr)
            return;
    }
}

void Selectable::notifyListenersOfDeletion()
{
    if (hasNotifiedListenersOfDeletion)
        return;

    hasNotifiedListenersOfDeletion = true;

    // Leaving the set first makes isSelectableValid() false during the callbacks, which is how
    // SelectionManager::deselect() knows not to call into a dying object.
    if (auto* updater = SelectableUpdateTimer::getInstanceWithoutCreating())
    {
        const juce::ScopedLock sl (updater->selectablesLock);
        updater->selectables.removeValue (this);
    }

    if (withListenerLock ([this] { return ! listeners.isEmpty(); }))
    {
        FERVALINE_CRASH_TRACER

        for (int i = withListenerLock ([this] { return listeners.size(); }); --i >= 0;)
            if (auto* listener = withListenerLock ([this, i] { return listeners[i]; }))
                listener->selectableObjectAboutToBeDeleted (this);
    }

    SelectionManager::deselectFromAllManagers (this);
}

//==============================================================================
bool Selectable::isSelectableValid (const Selectable* s)
{
    if (s == nullptr)
        return false;

    if (auto* updater = SelectableUpdateTimer::getInstanceWithoutCreating())
    {
        const juce::ScopedLock sl (updater->selectablesLock);
        // Compares the address only and never dereferences the pointer.
        return updater->selectables.contains (const_cast<Selectable*> (s));
    }

    return false;
}

bool Selectable::isSelectableValid (const Selectable* s, juce::uint64 expectedGeneration)
{
    if (s == nullptr)
        return false;

    if (auto* updater = SelectableUpdateTimer::getInstanceWithoutCreating())
    {
        // Held across both tests, so the object cannot leave the set between them. If generation 7
        // died and generation 8 now has its address, asking for 7 gives false.
        const juce::ScopedLock sl (updater->selectablesLock);

        // Reading the generation is safe: an object in the set is alive.
        return updater->selectables.contains (const_cast<Selectable*> (s))
                && s->getSelectableGeneration() == expectedGeneration;
    }

    return false;
}

} // namespace fervaline_engine
