#pragma once

#include "fervaline_Edit.h"
#include "../../selection/fervaline_Selectable.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Listens to the whole EDIT tree and tells the Edit what each change means: that it now has
    unsaved changes, that its playback graph must be rebuilt, that its length must be worked out
    again, that frozen tracks or mute and solo states need refreshing, or that the groups of
    linked clips changed. It also owns the asynchronous track-status refresh and the lazily
    built map of linked clips.

    The decisions are plain comparisons of node types and property names, in an order that
    decides the frequent changes (notes, automation) after a few comparisons.

    Owned by the Edit (made when its tree is bound); message thread, and the loading thread while
    the Edit loads.
*/
class Edit::TreeWatcher  : public juce::ValueTree::Listener
{
public:
    TreeWatcher (Edit&, const juce::ValueTree& editState);
    ~TreeWatcher() override;

    //==============================================================================
    /** What a change asks of the Edit, as bits. */
    enum Reaction
    {
        none            = 0,
        rebuild         = 1,    // Edit::requestGraphRebuild
        length          = 2,    // Edit::invalidateCachedLength
        frozenTracks    = 4,    // Edit::triggerFrozenTrackUpdate
        muteSolo        = 8,    // Edit::updateMuteSoloStatuses
        linkGroups      = 16,   // the linked-clip map is rebuilt on its next use
        click           = 32    // the surfaces hear the click state
    };

    /** The reaction to a property change of a node outside VIEWSTATE. */
    static int getReactionToPropertyChange (const juce::ValueTree& node, const juce::Identifier& property);

    /** The reaction to a child added to or removed from a node outside VIEWSTATE. */
    static int getReactionToChildAddedOrRemoved (const juce::ValueTree& parent, const juce::ValueTree& child);

    /** True for nodes of the view settings, whose changes are never unsaved work. */
    static bool isInViewState (const juce::ValueTree& node);

    //==============================================================================
    /** Schedules one updateTrackStatuses on the message thread; nothing when one is pending. */
    void triggerTrackStatusUpdate();

    /** The Edit's clips whose "linkId" is this id. */
    juce::ReferenceCountedArray<Clip> getClipsInLinkGroup (ProjectItemID);

    //==============================================================================
    /** @internal */
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    /** @internal */
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    /** @internal */
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;
    /** @internal */
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    /** @internal */
    void valueTreeParentChanged (juce::ValueTree&) override;

private:
    //==============================================================================
    struct TrackStatusUpdater;

    Edit& edit;
    juce::ValueTree state;
    std::unique_ptr<TrackStatusUpdater> trackStatusUpdater;
    bool linkedClipsDirty = true;
    std::map<ProjectItemID, juce::Array<SafeSelectable<Clip>>> linkedClips;

    void viewStatePropertyChanged (const juce::Identifier&);
    void apply (int reaction);
    void rebuildLinkedClips();
    void trackStatusUpdateFinished();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreeWatcher)
};

} // namespace fervaline_engine
