/*
 * Keeps a tree of rows in step with the Edit's tracks, above a tag list and a filter button. The
 * constructor builds the tree and then starts listening to the Edit's state; from there on the
 * ValueTree callbacks add, remove or move single items. They find items through itemsById, so an
 * item that is created or deleted must be entered there or taken out as well. Rows hold a track's
 * id and look the track up at each use. The row buttons write to the tracks, and the rows change
 * their look when the property change comes back through the listener.
 */
#include "TracksPanel.h"
#include "ImageLibrary.h"
#include "../../ColourVariables.h"
#include "../../FervalineLookAndFeel.h"
#include "../../LookAndFeelInstances.h"
#include "../../RenderingHelpers.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/view/fervaline_TrackManager.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace
{
    bool isTrackNode (const juce::ValueTree& v)     { return v.hasType (IDs::TRACK) || v.hasType (IDs::FOLDERTRACK); }

    ProjectItemID getID (const juce::ValueTree& v)  { return ProjectItemID (v[IDs::mediaId].toString()); }

    /** Where the node with the id sits among its parent's track nodes (other nodes not counted). */
    int findTrackIndex (const juce::ValueTree& parent, ProjectItemID id)
    {
        int index = 0;

        // With the children X, track A, Y, track B, the search for B passes one track and gives 1,
        // though B is child 3 of its parent. An id that is not found gives the number of tracks,
        // which is the place after the last one.
        for (const auto& child : parent)
        {
            if (getID (child) == id)
                break;

            if (isTrackNode (child))
                ++index;
        }

        return index;
    }

    constexpr int tagAreaHeight = 60, buttonHeight = 20;
}

//==============================================================================
TracksPanel::TrackTreeViewItem::TrackTreeViewItem (Edit& e, ProjectItemID id) : edit (e), trackID (id) {}

TracksPanel::TrackTreeViewItem::~TrackTreeViewItem()
{
    // Row components still on screen must see their item as gone before it is.
    masterReference.clear();
}

// Null for the root item, whose id is invalid, and whenever the Edit finds no track for the id, so
// callers test the result.
Track* TracksPanel::TrackTreeViewItem::findTrack() const
{
    return trackID.isValid() ? edit.findTrackForID (trackID) : nullptr;
}

// Goes by the track's type and not by its children, so an empty folder still gets its open/close
// button.
bool TracksPanel::TrackTreeViewItem::mightContainSubItems()
{
    return dynamic_cast<FolderTrack*> (findTrack()) != nullptr;
}

// The tree makes these components as rows come into view and deletes them again later, so anything
// that must last belongs in the item or the track.
std::unique_ptr<juce::Component> TracksPanel::TrackTreeViewItem::createItemComponent()
{
    return std::make_unique<TrackTreeViewItemComponent> (*this, edit, trackID);
}

//==============================================================================
TracksPanel::TrackTreeViewItemComponent::TrackTreeViewItemComponent (TrackTreeViewItem& i, Edit& e, ProjectItemID id)
    : edit (e), trackID (id),
      hideButton (TRANS ("Hide"), StandardButton::plainButton, {}),
      disableButton (TRANS ("Disable"), StandardButton::plainButton, {}),
      item (&i)
{
    // Clicks on the row fall through to the tree, which does the selecting, while the two child
    // buttons still get theirs.
    setInterceptsMouseClicks (false, true);

    for (auto* b : { &hideButton, &disableButton })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    // A row made after a change gets no callback for it, so it reads the track's state at once.
    updateButtonStates();
}

TracksPanel::TrackTreeViewItemComponent::~TrackTreeViewItemComponent() = default;

void TracksPanel::TrackTreeViewItemComponent::updateButtonStates()
{
    auto* track = edit.findTrackForID (trackID);

    if (track == nullptr)
        return;

    auto light = [] (StandardButton& b, bool lit)
    {
        if (b.isHighlighted() != lit)
        {
            b.setHighlighted (lit);
            b.repaint();
        }
    };

    light (hideButton, track->isHidden());
    // This button is lit when the track does not process, hence the inverted value.
    light (disableButton, ! track->isProcessing (false));
}

juce::Array<Track*> TracksPanel::TrackTreeViewItemComponent::getSelectedRowTracks() const
{
    juce::Array<Track*> tracks;

    // Asks the tree and not this row, so that a button can act on the whole selection. Rows whose
    // track is not found are left out. The tracks come from the last selected item to the first,
    // so callers must not rely on the order on screen.
    if (auto* tree = findParentComponentOfClass<juce::TreeView>())
        for (int i = tree->getNumSelectedItems(); --i >= 0;)
            if (auto* row = dynamic_cast<TrackTreeViewItem*> (tree->getSelectedItem (i)))
                if (auto* t = row->findTrack())
                    tracks.add (t);

    return tracks;
}

void TracksPanel::TrackTreeViewItemComponent::resized()
{
    auto area = getLocalBounds().withTrimmedRight (4).reduced (2);
    // A 200 x 24 row leaves 192 x 20 at (2, 2), so each button is 60 wide: the hide button starts
    // at x = 134 and the disable button at x = 74.
    const auto buttonWidth = area.getHeight() * 3;
    hideButton.setBounds (area.removeFromRight (buttonWidth));
    disableButton.setBounds (area.removeFromRight (buttonWidth));
}

void TracksPanel::TrackTreeViewItemComponent::paint (juce::Graphics& g)
{
    auto* track = edit.findTrackForID (trackID);

    if (item == nullptr || track == nullptr)
        return;

    const auto w = getWidth(), h = getHeight();
    const bool selected = item->isSelected();

    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
    {
        if (selected)
            lookAndFeel->drawListRowBox (g, { 0, 0, w - 2, h }, mediaListHighlight);
        else
            lookAndFeel->drawTrackHeaderBackground (g, { 0, 0, w - 2, h }, getTrackColourWithSurfaceHighlight (*track));
    }

    auto area = getLocalBounds();
    const auto reference = track->state[IDs::imageIdOrData].toString();

    // Decoding a picture on every paint of every row would be the page's main cost.
    if (reference != imageKey)
    {
        image = reference.isNotEmpty() ? ImageLibrary::getImageForReference (reference) : juce::Image();
        // The key is stored even when no valid picture came back, so a reference that gives none
        // is not tried again at the next paint.
        imageKey = reference;
    }

    // removeFromLeft() also shortens the area for the name. With h = 24 the picture gets 20 x 20
    // pixels at (2, 2) and the name starts at x = 28; without a picture it starts at 4.
    if (image.isValid())
        g.drawImageWithin (image, area.removeFromLeft (h).reduced (2).getX(), 2, h - 4, h - 4,
                           juce::RectanglePlacement::centred);

    g.setColour (selected ? selectedRowText : textColour);
    g.setFont ((float) h * 0.7f * LookAndFeelInstances::getBuiltInTypefaceScale());
    g.drawText (track->getName(), area.reduced (4, 0), juce::Justification::centredLeft, true);
}

void TracksPanel::TrackTreeViewItemComponent::buttonClicked (juce::Button* b)
{
    if (item == nullptr)
        return;

    // A button on an unselected row first makes that row the whole selection, so that it does not
    // change rows the user had selected elsewhere. On a selected row the selection stays and all
    // of it is changed.
    if (! item->isSelected())
        item->setSelected (true, true);

    auto* track = edit.findTrackForID (trackID);

    if (track == nullptr)
        return;

    const auto tracks = getSelectedRowTracks();

    if (b == &hideButton)
    {
        // The pressed row's track sets the target for the others. If it is shown while another
        // selected track is hidden, both end up hidden; flipping each one would only swap them.
        const bool hide = ! track->isHidden();

        // Written as the track's own setters write, through the Edit's undo manager.
        for (auto* t : tracks)
            if (t->isHidden() != hide)
                t->state.setProperty (IDs::hidden, hide, &edit.getUndoManager());
    }
    else if (b == &disableButton)
    {
        const bool process = ! track->isProcessing (false);

        for (auto* t : tracks)
            t->setProcessing (process);
    }

    edit.startUndoTransactionTimer();
}

//==============================================================================
TracksPanel::TracksPanel (EditViewState& v)
    : Panel (pageName), edit (v.edit), viewState (v), trackManager (v.getTrackManager()), tagComponent (trackManager)
{
    addAndMakeVisible (tagComponent);

    treeView = std::make_unique<TreeViewWhichIgnoresFileDrag>();
    treeView->setMultiSelectEnabled (true);
    treeView->setDefaultOpenness (true);
    treeView->setIndentSize (10);
    // The row components draw their own background and selection, and paint() draws the box behind
    // the tree, so the tree's own colours are made transparent.
    treeView->setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    treeView->setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*treeView);

    showTaggedTracksButton = std::make_unique<StandardButton> (TRANS ("Show Only Tagged Tracks"), StandardButton::plainButton, juce::String());
    // The button flips its state before it tells its listeners, so buttonClicked() reads the new
    // value.
    showTaggedTracksButton->setClickingTogglesState (true);
    showTaggedTracksButton->setToggleState (viewState.showTaggedTracks.get(), juce::dontSendNotification);
    showTaggedTracksButton->setHighlighted (viewState.showTaggedTracks.get());
    showTaggedTracksButton->addListener (this);
    addAndMakeVisible (*showTaggedTracksButton);

    trackManager.addChangeListener (this);
    buildTree();

    // Listeners belong to the ValueTree object they were added to, not to the data it shares, so
    // the panel keeps its own handle and removes itself from that same one in the destructor.
    editState = edit.state;
    editState.addListener (this);
}

TracksPanel::~TracksPanel()
{
    editState.removeListener (this);
    trackManager.removeChangeListener (this);
    showTaggedTracksButton->removeListener (this);

    // A TreeView does not own its root item. The pointer is taken over here and the tree lets go
    // of it, so the items are deleted when this scope ends, after the map of plain pointers to
    // them has been emptied.
    std::unique_ptr<juce::TreeViewItem> root (treeView->getRootItem());
    treeView->setRootItem (nullptr);
    itemsById.clear();
}

//==============================================================================
void TracksPanel::buildTree()
{
    // The root stands for the Edit itself. Its id is invalid and it is not entered in itemsById;
    // findParentItem() gets it from the tree instead.
    auto root = std::make_unique<TrackTreeViewItem> (edit, ProjectItemID());
    itemsById.clear();

    // The old root must be detached before it is deleted, or the tree would be left pointing at a
    // dead item.
    std::unique_ptr<juce::TreeViewItem> old (treeView->getRootItem());
    treeView->setRootItem (nullptr);
    old = nullptr;

    auto* r = root.release();
    treeView->setRootItem (r);
    treeView->setRootItemVisible (false);

    // The tracks come in the tree's order, so each item goes last; looking up every index
    // walked all the tracks before it.
    for (auto* t : edit.getTopLevelTracks())
        addTrackItem (*r, t->state, -1);
}

// Adds a row for the node and then, depth first, for the track nodes below it. An index of -1 puts
// the item last. The parent item owns the new one and the map only refers to it. The caller checks
// that the id has no item yet, because a second one would take over the map entry of the first.
void TracksPanel::addTrackItem (TrackTreeViewItem& parentItem, const juce::ValueTree& state, int index)
{
    if (! isTrackNode (state))
        return;

    const auto id = getID (state);
    auto* newItem = new TrackTreeViewItem (edit, id);
    itemsById[id] = newItem;
    parentItem.addSubItem (newItem, index);

    for (const auto& child : state)
        if (isTrackNode (child))
            addTrackItem (*newItem, child, -1);
}

// Null when the parent has no row of its own, in which case the caller adds nothing.
TracksPanel::TrackTreeViewItem* TracksPanel::findParentItem (const juce::ValueTree& parentState) const
{
    if (parentState.hasType (IDs::EDIT))
        return dynamic_cast<TrackTreeViewItem*> (treeView->getRootItem());

    return findItem (getID (parentState));
}

TracksPanel::TrackTreeViewItem* TracksPanel::findItem (ProjectItemID id) const
{
    auto found = itemsById.find (id);
    return found != itemsById.end() ? found->second : nullptr;
}

// Takes a whole branch out of the map and leaves the items themselves alone. Deleting an item
// deletes its sub-items too, so entries for the children would otherwise be left dangling.
void TracksPanel::forgetItemAndChildren (TrackTreeViewItem& item)
{
    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (auto* child = dynamic_cast<TrackTreeViewItem*> (item.getSubItem (i)))
            forgetItemAndChildren (*child);

    auto found = itemsById.find (item.getTrackID());

    // An entry under the same id that points at another item stays.
    if (found != itemsById.end() && found->second == &item)
        itemsById.erase (found);
}

// A folder F holding A and B, followed by a track C, gives "F(A,B),C". A row whose track is not
// found shows as "?". The lambda is kept in a std::function so that it can call itself for the
// nested rows.
juce::String TracksPanel::describeTree() const
{
    std::function<juce::String (juce::TreeViewItem&)> describe = [&] (juce::TreeViewItem& parent)
    {
        juce::StringArray names;

        for (int i = 0; i < parent.getNumSubItems(); ++i)
        {
            auto* row = dynamic_cast<TrackTreeViewItem*> (parent.getSubItem (i));
            auto* t = row != nullptr ? row->findTrack() : nullptr;
            auto text = t != nullptr ? t->getName() : juce::String ("?");

            if (row != nullptr && row->getNumSubItems() > 0)
                text << "(" << describe (*row) << ")";

            names.add (text);
        }

        return names.joinIntoString (",");
    };

    auto* root = treeView->getRootItem();
    return root != nullptr ? describe (*root) : juce::String();
}

// Searches at all depths, because the tree keeps its row components inside its viewport and not as
// direct children. Rows that have no component at the moment are not in the result, and its order
// is not that of the screen.
juce::Array<TracksPanel::TrackTreeViewItemComponent*> TracksPanel::findTrackRowComponents (juce::Component& c)
{
    juce::Array<TrackTreeViewItemComponent*> rows;

    for (int i = c.getNumChildComponents(); --i >= 0;)
    {
        auto* child = c.getChildComponent (i);

        if (auto* row = dynamic_cast<TrackTreeViewItemComponent*> (child))
            rows.add (row);

        rows.addArray (findTrackRowComponents (*child));
    }

    return rows;
}

void TracksPanel::repaintRows()
{
    treeView->repaint();

    // The tree paints its rows' components only through their own repaint.
    for (auto* row : findTrackRowComponents (*treeView))
        row->repaint();
}

//==============================================================================
void TracksPanel::resized()
{
    // A 200 x 400 panel gives the button y 374 to 394, the tags y 314 to 370 and the tree 180 x
    // 296 pixels at (10, 10). The 4 pixels taken off around the tree are those that paint() adds
    // back for its box.
    auto area = getLocalBounds().reduced (6);
    showTaggedTracksButton->setBounds (area.removeFromBottom (buttonHeight));
    tagComponent.setBounds (area.removeFromBottom (tagAreaHeight).withTrimmedBottom (4));
    treeView->setBounds (area.withTrimmedBottom (4).reduced (4));
}

void TracksPanel::paint (juce::Graphics& g)
{
    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawPanelBox (g, treeView->getBounds().expanded (4));
}

void TracksPanel::buttonClicked (juce::Button* b)
{
    if (b != showTaggedTracksButton.get())
        return;

    const bool on = b->getToggleState();
    showTaggedTracksButton->setHighlighted (on);

    if (viewState.showTaggedTracks.get() != on)
        viewState.showTaggedTracks = on;
}

void TracksPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &trackManager)
        return;

    auto& content = tagComponent.getContent();
    content.updateTags();
    // The height for a given width depends on the tags, so these are updated first.
    content.setSize (tagComponent.getWidth(), content.getHeightForWidth (tagComponent.getWidth()));
    resized();
    tagComponent.repaint();
}

void TracksPanel::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property)
{
    if (! isTrackNode (v))
        return;

    // A node can be added before it has an id, and valueTreeChildAdded() passes over it then. The
    // arrival of the id is therefore treated as the adding of the node.
    if (property == IDs::mediaId)
    {
        if (auto parent = v.getParent(); parent.isValid())
            valueTreeChildAdded (parent, v);
    }
    else if (property == IDs::name || property == IDs::colour || property == IDs::imageIdOrData)
    {
        repaintRows();
    }
    else if (property == IDs::hidden || property == IDs::process)
    {
        repaintRows();

        // The buttons keep their own lit state, which a repaint does not read again from the
        // track.
        for (auto* row : findTrackRowComponents (*treeView))
            row->updateButtonStates();
    }
}

void TracksPanel::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (! isTrackNode (child))
        return;

    // The look into the map keeps a node that is reported twice from getting two rows. A child
    // whose parent has no row yet is left out here; it comes in with the parent, since
    // addTrackItem() walks the children.
    if (const auto id = getID (child); id.isValid() && findItem (id) == nullptr)
        if (auto* parentItem = findParentItem (parent))
            addTrackItem (*parentItem, child, findTrackIndex (parent, id));

    repaintRows();
}

void TracksPanel::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (! isTrackNode (child))
        return;

    // The node has already left its parent but still carries its id, so the item is found by id
    // and the parent item is taken from the tree.
    auto* item = findItem (getID (child));
    auto* parentItem = item != nullptr ? dynamic_cast<TrackTreeViewItem*> (item->getParentItem()) : nullptr;

    if (item == nullptr || parentItem == nullptr)
        return;

    juce::ignoreUnused (parent);
    // This must come before removeSubItem(), which deletes the item with its branch.
    forgetItemAndChildren (*item);

    for (int i = parentItem->getNumSubItems(); --i >= 0;)
        if (parentItem->getSubItem (i) == item)
            parentItem->removeSubItem (i, true);

    repaintRows();
}

void TracksPanel::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int newIndex)
{
    if (! (parent.hasType (IDs::EDIT) || isTrackNode (parent)))
        return;

    // The callback comes after the move, so the moved node is already at newIndex. That index
    // counts children of all kinds, and a node that is not a track has no row to move.
    auto child = parent.getChild (newIndex);

    if (! isTrackNode (child))
        return;

    auto* item = findItem (getID (child));
    auto* parentItem = item != nullptr ? item->getParentItem() : nullptr;

    if (parentItem == nullptr)
        return;

    // Passing false takes the item out without deleting it, so its sub-items and its map entry
    // stay valid.
    for (int i = parentItem->getNumSubItems(); --i >= 0;)
        if (parentItem->getSubItem (i) == item)
            parentItem->removeSubItem (i, false);

    // The index is counted in the new order, while the item is out of the tree. If A moves to the
    // end of A, B, C, the state reads B, C, A and gives 2, which is the place after B and C.
    parentItem->addSubItem (item, findTrackIndex (parent, item->getTrackID()));
    repaintRows();
}
