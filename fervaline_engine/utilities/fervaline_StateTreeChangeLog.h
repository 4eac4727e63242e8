#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    Notes which nodes of a state tree changed since a point in time, from the tree's own change
    messages: the nodes whose values were set or removed, and the nodes whose children were
    added, removed or moved. Whoever keeps an exact copy of the tree as it was at that point can
    then bring it up to date, or compare with it, by looking at those nodes alone.

    A node may be noted more than once, and a noted node may have left the tree since. The log
    gives up (it is no longer complete) when it was never started, when the changes grow past
    maxNumChanges (a walk of the whole tree is then as cheap), or when its tree is replaced:
    the user of the log then walks the whole tree.

    Owned by whoever keeps the copy; on the thread that changes the tree (the message thread).
*/
class StateTreeChangeLog  : private juce::ValueTree::Listener
{
public:
    StateTreeChangeLog() = default;
    ~StateTreeChangeLog() override;

    /** The changes since a point in time. */
    struct Changes
    {
        juce::ValueTree root;                       // the tree they happened in
        std::vector<juce::ValueTree> values;        // nodes whose values changed
        std::vector<juce::ValueTree> children;      // nodes whose list of children changed
        bool complete = false;                      // false: not every change is here
    };

    /** From now on, logs the changes of this tree, with an empty log. */
    void start (const juce::ValueTree& root);

    /** Stops logging; the log is incomplete until started again. */
    void stop();

    /** Hands over what changed since the start or the last take, and goes on with an empty log. */
    Changes take();

    /** Puts taken changes back in the log, for changes that were not dealt with after all. */
    void putBack (Changes&&);

    /** Notes a node as changed although it sent no message (whose copy is never quite the same). */
    void noteValuesChanged (const juce::ValueTree&);

    bool isComplete() const noexcept                { return complete; }

    static constexpr size_t maxNumChanges = 4096;

private:
    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    //==============================================================================
    juce::ValueTree root;
    std::vector<juce::ValueTree> values, children;
    bool complete = false;

    void note (std::vector<juce::ValueTree>&, const juce::ValueTree&);
    void giveUp();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateTreeChangeLog)
};

} // namespace fervaline_engine
