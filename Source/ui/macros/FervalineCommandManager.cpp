/*
 * Keeps the keyboard commands, built-in ones and user macros, together with the keys that start
 * them. Construction parses the embedded default keys, registers the commands with them and then
 * lays the user's stored changes on top; that order matters, because keys for an unregistered
 * command are dropped. An invoked command reaches the nested target, which passes it to the macro
 * manager to run. Only the differences from the defaults are stored, and each save also writes the
 * shortcuts out as an HTML list.
 */
#include "FervalineCommandManager.h"
#include "BuiltInCommandTable.h"
#include "MacrosManager.h"

#include <BinaryData.h>

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

namespace
{
    const char* const shortcutListFileName = "shortcutkeys.html";

    // The two "cut point" jumps: the list never shows them.
    bool isLeftOutOfShortcutList (juce::CommandID id)
    {
        return id == BuiltInCommandTable::IDs::pageBack || id == BuiltInCommandTable::IDs::pageForward;
    }

    // Macro names come from the user and the list opens in a browser.
    juce::String escapeForHtml (const juce::String& text)
    {
        // The ampersand goes first: replaced later, it would turn the "&lt;" made from "<" into
        // "&amp;lt;".
        return text.replace ("&", "&amp;")
                   .replace ("<", "&lt;")
                   .replace (">", "&gt;")
                   .replace ("\"", "&quot;");
    }
}

//==============================================================================
/** Offers the built-in commands, describes them as the manager does and runs their scripts
    through the macro manager. */
class FervalineCommandManager::BuiltInCommandTarget  : public juce::ApplicationCommandTarget
{
public:
    explicit BuiltInCommandTarget (FervalineCommandManager& m)  : manager (m) {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override     { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& ids) override
    {
        ids.addArray (macros->getAllCommandIDs());
    }

    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override
    {
        manager.getMacroCommandInfo (commandID, result);
    }

    bool perform (const InvocationInfo& info) override
    {
        // Key releases arrive only for the commands that run on both (their scripts read
        // Fervaline.isKeyDown).
        return macros->perform (info);
    }

    juce::SharedResourcePointer<MacrosManager> macros;

private:
    FervalineCommandManager& manager;
};

//==============================================================================
FervalineCommandManager* FervalineCommandManager::instance = nullptr;

FervalineCommandManager::FervalineCommandManager()
{
    // One manager at a time: getInstance answers this pointer, which is null before construction
    // and after destruction.
    jassert (instance == nullptr);
    instance = this;

    parseDefaultKeyMappings (juce::String::fromUTF8 (BinaryData::defaultkeys_pc, BinaryData::defaultkeys_pcSize),
                             defaultKeys);

    // The target must exist before registration, which reads the macros through it, and the
    // default keys must be parsed by then, since they are copied into the infos of the built-in
    // commands.
    builtInTarget = std::make_unique<BuiltInCommandTarget> (*this);
    registerMacroCommands();
    setFirstCommandTarget (builtInTarget.get());

    UserSettings::getInstance()->addImportListener (this);
}

FervalineCommandManager::~FervalineCommandManager()
{
    // Asks without creating, so that shutting down doesn't bring the settings back to life just to
    // leave their listener list.
    if (auto* settings = UserSettings::getInstanceWithoutCreating())
        settings->removeImportListener (this);

    // The base class holds a plain pointer to the target, and the base outlives this class's
    // members, so the pointer is cleared first.
    setFirstCommandTarget (nullptr);

    if (instance == this)
        instance = nullptr;
}

FervalineCommandManager* FervalineCommandManager::getInstance() noexcept
{
    return instance;
}

//==============================================================================
void FervalineCommandManager::parseDefaultKeyMappings (const juce::String& text, juce::OwnedArray<DefaultKeyMapping>& result)
{
    auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("KEYMAPPINGS"))
    {
        fervaline_engine::logError ("The default key mappings could not be read: the commands have no default keys");
        return;
    }

    for (auto* mapping : xml->getChildWithTagNameIterator ("MAPPING"))
    {
        auto* record = result.add (new DefaultKeyMapping());
        // The ID is hex text: "d487bbe3" reads as 0xd487bbe3, the ID of saveEdit, which is
        // negative as a 32-bit int.
        record->commandID = (juce::CommandID) mapping->getStringAttribute ("commandId").getHexValue32();
        record->description = BuiltInCommandTable::getCommandDescriptionText (record->commandID);
        record->key = juce::KeyPress::createFromDescription (mapping->getStringAttribute ("key"));
    }
}

void FervalineCommandManager::registerMacroCommands()
{
    auto ids = BuiltInCommandTable::getAllCommandIDs();

    for (auto id : builtInTarget->macros->getAllCommandIDs())
        ids.addIfNotAlreadyThere (id);

    for (auto id : ids)
    {
        juce::ApplicationCommandInfo info (id);
        getMacroCommandInfo (id, info);

        // getMacroCommandInfo leaves the name empty for an ID that neither the table nor the
        // macros know; such IDs are not registered.
        if (info.shortName.isNotEmpty())
            registerCommand (info);
    }

    // Needs the commands registered, as the default keys are taken from their infos. The stored
    // changes then go on top.
    getKeyMappings()->resetToDefaultMappings();
    applyStoredKeyChanges();
}

void FervalineCommandManager::registerBuiltInCommands()
{
    setFirstCommandTarget (builtInTarget.get());
}

// Fills info from the built-in table, and from the macros only for IDs that the table lacks; an
// unknown ID leaves it untouched. Default keys are appended, so pass a fresh info, or they would
// be listed twice.
void FervalineCommandManager::getMacroCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info) const
{
    auto* command = BuiltInCommandTable::findCommand (commandID);

    if (command == nullptr)
    {
        auto& macros = *builtInTarget->macros;

        if (macros.isKnownCommand (commandID) && ! macros.isBuiltIn (commandID))
        {
            info.shortName = macros.getNameForCommandID (commandID);
            info.description = {};
            info.categoryName = macros.getCategoryForCommandID (commandID);
            // Macros ask for no key-release callbacks and bring no default keys.
            info.flags = 0;
        }

        return;
    }

    info.shortName = command->text;
    info.description = {};
    info.categoryName = command->category;
    info.flags = command->wantsKeyUpDownCallbacks ? juce::ApplicationCommandInfo::wantsKeyUpDownCallbacks : 0;

    for (auto* mapping : defaultKeys)
        if (mapping->commandID == commandID)
            info.defaultKeypresses.add (mapping->key);
}

//==============================================================================
void FervalineCommandManager::macroAdded (juce::CommandID commandID, const juce::String& name)
{
    juce::ApplicationCommandInfo info (commandID);
    getMacroCommandInfo (commandID, info);
    info.shortName = name;

    if (getCommandForID (commandID) == nullptr)
        registerCommand (info);

    getKeyMappings()->sendChangeMessage();
}

void FervalineCommandManager::macroRenamed (juce::CommandID commandID, const juce::String& newName)
{
    // The toolkit asserts when a command is registered again under another name, so the
    // registered record is renamed in place.
    if (auto* info = const_cast<juce::ApplicationCommandInfo*> (getCommandForID (commandID)))
    {
        info->shortName = newName;
        // Two notices: the first is for those that watch the commands, such as menus and buttons,
        // the second for those that watch the key mappings.
        commandStatusChanged();
        getKeyMappings()->sendChangeMessage();
    }
}

void FervalineCommandManager::macroRemoved (juce::CommandID commandID)
{
    removeCommand (commandID);      // also clears the command's keys
    getKeyMappings()->sendChangeMessage();
}

//==============================================================================
void FervalineCommandManager::restoreKeyMappings (const juce::XmlElement* xml)
{
    // The defaults go in first, so that they are left standing when nothing is stored or the XML
    // turns out to have the wrong root.
    getKeyMappings()->resetToDefaultMappings();

    // Null means the stored changes. applyStoredKeyChanges calls back into this method with an
    // element, so the recursion ends after one round.
    if (xml == nullptr)
    {
        applyStoredKeyChanges();
        return;
    }

    // Only keys that are keys, for commands that are registered: the toolkit would stop at an
    // assertion for the others, and they can come from an edited or older settings file.
    juce::XmlElement usable (xml->getTagName());

    // The attributes must come along: basedOnDefaults decides whether the toolkit starts from the
    // defaults or from no keys at all.
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        usable.setAttribute (xml->getAttributeName (i), xml->getAttributeValue (i));

    for (auto* mapping : xml->getChildIterator())
    {
        auto id = (juce::CommandID) mapping->getStringAttribute ("commandId").getHexValue32();
        auto key = juce::KeyPress::createFromDescription (mapping->getStringAttribute ("key"));

        if (getCommandForID (id) != nullptr && key.isValid())
            usable.addChildElement (new juce::XmlElement (*mapping));
        else
            fervaline_engine::logError ("Ignoring the key mapping \"" + mapping->getStringAttribute ("key")
                                          + "\" of the command \"" + mapping->getStringAttribute ("commandId")
                                          + "\": no such key or command");
    }

    if (! getKeyMappings()->restoreFromXml (usable))
        fervaline_engine::logError ("Key mappings without a KEYMAPPINGS root were ignored");
}

void FervalineCommandManager::applyStoredKeyChanges()
{
    // With nothing stored the keys stay as they are; registerMacroCommands and restoreKeyMappings
    // have reset them to the defaults just before.
    if (auto* stored = UserSettings::getInstance()->getSettingXml (fervaline_engine::SettingKeys::keyMappingsDiff))
    {
        // The document's element is only borrowed: restoring may save settings.
        auto copy = std::make_unique<juce::XmlElement> (*stored);
        restoreKeyMappings (copy.get());
    }
}

std::unique_ptr<juce::XmlElement> FervalineCommandManager::createKeyMappingsDiff()
{
    // The toolkit's own form (createXml) writes the media keys with empty texts, which read back
    // as no key: the same differences, with keys that survive the trip.
    juce::KeyPressMappingSet defaults (*this);
    // A second set over the same commands, holding only their defaults, serves as the yardstick;
    // the keys in use are not touched.
    defaults.resetToDefaultMappings();

    auto xml = std::make_unique<juce::XmlElement> ("KEYMAPPINGS");
    xml->setAttribute ("basedOnDefaults", true);

    auto addDifferences = [this, &xml] (const char* tag, const juce::KeyPressMappingSet& from,
                                        const juce::KeyPressMappingSet& notIn)
    {
        for (int i = 0; i < getNumCommands(); ++i)
        {
            auto id = getCommandForIndex (i)->commandID;

            for (auto& key : from.getKeyPressesAssignedToCommand (id))
            {
                if (notIn.containsMapping (id, key))
                    continue;

                auto* mapping = xml->createNewChildElement (tag);
                mapping->setAttribute ("commandId", juce::String::toHexString ((int) id));
                mapping->setAttribute ("description", getDescriptionOfCommand (id));
                mapping->setAttribute ("key", describeKey (key));
            }
        }
    };

    // The two calls compare in opposite directions. If F5 was a command's default and the user put
    // F6 in its place, the first writes a MAPPING for F6 and the second an UNMAPPING for F5, so
    // restoring adds the one and takes away the other.
    addDifferences ("MAPPING", *getKeyMappings(), defaults);
    addDifferences ("UNMAPPING", defaults, *getKeyMappings());
    return xml;
}

juce::String FervalineCommandManager::describeKey (const juce::KeyPress& key)
{
    auto text = key.getTextDescription();

    if (text.isNotEmpty())
        return text;

    struct MediaKey { int code; const char* name; };
    const MediaKey mediaKeys[] = { { juce::KeyPress::playKey, "play" }, { juce::KeyPress::stopKey, "stop" },
                                   { juce::KeyPress::fastForwardKey, "fast forward" }, { juce::KeyPress::rewindKey, "rewind" } };

    for (auto& m : mediaKeys)
    {
        if (key.getKeyCode() != m.code)
            continue;

        // Modifiers are written as in the toolkit's own texts, giving "ctrl + play" for instance,
        // so that createFromDescription can read the key back.
        auto mods = key.getModifiers();

        if (mods.isCtrlDown())   text << "ctrl + ";
        if (mods.isShiftDown())  text << "shift + ";
        if (mods.isAltDown())    text << "alt + ";

        return text + m.name;
    }

    return text;
}

void FervalineCommandManager::saveKeyMappings()
{
    auto xml = createKeyMappingsDiff();
    UserSettings::getInstance()->setSettingXml (fervaline_engine::SettingKeys::keyMappingsDiff, *xml);
    // Comes after storing, so a list that can't be written leaves the saved keys alone.
    exportShortcutList();
}

void FervalineCommandManager::userSettingsImported()
{
    // Null makes it read the changes from the settings just imported, in place of the keys in use.
    restoreKeyMappings (nullptr);
}

//==============================================================================
juce::String FervalineCommandManager::getKeyPressDescriptions (juce::CommandID commandID) const
{
    if (commandID == 0)
        return {};

    juce::StringArray descriptions;

    for (auto& key : getKeyMappings()->getKeyPressesAssignedToCommand (commandID))
        descriptions.add (describeKey (key));

    return descriptions.joinIntoString (", ");
}

juce::String FervalineCommandManager::getShortcutText (juce::CommandID commandID) const
{
    auto keys = getKeyPressDescriptions (commandID);

    if (keys.isEmpty())
        return {};

    // A single character such as R gives "[Shortcut: 'R']" (before translation); longer text such
    // as "A, B" goes into the brackets as it is, "[A, B]".
    if (keys.length() == 1)
        keys = TRANS ("Shortcut") + ": '" + keys + "'";

    return "[" + keys + "]";
}

juce::String FervalineCommandManager::createShortcutListText() const
{
    const auto title = TRANS ("Fervaline Shortcut Keys");

    juce::String text;
    text << "<html><head><title>" << escapeForHtml (title) << "</title></head><body>\n"
         << "<h2>" << escapeForHtml (title) << "</h2>\n";

    for (auto& category : getCommandCategories())
    {
        auto ids = getCommandsInCategory (category);

        if (ids.isEmpty())
            continue;

        text << "<h4>" << escapeForHtml (category) << "</h4>\n"
             << "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" width=\"100%\">\n";

        for (auto id : ids)
        {
            if (isLeftOutOfShortcutList (id))
                continue;

            // Escaped before the "&nbsp;" for an empty cell is chosen below, which would otherwise
            // show up as text.
            auto keys = escapeForHtml (getKeyPressDescriptions (id));

            text << "  <tr>\n"
                 << "    <td width=\"50%\">" << escapeForHtml (TRANS (getNameOfCommand (id))) << "</td>\n"
                 << "    <td width=\"50%\">" << (keys.isEmpty() ? juce::String ("&nbsp;") : keys) << "</td>\n"
                 << "  </tr>\n";
        }

        text << "</table>\n";
    }

    text << "\n<p>&nbsp;</p></body></html>";
    return text;
}

juce::File FervalineCommandManager::exportShortcutList()
{
    juce::File file;

    if (auto* holder = fervaline_engine::getTempFolderHolder())
        file = holder->getTempFile (shortcutListFileName);

    bool written = false;

    // The stream appends to an existing file, so the old list has to go first; deleteFile also
    // succeeds when there is none. Without a temp folder holder the file stays empty and the
    // failure branch below runs.
    if (file != juce::File() && file.deleteFile())
    {
        juce::FileOutputStream out (file, 16384);

        if (out.openedOk())
        {
            written = out.writeText (createShortcutListText(), false, false, "\r\n");
            // The flush sends the last buffered bytes out before the status is read, so that an
            // error in writing them counts too.
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    if (! written)
    {
        fervaline_engine::logError ("Couldn't write the key shortcut list " + file.getFullPathName());

        fervaline_engine::ApplicationServices::Notice notice;
        notice.kind = fervaline_engine::ApplicationServices::Notice::Kind::warningBox;
        notice.title = TRANS ("Key shortcuts");
        notice.text = TRANS ("Couldn't write to the key mappings file");
        fervaline_engine::ApplicationServices::get().showNotice (notice);
    }

    // The caller gets the file even when writing failed, and an empty File when there is no temp
    // folder holder.
    return file;
}

//==============================================================================
bool FervalineCommandManager::invokeCommand (juce::CommandID commandID, bool asynchronously)
{
    if (getCommandForID (commandID) == nullptr)
    {
        fervaline_engine::logError ("No command with the ID 0x" + juce::String::toHexString ((int) commandID));
        return false;
    }

    // When run asynchronously, true means that the command was queued, not that its script has
    // run.
    return invoke (juce::ApplicationCommandTarget::InvocationInfo (commandID), asynchronously);
}

juce::CommandID FervalineCommandManager::findCommandIDByName (const juce::String& name) const
{
    if (name.isEmpty())
        return 0;

    // Registered names come first: a built-in command's text or a macro's name. Accelerator names
    // follow, so "saveEdit" finds the built-in command only if no registered command is called
    // exactly that.
    for (int i = 0; i < getNumCommands(); ++i)
        if (auto* info = getCommandForIndex (i))
            if (info->shortName == name)
                return info->commandID;

    if (auto* c = BuiltInCommandTable::findCommandByAcceleratorName (name))
        return c->commandID;

    return 0;
}
