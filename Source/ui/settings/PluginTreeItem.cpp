/*
 * Shows a node of the plug-in menu tree as a row, adding plug-in behaviour to ArrangeableTreeItem
 * and leaving other nodes to it. The constructor looks a plug-in up by its key, and the icon and
 * fading rest on that one lookup, while the title is read from the library whenever it is asked
 * for.
 */
#include "PluginTreeItem.h"
#include "PluginDragList.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"
#include "../../misc/ApplicationHelpers.h"

const juce::Identifier PluginTreeItem::pluginType ("PLUGIN");

PluginTreeItem::PluginTreeItem (const juce::ValueTree& n, juce::UndoManager& um)
    : ArrangeableTreeItem (n, um)
{
    if (isPlugin())
    {
        const auto key = node[idStringProperty].toString();
        // Decided once here: a plug-in that joins or leaves the library later does not change this
        // item.
        missing = ! library->findPluginState (key).isValid();
        // The part of the key before its first dash names the format, so "VST3-abc" gives "VST3";
        // a key without a dash is passed whole.
        formatIcon = getPluginFormatIcon (key.upToFirstOccurrenceOf ("-", false, false));
    }
}

PluginTreeItem::~PluginTreeItem() = default;

juce::ValueTree PluginTreeItem::createPluginNode (const juce::String& key)
{
    juce::ValueTree plugin (pluginType);
    plugin.setProperty (idStringProperty, key, nullptr);
    return plugin;
}

std::unique_ptr<ArrangeableTreeItem> PluginTreeItem::createItemForTree (const juce::ValueTree& child)
{
    return std::make_unique<PluginTreeItem> (child, undoManager);
}

const juce::Drawable* PluginTreeItem::getIcon()
{
    return isPlugin() ? formatIcon.get() : ArrangeableTreeItem::getIcon();
}

juce::String PluginTreeItem::getDisplayName() const
{
    // The root is recognised by its place in the view, not by its node type, so this test comes
    // first.
    if (auto* view = getOwnerView(); view != nullptr && view->getRootItem() == this)
        return TRANS ("Custom Plugin Menu");

    if (isPlugin())
    {
        const auto key = node[idStringProperty].toString();
        const auto name = library->findPluginState (key)[nameProperty].toString();
        return name.isNotEmpty() ? name : key;
    }

    return ArrangeableTreeItem::getDisplayName();
}

juce::Array<juce::ValueTree> PluginTreeItem::createTreesForDrop (const juce::DragAndDropTarget::SourceDetails& details)
{
    juce::Array<juce::ValueTree> nodes;

    // Nodes keep the order of the dragged keys; anything other than a plug-in list gives an empty
    // array.
    if (auto* list = PluginDragList::fromVar (details.description))
        for (auto& key : list->keys)
            nodes.add (createPluginNode (key));

    return nodes;
}

void PluginTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    paintIconAndName (g, width, height, isFolder() ? 3.5f : 5.0f, getRowAlpha());
}
