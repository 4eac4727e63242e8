#pragma once

#include <juce_core/juce_core.h>

#include "fervaline_SelectableListener.h"

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Base of everything the user can select.

    It tells its listeners, asynchronously and coalesced, that it changed; tells them
    synchronously that it is about to be deleted; and is entered in a process-wide set of live
    objects while the SelectableUpdateTimer exists, so that a pointer can be checked before use.

    Each object also carries a generation number that no later object reuses: a pointer together
    with its generation (see SafeSelectable) stays invalid after the object dies, even when a new
    object is built at the same address.

    Owned by its model owner. Created and deleted on the message thread; markChanged() may be
    called from any thread, callbacks arrive on the message thread.
*/
class Selectable
{
public:
    Selectable();
    virtual ~Selectable();

    //==============================================================================
    /** A short text naming the object. */
    virtual juce::String getDescription() = 0;

    /** Called by a SelectionManager when the object is selected or deselected. */
    virtual void selectedStateChanged (bool isNowSelected);

    /** Queues one asynchronous selectableObjectChanged call to each listener. Any thread. */
    virtual void markChanged();

    /** Tells the listeners that the object dies and takes it out of every selection; runs once.
        Subclasses call it at the start of their destructor so that listeners still see a whole object. */
    void notifyListenersOfDeletion();

    //==============================================================================
    void addSelectableListener (SelectableListener*);
    void removeSelectableListener (SelectableListener*);

    /** Drops a pending change notice. */
    void cancelAnyPendingUpdates();

    /** Delivers the change notice now (from the last listener to the first). */
    void sendChangeCallbackToListeners();

    //==============================================================================
    /** False for null; otherwise whether the pointer names a live Selectable. */
    static bool isSelectableValid (const Selectable*);

    /** Whether the pointer names the live Selectable that had this generation number. */
    static bool isSelectableValid (const Selectable*, juce::uint64 generation);

    /** The number that tells this object apart from every other one ever made. */
    juce::uint64 getSelectableGeneration() const noexcept   { return generation; }

private:
    //==============================================================================
    friend class SelectableUpdateTimer;

    juce::Array<SelectableListener*> listeners;
    std::atomic<bool> needsAnUpdate { false };  // set by markChanged (any thread), cleared by the message thread
    bool hasNotifiedListenersOfDeletion = false;
    const juce::uint64 generation;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Selectable)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selectable)
};

/** A list of selected objects, in selection order. */
using SelectableList = juce::Array<Selectable*>;

//==============================================================================
/**
    A pointer to a Selectable that is kept for later (a saved selection, deferred work): get()
    answers null once that object has died, also when another object now lives at its address.

    A small value type; message thread.
*/
template <typename ObjectType>
class SafeSelectable
{
public:
    SafeSelectable() = default;

    SafeSelectable (ObjectType* o)
        : object (o), generation (o != nullptr ? o->getSelectableGeneration() : 0)
    {
    }

    /** The object while it lives, else null. */
    ObjectType* get() const
    {
        return Selectable::isSelectableValid (object, generation) ? object : nullptr;
    }

    ObjectType* operator->() const   { return get(); }

private:
    ObjectType* object = nullptr;
    juce::uint64 generation = 0;
};

//==============================================================================
/** The objects of a list that are of type T (or derived from it), in list order. */
template <typename T>
juce::Array<T*> getSelectablesOfType (const SelectableList& items)
{
    juce::Array<T*> result;

    for (auto* s : items)
        if (auto* t = dynamic_cast<T*> (s))
            result.add (t);

    return result;
}

/** The first object of a list that is of type T, or null. */
template <typename T>
T* getFirstSelectableOfType (const SelectableList& items)
{
    for (auto* s : items)
        if (auto* t = dynamic_cast<T*> (s))
            return t;

    return nullptr;
}

} // namespace fervaline_engine
