#pragma once

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>
#include <fervaline_engine/utilities/fervaline_UnreadableFiles.h>

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

//==============================================================================
/**
    The user's preferences as one XML document, "CurrentUserSettings.fvlnsettings" in the
    application-data folder: a USERSETTINGS root holding SETTING elements (a name, compared
    ignoring case, and one value element: STRING with a value attribute, or any structured
    element). A SETTING without a value element counts as absent; lookups take the first match.

    The file is read at first use. A missing, unreadable, over-large or wrongly shaped file gives
    the built-in default document (the compressor, equaliser and reverb presets, and the built-in
    grooves), and nothing is written until a setting changes. A damaged file (and one cut short,
    whose first part the toolkit's leniency reads) is then first copied
    aside as "CurrentUserSettings (unreadable).fvlnsettings" (UnreadableFiles); when that copy
    cannot be made (a full disk, a read-only folder), nothing is written over it.
    saveIfNeeded writes through a temporary file and a rename; a failed write keeps the change
    mark, so the next save tries again.

    Typed reads and writes take the keys of the settings table; the by-name forms serve the
    engine's user-settings store (ApplicationServices). A few values are cached for the views
    that read them on every paint: the fourteen view flags, snapping and the side panel.

    A process-wide singleton deleted at shut-down (saving first). Any thread: one lock guards the
    document, and the caches are atomics. Choosers and boxes: message thread.
*/
class UserSettings  : public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (UserSettings, fervaline_engine::SingletonPolicy::recreatable)

    ~UserSettings() override;

    using UserSetting = fervaline_engine::UserSetting;

    /** The file's name in the application-data folder, and the extension of exported files. */
    static constexpr const char* fileName = "CurrentUserSettings.fvlnsettings";
    static constexpr const char* fileExtension = ".fvlnsettings";

    /** Larger files are not read (a settings document is a few hundred KB at most). */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 50 * 1024 * 1024;

    static juce::File getFile();

    //==============================================================================
    /** The value attribute of the setting's value element (empty when it has none), or the
        default (the key's, or the one given) when the setting is absent. */
    juce::String getValue (const UserSetting& key) const;
    juce::String getValue (const UserSetting& key, const juce::String& defaultValue) const;

    /** The value parsed as a decimal integer / as an integer that is true when not 0 / as a
        floating-point number; the key's default when absent. */
    int getIntValue (const UserSetting& key) const;
    bool getBoolValue (const UserSetting& key) const;
    double getDoubleValue (const UserSetting& key) const;
    float getFloatValue (const UserSetting& key) const;

    /** Store a STRING element whose value is the text (numbers as decimal text, bools as
        "1"/"0"). */
    void setStringValue (const UserSetting& key, const juce::String& text);
    void setValue (const UserSetting& key, const juce::var& value);
    void setIntValue (const UserSetting& key, int value);
    void setBoolValue (const UserSetting& key, bool value);
    void setDoubleValue (const UserSetting& key, double value);
    void setFloatValue (const UserSetting& key, float value);

    /** Stores a copy of the element as the setting's value: an existing SETTING of that name
        keeps its place and loses its old value, a new one goes to the end. */
    void setSettingXml (const UserSetting& key, const juce::XmlElement& value);

    /** The setting's value element, owned by the document: valid until the next change.
        Message thread. */
    const juce::XmlElement* getSettingXml (const UserSetting& key) const;

    //==============================================================================
    /** By name: the engine's user-settings store. Text when present, else the default as given. */
    juce::var getValueByName (const juce::String& name, const juce::var& defaultValue) const;
    void setValueByName (const juce::String& name, const juce::var& value);
    std::unique_ptr<juce::XmlElement> getSettingXmlCopyByName (const juce::String& name) const;
    void setSettingXmlByName (const juce::String& name, const juce::XmlElement& value);

    //==============================================================================
    /** The view flags, by their numbers 0 to 13 (waveformsVisible ... highlightLFODestinations). */
    static constexpr int numViewFlags = 14;

    /** The key of a view flag (with its default). */
    static const UserSetting& getViewFlagKey (int index);

    /** The cached flag; false for an index outside 0 .. 13. */
    bool getFlagByte (int index) const noexcept;

    /** Stores the flag under its name (which refreshes the cache); toggle stores the inverse. */
    void setFlagByte (int index, bool value);
    void toggleFlagByte (int index);

    bool getSnapCursor() const noexcept                 { return snapCursor.load(); }
    bool getSnapToNeighbouringClips() const noexcept    { return snapToNeighbouringClips.load(); }
    int getSidePanelPosition() const noexcept           { return sidePanelPosition.load(); }

    void setSnapCursor (bool);
    void setSnapToNeighbouringClips (bool);
    void setSidePanelPosition (int);

    //==============================================================================
    /** True while the document holds changes that are not in the file. */
    bool hasUnsavedChanges() const;

    /** Writes the document when it holds changes (not in a child process). On failure a bubble
        says "Error writing to user-settings file: <path>", a line is logged and the changes stay
        marked. False only when a write failed. */
    bool saveIfNeeded();

    /** The document as UTF-8 XML text. */
    juce::String createDocumentText() const;

    //==============================================================================
    /** "Save User Settings": asks for a file and writes the document there. */
    void exportToFile();

    /** "Load User Settings": asks for a file and imports it. */
    void importFromFile();

    /** Writes the document to the file, its extension forced to ".fvlnsettings" (temporary file
        and rename); a warning box "Couldn't write to this file" on failure. */
    bool exportTo (const juce::File&);

    /** Reads a user-settings document and, when its shape is right (a USERSETTINGS root of
        SETTING elements, each named and holding at most one value element), puts it in place of
        the current one, marked as changed so that it is saved. A file that is not such a
        document gives the warning "Couldn't load this file" and changes nothing; one that holds
        user macros says so. Either way the groove templates and the importListeners reload. */
    bool importFrom (const juce::File&);

    /** Told after every import, good or bad (the command manager reloads its key mappings). */
    struct ImportListener
    {
        virtual ~ImportListener() = default;
        virtual void userSettingsImported() = 0;
    };

    void addImportListener (ImportListener*);
    void removeImportListener (ImportListener*);

    //==============================================================================
    /** The built-in default document: the presets of the embedded text and the built-in grooves. */
    static std::unique_ptr<juce::XmlElement> createDefaultDocument();

    /** Whether a parsed document has the shape of user settings; the reason when it has not. */
    static bool hasUserSettingsShape (const juce::XmlElement&, juce::String& whyNot);

private:
    //==============================================================================
    UserSettings();

    mutable juce::CriticalSection lock;
    std::unique_ptr<juce::XmlElement> document;     // never null; guarded by lock
    bool changed = false;                           // guarded by lock
    fervaline_engine::UnreadableFiles::PendingCopy damagedFile;     // guarded by lock

    std::array<std::atomic<bool>, numViewFlags> viewFlags;
    std::atomic<bool> snapCursor { false }, snapToNeighbouringClips { false };
    std::atomic<int> sidePanelPosition { 0 };

    juce::ListenerList<ImportListener> importListeners;

    juce::XmlElement* findValueElement (const juce::String& name) const;
    void storeValueElement (const juce::String& name, std::unique_ptr<juce::XmlElement> value);
    void readCachedValues();

    static std::unique_ptr<juce::XmlElement> readDocument (const juce::File&, juce::String& whyNot, bool& cutShort);

    /** Asks for a settings file in the folder used last time (remembered when one is chosen). */
    static juce::File chooseFile (const juce::String& title, bool forSaving);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserSettings)
};
