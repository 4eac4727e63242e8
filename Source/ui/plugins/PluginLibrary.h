#pragma once

#include "projects/TaggedLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <unordered_map>

//==============================================================================
/**
    The library of the plug-in types the user can insert: one "PLUGIN" node per built-in type
    (in menu order) and per known plug-in (in the known list's order), with "name", "format",
    "category", "manufacturer", "idString" (the library key) and the user's "tags" and "disabled".
    The tree is rebuilt whenever the known list changes; the tags and disabled flags live in the
    user setting "PLUGINS" and are put back on every rebuild. The custom plug-in menu is a tree
    that its editor hands over (shared, not copied).

    It also keeps the pictures of hosted plug-ins' editors, one PNG per plug-in ("<key>.png", the
    key made a legal file name) in the "Plugin Images" folder; an entry's `icon` names its file.
    Nothing outside that folder is read, written or deleted, whatever a key or an `icon` holds.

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

    /** The entry of a library key (the first when a key is listed twice); invalid when there
        is none. A lookup in an index, not a walk of the tree. */
    juce::ValueTree findPluginState (const juce::String& key) const;

    /** False only for a type the user disabled; a key the library lacks counts as enabled. */
    bool isPluginEnabled (const juce::String& key) const;
    bool isPluginEnabled (const juce::PluginDescription&) const;

    /** The user's stored tags and disabled flags ("PLUGINS" with a "PLUGIN" per key), including
        those of plug-ins that are not installed now. */
    const juce::ValueTree& getStoredState() const noexcept     { return storedState; }

    /** Writes what the entries now hold into the stored state, and the setting when that changed.
        Runs on the library's own change message; callers that need it at once may call it. */
    void storeUserChanges();

    /** The stored state a "PLUGINS" setting value describes: its "PLUGIN" children (one level;
        nothing deeper is read) with "idString", "tags" and "disabled". A value that is text is
        parsed as XML first. Anything else gives an empty state and an error line. */
    static juce::ValueTree readStoredState (const juce::XmlElement* settingValue);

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
    /** The "Plugin Images" folder of the application-data folder, made when missing. */
    static juce::File getPluginImagesFolder();

    /** The thumbnail file a library key names by default: the key made a legal file name
        (no separators), with ".png", in the images folder; none for an empty key. */
    static juce::File getDefaultThumbnailFile (const juce::String& key);

    /** Writes the picture fitted into 512 x 512 (aspect kept, small ones enlarged) as the key's
        default file, through a temporary file moved over the old one. Touches no library, so a
        child process may call it. The path, or empty for a null picture or a failed write. */
    static juce::String writeThumbnailFile (const juce::String& key, const juce::Image&);

    /** writeThumbnailFile, then the entry's `icon` (no undo) when a library exists. */
    static juce::String saveThumbnail (const juce::PluginDescription&, const juce::Image&);

    /** Where the key's picture is (the file may not exist): the entry's `icon` when it names
        a file in the images folder, else the default file, recorded as `icon` when it exists.
        Off the message thread, or without a library, the default file. */
    static juce::File getThumbnail (const juce::String& key);
    static juce::File getThumbnail (const juce::PluginDescription&);

    juce::ValueTree findPluginState (const juce::PluginDescription&) const;

    static constexpr int thumbnailSize = 512;
    static const juce::Identifier iconProperty;

private:
    //==============================================================================
    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept    { return (size_t) s.hash(); }
    };

    using KeyIndex = std::unordered_map<juce::String, juce::ValueTree, StringHash>;

    juce::ValueTree storedState { "PLUGINS" };
    juce::ValueTree customPluginMenu;
    juce::KnownPluginList* knownList = nullptr;

    // The entries and the stored children by key, so that a rebuild over thousands of plug-ins
    // and the store after it look each key up once instead of walking both trees.
    // Nodes added or removed outside a rebuild are indexed again on the next lookup.
    mutable KeyIndex entriesByKey;
    mutable int numIndexedEntries = 0;
    KeyIndex storedByKey;

    static PluginLibrary* liveInstance;   // the shared one while it exists (message thread)

    void indexStoredState();
    void indexEntries() const;
    void writeSetting();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLibrary)
};
