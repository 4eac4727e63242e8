#pragma once

#include "TagComponent.h"

#include "ui/OkCancelDialogBox.h"

class LibraryManager;
class LoopLibrary;
class CustomPropertyComp;

//==============================================================================
/**
    "Tags": edits the tags of several library items at once. It starts with every tag some item
    has selected; a tag only some of the items have is partial (drawn half-transparent) and is
    left as it is on each item until the user clicks it. OK adds the selected tags to every item
    and removes the unselected ones from every item; a new tag can be typed in.

    Made and run modally by showTagDialogue; the items refer to library items (or are invalid,
    and are then skipped). Message thread only.
*/
class TagDialogueBox  : public OkCancelDialogBox
{
public:
    /** The libraries the dialogue works with; the shared ones unless a test gives its own. */
    struct Libraries
    {
        LoopLibrary* loops = nullptr;
        TaggedLibrary* presets = nullptr;
        TaggedLibrary* plugins = nullptr;
    };

    explicit TagDialogueBox (const juce::Array<juce::ValueTree>& items);
    TagDialogueBox (const juce::Array<juce::ValueTree>& items, Libraries);
    ~TagDialogueBox() override;

    static constexpr const char* tagsRow = "Existing tags in the library to add";
    static constexpr const char* newTagRow = "Type in a new tag to add and press enter";

    /** Every selected tag the user has not touched that some but not all items have. */
    juce::StringArray getPartialTags() const;

    TagManager& getTagManager() noexcept                            { return tagManager; }
    TagComponent<TagManager>& getTagComponent() noexcept            { return tagComponent; }

    //==============================================================================
    juce::var getProperty (const juce::String& propertyName) override;
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;

    /** Makes sure the loops are in the loop folders, then writes the tags to every item. */
    void okButtonPressed() override;
    void closeButtonPressed() override;

private:
    TagDialogueBox (const juce::Array<juce::ValueTree>& items, Libraries, std::unique_ptr<LibraryManager>);
    static Libraries getLibrariesOf (LibraryManager&);

    void applyTags();

    std::unique_ptr<LibraryManager> sharedLibraries;
    Libraries libraries;
    juce::Array<juce::ValueTree> items;
    TagManager tagManager;
    TagComponent<TagManager> tagComponent { tagManager };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagDialogueBox)
};

/** Opens the tag dialogue on the items and runs it modally. */
void showTagDialogue (const juce::Array<juce::ValueTree>& items);

/** Adds the files that lie in the loop folders and are not in the loop library yet, then opens
    the tag dialogue on the loop items of all the files (an invalid one for a file without). */
void editTagsForFiles (const juce::Array<juce::File>& files);

/** The loop items editTagsForFiles gives the dialogue, after adding the files in the loop
    folders that the library lacks. */
juce::Array<juce::ValueTree> getLoopItemsForFiles (LoopLibrary&, const juce::Array<juce::File>& files);
