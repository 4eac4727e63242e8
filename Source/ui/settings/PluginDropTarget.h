#pragma once

#include "ui/plugins/PluginLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A drop zone of the Plugins page, "Add Tag" or "Remove Tag": plug-ins dragged from the table
    (a PluginDragList) or plug-in nodes dragged from a tree view land here, and a menu of tags
    asks which tag to add to, or remove from, every one of them.

    Owned by the page. Message thread only.
*/
class PluginDropTarget  : public juce::Component,
                          public juce::DragAndDropTarget
{
public:
    explicit PluginDropTarget (bool addsTags);
    ~PluginDropTarget() override;

    bool addsTags() const noexcept                          { return adding; }
    bool isDragOver() const noexcept                        { return dragOver; }

    /** The label: "Add Tag" or "Remove Tag". */
    juce::String getLabel() const;

    //==============================================================================
    /** Ids of the tag menu: the tags count from 1. */
    static constexpr int newTagItemId = 5001, noTagsItemId = 5002;

    /** The union of the keys' tags, in first-seen order (keys without an entry give none). */
    static juce::StringArray getTagsOf (PluginLibrary&, const juce::StringArray& keys);

    /** The tag menu for the keys: every library tag (adding) or the library tags some key has
        (removing), then "New Tag" (adding) or a disabled "No Tags to Remove" when empty. */
    static juce::PopupMenu createTagMenu (PluginLibrary&, const juce::StringArray& keys, bool adding);

    /** Shows the tag menu and applies the choice to every key; "New Tag" asks for a name. */
    void runTagMenu (const juce::StringArray& keys);

    /** Adds or removes the tag in each key's library entry; keys without an entry and empty
        tags change nothing. */
    static void applyTag (PluginLibrary&, const juce::StringArray& keys, const juce::String& tag, bool adding);

    /** Asks for a new tag's name ("Tag Name"); empty for Cancel or a name holding "|", which is
        refused with a bubble. */
    static juce::String askForNewTagName();

    /** The plug-in keys a drag brings: a PluginDragList's, or the idString of every dragged
        PLUGIN node of a tree view. */
    static juce::StringArray getDraggedKeys (const juce::DragAndDropTarget::SourceDetails&);

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    bool isInterestedInDragSource (const SourceDetails&) override;
    /** @internal */
    void itemDragEnter (const SourceDetails&) override;
    /** @internal */
    void itemDragExit (const SourceDetails&) override;
    /** @internal */
    void itemDropped (const SourceDetails&) override;

private:
    juce::SharedResourcePointer<PluginLibrary> library;
    const bool adding;
    bool dragOver = false;

    void setDragOver (bool);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDropTarget)
};
