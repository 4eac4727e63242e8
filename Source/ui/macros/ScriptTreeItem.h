#pragma once

#include "MacrosManager.h"
#include "../settings/ArrangeableTreeItem.h"

//==============================================================================
/**
    An item of the custom script menu tree: the root ("Custom Macro Menu"), groups, and MACRO
    entries that each run one command (a built-in action or a user macro), named as the macro
    manager names the command (its decimal ID when it has no name).

    Commands dragged from the key-mapping editor (a CommandIDDragList) are dropped in as new
    entries. The root item watches the script library: when a macro goes, every entry of its
    command goes from the tree (wherever it is, shown or not).

    Message thread only.
*/
class ScriptTreeItem  : public ArrangeableTreeItem
{
public:
    ScriptTreeItem (const juce::ValueTree& node, juce::UndoManager&);
    ~ScriptTreeItem() override;

    static const juce::Identifier macroType;            // MACRO
    static const juce::Identifier commandIDProperty;    // commandID

    /** A new MACRO entry for the command. */
    static juce::ValueTree createMacroEntry (juce::CommandID);

    /** Removes every MACRO entry of the command under the folder, at any depth. */
    static void removeEntriesFor (juce::ValueTree folder, juce::CommandID);

    //==============================================================================
    juce::String getDisplayName() const override;
    const juce::Drawable* getIcon() override;
    std::unique_ptr<ArrangeableTreeItem> createItemForTree (const juce::ValueTree& child) override;
    juce::Array<juce::ValueTree> createTreesForDrop (const juce::DragAndDropTarget::SourceDetails&) override;

    /** @internal */
    juce::String getUniqueName() const override;

private:
    //==============================================================================
    juce::SharedResourcePointer<MacrosManager> macros;
    class LibraryWatcher;
    std::unique_ptr<LibraryWatcher> libraryWatcher;

    bool isEntry() const            { return node.hasType (macroType); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptTreeItem)
};
