#pragma once

#include "Panel.h"
#include "../../StandardButton.h"
#include "../../tags/TagComponent.h"
#include "../../../misc/TreeViewWhichIgnoresFileDrag.h"

#include <fervaline_engine/project/fervaline_ProjectItemID.h>

#include <map>

namespace fervaline_engine { class Edit; class EditViewState; class Track; class TrackManager; }

//==============================================================================
/**
    The side panels' "Tracks" page: the Edit's tracks as a tree in Edit order (folder tracks
    holding their sub-tracks), each row with the track's picture, name and colour and the
    buttons "Hide" and "Disable", which act on every selected row at once. Below the tree sit the
    track manager's tag cloud and "Show Only Tagged Tracks" (the view state's showTaggedTracks).

    The tree is built once and then follows the Edit's state tree: rows are keyed by the tracks'
    mediaId, so a track without one gets its row when the id is set.

    Owned by its side-panel slot. Message thread only.
*/
class TracksPanel  : public Panel,
                     private juce::Button::Listener,
                     private juce::ChangeListener,
                     private juce::ValueTree::Listener
{
public:
    explicit TracksPanel (fervaline_engine::EditViewState&);
    ~TracksPanel() override;

    static constexpr const char* pageName = "Tracks";

    class TrackTreeViewItem;
    class TrackTreeViewItemComponent;

    //==============================================================================
    juce::TreeView& getTreeView() noexcept                          { return *treeView; }
    StandardButton& getShowTaggedTracksButton() noexcept            { return *showTaggedTracksButton; }
    TagComponent<fervaline_engine::TrackManager>& getTagComponent() noexcept { return tagComponent; }

    /** The row item of the track with that id, or null. */
    TrackTreeViewItem* findItem (fervaline_engine::ProjectItemID) const;
    int getNumItems() const noexcept                                { return (int) itemsById.size(); }

    /** The rows as names in tree order, sub-tracks in brackets after their folder: "a,F(b,c)". */
    juce::String describeTree() const;

    /** Every track row component below the component, depth first, last child first. */
    static juce::Array<TrackTreeViewItemComponent*> findTrackRowComponents (juce::Component&);

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;

private:
    //==============================================================================
    fervaline_engine::Edit& edit;
    fervaline_engine::EditViewState& viewState;
    fervaline_engine::TrackManager& trackManager;
    TagComponent<fervaline_engine::TrackManager> tagComponent;
    std::unique_ptr<TreeViewWhichIgnoresFileDrag> treeView;
    std::unique_ptr<StandardButton> showTaggedTracksButton;
    std::map<fervaline_engine::ProjectItemID, TrackTreeViewItem*> itemsById;
    juce::ValueTree editState;

    void buildTree();

    /** Adds the node's item (and its sub-tracks') under the parent item at the index, or last
        for -1. */
    void addTrackItem (TrackTreeViewItem& parentItem, const juce::ValueTree& state, int index);
    TrackTreeViewItem* findParentItem (const juce::ValueTree& parentState) const;
    void forgetItemAndChildren (TrackTreeViewItem&);
    void repaintRows();

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TracksPanel)
};

//==============================================================================
/** A row of the tree: one track, by id (the invisible root has the invalid id). */
class TracksPanel::TrackTreeViewItem  : public juce::TreeViewItem
{
public:
    TrackTreeViewItem (fervaline_engine::Edit&, fervaline_engine::ProjectItemID);
    ~TrackTreeViewItem() override;

    fervaline_engine::ProjectItemID getTrackID() const noexcept    { return trackID; }
    fervaline_engine::Track* findTrack() const;

    bool mightContainSubItems() override;
    int getItemWidth() const override                               { return -1; }
    int getItemHeight() const override                              { return 20; }
    bool canBeSelected() const override                             { return true; }
    std::unique_ptr<juce::Component> createItemComponent() override;

private:
    fervaline_engine::Edit& edit;
    const fervaline_engine::ProjectItemID trackID;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TrackTreeViewItem)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackTreeViewItem)
};

//==============================================================================
/** What a row shows: picture, name, colour, and the Hide and Disable buttons. */
class TracksPanel::TrackTreeViewItemComponent  : public juce::Component,
                                                 private juce::Button::Listener
{
public:
    TrackTreeViewItemComponent (TrackTreeViewItem&, fervaline_engine::Edit&, fervaline_engine::ProjectItemID);
    ~TrackTreeViewItemComponent() override;

    /** Lights Hide when the track is hidden and Disable when it does not process. */
    void updateButtonStates();

    /** The tracks of the tree's selected rows, the last selected first. */
    juce::Array<fervaline_engine::Track*> getSelectedRowTracks() const;

    StandardButton& getHideButton() noexcept                        { return hideButton; }
    StandardButton& getDisableButton() noexcept                     { return disableButton; }
    fervaline_engine::ProjectItemID getTrackID() const noexcept    { return trackID; }

    /** The picture drawn, and the reference it was made from. */
    const juce::Image& getCachedImage() const noexcept              { return image; }
    const juce::String& getCachedImageKey() const noexcept          { return imageKey; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    fervaline_engine::Edit& edit;
    const fervaline_engine::ProjectItemID trackID;
    StandardButton hideButton, disableButton;
    juce::Image image;
    juce::String imageKey;
    juce::WeakReference<TrackTreeViewItem> item;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackTreeViewItemComponent)
};
