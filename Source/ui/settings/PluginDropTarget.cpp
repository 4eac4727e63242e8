/*
 * Drop area that edits the tags of plug-ins dragged onto it, adding or removing one depending on a
 * flag fixed at construction. A drop is reduced to library keys, taken from a PluginDragList or
 * from the selected PLUGIN nodes of a tree view. The tag menu then runs from a later message, and
 * the chosen or newly typed tag is applied to each key the library still finds. The static helpers
 * take the library and keys as arguments, so they need no component.
 */
#include "PluginDropTarget.h"
#include "ArrangeableTreeView.h"
#include "PluginDragList.h"
#include "../ColourVariables.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    const juce::Identifier pluginNode ("PLUGIN"), idStringProperty ("idString");

    /** The PLUGIN nodes of a tree view's selected items (the arrangeable tree's items). */
    juce::Array<juce::ValueTree> getSelectedPluginNodes (juce::TreeView& view)
    {
        juce::Array<juce::ValueTree> nodes;

        for (auto& node : ArrangeableTreeView::getSelectedTrees (view))
            if (node.hasType (pluginNode))
                nodes.add (node);

        return nodes;
    }
}

PluginDropTarget::PluginDropTarget (bool addsTags)
    : adding (addsTags)
{
    setName (getLabel());
}

PluginDropTarget::~PluginDropTarget() = default;

juce::String PluginDropTarget::getLabel() const
{
    return adding ? TRANS ("Add Tag") : TRANS ("Remove Tag");
}

//==============================================================================
juce::StringArray PluginDropTarget::getTagsOf (PluginLibrary& library, const juce::StringArray& keys)
{
    // A union without duplicates: a tag carried by just one of the plug-ins is included.
    juce::StringArray tags;

    for (auto& key : keys)
        for (auto& tag : getTags (library.findPluginState (key)))
            tags.addIfNotAlreadyThere (tag);

    return tags;
}

juce::PopupMenu PluginDropTarget::createTagMenu (PluginLibrary& library, const juce::StringArray& keys, bool addsTags)
{
    const auto dropped = getTagsOf (library, keys);
    library.updateTagsIfNeeded();

    juce::PopupMenu menu;
    // Ids count up only for tags actually listed, so an id is no index into the tag list. With
    // tags A, B, C and only B on the dropped plug-ins, the remove menu holds B with id 1. The two
    // special item ids must stay clear of this range.
    int id = 1;

    for (auto& tag : library.getTagList())
        if (addsTags || dropped.contains (tag))
            menu.addItem (id++, tag);

    if (addsTags)
    {
        if (menu.getNumItems() > 0)
            menu.addSeparator();

        menu.addItem (newTagItemId, TRANS ("New Tag"));
    }
    else if (menu.getNumItems() == 0)
    {
        // Disabled, so the user sees a reason instead of an empty menu. Dropping no keys in remove
        // mode also ends here.
        menu.addItem (noTagsItemId, TRANS ("No Tags to Remove"), false);
    }

    return menu;
}

void PluginDropTarget::applyTag (PluginLibrary& library, const juce::StringArray& keys, const juce::String& tag, bool addsTags)
{
    // Also covers a cancelled or refused new name, which arrives as an empty string. The trim is
    // only for this test; the tag is stored as given.
    if (tag.trim().isEmpty())
        return;

    for (auto& key : keys)
    {
        auto entry = library.findPluginState (key);

        if (! entry.isValid())
            continue;

        // The list is edited locally and takes effect only when setTags writes it back to the
        // entry.
        auto tags = getTags (entry);

        if (addsTags)
            tags.addIfNotAlreadyThere (tag);
        else
            tags.removeString (tag);

        setTags (entry, tags);
    }
}

juce::String PluginDropTarget::askForNewTagName()
{
    auto& services = ApplicationServices::get();
    juce::String name;

    if (! services.showTextEntryBox (TRANS ("Tag Name"), TRANS ("Enter a name for the new tag") + ":", "tag", name))
        return {};

    if (name.containsChar ('|'))
    {
        services.showBubbleMessage (TRANS ("Tags can not contain the | character"));
        return {};
    }

    return name;
}

void PluginDropTarget::runTagMenu (const juce::StringArray& keys)
{
    const auto menu = createTagMenu (*library, keys, adding);
    const int result = ApplicationServices::get().showMenu (menu);

    if (result == 0 || result == noTagsItemId)
        return;

    juce::String tag;

    if (result == newTagItemId)
    {
        tag = askForNewTagName();
    }
    else
    {
        // The text is read back from the same menu that was shown, since the tag cannot be worked
        // out from its id alone.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == result)
                tag = it.getItem().text;
    }

    applyTag (*library, keys, tag, adding);
}

juce::StringArray PluginDropTarget::getDraggedKeys (const SourceDetails& details)
{
    if (auto* dragList = PluginDragList::fromVar (details.description))
        return dragList->keys;

    juce::StringArray keys;

    // A tree drag carries no keys, so the selection at the time of this call decides; selected
    // items of other types are dropped.
    if (auto* tree = dynamic_cast<juce::TreeView*> (details.sourceComponent.get()))
        for (auto& node : getSelectedPluginNodes (*tree))
            keys.add (node[idStringProperty].toString());

    return keys;
}

//==============================================================================
void PluginDropTarget::paint (juce::Graphics& g)
{
    juce::Path path;
    path.addRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    const auto fill = dark.overlaidWith (textColour.withAlpha (0.2f));
    g.setColour (fill);
    g.fillPath (path);

    if (dragOver)
    {
        g.setColour (yellow.withAlpha (0.3f));
        g.fillPath (path);
    }

    // Contrast is computed against the plain fill, so the label keeps its colour while the yellow
    // highlight is on.
    g.setColour (contrastingTextColour (fill, 0.75f));
    g.setFont (15.0f);
    g.drawFittedText (getLabel(), getLocalBounds().reduced (4), juce::Justification::centred, 3);
}

void PluginDropTarget::mouseDown (const juce::MouseEvent&)
{
    ApplicationServices::get().showBubbleMessage (TRANS ("Drag plugins from the list here to set their tags"));
}

bool PluginDropTarget::isInterestedInDragSource (const SourceDetails& details)
{
    // Any tree view is accepted, even with no plug-in selected; the keys are then simply empty.
    return PluginDragList::fromVar (details.description) != nullptr
            || dynamic_cast<juce::TreeView*> (details.sourceComponent.get()) != nullptr;
}

void PluginDropTarget::setDragOver (bool isOver)
{
    if (dragOver != isOver)
    {
        dragOver = isOver;
        repaint();
    }
}

void PluginDropTarget::itemDragEnter (const SourceDetails&)
{
    setDragOver (true);
}

void PluginDropTarget::itemDragExit (const SourceDetails&)
{
    setDragOver (false);
}

void PluginDropTarget::itemDropped (const SourceDetails& details)
{
    setDragOver (false);
    dragOver = false;
    repaint();

    // Read now, while the drag details are valid; the callback gets its own copy.
    const auto keys = getDraggedKeys (details);

    // The menu is modal: it runs after the drag has ended.
    juce::Component::SafePointer<PluginDropTarget> safe (this);
    // The component may be deleted before the message arrives, in which case the safe pointer is
    // null and nothing happens.
    juce::MessageManager::callAsync ([safe, keys]
    {
        if (safe != nullptr)
            safe->runTagMenu (keys);
    });
}
