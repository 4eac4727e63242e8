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

    /** @internal */
    void resized() override;
    /** @internal */
    void parentHierarchyChanged() override;

    class TopLevelItem;
    class CategoryItem;
    class MappingItem;

private:
    //==============================================================================
    /** A tree view that no file drag is offered to. */
    struct NonDragTreeView  : public juce::TreeView
    {
        bool isInterestedInFileDrag (const juce::StringArray&) override    { return false; }
    };

    juce::KeyPressMappingSet& mappings;
    NonDragTreeView tree;
    std::unique_ptr<TopLevelItem> root;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroKeyMappingEditorComponent)
};
