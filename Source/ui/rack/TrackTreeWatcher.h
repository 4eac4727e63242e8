#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace fervaline_engine
{
    class RackFilter;
    class RackFilterType;
}

namespace RackEditorClasses
{

class RackInputOutputEditor;

//==============================================================================
/**
    Watches a rack's Edit for its rack plug-ins coming, going, moving or being rewired, and asks
    the panel to refresh (asynchronously, once per kind of change), so the side panels of the
    rack window follow the tracks.

    Owned by its RackInputOutputEditor. Message thread only.
*/
class TrackTreeWatcher  : private juce::ValueTree::Listener,
                          private juce::AsyncUpdater
{
public:
    TrackTreeWatcher (RackInputOutputEditor&, fervaline_engine::RackFilterType&);
    ~TrackTreeWatcher() override;

    /** The rack plug-ins playing this rack: those on each track in track order (and chain order
        on a track), then those of the master chain. */
    static juce::Array<fervaline_engine::RackFilter*> findRackInstances (const fervaline_engine::RackFilterType&);

    /** Whether a change of the Edit's tree needs the panel rebuilt (the rules of the listener
        callbacks, as functions of the nodes involved). */
    static bool isRoutingProperty (const juce::ValueTree&, const juce::Identifier&);
    static bool isTrackListChange (const juce::ValueTree& parent, const juce::ValueTree& child);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void handleAsyncUpdate() override;

    RackInputOutputEditor& panel;
    fervaline_engine::RackFilterType& rack;
    juce::ValueTree editState;
    bool tracksChanged = false, routingChanged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackTreeWatcher)
};

} // namespace RackEditorClasses
