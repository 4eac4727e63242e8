/*
 * Implements a tree row as a thin view of one state node: user actions edit the node, and the
 * listener callbacks then rebuild or repaint the row. Because a structural edit synchronously
 * deletes and remakes the sub-items of the changed parent, the editing methods work on copied node
 * handles and run inside ArrangeableTreeView::keepingOpenness, which puts the expanded rows and
 * the selection back afterwards. Menu choices, drops and opening a row all end in these same few
 * paths.
 */
#include "ArrangeableTreeItem.h"
#include "ArrangeableTreeView.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"
#include "../PredefinedGraphics.h"
#include "../edit/RenameItemCallback.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

const juce::Identifier ArrangeableTreeItem::folderType ("FOLDER");
const juce::Identifier ArrangeableTreeItem::idStringProperty ("idString");
const juce::Identifier ArrangeableTreeItem::nameProperty ("name");

ArrangeableTreeItem::ArrangeableTreeItem (const juce::ValueTree& n, juce::UndoManager& um)
    : node (n), undoManager (um)
{
    // Registered on the member copy, since JUCE ties listeners to the ValueTree object; the
    // destructor must use the same one.
    node.addListener (this);
}

ArrangeableTreeItem::~ArrangeableTreeItem()
{
    node.removeListener (this);
}

juce::ValueTree ArrangeableTreeItem::createFolder (const juce::String& name)
{
    juce::ValueTree folder (folderType);
    // No undo manager is needed here: the folder belongs to no tree yet, and adding it is the step
    // that gets recorded.
    folder.setProperty (idStringProperty, juce::Uuid().toString(), nullptr);

    if (name.isNotEmpty())
        folder.setProperty (nameProperty, name, nullptr);

    return folder;
}

//==============================================================================
const juce::Drawable* ArrangeableTreeItem::getIcon()
{
    return isFolder() ? PredefinedGraphics::getInstance().folderIcon.get() : nullptr;
}

juce::String ArrangeableTreeItem::getDisplayName() const
{
    return isFolder() ? node[nameProperty].toString() : node.getType().toString();
}

juce::Array<juce::ValueTree> ArrangeableTreeItem::createTreesForDrop (const juce::DragAndDropTarget::SourceDetails&)
{
    return {};
}

ArrangeableTreeView* ArrangeableTreeItem::getArrangeableTreeView() const
{
    // Null until the item has been put in a tree view, and also when that view sits outside an
    // ArrangeableTreeView.
    if (auto* view = getOwnerView())
        return view->findParentComponentOfClass<ArrangeableTreeView>();

    return nullptr;
}

//==============================================================================
void ArrangeableTreeItem::addNewGroup()
{
    auto group = createFolder (TRANS ("New Group"));

    // Adding a sibling makes the parent item refill, which deletes this item before the call
    // returns. Nothing may touch a member after the change; the view pointer was fetched
    // beforehand for that reason.
    ArrangeableTreeView::keepingOpenness (getOwnerView(), [&]
    {
        if (! node.getParent().isValid())
            node.appendChild (group, &undoManager);
        else if (isFolder())
            node.addChild (group, node.getNumChildren() > 0 ? 1 : -1, &undoManager);
        else
            node.getParent().addChild (group, node.getParent().indexOf (node) + 1, &undoManager);
    });
}

void ArrangeableTreeItem::renameItem()
{
    auto* view = getOwnerView();

    if (view == nullptr)
        return;

    auto row = getItemPosition (true);
    // The editor's callback runs later, when this item may be gone, so it captures the node handle
    // and not the item.
    juce::ValueTree target (node);

    // Owned by the modal manager from here on.
    new RenameItemCallback (*view, row, [target] (const juce::String& newName) mutable
    {
        target.setProperty (nameProperty, newName, nullptr);
    });
}

void ArrangeableTreeItem::removeSelected()
{
    auto* view = getOwnerView();

    if (view == nullptr)
        return;

    // Nodes are collected up front because the first removal already deletes items, and the view's
    // selection changes with them.
    auto selected = ArrangeableTreeView::getSelectedTrees (*view);

    ArrangeableTreeView::keepingOpenness (view, [&]
    {
        for (auto& tree : selected)
        {
            auto parent = tree.getParent();

            // The root has no parent and so can't be removed. With a group and its child both
            // selected, only the group is taken out, and one undo brings it back with the child
            // still inside.
            if (parent.isValid() && ! selected.contains (parent))
                parent.removeChild (tree, &undoManager);
        }
    });
}

void ArrangeableTreeItem::refreshSubItems()
{
    clearSubItems();

    for (const auto& child : node)
        if (auto item = createItemForTree (child))
            addSubItem (item.release());
}

juce::PopupMenu ArrangeableTreeItem::createItemMenu()
{
    auto* view = getOwnerView();
    const int numSelected = view != nullptr ? view->getNumSelectedItems() : 0;
    const bool hasParent = node.getParent().isValid();

    juce::PopupMenu menu;
    menu.addItem (addGroupItemID, TRANS ("Add Group"));

    // Zero selected items is allowed too, as a row's menu can open without a selection; with
    // several selected, renaming would be ambiguous.
    if (numSelected <= 1 && isFolder() && hasParent)
        menu.addItem (renameItemID, TRANS ("Rename"));

    if (hasParent)
        menu.addItem (removeItemID, numSelected > 1 ? TRANS ("Remove Selected") : TRANS ("Remove"));

    return menu;
}

void ArrangeableTreeItem::showItemMenu()
{
    // The menu runs a loop of its own, in which the tree may change and this item go.
    juce::WeakReference<ArrangeableTreeItem> self (this);
    const auto chosen = fervaline_engine::ApplicationServices::get().showMenu (createItemMenu());

    if (self == nullptr)
        return;

    switch (chosen)
    {
        case addGroupItemID:    addNewGroup();      break;
        case renameItemID:      renameItem();       break;
        case removeItemID:      removeSelected();   break;
        default:                break;
    }
}

//==============================================================================
juce::String ArrangeableTreeItem::getUniqueName() const
{
    // The tree view stores openness and selection under this name, so siblings need different
    // idStrings for keepingOpenness to restore the right rows.
    return node[idStringProperty].toString();
}

bool ArrangeableTreeItem::mightContainSubItems()
{
    // Judged from the node, not from the existing sub-items: a closed row has none, yet must still
    // offer to open.
    return isFolder() || node.getNumChildren() > 0;
}

juce::var ArrangeableTreeItem::getDragSourceDescription()
{
    return node.getType().toString();
}

bool ArrangeableTreeItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&)
{
    return isFolder();
}

void ArrangeableTreeItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex)
{
    auto nodes = createTreesForDrop (details);

    // Nothing brought from outside means the drag came from this view, so its selected nodes are
    // moved instead.
    if (nodes.isEmpty())
        if (auto* view = getOwnerView())
            nodes = ArrangeableTreeView::getSelectedTrees (*view);

    // The target is passed by value and outlives this item, which the move may delete.
    ArrangeableTreeView::moveTreesInto (node, insertIndex, nodes, &undoManager, getOwnerView());
}

void ArrangeableTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
    {
        // After childrenChanged the sub-items already exist when the row opens, so they aren't
        // built a second time.
        if (getNumSubItems() == 0)
            refreshSubItems();
    }
    else
    {
        clearSubItems();
    }
}

void ArrangeableTreeItem::itemClicked (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showItemMenu();
}

void ArrangeableTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    // In a row 20 pixels high the icon strip is 24 by 20, which leaves 17 by 13 for a folder icon
    // and 14 by 10 for a leaf's.
    paintIconAndName (g, width, height, isFolder() ? 3.5f : 5.0f);
}

void ArrangeableTreeItem::paintIconAndName (juce::Graphics& g, int width, int height, float iconInset, float alpha)
{
    if (isSelected())
    {
        g.setColour (mediaListHighlight);
        g.fillRect (0, 0, width, height);
    }

    auto area = juce::Rectangle<float> ((float) width, (float) height);
    auto iconArea = area.removeFromLeft ((float) height * 1.2f).reduced (iconInset);
    g.setColour ((isSelected() ? selectedRowText : textColour).withMultipliedAlpha (alpha));

    // The icons are drawn black: their outline is filled in the text colour instead.
    if (auto* icon = getIcon())
    {
        auto outline = icon->getOutlineAsPath();

        // Scaling keeps the icon's proportions, and an empty outline is skipped because it has no
        // size to scale from.
        if (! outline.isEmpty())
            g.fillPath (outline, outline.getTransformToScaleToFit (iconArea, true));
    }

    g.setFont ((float) height * 0.7f * LookAndFeelInstances::getBuiltInTypefaceScale());
    g.drawText (getDisplayName(), area.toNearestInt(), juce::Justification::centredLeft, true);
}

//==============================================================================
void ArrangeableTreeItem::childrenChanged()
{
    // The sub-items are filled before the row is opened, so itemOpennessChanged finds them in
    // place. Opening also affects a row the user had closed; edits wrapped in keepingOpenness
    // close it again.
    refreshSubItems();
    treeHasChanged();
    setOpen (true);
}

void ArrangeableTreeItem::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // A ValueTree listener also hears about changes in all nodes below its own. Without this test,
    // and the same one in the callbacks below, a change deep in the tree would repaint or refill
    // every ancestor's row.
    if (tree == node)
        repaintItem();
}

void ArrangeableTreeItem::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == node)
        childrenChanged();
}

void ArrangeableTreeItem::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == node)
        childrenChanged();
}

void ArrangeableTreeItem::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent == node)
        childrenChanged();
}
