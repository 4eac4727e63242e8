#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Keeps an array of live objects in step with the children of one state-tree node: a suitable
    child added creates an object, a child removed deletes it, moved children reorder the array.
    The tree stays the truth; undo, paste and loading create objects by the same path as the user.

    ObjectType needs a public `juce::ValueTree state` member, the child it views. Subclasses say
    which children they mirror and how objects are made and disposed of; their constructor calls
    rebuildObjects() once its own members are ready, and their destructor calls freeObjects().

    Lives on the thread that changes the tree (the message thread for the model). With
    juce::CriticalSection as the lock type, other threads read `objects` under `arrayLock`.
*/
template <typename ObjectType, typename CriticalSectionType = juce::DummyCriticalSection>
class ValueTreeObjectList   : public juce::ValueTree::Listener
{
public:
    explicit ValueTreeObjectList (const juce::ValueTree& parentTree)
        : parent (parentTree)
    {
        parent.addListener (this);
    }

    ~ValueTreeObjectList() override
    {
        // The subclass must have called freeObjects() in its destructor.
        jassert (objects.isEmpty());
    }

    //==============================================================================
    /** True for children this list mirrors (usually a test of the node's type). */
    virtual bool isSuitableType (const juce::ValueTree&) const = 0;

    /** Makes the object for a suitable child; null leaves the child without an object. */
    virtual ObjectType* createNewObject (const juce::ValueTree&) = 0;

    /** Disposes of an object that has left the list. */
    virtual void deleteObject (ObjectType*) = 0;

    virtual void newObjectAdded (ObjectType*) = 0;
    virtual void objectRemoved (ObjectType*) = 0;
    virtual void objectOrderChanged() = 0;

    //==============================================================================
    /** Creates objects for the children that exist now; no lock, no notices. */
    void rebuildObjects()
    {
        jassert (objects.isEmpty());

        for (int i = 0; i < parent.getNumChildren(); ++i)
        {
            auto child = parent.getChild (i);

            if (isSuitableType (child))
                if (auto* o = createNewObject (child))
                    objects.add (o);
        }
    }

    /** Stops listening and deletes every object, last child first, without notices. */
    void freeObjects()
    {
        parent.removeListener (this);
        deleteAllObjects();
    }

    void deleteAllObjects()
    {
        const ScopedLockType sl (arrayLock);

        while (objects.size() > 0)
            deleteObject (objects.removeAndReturn (objects.size() - 1));
    }

    int indexOf (const juce::ValueTree& v) const noexcept
    {
        for (int i = 0; i < objects.size(); ++i)
            if (objects.getUnchecked (i)->state == v)
                return i;

        return -1;
    }

    bool isChildTree (const juce::ValueTree& v) const
    {
        return isSuitableType (v) && v.getParent() == parent;
    }

    /** The comparator for keeping objects in the order of their nodes. */
    int compareElements (ObjectType* first, ObjectType* second) const
    {
        return parent.indexOf (first->state) - parent.indexOf (second->state);
    }

    //==============================================================================
    juce::Array<ObjectType*> objects;
    CriticalSectionType arrayLock;
    using ScopedLockType = typename CriticalSectionType::ScopedLockType;

protected:
    juce::ValueTree parent;

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& tree) override
    {
        if (! isChildTree (tree))
            return;

        auto index = parent.indexOf (tree);
        auto* newObject = createNewObject (tree);

        if (newObject == nullptr)
            return;

        {
            const ScopedLockType sl (arrayLock);

            if (index == parent.getNumChildren() - 1)
                objects.add (newObject);
            else
                objects.addSorted (*this, newObject);
        }

        newObjectAdded (newObject);
    }

    void valueTreeChildRemoved (juce::ValueTree& exParent, juce::ValueTree& tree, int) override
    {
        if (parent != exParent || ! isSuitableType (tree))
            return;

        auto oldIndex = indexOf (tree);

        if (oldIndex < 0)
            return;

        ObjectType* o;

        {
            const ScopedLockType sl (arrayLock);
            o = objects.removeAndReturn (oldIndex);
        }

        objectRemoved (o);
        deleteObject (o);
    }

    void valueTreeChildOrderChanged (juce::ValueTree& tree, int, int) override
    {
        if (tree != parent)
            return;

        {
            const ScopedLockType sl (arrayLock);
            objects.sort (*this);
        }

        objectOrderChanged();
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueTreeObjectList)
};

} // namespace fervaline_engine
