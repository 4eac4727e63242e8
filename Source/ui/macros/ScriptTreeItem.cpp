/*
 * Builds the items of the custom macro menu from a ValueTree: the node's type and parent decide
 * whether an item acts as root, group or macro entry, and groups are left to ArrangeableTreeItem.
 * Entries hold just a command ID, so their names are looked up in the macro manager each time they
 * are asked for. The parentless item also owns a LibraryWatcher, which prunes entries as macros
 * leave the script library.
 */
#include "ScriptTreeItem.h"
#include "../PredefinedGraphics.h"
#include "../settings/MacroKeyMappingEditorComponent.h"

// Both the library's macros (in LibraryWatcher) and the menu's entries (in isEntry) are matched by
// this type, so a change here affects both.
const juce::Identifier ScriptTreeItem::macroType ("MACRO");
const juce::Identifier ScriptTreeItem::commandIDProperty ("commandID");

/** Removes a macro's entries from the tree when the macro leaves the library. */
class ScriptTreeItem::LibraryWatcher  : private juce::ValueTree::Listener
{
public:
    // The listener belongs to this ValueTree object, not to the shared data behind it, so the
    // library has to be kept as a member for callbacks to arrive.
    LibraryWatcher (const juce::ValueTree& libraryTree, const juce::ValueTree& menuTree)
        : library (libraryTree), tree (menuTree)
    {
        library.addListener (this);
    }

    ~LibraryWatcher() override
    {
        library.removeListener (this);
    }

private:
    juce::ValueTree library, tree;

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override
    {
        // Changes deeper in the library are reported here too, hence the parent check. The removed
        // child still has its properties, so its command ID can be read.
        if (parent == library && child.hasType (macroType))
            removeEntriesFor (tree, MacrosManager::getCommandID (child));
    }
};

ScriptTreeItem::ScriptTreeItem (const juce::ValueTree& n, juce::UndoManager& um)
    : ArrangeableTreeItem (n, um)
{
    // One watcher is enough, and only the root lives as long as the tree is shown.
    if (! node.getParent().isValid())
        libraryWatcher = std::make_unique<LibraryWatcher> (macros->getScriptLibrary(), node);
}

// Defaulted here because the unique_ptr needs the complete LibraryWatcher, which the header only
// declares.
ScriptTreeItem::~ScriptTreeItem() = default;

juce::ValueTree ScriptTreeItem::createMacroEntry (juce::CommandID commandID)
{
    juce::ValueTree entry (macroType);
    entry.setProperty (commandIDProperty, (int) commandID, nullptr);
    return entry;
}

void ScriptTreeItem::removeEntriesFor (juce::ValueTree folder, juce::CommandID commandID)
{
    // Going backwards keeps the remaining indices valid after a removal, so duplicates side by
    // side all go. The null undo manager keeps the removals out of the undo history.
    for (int i = folder.getNumChildren(); --i >= 0;)
    {
        auto child = folder.getChild (i);

        if (child.hasType (macroType) && (int) child[commandIDProperty] == commandID)
            folder.removeChild (i, nullptr);
        else
            removeEntriesFor (child, commandID);
    }
}

//==============================================================================
juce::String ScriptTreeItem::getDisplayName() const
{
    if (! node.getParent().isValid())
        return TRANS ("Custom Macro Menu");

    if (isEntry())
    {
        const int commandID = node[commandIDProperty];
        auto name = macros->getNameForCommandID (commandID);
        return name.isNotEmpty() ? name : juce::String (commandID);
    }

    return ArrangeableTreeItem::getDisplayName();
}

const juce::Drawable* ScriptTreeItem::getIcon()
{
    if (isEntry())
        return PredefinedGraphics::getInstance().scriptIcon.get();

    return ArrangeableTreeItem::getIcon();
}

std::unique_ptr<ArrangeableTreeItem> ScriptTreeItem::createItemForTree (const juce::ValueTree& child)
{
    return std::make_unique<ScriptTreeItem> (child, undoManager);
}

juce::Array<juce::ValueTree> ScriptTreeItem::createTreesForDrop (const juce::DragAndDropTarget::SourceDetails& details)
{
    juce::Array<juce::ValueTree> entries;

    if (auto* list = dynamic_cast<MacroKeyMappingEditorComponent::CommandIDDragList*> (details.description.getObject()))
        for (auto commandID : list->commandIDs)
            entries.add (createMacroEntry (commandID));

    return entries;
}

juce::String ScriptTreeItem::getUniqueName() const
{
    if (isEntry())
        return node[commandIDProperty].toString();

    return ArrangeableTreeItem::getUniqueName();
}
