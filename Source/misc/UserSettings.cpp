/*
 * Keeps the user settings as one XML document, a root with SETTING elements that hold a name and a
 * value element, and reads, changes, saves, exports and imports it. The setters end in
 * storeValueElement, which edits the document under the lock, marks it changed and refreshes the
 * cached values; getters search the document, while getFlagByte reads the cache. saveIfNeeded
 * writes to disk, at the latest from the destructor. A file found damaged at start-up is reported
 * to damagedFile, which saveIfNeeded consults before it writes.
 */
#include "UserSettings.h"
#include "ApplicationState.h"
#include <BinaryData.h>

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

namespace GlobalFunctions = fervaline_engine::GlobalFunctions;
namespace SettingKeys = fervaline_engine::SettingKeys;
using fervaline_engine::ApplicationServices;

namespace
{
    constexpr const char* rootTag = "USERSETTINGS";
    constexpr const char* settingTag = "SETTING";
    constexpr const char* stringTag = "STRING";
    constexpr const char* lastPathKind = "userSettings";

    bool isSettingElement (const juce::XmlElement& e)
    {
        return e.getTagName().equalsIgnoreCase (settingTag);
    }

    // Line breaks and indentation can turn up as text elements between the tags, so these are
    // passed over. Null for a setting that holds no value element.
    juce::XmlElement* getFirstValueElement (const juce::XmlElement& setting)
    {
        for (auto* child : setting.getChildIterator())
            if (! child->isTextElement())
                return child;

        return nullptr;
    }

    std::unique_ptr<juce::XmlElement> makeStringElement (const juce::String& text)
    {
        auto e = std::make_unique<juce::XmlElement> (stringTag);
        e->setAttribute ("value", text);
        return e;
    }
}

//==============================================================================
UserSettings::UserSettings()
{
    FERVALINE_CRASH_TRACER

    auto file = getFile();
    juce::String whyNot;
    bool cutShort = false;
    document = readDocument (file, whyNot, cutShort);

    // Another program's document is no user settings (the settings themselves are read leniently).
    if (document != nullptr && ! document->getTagName().equalsIgnoreCase (rootTag))
    {
        // With a reason set and the document dropped, a foreign root takes the same path below as
        // a file that could not be parsed.
        whyNot = "the root is " + document->getTagName();
        document.reset();
    }

    if (document == nullptr)
    {
        // No reason means that there is no file, as on a first run: the defaults are then used
        // without an error or a damage report.
        if (whyNot.isNotEmpty())
        {
            fervaline_engine::logError ("The user settings file could not be read (" + whyNot
                                        + "), so the built-in defaults are used: " + file.getFullPathName());
            damagedFile.fileWasDamaged (file, TRANS ("The user settings file"));
        }

        // Not marked as changed: the defaults are written only once something changes.
        document = createDefaultDocument();
    }
    else if (cutShort)
    {
        // What was read is used; the rest is only in the file.
        fervaline_engine::logError ("The user settings file ends before its last setting: " + file.getFullPathName());
        damagedFile.fileWasDamaged (file, TRANS ("The user settings file"));
    }

    // Comes last because it reads from document, which is non-null by now on every path above.
    readCachedValues();
}

UserSettings::~UserSettings()
{
    // Changes that an earlier save failed to write are still marked as changed and get one more
    // try here.
    saveIfNeeded();
    clearSingletonInstance();
}

juce::File UserSettings::getFile()
{
    return GlobalFunctions::getAppDataFolder().getChildFile (fileName);
}

// The caller can tell three results apart: null with whyNot empty means that the file does not
// exist, null with a reason means that it cannot be used, and a document means that it was parsed,
// with cutShort set when only part of it was read. Without a document, cutShort keeps the caller's
// value.
std::unique_ptr<juce::XmlElement> UserSettings::readDocument (const juce::File& file, juce::String& whyNot, bool& cutShort)
{
    if (! file.existsAsFile())
        return {};

    // Tested on the file's size alone, before any of it is loaded into memory.
    if (file.getSize() > maxFileBytes)
    {
        whyNot = "larger than " + juce::String (maxFileBytes / (1024 * 1024)) + " MB";
        return {};
    }

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
    {
        whyNot = "not readable";
        return {};
    }

    juce::String error;
    auto xml = fervaline_engine::OutsideXml::parseXml (bytes.getData(), bytes.getSize(), error);

    if (xml == nullptr)
        whyNot = error.isNotEmpty() ? error : juce::String ("not XML");
    else
        cutShort = fervaline_engine::UnreadableFiles::wasReadInPart (bytes.getData(), bytes.getSize(), xml->getTagName(),
                                                                     xml->getFirstChildElement() != nullptr);

    return xml;
}

std::unique_ptr<juce::XmlElement> UserSettings::createDefaultDocument()
{
    juce::String error;
    auto xml = fervaline_engine::OutsideXml::parseXml (BinaryData::defaultUserSettings_txt,
                                                       (size_t) BinaryData::defaultUserSettings_txtSize, error);

    if (xml == nullptr)
    {
        jassertfalse;   // the embedded text is ours
        // A release build goes on from here with an empty root, so document is still not null and
        // the getters return their defaults.
        return std::make_unique<juce::XmlElement> (rootTag);
    }

    // The grooves are made by the groove code itself rather than kept as a second copy here.
    auto* grooves = xml->createNewChildElement (settingTag);
    grooves->setAttribute ("name", SettingKeys::grooveTemplates.name);
    // The new element takes ownership of the groove XML, hence the release.
    grooves->addChildElement (fervaline_engine::GrooveTemplateManager::createBuiltInTemplatesXml().release());

    return xml;
}

//==============================================================================
juce::XmlElement* UserSettings::findValueElement (const juce::String& name) const
{
    // Names match ignoring case. A setting without a value element is passed over, so a later one
    // of the same name can still answer. The result points into document, so the lock must be held
    // for as long as it is used.
    for (auto* setting : document->getChildIterator())
        if (isSettingElement (*setting) && setting->getStringAttribute ("name").equalsIgnoreCase (name))
            if (auto* value = getFirstValueElement (*setting))
                return value;

    return nullptr;
}

// Takes ownership of the value and puts it in place of whatever the setting held, creating the
// setting if needed. An empty name stores nothing.
void UserSettings::storeValueElement (const juce::String& name, std::unique_ptr<juce::XmlElement> value)
{
    if (name.isEmpty())
        return;

    {
        const juce::ScopedLock sl (lock);
        juce::XmlElement* setting = nullptr;

        for (auto* e : document->getChildIterator())
        {
            // The first setting of this name is taken even when it has no value yet; once filled,
            // it is the one that findValueElement meets before any later duplicate.
            if (isSettingElement (*e) && e->getStringAttribute ("name").equalsIgnoreCase (name))
            {
                setting = e;
                break;
            }
        }

        if (setting == nullptr)
        {
            setting = document->createNewChildElement (settingTag);
            setting->setAttribute ("name", name);
        }

        // Clearing the old children first leaves exactly one value, so text can replace an XML
        // value and the other way round.
        setting->deleteAllChildElements();
        setting->addChildElement (value.release());
        // Set even when the new value equals the old one, so storing the same value again also
        // leads to a write at the next save.
        changed = true;
    }

    // Called once the block above has released the lock; the getters it uses take the lock
    // themselves for each value.
    readCachedValues();
}

//==============================================================================
juce::var UserSettings::getValueByName (const juce::String& name, const juce::var& defaultValue) const
{
    const juce::ScopedLock sl (lock);

    // The default stands in only when no value element is found. A value stored as XML without a
    // "value" attribute reads as an empty string instead.
    if (auto* value = findValueElement (name))
        return value->getStringAttribute ("value");

    return defaultValue;
}

void UserSettings::setValueByName (const juce::String& name, const juce::var& value)
{
    storeValueElement (name, makeStringElement (value.toString()));
}

std::unique_ptr<juce::XmlElement> UserSettings::getSettingXmlCopyByName (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);

    // Copied while the lock is held, so the caller can keep the result whatever happens to the
    // document afterwards.
    if (auto* value = findValueElement (name))
        return std::make_unique<juce::XmlElement> (*value);

    return {};
}

void UserSettings::setSettingXmlByName (const juce::String& name, const juce::XmlElement& value)
{
    // Stores a copy; the caller keeps its own element.
    storeValueElement (name, std::make_unique<juce::XmlElement> (value));
}

//==============================================================================
juce::String UserSettings::getValue (const UserSetting& key) const
{
    return getValue (key, key.defaultValue.toString());
}

juce::String UserSettings::getValue (const UserSetting& key, const juce::String& defaultValue) const
{
    return getValueByName (key.name, defaultValue).toString();
}

int UserSettings::getIntValue (const UserSetting& key) const        { return getValue (key).getIntValue(); }
// Text that does not start with a number reads as 0, so "true" gives false here while "2" gives
// true.
bool UserSettings::getBoolValue (const UserSetting& key) const      { return getValue (key).getIntValue() != 0; }
double UserSettings::getDoubleValue (const UserSetting& key) const  { return getValue (key).getDoubleValue(); }
float UserSettings::getFloatValue (const UserSetting& key) const    { return getValue (key).getFloatValue(); }

void UserSettings::setStringValue (const UserSetting& key, const juce::String& text)   { storeValueElement (key.name, makeStringElement (text)); }
// A bool held in a var becomes "1" or "0", the same text that setBoolValue writes.
void UserSettings::setValue (const UserSetting& key, const juce::var& value)           { setStringValue (key, value.toString()); }
void UserSettings::setIntValue (const UserSetting& key, int value)                     { setStringValue (key, juce::String (value)); }
void UserSettings::setBoolValue (const UserSetting& key, bool value)                   { setStringValue (key, value ? "1" : "0"); }
void UserSettings::setDoubleValue (const UserSetting& key, double value)               { setStringValue (key, juce::String (value)); }
void UserSettings::setFloatValue (const UserSetting& key, float value)                 { setStringValue (key, juce::String (value)); }

void UserSettings::setSettingXml (const UserSetting& key, const juce::XmlElement& value)
{
    setSettingXmlByName (key.name, value);
}

const juce::XmlElement* UserSettings::getSettingXml (const UserSetting& key) const
{
    // The lock covers only the search. The pointer leads into document and dangles once this
    // setting is stored again or other settings are imported, so use it at once or take
    // getSettingXmlCopyByName.
    const juce::ScopedLock sl (lock);
    return findValueElement (key.name);
}

//==============================================================================
const fervaline_engine::UserSetting& UserSettings::getViewFlagKey (int index)
{
    // The position is the flag's index in viewFlags and for callers of getFlagByte, so 2 is
    // clipNamesVisible and 3 is midiCCVisible; moving an entry changes what an index means. The
    // file stores the key's name, not the position. If numViewFlags grows without a new entry
    // here, the extra slot is null and is dereferenced below.
    static const UserSetting* const keys[numViewFlags] =
    {
        &SettingKeys::waveformsVisible,         &SettingKeys::hiResWaveforms,
        &SettingKeys::clipNamesVisible,         &SettingKeys::midiCCVisible,
        &SettingKeys::canScrollOverMidiClips,   &SettingKeys::canScrollOverClips,
        &SettingKeys::needShiftMouseWheelToScroll, &SettingKeys::timelineScrubbing,
        &SettingKeys::scrollTracksWhenDragging, &SettingKeys::autoHideNoteAutomation,
        &SettingKeys::waveformMarkersVisible,   &SettingKeys::firstRunVisible,
        &SettingKeys::autoshowPanels,           &SettingKeys::highlightLFODestinations
    };

    jassert (juce::isPositiveAndBelow (index, numViewFlags));
    // Where the assertion is compiled out, an index out of range gives the nearest key: -1 gives
    // waveformsVisible.
    return *keys[juce::jlimit (0, numViewFlags - 1, index)];
}

// Reads the cached value without taking the lock or searching the document. An index out of range
// reads as false.
bool UserSettings::getFlagByte (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numViewFlags) && viewFlags[(size_t) index].load();
}

void UserSettings::setFlagByte (int index, bool value)
{
    // The cached flag is not written here: it follows when storeValueElement calls
    // readCachedValues, which keeps it in step with the document.
    if (juce::isPositiveAndBelow (index, numViewFlags))
        setBoolValue (getViewFlagKey (index), value);
}

void UserSettings::toggleFlagByte (int index)
{
    // An index out of range reads as false, and setFlagByte then ignores it, so nothing is stored.
    setFlagByte (index, ! getFlagByte (index));
}

void UserSettings::setSnapCursor (bool b)                   { setBoolValue (SettingKeys::snapCursor, b); }
void UserSettings::setSnapToNeighbouringClips (bool b)      { setBoolValue (SettingKeys::snapToNeighbouringClips, b); }
void UserSettings::setSidePanelPosition (int position)      { setIntValue (SettingKeys::sidePanelPosition, position); }

// Reads every cached value again whichever setting changed, so a change made by name, by key or by
// an import reaches the cache the same way. Code that changes document elsewhere has to call this
// too.
void UserSettings::readCachedValues()
{
    snapCursor = getBoolValue (SettingKeys::snapCursor);
    snapToNeighbouringClips = getBoolValue (SettingKeys::snapToNeighbouringClips);
    sidePanelPosition = getIntValue (SettingKeys::sidePanelPosition);

    for (int i = 0; i < numViewFlags; ++i)
        viewFlags[(size_t) i] = getBoolValue (getViewFlagKey (i));
}

//==============================================================================
bool UserSettings::hasUnsavedChanges() const
{
    const juce::ScopedLock sl (lock);
    return changed;
}

juce::String UserSettings::createDocumentText() const
{
    // The lock keeps the text from catching a setting halfway through being replaced.
    const juce::ScopedLock sl (lock);
    return document->toString();
}

// Takes the text under the lock but writes it without the lock, so other threads need not wait for
// the disk to use the settings. True when there was nothing to write, when the write succeeded, or
// in a child process, which leaves the file alone.
bool UserSettings::saveIfNeeded()
{
    FERVALINE_CRASH_TRACER

    if (ApplicationState::isChildProcess())
        return true;

    juce::String text;

    {
        const juce::ScopedLock sl (lock);

        if (! changed)
            return true;

        // The user's damaged file is copied aside before the first write over it; without a
        // copy nothing is written, and the changes wait for the next save.
        if (! damagedFile.keepBeforeWriting())
            return false;

        text = document->toString();
        // Cleared before the write, not after it: a change stored while the file is being written
        // sets the mark again and goes into the next save.
        changed = false;
    }

    auto file = getFile();
    auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating zero, which does not belong in the file: for "abc" it is
    // 4 and 3 bytes are written.
    auto result = fervaline_engine::EditFileWriter::writeAtomically (file, utf8.getAddress(), utf8.sizeInBytes() - 1);

    if (result.wasOk())
        return true;

    // Kept as changed, so that the next save (at the latest the one at exit) tries again.
    {
        const juce::ScopedLock sl (lock);
        changed = true;
    }

    auto& services = ApplicationServices::get();
    services.showBubbleMessage (TRANS ("Error writing to user-settings file") + ": " + file.getFullPathName());
    fervaline_engine::logError ("Failed to write the user settings file: " + file.getFullPathName()
                                + " (" + result.getErrorMessage() + ")");
    return false;
}

//==============================================================================
juce::File UserSettings::chooseFile (const juce::String& title, bool forSaving)
{
    auto chosen = ApplicationServices::get().browseForFile (title, GlobalFunctions::getLastPath (lastPathKind),
                                                            juce::String ("*") + fileExtension, forSaving);

    // An empty File means that nothing was chosen; the remembered folder then stays as it was.
    if (chosen != juce::File())
        GlobalFunctions::setLastPath (chosen, lastPathKind);

    return chosen;
}

void UserSettings::exportToFile()
{
    if (auto chosen = chooseFile (TRANS ("Save User Settings"), true); chosen != juce::File())
        exportTo (chosen);
}

// Writes the settings as they are in memory, unsaved changes included. The changed mark is left
// alone, so the user's own file is still written at the next save.
bool UserSettings::exportTo (const juce::File& file)
{
    // Replaces any extension the given name has, so the file written can differ from the one
    // passed in.
    auto target = file.withFileExtension (fileExtension);
    const auto text = createDocumentText();     // owns the bytes that utf8 points into
    auto utf8 = text.toUTF8();

    if (fervaline_engine::EditFileWriter::writeAtomically (target, utf8.getAddress(), utf8.sizeInBytes() - 1).wasOk())
        return true;

    GlobalFunctions::showWarningMessage (TRANS ("Save User Settings"), TRANS ("Couldn't write to this file"));
    return false;
}

void UserSettings::importFromFile()
{
    if (auto chosen = chooseFile (TRANS ("Load User Settings"), false); chosen != juce::File())
        importFrom (chosen);
}

// Stricter than the start-up read, which looks only at the root: a single stray element, nameless
// setting or second value refuses the whole file, and whyNot gets the first reason met.
bool UserSettings::hasUserSettingsShape (const juce::XmlElement& xml, juce::String& whyNot)
{
    if (! xml.getTagName().equalsIgnoreCase (rootTag))
    {
        whyNot = "the root is " + xml.getTagName();
        return false;
    }

    for (auto* child : xml.getChildIterator())
    {
        if (child->isTextElement())
        {
            // Blank text, such as indentation between the tags, is allowed.
            if (child->getText().trim().isNotEmpty())
            {
                whyNot = "text between the settings";
                return false;
            }

            continue;
        }

        if (! isSettingElement (*child))
        {
            whyNot = "an element " + child->getTagName() + " among the settings";
            return false;
        }

        if (child->getStringAttribute ("name").isEmpty())
        {
            whyNot = "a setting without a name";
            return false;
        }

        int numValues = 0;

        for (auto* value : child->getChildIterator())
            if (! value->isTextElement())
                ++numValues;

        // A setting with no value at all passes; reading it later gives the default.
        if (numValues > 1)
        {
            whyNot = "the setting \"" + child->getStringAttribute ("name") + "\" holds more than one value";
            return false;
        }
    }

    return true;
}

// The file is read and checked in full before the document is touched, so a refused file leaves
// the present settings in place. The refresh steps after the check run in both cases.
bool UserSettings::importFrom (const juce::File& file)
{
    FERVALINE_CRASH_TRACER

    juce::String whyNot;
    bool cutShort = false;     // the imported file itself is never written over
    auto imported = readDocument (file, whyNot, cutShort);

    // readDocument gives no reason for a missing file, which is normal at start-up but a failure
    // here.
    if (whyNot.isEmpty() && imported == nullptr)
        whyNot = "no such file";

    const bool ok = imported != nullptr && hasUserSettingsShape (*imported, whyNot);
    bool hasMacros = false;

    if (ok)
    {
        const juce::ScopedLock sl (lock);
        // The whole document is replaced, not merged: a setting that the file lacks falls back to
        // its default rather than keeping its old value.
        document = std::move (imported);
        changed = true;

        // Looked up while the lock is held, since macros points into document. Either child
        // elements or a non-empty text value counts, so an empty macros setting brings up no
        // notice.
        if (auto* macros = findValueElement (SettingKeys::userMacros.name))
            hasMacros = macros->getNumChildElements() > 0 || macros->getStringAttribute ("value").isNotEmpty();
    }
    else
    {
        fervaline_engine::logError ("Couldn't load user settings from " + file.getFullPathName() + ": " + whyNot);
        GlobalFunctions::showWarningMessage (TRANS ("Load User Settings"), TRANS ("Couldn't load this file"));
    }

    readCachedValues();
    GlobalFunctions::rereadCachedSettings();

    if (hasMacros)
        ApplicationServices::get().showNotice ({ .kind = ApplicationServices::Notice::Kind::infoBox,
                                                 .title = TRANS ("Load User Settings"),
                                                 .text = TRANS ("These settings came with user macros. A macro is a script "
                                                                "that acts on your Edits: run one only when you trust "
                                                                "where the settings came from.") });

    if (auto* grooves = fervaline_engine::GrooveTemplateManager::getInstanceWithoutCreating())
        grooves->reload();

    // Called last and without the lock, so listeners that read settings see the new values and the
    // reloaded grooves.
    importListeners.call ([] (ImportListener& l) { l.userSettingsImported(); });
    return ok;
}

void UserSettings::addImportListener (ImportListener* l)      { importListeners.add (l); }
void UserSettings::removeImportListener (ImportListener* l)   { importListeners.remove (l); }
