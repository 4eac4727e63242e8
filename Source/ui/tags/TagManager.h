#pragma once

#include "projects/TaggedLibrary.h"

#include <functional>

class LibraryManager;

//==============================================================================
/**
    The tags a user picks from: the vocabulary of the active libraries plus the tags the user
    typed in, and a selection of them. It hears every library's change messages (so its
    vocabulary goes stale when any library's tags change) and removes a tag from all of them on
    request. The search panel filters by its selection; the tag and add-to-library dialogues
    give their items the selection.

    Each user owns one. Message thread only; its change messages are asynchronous.
*/
class TagManager  : public juce::ChangeBroadcaster,
                    private juce::ChangeListener
{
public:
    /** Over the shared loop, preset and plug-in libraries (in that order), which it keeps
        alive while it lives. */
    TagManager();

    /** Over these libraries, all of them active; they may go before the manager. */
    explicit TagManager (const juce::Array<TaggedLibrary*>& libraries);

    ~TagManager() override;

    //==============================================================================
    /** Partial tags: shown half-transparent and neither added nor removed by the dialogues
        until the user touches them. None when not set. */
    std::function<juce::StringArray()> extraTagsCallback;

    /** Rebuilds the vocabulary when a change made it stale: every tag of the active libraries
        and the user's, trimmed, blanks dropped, each once, sorted by code point. The selection
        loses what is no longer in it. */
    void updateIfNeeded();

    /** Whether a change has made the vocabulary stale since the last update. */
    bool needsUpdating() const noexcept                 { return needsUpdate; }

    const juce::StringArray& getAllTags();
    const juce::StringArray& getSelectedTags();

    /** The libraries whose tags make the vocabulary (every library stays heard). */
    void setActiveLibraries (const juce::Array<TaggedLibrary*>&);
    juce::Array<TaggedLibrary*> getActiveLibraries() const;

    /** Adds a typed tag (trimmed) to the vocabulary even though no library has it; returns it. */
    juce::String addUserTag (const juce::String& text);

    /** Marks them touched and selects those that are known. */
    void selectTags (const juce::StringArray& tags);

    /** Marks it touched; exclusive clears the selection first; selects it when it is known. */
    void selectTag (const juce::String& tag, bool exclusive);

    /** Marks it touched; deselects it when selected, else selects it when it is in the vocabulary. */
    void toggleTag (const juce::String& tag);

    bool isSelected (const juce::String& tag) const    { return selectedTags.contains (tag); }

    /** Deselects every tag (announced when any was selected). */
    void clearSelection();

    /** Removes the tag from every item of every library. */
    void removeTagEverywhere (const juce::String& tag);

    /** The vocabulary without the selection. */
    juce::StringArray getUnselectedTags();

    /** The selection without the partial tags. */
    juce::StringArray getSelectedTagsWithoutExtra();

    /** The partial tags (extraTagsCallback's answer). */
    juce::StringArray getExtraTags() const;

    const juce::StringArray& getTouchedTags() const noexcept   { return touchedTags; }
    void clearTouchedTags()                                     { touchedTags.clear(); }

    /** What the tag cloud asks before removing a tag everywhere. */
    static juce::String getRemovalMessage();

private:
    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void listenTo (const juce::Array<TaggedLibrary*>&);

    std::unique_ptr<LibraryManager> sharedLibraries;
    juce::Array<juce::WeakReference<TaggedLibrary>> libraries, activeLibraries;
    juce::StringArray allTags, selectedTags, userTags, touchedTags;
    bool needsUpdate = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagManager)
};
