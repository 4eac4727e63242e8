#pragma once

#include "FaderComponentHolder.h"
#include "MixerViewButtons.h"
#include "MixerViewState.h"

#include <fervaline_engine/utilities/fervaline_AsyncFunctionCaller.h>

#include <array>

namespace fervaline_engine
{
    class TransportControl;
    class SelectionManager;
}

//==============================================================================
/**
    The mixer view: one channel strip per audio track of an Edit (folders' tracks included), side
    by side, with the view buttons at the right and a scroll bar below. It follows the Edit
    through its TreeWatcher, and keeps its settings in the Edit (MixerViewState).

    A self-contained component: whatever hosts it (the Edit tab's mixer window) makes it with
    the Edit, its transport and a selection manager, and deletes it before the Edit. Message
    thread only.
*/
class MixerComponent  : public juce::Component,
                        private juce::ScrollBar::Listener
{
public:
    MixerComponent (fervaline_engine::Edit&, fervaline_engine::TransportControl&, fervaline_engine::SelectionManager&);
    ~MixerComponent() override;

    class TreeWatcher;

    /** Puts the scroll bar's range where the view state's scroll position and the row's width
        say. */
    void updateScrollBar();

    fervaline_engine::Edit& getEdit() const noexcept                        { return edit; }
    fervaline_engine::TransportControl& getTransport() const noexcept       { return transport; }
    fervaline_engine::SelectionManager& getSelectionManager() const noexcept { return selectionManager; }

    MixerViewState& getViewState() noexcept                 { return *viewState; }
    TreeWatcher& getTreeWatcher() noexcept                  { return *treeWatcher; }
    MixerViewButtons& getButtons() noexcept                 { return *buttons; }
    FaderComponentHolder& getHolder() noexcept              { return *holder; }
    juce::ScrollBar& getScrollBar() noexcept                { return scrollBar; }

    //==============================================================================
    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;

private:
    fervaline_engine::Edit& edit;
    fervaline_engine::TransportControl& transport;
    fervaline_engine::SelectionManager& selectionManager;
    std::unique_ptr<MixerViewState> viewState;
    std::unique_ptr<TreeWatcher> treeWatcher;
    std::unique_ptr<MixerViewButtons> buttons;
    std::unique_ptr<FaderComponentHolder> holder;
    juce::ScrollBar scrollBar { false };

    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerComponent)
};

//==============================================================================
/**
    Follows the Edit's state tree for the mixer and defers what a change calls for, so that a
    burst of changes is met once: 0 rebuilds the strips (tracks added, removed or reordered, a
    track's plug-ins added or removed),
    1 refreshes mute and solo, 2 the names, 3 lays the view out again (its settings changed).
*/
class MixerComponent::TreeWatcher  : private juce::ValueTree::Listener
{
public:
    explicit TreeWatcher (MixerComponent&);
    ~TreeWatcher() override;

    enum FunctionIds { rebuildStrips = 0, refreshMuteSolo = 1, refreshNames = 2, relayout = 3 };

    /** Runs the pending functions now (what the message loop would do next). */
    void handleUpdateNowIfNeeded()                          { caller.handleUpdateNowIfNeeded(); }

    /** How often the function has run since the watcher was made. */
    int getNumRuns (FunctionIds id) const noexcept          { return runs[(size_t) id]; }

private:
    MixerComponent& mixer;
    juce::ValueTree editState;
    fervaline_engine::AsyncFunctionCaller caller;
    std::array<int, 4> runs {};

    void addFunction (FunctionIds, std::function<void()>);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreeWatcher)
};
