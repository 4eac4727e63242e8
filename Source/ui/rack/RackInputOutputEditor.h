#pragma once

#include "RackConnections.h"
#include "RackEditorMenuButton.h"
#include "TrackInputOutputComp.h"
#include "TrackTreeWatcher.h"

namespace fervaline_engine
{
    class AudioTrack;
    class RackFilterType;
    class SelectionManager;
}

namespace RackEditorClasses
{

//==============================================================================
/**
    A side panel of the rack window: every rack plug-in playing the rack as a box (tracks in
    order, the master last), the rack's input pins (inputs panel) or output pins (outputs panel)
    along its inner edge at the heights of the canvas's pins, and a connection for each channel
    routed to a pin that exists. Its plus button adds a new instance of the rack to a track.

    Rebuilt on every resize, after changes of the rack's tree (other than box moves) and after
    its watcher sees instances come, go or get rewired. Opaque.

    Owned by the window's RackEditorContentComp. Message thread only.
*/
class RackInputOutputEditor  : public juce::Component,
                               public TrackConnectionPanel,
                               public juce::Button::Listener,
                               private juce::ValueTree::Listener,
                               private juce::AsyncUpdater
{
public:
    RackInputOutputEditor (fervaline_engine::RackFilterType&, fervaline_engine::SelectionManager&, bool inputSide);
    ~RackInputOutputEditor() override;

    /** Rebuilds the pins, boxes and connections from the rack and its instances. */
    void refresh();

    /** The "Add to track" menu of the Edit's audio tracks; a chosen one gets a new instance. */
    void showAddToTrackMenu();

    /** Result n (1-based) inserts a new instance at the front of the n-th track's chain; other
        results do nothing. */
    static void addRackToTrack (fervaline_engine::RackFilterType&, const juce::Array<fervaline_engine::AudioTrack*>&, int result);

    ConnectionNodule* findTrackNodule (const juce::Identifier& channelProperty, fervaline_engine::ProjectItemID) override;
    ConnectionNodule* findRackNodule (int pin) override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    fervaline_engine::RackFilterType& rack;
    fervaline_engine::SelectionManager& selectionManager;
    const bool inputSide;
    std::unique_ptr<TrackTreeWatcher> watcher;
    juce::OwnedArray<TrackInputOutputComp> instanceBoxes;
    juce::OwnedArray<ConnectionNodule> pinNodules;
    juce::OwnedArray<TrackConnectorComp> trackConnectors;
    RackEditorMenuButton addButton;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override              { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override       { triggerAsyncUpdate(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override               { triggerAsyncUpdate(); }
    void valueTreeParentChanged (juce::ValueTree&) override                             { triggerAsyncUpdate(); }
    void valueTreeRedirected (juce::ValueTree&) override                                { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;

    juce::ValueTree rackState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackInputOutputEditor)
};

} // namespace RackEditorClasses
