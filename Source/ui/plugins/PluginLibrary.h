#pragma once

#include "projects/TaggedLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    The library of the plug-in types the user can insert: one "PLUGIN" node per built-in type
    (in menu order) and per known plug-in (in the known list's order), with "name", "format",
    "category", "manufacturer", "idString" (the library key) and the user's "tags" and "disabled".
    The tree is rebuilt whenever the known list changes; the tags and disabled flags live in the
    user setting "PLUGINS" and are put back on every rebuild. The custom plug-in menu is a tree
    that its editor hands over (shared, not copied).

    It also keeps the pictures of hosted plug-ins' editors, one PNG per plug-in ("<key>.png", the
    key being the description's identifier text) in the "Plugin Images" folder.

    Shared through juce::SharedResourcePointer<PluginLibrary>. Message thread only.
*/
class PluginLibrary  : public TaggedLibrary,
                       private juce::ChangeListener
{
public:
    PluginLibrary();
    ~PluginLibrary() override;

    /** Builds the tree anew from the built-in types and the known list, with the stored tags
        and disabled flags. */
    void rebuildPluginTree();

    /** The "PLUGIN" nodes, in library order. */
    juce::Array<juce::ValueTree> getAllEntries() const;

    /** The library keys of the entries the user disabled. */
    juce::StringArray getDisabledPlugins() const;

    /** The entry of a library key; invalid when there is none. */
    juce::ValueTree findPluginState (const juce::String& key) const;

    /** The custom plug-in menu: nested children with "name" (folders) or "idString" (plug-ins);
        invalid until its editor sets it. */
    void setCustomPluginMenu (const juce::ValueTree& tree)     { customPluginMenu = tree; }
    const juce::ValueTree& getCustomPluginMenu() const noexcept { return customPluginMenu; }

    /** The known plug-ins arranged as the custom menu says: a child whose "idString" is a known
        plug-in's identifier (exactly) adds it, a child with children is a folder. Built-ins never
        appear here. Empty without a custom menu. */
    std::unique_ptr<juce::KnownPluginList::PluginTree> createCustomPluginTree() const;

    /** The key of a description: its fileOrIdentifier for a built-in (internal format, uid 0),
        else its identifier text. */
    static juce::String getPluginLibraryKey (const juce::PluginDescription&);

    //==============================================================================
    juce::File getLibraryFile() override                    { return {}; }
    bool isTagProperty (const juce::ValueTree&, const juce::Identifier&) override;
    bool isTaggedItem (const juce::ValueTree& parent, const juce::ValueTree& child) override;

    //==============================================================================
    static juce::File getPluginImagesFolder();
    static juce::String getLibraryKey (const juce::PluginDescription&);

    /** Stores the picture fitted into 512 x 512 (aspect kept), replacing the one before; the
        file's path, or empty for a null picture or a file that could not be written. */
    static juce::String saveThumbnail (const juce::PluginDescription&, const juce::Image&);

    /** Where the plug-in's picture is (the file may not exist). */
    static juce::File getThumbnail (const juce::PluginDescription&);

    static constexpr int thumbnailSize = 512;

private:
    //==============================================================================
    juce::ValueTree storedState { "PLUGINS" };
    juce::ValueTree customPluginMenu;
    juce::KnownPluginList* knownList = nullptr;

    void storeUserChanges();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLibrary)
};
