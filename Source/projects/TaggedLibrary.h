#pragma once

#include <fervaline_engine/utilities/fervaline_MessageThreadCallback.h>

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

//==============================================================================
/**
    The base of the content libraries (loops, presets, plug-ins): a state tree whose root holds
    one child per item, each item with an optional "tags" text. It listens to its own tree, keeps
    the sorted list of every tag its items use, and sends an asynchronous change message when
    that list (or the whole tree) may have changed.

    The tree changes on the message thread only; background loaders build a tree of their own and
    hand it over with SetLibraryTree. Message thread only.
*/
class TaggedLibrary  : public juce::ChangeBroadcaster,
                       public juce::ValueTree::Listener
{
public:
    TaggedLibrary();
    ~TaggedLibrary() override;

    //==============================================================================
    /** The file the library lives in. */
    virtual juce::File getLibraryFile() = 0;

    /** Whether a change of this property of this node changes the library's tags. */
    virtual bool isTagProperty (const juce::ValueTree& tree, const juce::Identifier& property) = 0;

    /** Whether adding or removing this child changes the library's tags. */
    virtual bool isTaggedItem (const juce::ValueTree& parent, const juce::ValueTree& child) = 0;

    //==============================================================================
    /** Makes the library refer to the tree (not a copy), listens to it and sends a change message. */
    void setLibraryTree (const juce::ValueTree& newTree);

    /** The library tree; invalid until a tree is installed. */
    const juce::ValueTree& getState() const noexcept        { return state; }

    /** Rebuilds the tag list when a change has made it stale; call before getTagList(). */
    void updateTagsIfNeeded();

    /** Every distinct tag of the items, in natural order, as of the last updateTagsIfNeeded(). */
    const juce::StringArray& getTagList() const noexcept    { return tags; }

    /** Appends the tags the list lacks (case-sensitive), in their order, without re-sorting. */
    void mergeTags (const juce::StringArray& newTags);

    /** Removes one occurrence of the tag from every item that carries it. */
    void removeTag (const juce::String& tag);

    /** Writes the tree to getLibraryFile() in the binary state-tree form, atomically. An invalid
        tree writes nothing (and is no failure); a failed write keeps the old file, logs an error
        with the path and returns false. */
    bool saveLibrary();

    /** Renames every "__TEXT" property below and including the tree to "DATA", depth first. */
    static void moveTextPropertiesToData (juce::ValueTree& tree);

    /** Keeps a library file that could not be read beside itself under a new name, so that the
        next save does not write over what the user had, and logs why. Returns the copy. */
    static juce::File keepUnreadableLibraryFile (const juce::File& file, const juce::String& why);

protected:
    //==============================================================================
    /** Told after a change that set the tags stale: the node whose tag property changed, or the
        tagged item that was added or removed. */
    virtual void tagsChanged (const juce::ValueTree& /*itemOrNode*/) {}

    juce::ValueTree state;

private:
    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;

    void markTagsStale (const juce::ValueTree& changed);

    juce::StringArray tags;
    bool tagsNeedUpdate = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TaggedLibrary)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaggedLibrary)
};

//==============================================================================
/** Writes the item's tags in the one stored form (joinTagList: trimmed, blanks as "_", empties
    dropped, joined by "|"); an empty result removes the "tags" property. No undo. */
void setTags (juce::ValueTree item, const juce::StringArray& newTags);

/** The item's tags as stored: split at "|" (a quoted "|" does not split); none for no text. */
juce::StringArray getTags (const juce::ValueTree& item);

//==============================================================================
/**
    Hands a tree built by a background job to a library on the message thread, where the
    library's setLibraryTree runs while the job waits (triggerAndWaitForCallback). A library that
    has gone in the meantime gets nothing (a shared instance is not made anew for it).
*/
template <typename LibraryType>
class SetLibraryTree  : public fervaline_engine::MessageThreadCallback
{
public:
    /** The reference is taken on the message thread (where the job is made) and only read there. */
    SetLibraryTree (const juce::WeakReference<TaggedLibrary>& library, const juce::ValueTree& treeToInstall)
        : target (library), tree (treeToInstall) {}

    ~SetLibraryTree() override      { cancelAndWaitForAction(); }

    void performAction() override
    {
        if (auto* library = dynamic_cast<LibraryType*> (target.get()))
            library->setLibraryTree (tree);
    }

private:
    juce::WeakReference<TaggedLibrary> target;
    juce::ValueTree tree;
};
