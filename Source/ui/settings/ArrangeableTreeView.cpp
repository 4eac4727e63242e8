/*
 * Hosts a tree view over a persistent state tree, with a title, a message for the empty state, a
 * line of disabled text and a button that adds groups. The state is loaded from a user setting or
 * starts as an empty folder; the root item mirrors it, and the button, the delete keys and the
 * background menu all act through that root item. The static helpers do the shared work of reading
 * the selection, moving nodes and preserving openness while rows are rebuilt.
 */
#include "ArrangeableTreeView.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"
#include "../PredefinedGraphics.h"
#include "../edit/EmptyShapeButton.h"
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

namespace
{
    /** The "+" over the tree's lower right corner: one colour, more opaque under the mouse and
        when pressed. */
    struct AddGroupButton  : public EmptyShapeButton
    {
        AddGroupButton()  : EmptyShapeButton (PredefinedGraphics::getInstance().plusShape, 0) {}

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override
        {
            // Worked out at each paint, so a changed background colour is picked up without any
            // notification.
            const auto base = contrastingTextColour (containerBackground, 0.3f);
            setColours (base.withMultipliedAlpha (0.6f), base.withMultipliedAlpha (0.8f), base.withMultipliedAlpha (0.9f));
            juce::ShapeButton::paintButton (g, highlighted, down);
        }
    };
}

ArrangeableTreeView::ArrangeableTreeView (const Options& o)
    : options (o), state (loadStateTree (o.settingName))
{
    jassert (options.createRootItem != nullptr);

    // Without a setting name the state lives only as long as this component.
    if (options.settingName.isNotEmpty())
        flusher = std::make_unique<ValueTreeSettingsFlusher> (state, options.settingName);

    // The labels go first, so that the tree lies over the message.
    for (auto* label : { &titleLabel, &messageLabel, &disabledTextLabel })
    {
        addChildComponent (*label);
        label->setJustificationType (juce::Justification::centred);
        // Clicks pass through the labels to whatever lies beneath them.
        label->setInterceptsMouseClicks (false, false);
    }

    titleLabel.setText (options.title, juce::dontSendNotification);
    messageLabel.setText (options.message, juce::dontSendNotification);
    disabledTextLabel.setText (options.disabledText, juce::dontSendNotification);
    titleLabel.setVisible (true);

    treeView.setMultiSelectEnabled (true);
    treeView.setDefaultOpenness (true);
    rootItem = options.createRootItem (state, undoManager);
    treeView.setRootItem (rootItem.get());
    addAndMakeVisible (treeView);
    // Including nested children, so that clicks landing on the tree's inner components reach
    // mouseDown here.
    treeView.addMouseListener (this, true);
    treeView.getViewport()->setScrollBarThickness (10);

    if (options.opennessSettingName.isNotEmpty())
        if (auto openness = fervaline_engine::ApplicationServices::get().getUserSettingNode (options.opennessSettingName))
            treeView.restoreOpennessState (*openness, false);

    addGroupButton = std::make_unique<AddGroupButton>();
    addGroupButton->setTooltip (TRANS ("Add new group"));
    addGroupButton->addListener (this);
    addAndMakeVisible (*addGroupButton);

    state.addListener (this);
    applyLookAndFeel();
    valueTreeChanged();
}

ArrangeableTreeView::~ArrangeableTreeView()
{
    state.removeListener (this);

    // Openness is read from the live items, so it has to be saved before the root item goes. The
    // tree view merely points at the root, hence it is detached before rootItem is deleted.
    if (options.opennessSettingName.isNotEmpty())
        if (auto openness = treeView.getOpennessState (true))
            fervaline_engine::ApplicationServices::get().setUserSettingNode (options.opennessSettingName, *openness);

    treeView.removeMouseListener (this);
    treeView.setRootItem (nullptr);
    rootItem = nullptr;
    flusher = nullptr;
}

juce::ValueTree ArrangeableTreeView::loadStateTree (const juce::String& settingName)
{
    // A missing setting, unreadable XML or a root of another type falls through to a fresh,
    // unnamed folder, so the result is always a FOLDER.
    if (settingName.isNotEmpty())
        if (auto xml = fervaline_engine::ApplicationServices::get().getUserSettingNode (settingName))
            if (auto tree = juce::ValueTree::fromXml (*xml); tree.hasType (ArrangeableTreeItem::folderType))
                return tree;

    return ArrangeableTreeItem::createFolder ({});
}

juce::Button& ArrangeableTreeView::getAddGroupButton() noexcept
{
    return *addGroupButton;
}

void ArrangeableTreeView::setDisabledTextVisible (bool shouldBeVisible)
{
    disabledTextLabel.setVisible (shouldBeVisible);
}

//==============================================================================
juce::Array<juce::ValueTree> ArrangeableTreeView::getSelectedTrees (juce::TreeView& view)
{
    juce::Array<juce::ValueTree> trees;

    for (int i = 0; i < view.getNumSelectedItems(); ++i)
        if (auto* item = dynamic_cast<ArrangeableTreeItem*> (view.getSelectedItem (i)))
            trees.add (item->getTree());

    return trees;
}

void ArrangeableTreeView::keepingOpenness (juce::TreeView* view, const std::function<void()>& change)
{
    // Items are rebuilt while the change runs, so the state is held as XML keyed by the items'
    // unique names and not by pointers. Scroll position and selection are included. With a null
    // view the change simply runs by itself.
    auto openness = view != nullptr ? view->getOpennessState (true) : nullptr;

    change();

    if (openness != nullptr)
        view->restoreOpennessState (*openness, true);
}

void ArrangeableTreeView::moveTreesInto (juce::ValueTree target, int insertIndex, const juce::Array<juce::ValueTree>& nodes,
                                         juce::UndoManager* um, juce::TreeView* view)
{
    keepingOpenness (view, [&]
    {
        // Going backwards while inserting at one index keeps the nodes in order. Moving A and B to
        // index 3 of A, B, C, D: B sits before the gap, so the index drops to 2 and gives A, C, B,
        // D; then A lowers it to 1 and gives C, A, B, D.
        for (int i = nodes.size(); --i >= 0;)
        {
            auto tree = nodes.getReference (i);
            auto parent = tree.getParent();

            if (! parent.isValid())
            {
                target.addChild (tree, insertIndex, um);
                continue;
            }

            // A node can't go into itself or into one of its own descendants, as that would form a
            // cycle; it stays where it is.
            if (tree == target || target.isAChildOf (tree))
                continue;

            // Taking out an earlier sibling shifts the later ones down by one, so the insertion
            // point moves with them. This has to be checked before the removal, while the old
            // index is still known.
            if (parent == target && parent.indexOf (tree) < insertIndex)
                --insertIndex;

            parent.removeChild (tree, um);
            target.addChild (tree, insertIndex, um);
        }
    });
}

//==============================================================================
void ArrangeableTreeView::resized()
{
    auto area = getLocalBounds();
    titleLabel.setBounds (area.removeFromTop (titleHeight));
    area.removeFromTop (titleGap);
    // This strip is reserved even while the text is hidden, so toggling it doesn't move the tree.
    disabledTextLabel.setBounds (area.removeFromBottom (disabledTextHeight));

    treeView.setBounds (area);
    messageLabel.setBounds (area);

    // The 14 pixels on the right clear the scroll bar, which is 10 thick, by 4.
    addGroupButton->setBounds (area.getRight() - addButtonSize - 14, area.getBottom() - addButtonSize - 5,
                               addButtonSize, addButtonSize);
}

bool ArrangeableTreeView::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        // The root item acts on the whole view's selection, not just on itself. The key counts as
        // handled even when nothing is selected.
        rootItem->removeSelected();
        return true;
    }

    return false;
}

void ArrangeableTreeView::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    // The event may come from any component inside the tree, so its position is converted first. A
    // click on a row is left to that item's itemClicked, which shows its own menu.
    auto inView = e.getEventRelativeTo (&treeView);

    if (treeView.getViewport()->getViewArea().contains (inView.getPosition())
         && treeView.getItemAt (inView.y) == nullptr)
        rootItem->showItemMenu();
}

void ArrangeableTreeView::lookAndFeelChanged()
{
    applyLookAndFeel();
}

void ArrangeableTreeView::applyLookAndFeel()
{
    const auto scale = LookAndFeelInstances::getBuiltInTypefaceScale();
    titleLabel.setFont (15.0f * scale);
    messageLabel.setFont (14.0f * scale);
    disabledTextLabel.setFont (14.0f * scale);

    for (auto* label : { &titleLabel, &messageLabel, &disabledTextLabel })
        label->setColour (juce::Label::textColourId, textColour);

    // The message label lies behind the tree, so an opaque background would hide it.
    treeView.setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    repaint();
}

void ArrangeableTreeView::buttonClicked (juce::Button*)
{
    // The root has no parent, so the new group is appended at the end of the top level.
    rootItem->addNewGroup();
}

void ArrangeableTreeView::valueTreeChanged()
{
    // The constructor calls this once too, so that the message is right before the first change.
    messageLabel.setVisible (state.getNumChildren() == 0);
}
