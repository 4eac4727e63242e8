#pragma once

#include "FilterChainHolderComponent.h"

//==============================================================================
/**
    The Edit's master plug-ins as a chain: shown in the transport bar, or in a call-out from
    the bar's "Master Plugins" block when the bar is narrow. It follows the master list's node
    itself, so every copy on screen keeps up with drops, undo and redo. Plug-ins that may not
    join the master list are refused with a bubble; a right-click offers "Add new plugin".

    Owned by the transport bar or its call-out. Message thread only.
*/
class MasterFilterChainComponent  : public FilterChainHolderComponent,
                                    private juce::ValueTree::Listener,
                                    private juce::AsyncUpdater
{
public:
    MasterFilterChainComponent (fervaline_engine::Edit&, fervaline_engine::SelectionManager&);
    ~MasterFilterChainComponent() override;

    juce::Array<fervaline_engine::AudioFilter*> getFilters() override;
    void insertFilter (const fervaline_engine::AudioFilter::Ptr&, int index) override;

    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The rebuild a change of the master list posted, now (tests). */
    void handleUpdateNowIfNeeded()                  { juce::AsyncUpdater::handleUpdateNowIfNeeded(); }

private:
    juce::ValueTree masterState;

    void showAddPluginMenu (bool atEnd);
    fervaline_engine::SelectionManager* findWindowSelection();

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override                 { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override          { triggerAsyncUpdate(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override                  { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override                                                      { rebuild(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterFilterChainComponent)
};
