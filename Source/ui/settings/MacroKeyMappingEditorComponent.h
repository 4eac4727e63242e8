#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Every command of the key-mapping set's command manager in a tree, grouped by category, whose
    selected command others follow: a change message goes out whenever a row is selected or
    deselected, and getSelectedCommandID tells which command it is.

    The tree is rebuilt when the key-mapping set changes, keeping which categories are open, so
    command rows are short-lived: find them again with findMappingItem rather than keep them.

    The key-mapping set is not owned and must outlive the editor. Message thread only.
*/
class MacroKeyMappingEditorComponent  : public juce::Component,
                                        public juce::ChangeBroadcaster
{
public:
    explicit MacroKeyMappingEditorComponent (juce::KeyPressMappingSet&);
    ~MacroKeyMappingEditorComponent() override;

    //==============================================================================
    /** True for the commands that get a row: by default the ones the command manager knows that
        are not hidden from key editors. */
    virtual bool shouldCommandBeIncluded (juce::CommandID);

    /** True for the commands whose keys cannot be changed here. */
    virtual bool isCommandReadOnly (juce::CommandID);

    /** The text a key press is shown with. */
    virtual juce::String getDescriptionForKeyPress (const juce::KeyPress&);

    //==============================================================================
    /** The command of the selected row; -1 when no row or a category row is selected. */
    int getSelectedCommandID() const;

    /** The first command row with that ID at or below the item (depth first), opening no
        category; null when none is there. */
    static juce::TreeViewItem* findMappingItem (juce::TreeViewItem*, juce::CommandID);

    juce::KeyPressMappingSet& getMappings() const noexcept     { return mappings; }
    juce::TreeView& getTreeView() noexcept                      { return tree; }

    /** Gives the command the key at that index (-1 appends it): ignored for an invalid key;
        when another command uses the key, asks first whether to move it here. */
    void setNewKey (juce::CommandID, int keyIndex, const juce::KeyPress&);

    /** The command other than this one that uses the key; 0 when none does. */
    juce::CommandID findOtherCommandUsingKey (juce::CommandID, const juce::KeyPress&) const;

    /** What the key entry window says of a key pressed for a command: the key, and the command
        that has it already. */
    juce::String getKeyEntryMessage (juce::CommandID, const juce::KeyPress&);

    /** The translated name of a command, as its row shows it. */
    juce::String getCommandName (juce::CommandID) const;

    /** Rebuilds the rows now rather than with the key set's next change message. */
    void rebuild();

    /** @internal */
    void resized() override;
    /** @internal */
    void parentHierarchyChanged() override;

    class TopLevelItem;
    class CategoryItem;
    class MappingItem;
    class ItemComponent;
    class ChangeKeyButton;

    /** The drag description of a command row: the IDs of the dragged commands. */
    struct CommandIDDragList  : public juce::ReferenceCountedObject
    {
        juce::Array<juce::CommandID> commandIDs;
    };

private:
    //==============================================================================
    /** A tree view that no file drag is offered to. */
    struct NonDragTreeView  : public juce::TreeView
    {
        bool isInterestedInFileDrag (const juce::StringArray&) override    { return false; }
    };

    juce::KeyPressMappingSet& mappings;
    NonDragTreeView tree;
    juce::TextButton resetButton;
    std::unique_ptr<TopLevelItem> root;

    void assignKey (juce::CommandID, int keyIndex, const juce::KeyPress&);

    JUCE_DECLARE_WEAK_REFERENCEABLE (MacroKeyMappingEditorComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroKeyMappingEditorComponent)
};

//==============================================================================
/**
    The keys page's editor: the two cut-point jumps are left out, the clipboard commands, Quit
    and Delete cannot be changed, and the key codes control surfaces send are named after the
    surface buttons.
*/
class FervalineKeyMappingEditorComponent  : public MacroKeyMappingEditorComponent
{
public:
    explicit FervalineKeyMappingEditorComponent (juce::KeyPressMappingSet&);

    bool shouldCommandBeIncluded (juce::CommandID) override;
    bool isCommandReadOnly (juce::CommandID) override;
    juce::String getDescriptionForKeyPress (const juce::KeyPress&) override;
};
