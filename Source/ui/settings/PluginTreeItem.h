#pragma once

#include "ArrangeableTreeItem.h"
#include "ui/plugins/PluginLibrary.h"

//==============================================================================
/**
    A row of the custom plug-in menu editor: the root ("Custom Plugin Menu"), a FOLDER, or a
    PLUGIN node naming a plug-in by its library key ("idString"). A plug-in the library does not
    know (any more) stays in the tree, faded and titled with its key. Rows dragged from the
    Plugins page's table (a PluginDragList) become PLUGIN nodes where they are dropped.

    Owned by its parent item or the tree view. Message thread only.
*/
class PluginTreeItem  : public ArrangeableTreeItem
{
public:
    PluginTreeItem (const juce::ValueTree& node, juce::UndoManager&);
    ~PluginTreeItem() override;

    static const juce::Identifier pluginType;       // PLUGIN

    /** A PLUGIN node for a library key. */
    static juce::ValueTree createPluginNode (const juce::String& key);

    /** True for a PLUGIN node whose key had no library entry when the item was made. */
    bool isMissing() const noexcept                     { return missing; }

    /** The alpha the row is drawn with: 0.33 for a missing plug-in, else 1. */
    float getRowAlpha() const noexcept                  { return missing ? 0.33f : 1.0f; }

    //==============================================================================
    std::unique_ptr<ArrangeableTreeItem> createItemForTree (const juce::ValueTree& child) override;
    const juce::Drawable* getIcon() override;
    juce::String getDisplayName() const override;
    juce::Array<juce::ValueTree> createTreesForDrop (const juce::DragAndDropTarget::SourceDetails&) override;

    /** @internal */
    void paintItem (juce::Graphics&, int width, int height) override;

private:
    juce::SharedResourcePointer<PluginLibrary> library;
    std::unique_ptr<juce::Drawable> formatIcon;
    bool missing = false;

    bool isPlugin() const                               { return node.hasType (pluginType); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginTreeItem)
};
