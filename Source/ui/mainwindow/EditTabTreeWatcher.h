#pragma once

#include "EditTab.h"

//==============================================================================
/**
    Follows the Edit's state tree for its Edit tab: a clip added or removed anywhere deselects
    the selected clips the Edit no longer holds, the view's controlsVisible and
    minimalTransportBar move the strip of controls, and its video properties (offset, mute, file,
    switch) bring the video window up to date.
    Each reaction runs once per message-loop turn, however many changes came.

    Owned by the Edit tab. Message thread only.
*/
class EditTab::TreeWatcher  : private juce::ValueTree::Listener,
                              private juce::AsyncUpdater
{
public:
    TreeWatcher (EditTab&, juce::ValueTree editState);
    ~TreeWatcher() override;

    /** Deselects the tab's selected clips that the Edit no longer holds. */
    void deselectDeletedClips();

private:
    class ClipDeletionChecker;

    EditTab& owner;
    juce::ValueTree state;
    std::unique_ptr<ClipDeletionChecker> clipDeletionChecker;
    bool controlsVisibleChanged = false, layoutChanged = false, videoChanged = false;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreeWatcher)
};
