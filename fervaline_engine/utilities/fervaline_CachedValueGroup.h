#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    One listener on a state node for many cached properties of it.

    Each juce::CachedValue listens to its node through a tree handle and a listener list of its
    own: two heap blocks and an insert into the node's sorted set of listening handles. An object
    with dozens of them, made thousands of times while an Edit loads, spent most of its
    construction there. The members of a group (GroupedCachedValue) share the group's one
    listener instead and are told in one walk when their property changes.

    Owned by the object whose cached values it serves and declared before them, so that it is made
    before and destroyed after them (a group destroyed first lets its members go). Message thread.
*/
class CachedValueGroup  : private juce::ValueTree::Listener
{
public:
    explicit CachedValueGroup (const juce::ValueTree& state);
    ~CachedValueGroup() override;

    const juce::ValueTree& getValueTree() const noexcept    { return tree; }

    /** The owner's own listener on the node, through the group's handle: one listening handle
        for both, and the owner is told after the cached values are up to date. */
    void addListener (juce::ValueTree::Listener*);
    void removeListener (juce::ValueTree::Listener* l)      { tree.removeListener (l); }

    //==============================================================================
    /** What the group keeps up to date: the part of a GroupedCachedValue that is no template. */
    class Member
    {
    public:
        virtual ~Member();

        const juce::Identifier& getPropertyID() const noexcept  { return property; }
        juce::UndoManager* getUndoManager() const noexcept      { return undoManager; }

        /** The group's node; an invalid tree before referTo (writes to it do nothing). */
        juce::ValueTree& getValueTree() const noexcept;

        /** Reads the property again (the group calls it when the property changes). */
        virtual void forceUpdateOfCachedValue() = 0;

    protected:
        Member() = default;

        /** Leaves the group it was in, if any, and joins this one. */
        void join (CachedValueGroup&, const juce::Identifier&, juce::UndoManager*);

        /** What juce::var's conversion to double gives, with the plain texts files hold ("-12.5")
            read without the toolkit's copy into a buffer and a locale-bound strtod. */
        static double readNumber (const juce::var&);

        /** What juce::var's conversion to bool gives, with "0" and "1" read at once. */
        static bool readFlag (const juce::var&);

        juce::Identifier property;
        juce::UndoManager* undoManager = nullptr;

    private:
        friend class CachedValueGroup;
        CachedValueGroup* group = nullptr;
        Member* next = nullptr;

        void leave() noexcept;

        JUCE_DECLARE_NON_COPYABLE (Member)
    };

private:
    //==============================================================================
    juce::ValueTree tree;
    // An intrusive list, newest first: joining allocates nothing; leaving walks it (a few dozen
    // members, most of them leaving near the front, as derived classes' members go first).
    Member* first = nullptr;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    JUCE_DECLARE_NON_COPYABLE (CachedValueGroup)
};

} // namespace fervaline_engine
