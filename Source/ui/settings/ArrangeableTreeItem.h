#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ArrangeableTreeView;

//==============================================================================
/**
    A row of an ArrangeableTreeView that mirrors one node of its state tree: FOLDER nodes are
    groups (they take drops and hold sub-items), other nodes are leaves whose type the user of
    the kit decides. Sub-items are made when the item opens (createItemForTree) and deleted when
    it closes, so an item lives only while its row can be seen: keep nodes, not items.

    Every change goes through the node with the view's undo manager; the item follows the node
    (a property change repaints it, a child added, removed or moved refills it).

    A subclass makes the items of its children and may give its own name, icon, painting and
    drops (createTreesForDrop). Owned by its parent item or the tree view. Message thread only.
*/
class ArrangeableTreeItem  : public juce::TreeViewItem,
                             private juce::ValueTree::Listener
{
public:
    ArrangeableTreeItem (const juce::ValueTree& node, juce::UndoManager&);
    ~ArrangeableTreeItem() override;

    static const juce::Identifier folderType;       // FOLDER
    static const juce::Identifier idStringProperty; // idString: a random UUID's text
    static const juce::Identifier nameProperty;     // name of a group

    /** A FOLDER with a new idString and that name. */
    static juce::ValueTree createFolder (const juce::String& name);

    //==============================================================================
    /** Makes the item of a child node. */
    virtual std::unique_ptr<ArrangeableTreeItem> createItemForTree (const juce::ValueTree& child) = 0;

    /** The icon drawn before the name (not owned); the base gives the folder icon for FOLDER
        nodes and none otherwise. */
    virtual const juce::Drawable* getIcon();

    /** The text of the row; the base shows a FOLDER's name and a leaf's type name. */
    virtual juce::String getDisplayName() const;

    /** The new nodes a drop from outside the view brings (the nodes must have no parent); the
        base brings none, and a drop that brings none moves the view's selection. */
    virtual juce::Array<juce::ValueTree> createTreesForDrop (const juce::DragAndDropTarget::SourceDetails&);

    //==============================================================================
    const juce::ValueTree& getTree() const noexcept     { return node; }
    juce::UndoManager& getUndoManager() const noexcept  { return undoManager; }
    bool isFolder() const                               { return node.hasType (folderType); }

    /** Adds a "New Group": at the end of the root when this is the root, after the first child
        of this folder (at the end when it is empty), else right after this node. */
    void addNewGroup();

    /** Puts a text editor over the row; its text becomes the node's name (without undo). */
    void renameItem();

    /** Removes the selected nodes (a node whose parent is selected goes with its parent). */
    void removeSelected();

    /** Refills the sub-items from the node's children. */
    void refreshSubItems();

    /** The item menu: "Add Group" (addGroupItemID), "Rename" (a lone selected group), "Remove" /
        "Remove Selected" (not for the root). */
    juce::PopupMenu createItemMenu();
    enum ItemMenuIDs { addGroupItemID = 1, renameItemID, removeItemID };

    /** Shows the item menu at the mouse and carries out the choice. */
    void showItemMenu();

    /** The view this item's tree view belongs to, or null. */
    ArrangeableTreeView* getArrangeableTreeView() const;

    //==============================================================================
    /** @internal */
    juce::String getUniqueName() const override;
    /** @internal */
    bool mightContainSubItems() override;
    /** @internal */
    int getItemHeight() const override                  { return 20; }
    /** @internal */
    juce::var getDragSourceDescription() override;
    /** @internal */
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    /** @internal */
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;
    /** @internal */
    void itemOpennessChanged (bool isNowOpen) override;
    /** @internal */
    void itemClicked (const juce::MouseEvent&) override;
    /** @internal */
    void paintItem (juce::Graphics&, int width, int height) override;

protected:
    juce::ValueTree node;
    juce::UndoManager& undoManager;

    /** Draws the selected background, then getIcon in a strip 1.2 rows wide (inset by
        iconInset) and getDisplayName after it, in the scheme's text colours at the given alpha. */
    void paintIconAndName (juce::Graphics&, int width, int height, float iconInset, float alpha = 1.0f);

private:
    //==============================================================================
    void childrenChanged();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ArrangeableTreeItem)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangeableTreeItem)
};
