/*
 * Gathers the tags of a state tree's items on demand and writes the tree to disk. The tree
 * callbacks ask the subclass whether a change concerns tags; if it does, markTagsStale raises a
 * flag, sends the change message and calls tagsChanged, without rebuilding anything. The rebuild
 * waits for updateTagsIfNeeded, so a burst of edits costs one pass over the items.
 */
#include "TaggedLibrary.h"

#include "misc/ApplicationHelpers.h"

#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_UnreadableFiles.h>

#include <unordered_set>

namespace
{
    const juce::Identifier tagListProperty ("tags");
    const juce::Identifier tagTextProperty ("__TEXT");
    const juce::Identifier tagDataProperty ("DATA");
}

TaggedLibrary::TaggedLibrary() = default;

TaggedLibrary::~TaggedLibrary()
{
    state.removeListener (this);
}

void TaggedLibrary::setLibraryTree (const juce::ValueTree& newTree)
{
    JUCE_ASSERT_MESSAGE_THREAD
    state.removeListener (this);
    state = newTree;
    state.addListener (this);
    // A new tree sends the change message but does not call tagsChanged, so an override of that
    // hears about single items only.
    tagsNeedUpdate = true;
    sendChangeMessage();
}

void TaggedLibrary::updateTagsIfNeeded()
{
    if (! tagsNeedUpdate)
        return;

    // Duplicates go through a set (first kept): the toolkit's removeDuplicates compares every
    // pair, seconds for a library of 20,000 tagged loops.
    struct Hash { size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hash(); } };
    // Strings compare case-sensitively here, so "Drum" and "drum" both stay in the list.
    std::unordered_set<juce::String, Hash> seen;
    juce::StringArray all;

    for (int i = state.getNumChildren(); --i >= 0;)
        for (auto& tag : getTags (state.getChild (i)))
            if (seen.insert (tag).second)
                all.add (tag);

    all.sortNatural();
    // The list is replaced whole, which drops whatever mergeTags had added; merge after a rebuild,
    // not before it.
    tags = std::move (all);
    tagsNeedUpdate = false;
}

void TaggedLibrary::mergeTags (const juce::StringArray& newTags)
{
    for (auto& tag : newTags)
        tags.addIfNotAlreadyThere (tag, false);
}

void TaggedLibrary::removeTag (const juce::String& tag)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto item = state.getChild (i);
        auto itemTags = getTags (item);

        if (auto index = itemTags.indexOf (tag, false); index >= 0)
        {
            itemTags.remove (index);
            // This writes to the live tree, so valueTreePropertyChanged runs once per changed item
            // and marks the list stale if isTagProperty accepts the property.
            setTags (item, itemTags);
        }
    }
}

bool TaggedLibrary::saveLibrary()
{
    if (! state.isValid())
        return true;

    auto file = getLibraryFile();

    // Having no file counts as success too, so a true result does not prove that anything was
    // written.
    if (file == juce::File())
        return true;

    juce::MemoryOutputStream bytes;
    state.writeToStream (bytes);

    if (auto result = fervaline_engine::EditFileWriter::writeAtomically (file, bytes.getData(), bytes.getDataSize()); result.failed())
    {
        fervaline_engine::logError ("the library " + file.getFullPathName() + " could not be saved: " + result.getErrorMessage());
        return false;
    }

    return true;
}

void TaggedLibrary::moveTextPropertiesToData (juce::ValueTree& tree)
{
    // Depth first with an explicit stack: preset trees come from files.
    juce::Array<juce::ValueTree> pending { tree };

    while (! pending.isEmpty())
    {
        auto node = pending.removeAndReturn (pending.size() - 1);

        if (node.hasProperty (tagTextProperty))
        {
            // The value is copied before the old property goes, and it replaces any "DATA" the
            // node already had.
            node.setProperty (tagDataProperty, node[tagTextProperty], nullptr);
            node.removeProperty (tagTextProperty, nullptr);
        }

        // Pushed last to first because the stack pops from its end: children A, B go on as B, A,
        // and A is visited first.
        for (int i = node.getNumChildren(); --i >= 0;)
            pending.add (node.getChild (i));
    }
}

juce::File TaggedLibrary::keepUnreadableLibraryFile (const juce::File& file, const juce::String& why)
{
    fervaline_engine::logError ("the library " + file.getFullPathName() + " can't be read (" + why + "); it starts empty");
    return fervaline_engine::UnreadableFiles::keepFile (file, TRANS ("The library") + " " + file.getFileName().quoted());
}

//==============================================================================
void TaggedLibrary::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (isTagProperty (node, property))
        markTagsStale (node);
}

void TaggedLibrary::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (isTaggedItem (parent, child))
        markTagsStale (child);
}

void TaggedLibrary::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // JUCE has already detached the child here, so its former parent is known only from the parent
    // argument.
    if (isTaggedItem (parent, child))
        markTagsStale (child);
}

void TaggedLibrary::markTagsStale (const juce::ValueTree& changed)
{
    // Set before tagsChanged runs, so an override that calls updateTagsIfNeeded gets a fresh list.
    tagsNeedUpdate = true;
    sendChangeMessage();
    tagsChanged (changed);
}

//==============================================================================
void setTags (juce::ValueTree item, const juce::StringArray& newTags)
{
    // The item is passed by value, but a ValueTree is a handle to shared data, so the caller's
    // node changes.
    auto text = joinTagList (newTags);

    if (text.isEmpty())
        item.removeProperty (tagListProperty, nullptr);
    else
        item.setProperty (tagListProperty, text, nullptr);
}

juce::StringArray getTags (const juce::ValueTree& item)
{
    return getTagsFromTree (item);
}
