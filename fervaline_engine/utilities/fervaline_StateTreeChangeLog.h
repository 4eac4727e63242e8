#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    Notes which nodes of a state tree had their values changed since a point in time, from the
    tree's own change messages, so that whoever keeps an exact copy of the tree as it was then
    can compare with it, or bring it up to date, by looking at those nodes alone.

    Nodes are noted by their place (child indexes from the root), never by a handle: a handle
    would count as one more holder of the node, and some models copy a node they find shared.
    A place stays right only while no list of children changes, so the log gives up (it is no
    longer complete) when children are added, removed or moved, when it was never started, when
    more than maxNumChanges nodes changed, or when its tree is replaced; the user of the log then
    walks the whole tree.

    Owned by whoever keeps the copy; on the thread that changes the tree (the message thread).
*/
class StateTreeChangeLog  : private juce::ValueTree::Listener
{
public:
    StateTreeChangeLog() = default;
    ~StateTreeChangeLog() override;

    /** A node's place: the child indexes that lead to it from the root. */
    using Path = std::vector<int>;

    /** The changes since a point in time. */
    struct Changes
    {
        juce::ValueTree root;           // the tree they happened in
        std::vector<Path> values;       // nodes whose values changed (a place may come twice)
        bool complete = false;          // false: not every change is here
    };

    /** From now on, logs the changes of this tree, with an empty log. */
    void start (const juce::ValueTree& root);

    /** Stops logging; the log is incomplete until started again. */
    void stop();

    /** Hands over what changed since the start or the last take, and goes on with an empty log. */
    Changes take();

    /** Puts taken changes back in the log, for changes that were not dealt with after all. */
    void putBack (Changes&&);

    /** Notes a node of the tree as changed although it sent no message. */
    void noteValuesChanged (const juce::ValueTree&);

    bool isComplete() const noexcept                { return complete; }

    /** The node's place in the tree, or false when it is not in it. */
    static bool findPath (const juce::ValueTree& root, const juce::ValueTree& node, Path&);

    static constexpr size_t maxNumChanges = 4096;

private:
    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override         { giveUp(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override  { giveUp(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override          { giveUp(); }
    void valueTreeRedirected (juce::ValueTree&) override                           { giveUp(); }

    //==============================================================================
    juce::ValueTree root;
    std::vector<Path> values;
    Path scratch;
    bool complete = false;

    void giveUp();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateTreeChangeLog)
};

} // namespace fervaline_engine
