#pragma once

#include "StripWindow.h"

#include <array>
#include <functional>
#include <vector>

class TransportComponent;

//==============================================================================
/**
    Keeps the edit window in step with its Edit: listens to the Edit's whole state tree, sorts
    each change into one of the kinds below (one table, identifier comparisons only), marks it
    pending and posts one asynchronous update, which carries out each pending kind once in the
    order of the enum. An undo, a load or a drag therefore costs one refresh per kind. Colours,
    fades and time formats need no batching and are acted on at once.

    Owned by its StripWindow; made after the window's children and deleted early in its
    destructor. Message thread only.
*/
class StripWindow::TreeWatcher  : private juce::ValueTree::Listener,
                                  private juce::AsyncUpdater
{
public:
    explicit TreeWatcher (StripWindow&);
    ~TreeWatcher() override;

    /** The kinds, in the order the update handles them. */
    enum Kind
    {
        panelsShown = 0,
        panelsCount,
        panelsLayout,
        trackLayout,
        timeRange,
        markers,
        muteSolo,
        trackList,
        inputsVisible,
        filtersVisible,
        controlsVisible,
        folderLanes,
        inputDevices,
        masterPlugins,
        masterVolume,
        lfos,
        numKinds
    };

    /** Marks the kind and posts the update (merged with any already posted). */
    void mark (Kind);

    /** The input displays refresh at the next update. */
    void requestInputDisplayUpdate()                        { mark (inputDevices); }

    /** The track view is rebuilt at the next update (its rows brought in line with the Edit). */
    void requestTrackViewRebuild()                          { mark (trackList); }

    bool isPending (Kind k) const noexcept                  { return pending[(size_t) k]; }
    bool isAnyPending() const noexcept;

    /** Runs a posted update now (tests; the message loop does it otherwise). */
    void handleUpdateNowIfNeeded()                          { juce::AsyncUpdater::handleUpdateNowIfNeeded(); }

    /** The kinds the last update carried out, in order, and how often each ran so far. */
    const std::vector<Kind>& getLastHandledKinds() const noexcept       { return lastHandled; }
    int getNumTimesHandled (Kind k) const noexcept                      { return handledCounts[(size_t) k]; }

    /** The folder-track trees whose lanes are waiting to be redrawn. */
    const std::vector<juce::ValueTree>& getQueuedFolders() const noexcept   { return folderQueue; }

    /** How often the frame repainted at once for a colour or format change. */
    int getNumImmediateRepaints() const noexcept            { return numImmediateRepaints; }

private:
    //==============================================================================
    StripWindow& owner;
    juce::ValueTree editState;
    std::array<bool, numKinds> pending {};
    std::array<int, numKinds> handledCounts {};
    std::vector<Kind> lastHandled;
    std::vector<juce::ValueTree> folderQueue;
    int numImmediateRepaints = 0;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void handleAsyncUpdate() override;

    void viewStateChanged (const juce::Identifier&);
    void trackPropertyChanged (const juce::Identifier&);
    void clipPropertyChanged (juce::ValueTree& clip, const juce::Identifier&);
    void childAddedOrRemoved (juce::ValueTree& parent, juce::ValueTree& child);
    void queueFolder (const juce::ValueTree&);
    void repaintFrameNow();
    void perform (Kind);
    void refreshFolderLanes();
    void forEachTransportPanel (const std::function<void (TransportComponent&)>&);
    void refreshLFOIndicators();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreeWatcher)
};
