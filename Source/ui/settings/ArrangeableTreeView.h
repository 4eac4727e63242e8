#pragma once

#include "ArrangeableTreeItem.h"
#include "ValueTreeSettingsFlusher.h"

#include <fervaline_engine/utilities/fervaline_ValueTreeAllEventListener.h>

#include <functional>

class EmptyShapeButton;

//==============================================================================
/**
    A tree the user arranges: a title, a tree view over a FOLDER state tree whose items the
    owner's factory makes, a message over the tree while it is empty, a third label the owner
    shows or hides (setDisabledTextVisible), and a "+" button that adds a group. Delete and
    Backspace remove the selection; a right click shows an item's menu (the root's on empty
    space). Every edit goes through the view's one undo manager.

    With a setting name the tree is read from that user setting when the view is made and
    written back 500 ms after each burst of changes (ValueTreeSettingsFlusher); with an openness
    setting name the open groups are restored at start and stored when the view closes.

    The owner may read (and listen to) the state tree. Message thread only.
*/
class ArrangeableTreeView  : public juce::Component,
                             private juce::Button::Listener,
                             private fervaline_engine::ValueTreeAllEventListener
{
public:
    using ItemFactory = std::function<std::unique_ptr<ArrangeableTreeItem> (const juce::ValueTree& root, juce::UndoManager&)>;

    struct Options
    {
        juce::String title;                 // the title label's text
        juce::String message;               // shown over the tree while it has no children
        juce::String disabledText;          // the third label, shown by the owner
        juce::String settingName;           // user setting of the tree; empty: neither loaded nor saved
        juce::String opennessSettingName;   // user setting of the open groups; empty: not kept
        ItemFactory createRootItem;         // the root item for the state tree
    };

    explicit ArrangeableTreeView (const Options&);
    ~ArrangeableTreeView() override;

    //==============================================================================
    const juce::ValueTree& getStateTree() const noexcept    { return state; }
    juce::TreeView& getTreeView() noexcept                  { return treeView; }
    juce::UndoManager& getUndoManager() noexcept            { return undoManager; }
    ArrangeableTreeItem* getRootItem() const noexcept       { return rootItem.get(); }
    const Options& getOptions() const noexcept              { return options; }

    juce::Button& getAddGroupButton() noexcept;
    juce::Label& getMessageLabel() noexcept                 { return messageLabel; }
    juce::Label& getDisabledTextLabel() noexcept            { return disabledTextLabel; }
    void setDisabledTextVisible (bool);

    /** The nodes of the selected items, in the view's order. */
    static juce::Array<juce::ValueTree> getSelectedTrees (juce::TreeView&);

    /** Puts the nodes into the target folder at the index, last node first: a node without a
        parent is added; the target itself or one of its ancestors is skipped; any other node
        moves (an earlier sibling in the target lowers the index by one first). Keeps the view's
        openness when a tree view is given. */
    static void moveTreesInto (juce::ValueTree target, int insertIndex, const juce::Array<juce::ValueTree>& nodes,
                               juce::UndoManager*, juce::TreeView*);

    /** Runs a change of the tree and then gives the view back its open groups and scroll. */
    static void keepingOpenness (juce::TreeView*, const std::function<void()>& change);

    //==============================================================================
    /** @internal */
    void resized() override;
    /** @internal */
    bool keyPressed (const juce::KeyPress&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void lookAndFeelChanged() override;

    static constexpr int titleHeight = 22, titleGap = 4, disabledTextHeight = 22, addButtonSize = 16;

private:
    //==============================================================================
    struct ViewWithoutFileDrops  : public juce::TreeView
    {
        bool isInterestedInFileDrag (const juce::StringArray&) override    { return false; }
    };

    const Options options;
    juce::ValueTree state;
    juce::Label titleLabel, messageLabel, disabledTextLabel;
    ViewWithoutFileDrops treeView;
    std::unique_ptr<EmptyShapeButton> addGroupButton;
    juce::UndoManager undoManager { 30000, 30 };
    std::unique_ptr<ArrangeableTreeItem> rootItem;
    std::unique_ptr<ValueTreeSettingsFlusher> flusher;

    static juce::ValueTree loadStateTree (const juce::String& settingName);
    void applyLookAndFeel();
    void buttonClicked (juce::Button*) override;
    void valueTreeChanged() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangeableTreeView)
};
