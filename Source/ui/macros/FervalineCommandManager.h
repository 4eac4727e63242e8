#pragma once

#include "../../misc/UserSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

//==============================================================================
/**
    The application's one command manager, owned by the application object
    (FervalineApp::getCommandManager). Every key press and every menu line with a shortcut goes
    through it: its key mappings turn keys into commands, and menus and help texts show a
    command's keys.

    Construction reads the default keys from the embedded "defaultkeys_pc" text, registers the
    built-in commands (BuiltInCommandTable) with them and applies the user's stored key changes
    ("keyMappingsDiff"). The built-in commands' target is the manager's own and comes first, so a
    command runs wherever the keyboard focus is. User macros register their commands later
    through macroAdded (category "Macros", no default keys). After a user-settings file is imported the stored
    key changes are applied again.

    One at a time: getInstance finds the live one (tests make their own). Message thread.
*/
class FervalineCommandManager  : public juce::ApplicationCommandManager,
                                 private UserSettings::ImportListener
{
public:
    FervalineCommandManager();
    ~FervalineCommandManager() override;

    /** The live command manager, or null. */
    static FervalineCommandManager* getInstance() noexcept;

    //==============================================================================
    /** One MAPPING of the default key text. */
    struct DefaultKeyMapping
    {
        juce::String description;       // the command's text, empty for an ID the table lacks
        juce::CommandID commandID = 0;
        juce::KeyPress key;             // text character always 0
    };

    /** The default key table, in the order of the default key text. */
    const juce::OwnedArray<DefaultKeyMapping>& getDefaultKeyMappings() const noexcept   { return defaultKeys; }

    /** Reads a key-mapping text (root KEYMAPPINGS, MAPPING children) into records; a text that
        does not parse or has another root gives none. */
    static void parseDefaultKeyMappings (const juce::String& text, juce::OwnedArray<DefaultKeyMapping>& result);

    //==============================================================================
    /** Registers every built-in command with its name, group, flags and default keys, resets
        the keys to the defaults and applies the stored key changes (the constructor's step). */
    void registerMacroCommands();

    /** Makes the built-in commands' target the first target (the constructor does so already). */
    void registerBuiltInCommands();

    /** Fills the info of a known command (name, group, flags, default keys); leaves it as it is
        for an ID the manager does not know. */
    void getMacroCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) const;

    //==============================================================================
    /** The macro manager's library changed: a macro's command comes, is renamed or goes (its
        keys with it). */
    void macroAdded (juce::CommandID, const juce::String& name);
    void macroRenamed (juce::CommandID, const juce::String& newName);
    void macroRemoved (juce::CommandID);

    //==============================================================================
    /** Resets the keys to the defaults, then applies the element or, for null, the stored key
        changes. A difference set (basedOnDefaults="1" or absent) adds its MAPPINGs to and
        removes its UNMAPPINGs from the defaults; basedOnDefaults="0" replaces them. */
    void restoreKeyMappings (const juce::XmlElement*);

    /** Stores the differences from the default keys as "keyMappingsDiff" and rewrites the
        shortcut list. */
    void saveKeyMappings();

    /** The differences from the default keys: KEYMAPPINGS with basedOnDefaults="1", a MAPPING for
        each added key and an UNMAPPING for each removed default, keys as describeKey gives them. */
    std::unique_ptr<juce::XmlElement> createKeyMappingsDiff();

    /** A key's text as the toolkit gives it; the four media keys, which the toolkit leaves
        nameless on this platform, by the names it reads them from ("play", "stop", ...). */
    static juce::String describeKey (const juce::KeyPress&);

    /** Writes "shortcutkeys.html" into the temporary folder and returns that file, also when it
        could not be written (a warning box says so). */
    juce::File exportShortcutList();

    /** The text of the shortcut list (names and keys escaped for HTML). */
    juce::String createShortcutListText() const;

    //==============================================================================
    /** The descriptions of every key assigned to the command, joined by ", "; empty for command
        0 or a command without keys. */
    juce::String getKeyPressDescriptions (juce::CommandID) const;

    /** What menus show beside a command: "[ctrl + S]", "[Shortcut: 'R']" for one character, or
        empty when it has no keys. */
    juce::String getShortcutText (juce::CommandID) const;

    //==============================================================================
    /** Runs a command by ID with an invocation record that holds only the ID, at once or on a later
        message-loop turn. An ID it lacks does nothing but log one error line; returns whether the
        command was invoked. */
    bool invokeCommand (juce::CommandID, bool asynchronously = false);

    /** The first registered command whose name is exactly that text, else the built-in command
        of that accelerator name ("stopSafeRecord"); 0 when none is. */
    juce::CommandID findCommandIDByName (const juce::String& name) const;

private:
    //==============================================================================
    class BuiltInCommandTarget;
    std::unique_ptr<BuiltInCommandTarget> builtInTarget;
    juce::OwnedArray<DefaultKeyMapping> defaultKeys;

    static FervalineCommandManager* instance;

    void applyStoredKeyChanges();
    void userSettingsImported() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineCommandManager)
};
