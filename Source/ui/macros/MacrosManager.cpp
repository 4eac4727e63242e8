/*
 * Holds the user's scripts and the built-in action list, runs them by command ID or from a menu,
 * and keeps the library on disk. Both are ValueTrees; a command ID is looked up in the library
 * first and in the built-in list after it. Scripts run on one engine, which serves window messages
 * meanwhile, so a command that arrives during a run is queued and performed once the run has
 * ended. Changes to the library come back through the ValueTree callbacks, which tell the command
 * manager about macros and ask for a save when a script changes. The constructor loads the library
 * before it starts listening, and the destructor saves it one last time.
 */
#include "MacrosManager.h"
#include "FervalineCommandManager.h"
#include "MacroClass.h"

#include <BinaryData.h>

#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace
{
    // These types and property names are written to the library file and to exported scripts, so
    // changing one makes existing files unreadable to this code.
    const juce::Identifier macrosType ("MACROS");
    const juce::Identifier macroType ("MACRO");
    const juce::Identifier folderType ("FOLDER");
    const juce::Identifier nameProperty ("name");
    const juce::Identifier scriptProperty ("script");
    const juce::Identifier commandIDProperty ("commandID");
    const juce::Identifier categoryProperty ("category");
    const juce::Identifier keyProperty ("key");
    const juce::Identifier wantsKeyUpDownProperty ("wantsKeyUpDownCallbacks");

    // Both group names must match the "name" of a top-level node in the built-in action list. With
    // no match, fillNamedActions() adds nothing for that group.
    const char* const standardShortcutsGroup = "Standard Shortcuts";
    const char* const advancedActionsGroup = "Advanced Actions";
    const char* const untitledMacroName = "Untitled Macro";
    const char* const macrosCategory = "Macros";
    const char* const scriptFileKind = "scriptFile";
    const char* const scriptFileExtension = ".fervalinescript";

    // If the list doesn't parse, an empty tree stands in for it: look-ups of built-in actions then
    // find nothing, and the user's own macros still work.
    juce::ValueTree parseActionList()
    {
        juce::String error;
        auto xml = fervaline_engine::OutsideXml::parseXml (BinaryData::macro_actions_xml,
                                                           (size_t) BinaryData::macro_actions_xmlSize, error);

        if (xml == nullptr)
        {
            fervaline_engine::logError ("The built-in action list does not parse: " + error);
            return juce::ValueTree ("ACTIONS");
        }

        return juce::ValueTree::fromXml (*xml);
    }

    // Lists a parent before its children, and those before its next sibling. The entries share
    // their data with the tree, so setting a property on one changes the tree as well.
    void addInPreOrder (const juce::ValueTree& node, juce::Array<juce::ValueTree>& list)
    {
        for (auto child : node)
        {
            list.add (child);
            addInPreOrder (child, list);
        }
    }

    // Depth first, so the first match in document order wins. The hasProperty test matters for an
    // ID of 0: a missing property converts to 0 too, and a folder without an ID would match.
    juce::ValueTree findFirstWithCommandID (const juce::ValueTree& parent, juce::CommandID id)
    {
        for (auto child : parent)
        {
            if (child.hasProperty (commandIDProperty) && (int) child[commandIDProperty] == id)
                return child;

            if (auto found = findFirstWithCommandID (child, id); found.isValid())
                return found;
        }

        return {};
    }

    juce::ValueTree findFirstWithNameHash (const juce::ValueTree& parent, int hash)
    {
        for (auto child : parent)
        {
            if (child[nameProperty].toString().hashCode() == hash)
                return child;

            if (auto found = findFirstWithNameHash (child, hash); found.isValid())
                return found;
        }

        return {};
    }

    /** A file's tree read by the outside-XML reader; an invalid tree (and the reason logged)
        when it is no XML, too large or too deep. */
    juce::ValueTree readTreeFromFile (const juce::File& file, juce::int64 maxBytes, bool* cutShort = nullptr)
    {
        // Checked before loading, so that an oversized file never gets into memory.
        if (file.getSize() > maxBytes)
        {
            fervaline_engine::logError ("Ignoring " + file.getFullPathName() + ": it is larger than "
                                         + juce::File::descriptionOfSizeInBytes (maxBytes));
            return {};
        }

        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
        {
            fervaline_engine::logError ("Could not read " + file.getFullPathName());
            return {};
        }

        juce::String error;
        auto tree = fervaline_engine::OutsideXml::parseTree (data.getData(), data.getSize(), error);

        // cutShort is written only when a tree was read, so the caller has to set it to a known
        // value beforehand.
        if (! tree.isValid())
            fervaline_engine::logError ("Could not read " + file.getFullPathName() + ": " + error);
        else if (cutShort != nullptr)
            *cutShort = fervaline_engine::UnreadableFiles::wasReadInPart (data.getData(), data.getSize(),
                                                                          tree.getType().toString(), tree.getNumChildren() > 0);

        return tree;
    }

    // The translated texts carry 123 where the number belongs: "Imported 123 scripts" with 4 gives
    // "Imported 4 scripts". A translation has to keep those digits.
    juce::String replaceNumber (const juce::String& text, int number)
    {
        return text.replace ("123", juce::String (number));
    }
}

//==============================================================================
/** Saves the library on a later message-loop turn, once however many scripts changed. */
class MacrosManager::LibrarySaver  : public juce::AsyncUpdater
{
public:
    // Triggers that come before the callback has run are merged into one call. The manager owns
    // this object, so the reference holds for as long as a callback can come.
    explicit LibrarySaver (MacrosManager& m)  : manager (m) {}
    void handleAsyncUpdate() override           { manager.saveMacros(); }

private:
    MacrosManager& manager;
};

//==============================================================================
MacrosManager::MacrosManager()
    : library (macrosType),
      actionTree (parseActionList()),
      macroObject (new MacroClass (this)),
      saver (std::make_unique<LibrarySaver> (*this))
{
    fillNamedActions();
    setMaximumExecutionTime (juce::RelativeTime::seconds (defaultMaximumExecutionSeconds));
    engine.registerNativeObject ("Fervaline", macroObject.get());
    // The engine calls this during a run; without it the window would stand still until the script
    // had ended.
    engine.whileRunning = [this] { serveMessagesWhileRunning(); };

    loadLibrary();

    // There is at least one macro after start-up, even when the library file is absent or could
    // not be used.
    if (library.getNumChildren() == 0)
        createNewMacro();

    // Added last, so the macros just loaded, and the first new one, are not reported to the
    // command manager as added.
    library.addListener (this);
}

// The listener goes first, so nothing can ask for another save. A save still pending is cancelled
// and made directly instead, since its callback would come after the manager has gone.
MacrosManager::~MacrosManager()
{
    library.removeListener (this);
    saver->cancelPendingUpdate();
    saveMacros();
}

void MacrosManager::setMaximumExecutionTime (juce::RelativeTime t)
{
    engine.maximumExecutionTime = t;
}

juce::RelativeTime MacrosManager::getMaximumExecutionTime() const noexcept
{
    return engine.maximumExecutionTime;
}

// Collects everything below the two groups, without the group nodes themselves, into a flat list
// for the look-ups that don't need the hierarchy.
void MacrosManager::fillNamedActions()
{
    namedActions.clear();

    for (auto* group : { standardShortcutsGroup, advancedActionsGroup })
        addInPreOrder (actionTree.getChildWithProperty (nameProperty, group), namedActions);

    for (auto& node : namedActions)
    {
        auto text = node[commandIDProperty].toString();

        // IDs may be given as hexadecimal text. A plain int conversion of "0x10" stops at the x
        // and gives 0, so such a text is replaced by its number, here 16. As the list shares its
        // nodes with actionTree, the searches by ID there see the number too.
        if (text.startsWith ("0x"))
            node.setProperty (commandIDProperty, text.getHexValue32(), nullptr);
    }
}

juce::File MacrosManager::getScriptLibraryFile()
{
    return fervaline_engine::GlobalFunctions::getAppDataFolder().getChildFile ("ScriptLibrary.xml");
}

// There are three outcomes. Without a file the library stays empty; a tree of the right type
// becomes the library, even if cut short; anything else leaves the library empty and reports the
// file as damaged.
void MacrosManager::loadLibrary()
{
    auto file = getScriptLibraryFile();

    if (! file.existsAsFile())
        return;

    bool cutShort = false;
    auto tree = readTreeFromFile (file, fervaline_engine::OutsideXmlLimits().maxBytes, &cutShort);

    if (tree.hasType (macrosType))
    {
        library = tree;

        // The macros before the cut are used; those after it are only in the file.
        if (cutShort)
        {
            fervaline_engine::logError ("The script library ends before its last macro: " + file.getFullPathName());
            damagedLibrary.fileWasDamaged (file, TRANS ("The script library"));
        }

        return;
    }

    if (tree.isValid())
        fervaline_engine::logError ("Ignoring " + file.getFullPathName() + ": it holds no macros");

    // The user's macros may still be in there: copied aside before the new library replaces it.
    damagedLibrary.fileWasDamaged (file, TRANS ("The script library"));
}

//==============================================================================
juce::ValueTree MacrosManager::findLibraryMacro (juce::CommandID id) const
{
    // Looks at the top level only. The tree returned shares its data with the library, so setting
    // a property on it edits the macro itself.
    for (auto child : library)
        if (child.hasProperty (commandIDProperty) && (int) child[commandIDProperty] == id)
            return child;

    return {};
}

juce::ValueTree MacrosManager::findTreeForCommandID (juce::CommandID id) const
{
    // The library comes first, so a user's macro hides a built-in action with the same ID, here
    // and in everything built on this look-up.
    if (auto macro = findLibraryMacro (id); macro.isValid())
        return macro;

    return findFirstWithCommandID (actionTree, id);
}

// An unknown ID gives an empty name, while a known one without a name gives "Untitled Macro", so
// callers can tell the two apart.
juce::String MacrosManager::getNameForCommandID (juce::CommandID id) const
{
    auto tree = findTreeForCommandID (id);

    if (! tree.isValid())
        return {};

    auto name = tree[nameProperty].toString();
    return name.isEmpty() ? juce::String (untitledMacroName) : name;
}

int MacrosManager::getCommandID (const juce::ValueTree& tree)
{
    return (int) tree.getProperty (commandIDProperty, 0);
}

juce::String MacrosManager::getScript (juce::CommandID id) const
{
    return findTreeForCommandID (id)[scriptProperty].toString();
}

// Goes through the same look-up, so an ID found in the library counts as the user's own, even if a
// built-in action has it as well.
bool MacrosManager::isBuiltIn (juce::CommandID id) const
{
    auto tree = findTreeForCommandID (id);
    return tree.isValid() && tree.isAChildOf (actionTree);
}

// Gives the lowest ID of the macro range that no macro or built-in action uses: with firstMacroID
// and the one after it taken, the result is firstMacroID + 2.
int MacrosManager::findFreeCommandID() const
{
    // One pass over the trees instead of a search per ID: all 16 384 taken must stay quick.
    std::vector<bool> taken ((size_t) (lastMacroID - firstMacroID + 1), false);

    auto mark = [&taken] (const juce::ValueTree& node)
    {
        if (node.hasProperty (commandIDProperty))
        {
            auto id = (int) node[commandIDProperty];

            // IDs outside the range are normal for built-in actions; without this test they would
            // index past the ends of the vector.
            if (id >= firstMacroID && id <= lastMacroID)
                taken[(size_t) (id - firstMacroID)] = true;
        }
    };

    for (auto child : library)
        mark (child);

    // The whole action tree is walked, not namedActions, so that IDs outside the two groups count
    // as taken too.
    juce::Array<juce::ValueTree> actions;
    addInPreOrder (actionTree, actions);

    for (auto& node : actions)
        mark (node);

    for (size_t i = 0; i < taken.size(); ++i)
        if (! taken[i])
            return firstMacroID + (int) i;

    return -1;
}

// Returns the new macro's ID, or 0 when the range is full; note that findFreeCommandID() says -1
// for that.
int MacrosManager::createNewMacro()
{
    auto id = findFreeCommandID();

    if (id < 0)
        return 0;

    // The ID and name are set before the macro is appended, because valueTreeChildAdded() reads
    // both while appendChild() is still running.
    juce::ValueTree macro (macroType);
    macro.setProperty (commandIDProperty, id, nullptr);
    macro.setProperty (nameProperty, untitledMacroName, nullptr);
    library.appendChild (macro, nullptr);
    return id;
}

juce::Result MacrosManager::deleteMacro (juce::CommandID id)
{
    if (isBuiltIn (id))
        return juce::Result::fail (TRANS ("Unable to delete built in shortcuts"));

    // An ID that nothing uses gives an invalid tree, whose parent is invalid too; removeChild()
    // then does nothing and the result is still ok.
    auto tree = findTreeForCommandID (id);
    tree.getParent().removeChild (tree, nullptr);
    return juce::Result::ok();
}

// Only library macros can be changed. A built-in action's ID is refused as an invalid macro.
juce::Result MacrosManager::setScript (juce::CommandID id, const juce::String& script)
{
    auto macro = findLibraryMacro (id);

    if (! macro.isValid())
        return juce::Result::fail ("Invalid macro");

    // Setting an unchanged text is skipped, so it asks for no save.
    if (macro[scriptProperty].toString() != script)
        macro.setProperty (scriptProperty, script, nullptr);

    return juce::Result::ok();
}

//==============================================================================
juce::Array<juce::CommandID> MacrosManager::getNamedActionCommandIDs() const
{
    juce::Array<juce::CommandID> ids;

    // Nodes without an ID, such as a folder that only groups actions, are left out.
    for (auto& node : namedActions)
        if (node.hasProperty (commandIDProperty))
            ids.add ((int) node[commandIDProperty]);

    return ids;
}

juce::Array<juce::CommandID> MacrosManager::getAllCommandIDs() const
{
    auto ids = getNamedActionCommandIDs();

    // getCommandID() gives 0 for a macro without an ID, which must not be offered as a command.
    for (auto child : library)
        if (auto id = getCommandID (child); id > 0)
            ids.add (id);

    return ids;
}

// A user's macro is filed under "Macros" and a built-in action under the name of its parent node.
// An unknown ID gives an empty text.
juce::String MacrosManager::getCategoryForCommandID (juce::CommandID id) const
{
    if (findLibraryMacro (id).isValid())
        return macrosCategory;

    auto tree = findFirstWithCommandID (actionTree, id);

    if (! tree.isValid())
        return {};

    if (tree.isAChildOf (actionTree))
        return tree.getParent()[nameProperty].toString();

    return tree[categoryProperty].toString();
}

bool MacrosManager::wantsKeyUpDownCallbacks (juce::CommandID id) const
{
    return (bool) findTreeForCommandID (id).getProperty (wantsKeyUpDownProperty, false);
}

// True means that the command was taken on, which for a queued one is before its script has run; a
// later failure shows up in the log alone. False means an unknown ID or a script that failed.
bool MacrosManager::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    auto tree = findTreeForCommandID (info.commandID);

    if (! tree.isValid())
        return false;

    // Refused here, a Ctrl+S pressed while the stop of a recording still ran would be lost.
    if (engine.isRunning())
    {
        waitingCommands.push_back (info);
        return true;
    }

    auto result = runScript (tree[scriptProperty].toString(), info);

    if (result.failed())
        fervaline_engine::logError ("The script of \"" + getNameForCommandID (info.commandID) + "\" failed: "
                                     + result.getErrorMessage());

    return result.wasOk();
}

//==============================================================================
juce::Result MacrosManager::runScript (const juce::String& script, const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    // The window is served while a script runs, so a key or a menu may ask for another one.
    if (engine.isRunning())
        return juce::Result::fail (TRANS ("Another script is still running"));

    // The properties have to be set before execute(), as the script may read them in its first
    // line.
    if (auto* object = dynamic_cast<MacroClass*> (engine.getRootObjectProperties()["Fervaline"].getDynamicObject()))
        object->setCallInfo (info);

    // The result is kept before the queue is served, so the caller gets the outcome of its own
    // script and not that of a queued one.
    auto result = engine.execute (script);
    performWaitingCommands();
    return result;
}

// Each command is taken off the queue before it runs, because perform() ends up here again by way
// of runScript(). With A and B waiting, A is removed and run, the nested call then runs B, and the
// outer loop finds the queue empty.
void MacrosManager::performWaitingCommands()
{
    while (! waitingCommands.empty() && ! engine.isRunning())
    {
        const auto next = waitingCommands.front();
        waitingCommands.pop_front();
        perform (next);
    }
}

// The queue is cleared along with the stop; otherwise the waiting commands would run as soon as
// the stopped script returned.
void MacrosManager::stopRunningScript() noexcept
{
    waitingCommands.clear();
    engine.stop();
}

void MacrosManager::serveMessagesWhileRunning()
{
    // A script runs on the message thread; for as long as it may run (seconds) the window still
    // paints and takes the mouse and keys. A request to quit ends the script.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    // Messages may be dispatched on the message thread alone, and a program without a message
    // manager has none to serve.
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

   #if JUCE_MODAL_LOOPS_PERMITTED
    // Dispatches for about a millisecond and then lets the script go on. A false result means that
    // the message loop was asked to quit.
    if (! messageManager->runDispatchLoopUntil (1))
        stopRunningScript();
   #endif
}

// For scripts started without a command, such as those from the menu. ID 0 stands for no command,
// and the script sees "direct", a key that is down and a time of 0.
juce::Result MacrosManager::runScript (const juce::String& script)
{
    juce::ApplicationCommandTarget::InvocationInfo direct (0);
    direct.isKeyDown = true;
    direct.millisecsSinceKeyPressed = 0;
    return runScript (script, direct);
}

// Finds errors by running the script with its actions turned off. Both setters put the old values
// back on every way out, including a failed run, so a real script started later has its actions
// and its full time limit again.
juce::Result MacrosManager::checkScript (const juce::String& script)
{
    // A test run calls no action, so a real script ends long before this; an endless loop typed
    // into the editor must not hold the message thread for the whole limit of a real run.
    const juce::ScopedValueSetter<bool> inTestMode (testMode, true);
    const juce::ScopedValueSetter<juce::RelativeTime> shortLimit (engine.maximumExecutionTime,
                                                                  juce::RelativeTime::seconds (checkExecutionSeconds));
    return runScript (script);
}

//==============================================================================
juce::ValueTree MacrosManager::findActionForMethod (const juce::String& methodName) const
{
    const juce::Identifier signatureProperty ("signature");
    const juce::String prefix ("Fervaline.");

    if (methodName.isEmpty())
        return {};

    for (auto& node : namedActions)
    {
        if (! node.hasProperty (signatureProperty))
            continue;

        auto script = node[scriptProperty].toString();

        // The method's name is cut out of the action's own script: "Fervaline.zoom (1, 2)" gives
        // "zoom (1, 2)" after the dot, "zoom " before the bracket and "zoom" after trimming.
        // Actions whose script starts in another way are passed over.
        if (script.startsWith (prefix)
             && script.fromFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("(", false, false).trim() == methodName)
            return node;
    }

    return {};
}

// The reverse of the menu's item IDs, which are hashes of the names. The built-in list is searched
// first, so it wins if a macro's name has the same hash.
juce::ValueTree MacrosManager::findTreeWithNameHash (int hashCode) const
{
    if (auto found = findFirstWithNameHash (actionTree, hashCode); found.isValid())
        return found;

    return findFirstWithNameHash (library, hashCode);
}

void MacrosManager::addMenuEntries (juce::PopupMenu& menu, const juce::ValueTree& parent) const
{
    auto* commands = FervalineCommandManager::getInstance();

    for (auto child : parent)
    {
        auto name = child[nameProperty].toString();

        // A node with children becomes a submenu and can't be chosen itself, even if it has an ID.
        if (child.getNumChildren() > 0)
        {
            juce::PopupMenu sub;
            addMenuEntries (sub, child);
            menu.addSubMenu (name, sub);
            continue;
        }

        // An entry may carry an ID alone and take its name from the macro or action that the ID
        // stands for.
        if (name.isEmpty() && child.hasProperty (commandIDProperty))
            name = getNameForCommandID (getCommandID (child));

        // Childless folders get this far, and there is nothing in them to run.
        if (child.hasType (folderType) || name.isEmpty())
            continue;

        juce::PopupMenu::Item item (name);
        // This must stay the hash of the node's name, since findTreeWithNameHash() uses it to find
        // what was chosen.
        item.itemID = name.hashCode();

        if (commands != nullptr && child.hasProperty (commandIDProperty))
            item.shortcutKeyDescription = commands->getShortcutText (getCommandID (child));

        menu.addItem (item);
    }
}

void MacrosManager::fillMacroMenu (juce::PopupMenu& menu) const
{
    addMenuEntries (menu, actionTree);

    if (menu.getNumItems() > 0)
    {
        // The iterator only goes forwards, so it is run to the end to learn whether the last item
        // is a separator and avoid adding a second one.
        juce::PopupMenu::MenuItemIterator last (menu);
        bool lastIsSeparator = false;

        while (last.next())
            lastIsSeparator = last.getItem().isSeparator;

        if (! lastIsSeparator)
            menu.addSeparator();
    }

    juce::PopupMenu userMacros, customMenu;
    addMenuEntries (userMacros, library);
    addMenuEntries (customMenu, customMenuTree);
    menu.addSubMenu (TRANS ("User Macros"), userMacros);
    menu.addSubMenu (TRANS ("Custom Menu"), customMenu);
}

void MacrosManager::showMacroMenu()
{
    juce::PopupMenu menu;
    fillMacroMenu (menu);

    // 0 means that the menu was closed without a choice.
    if (auto chosen = fervaline_engine::ApplicationServices::get().showMenu (menu); chosen != 0)
        runMacroFromMenu (chosen);
}

juce::Result MacrosManager::runMacroFromMenu (int itemID)
{
    auto tree = findTreeWithNameHash (itemID);

    auto result = tree.isValid() ? runScript (tree[scriptProperty].toString())
                                 : juce::Result::fail (TRANS ("Empty or invalid script"));

    // Shown to the user and not just logged, unlike a failure in perform(), since the script was
    // picked by hand a moment before.
    if (result.getErrorMessage().isNotEmpty())
        fervaline_engine::ApplicationServices::get().showBubbleMessage (result.getErrorMessage());

    return result;
}

//==============================================================================
bool MacrosManager::askUserToBindKeys (const juce::String& name, const juce::StringArray& keys, const juce::String& script)
{
    // The user sees the keys and the script before deciding. The script is cut at 2000 characters
    // to keep the box to a usable size.
    auto message = TRANS ("The imported script \"NNN\" asks for these keys:").replace ("NNN", name)
                    + "\n\n" + keys.joinIntoString ("\n")
                    + "\n\n" + TRANS ("Its script:") + "\n\n" + script.substring (0, 2000)
                    + "\n\n" + TRANS ("Assign these keys to it?");

    return fervaline_engine::ApplicationServices::get().showOkCancelBox (TRANS ("Assign Keys to Imported Script"), message,
                                                                          TRANS ("Assign Keys"), TRANS ("Don't Assign"));
}

// Adds a copy of the macro under a new ID and then, if approval is given, assigns the keys it asks
// for. Without approval, or with a null one, the script is still imported and the result is ok;
// only the keys are left out.
juce::Result MacrosManager::importMacro (const juce::ValueTree& tree, const KeyBindingApproval& approval)
{
    if (! tree.hasType (macroType))
        return juce::Result::fail (TRANS ("The file didn't contain a valid script"));

    auto id = findFreeCommandID();

    if (id < 0)
        return juce::Result::fail (TRANS ("You have reached the maximum number of macros currently supported"));

    auto macro = tree.createCopy();
    // The key text is a request and not part of the macro: the assignments live in the key
    // mappings, so the library keeps no copy. The ID in the file is replaced because it may be in
    // use here.
    macro.removeProperty (keyProperty, nullptr);
    macro.setProperty (commandIDProperty, id, nullptr);

    if (macro[nameProperty].toString().isEmpty())
        macro.setProperty (nameProperty, untitledMacroName, nullptr);

    // Comes before the keys, because appending announces the new command to the command manager,
    // and a key can only be mapped to a command it knows.
    library.appendChild (macro, nullptr);

    auto* commands = FervalineCommandManager::getInstance();
    // Read from the caller's tree, as the copy has just lost the property.
    auto keyText = tree[keyProperty].toString();

    if (commands != nullptr && keyText.isNotEmpty())
    {
        auto* mappings = commands->getKeyMappings();
        juce::Array<juce::KeyPress> freeKeys;
        juce::StringArray descriptions;

        for (auto& part : juce::StringArray::fromTokens (keyText, "|", {}))
        {
            auto key = juce::KeyPress::createFromDescription (part);

            // A key is offered if it can be read, no command has it yet and the file hasn't named
            // it before. From "ctrl + A|F5|F5", with ctrl + A in use, F5 is left, once.
            if (key.isValid() && mappings->findCommandForKeyPress (key) == 0 && ! freeKeys.contains (key))
            {
                freeKeys.add (key);
                descriptions.add (key.getTextDescription());
            }
        }

        if (! freeKeys.isEmpty() && approval != nullptr
             && approval (macro[nameProperty].toString(), descriptions, macro[scriptProperty].toString()))
        {
            for (auto& key : freeKeys)
                mappings->addKeyPress (id, key);
        }
    }

    return juce::Result::ok();
}

// Files with another extension are passed over without being counted. If anything failed, a single
// warning gives the number of failures and the last error, and the scripts that did get in are not
// mentioned.
void MacrosManager::importScriptFiles (const juce::Array<juce::File>& files, const KeyBindingApproval& approval)
{
    int numFiles = 0, numFailed = 0;
    juce::String lastError;

    for (auto& file : files)
    {
        if (! file.hasFileExtension (scriptFileExtension))
            continue;

        ++numFiles;
        // A file that can't be read gives an invalid tree, which importMacro() refuses, so it is
        // counted as a failure without a test of its own.
        auto tree = readTreeFromFile (file, maxMacroFileBytes);
        auto result = importMacro (tree, approval);

        if (result.failed())
        {
            ++numFailed;
            lastError = result.getErrorMessage();
        }
    }

    auto& services = fervaline_engine::ApplicationServices::get();

    if (numFailed == 0)
    {
        // With no script among the files, as when something else was dropped, nothing is shown.
        if (numFiles > 0)
            services.showBubbleMessage (numFiles == 1 ? TRANS ("Imported script")
                                                      : replaceNumber (TRANS ("Imported 123 scripts"), numFiles));
        return;
    }

    services.showWarningMessage (numFailed == 1 ? TRANS ("Unable to Import Script")
                                                : replaceNumber (TRANS ("Unable to Import 123 Scripts"), numFailed),
                                 lastError);
}

void MacrosManager::browseAndImportScripts()
{
    // The services' chooser gives one file.
    auto file = fervaline_engine::ApplicationServices::get().browseForFile (TRANS ("Import Scripts"),
                                                                             fervaline_engine::GlobalFunctions::getLastPath (scriptFileKind),
                                                                             juce::String ("*") + scriptFileExtension, false);

    // An empty File means that the chooser was cancelled; the remembered path is then left alone.
    if (file == juce::File())
        return;

    fervaline_engine::GlobalFunctions::setLastPath (file, scriptFileKind);
    importScriptFiles ({ file });
}

bool MacrosManager::exportMacro (juce::CommandID id)
{
    auto& services = fervaline_engine::ApplicationServices::get();
    auto macro = findLibraryMacro (id);

    if (! macro.isValid())
    {
        services.showBubbleMessage (TRANS ("Select a macro from the table to export it"));
        return false;
    }

    // Built afresh from the name and the script instead of copied, so the command ID stays behind;
    // it means nothing in another library, and an import assigns a new one.
    juce::ValueTree exported (macroType);
    exported.setProperty (nameProperty, macro[nameProperty], nullptr);
    exported.setProperty (scriptProperty, macro[scriptProperty], nullptr);

    if (auto* commands = FervalineCommandManager::getInstance())
    {
        juce::StringArray keys;

        for (auto& key : commands->getKeyMappings()->getKeyPressesAssignedToCommand (id))
            keys.add (key.getTextDescription());

        // Joined with the same "|" at which importMacro() splits them.
        if (! keys.isEmpty())
            exported.setProperty (keyProperty, keys.joinIntoString ("|"), nullptr);
    }

    auto lastPath = fervaline_engine::GlobalFunctions::getLastPath (scriptFileKind);
    auto folder = lastPath.isDirectory() ? lastPath : lastPath.getParentDirectory();
    // The macro's name may hold characters that a file name can't, so it is made legal first.
    auto proposed = folder.getChildFile (juce::File::createLegalFileName (getNameForCommandID (id)))
                          .withFileExtension (lastPath.getFileExtension().isNotEmpty() ? lastPath.getFileExtension()
                                                                                         : juce::String (scriptFileExtension));

    auto chosen = services.browseForFile (TRANS ("Export Script"), proposed, juce::String ("*") + scriptFileExtension, true);

    if (chosen == juce::File())
        return false;

    // The extension is forced whatever the user typed, because importScriptFiles() ignores files
    // without it.
    chosen = chosen.withFileExtension (scriptFileExtension);
    fervaline_engine::GlobalFunctions::setLastPath (chosen, scriptFileKind);

    auto text = exported.toXmlString();
    auto written = fervaline_engine::EditFileWriter::writeAtomically (chosen, text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (written.failed())
    {
        fervaline_engine::logError ("Could not export the script to " + chosen.getFullPathName() + ": " + written.getErrorMessage());
        services.showWarningMessage (TRANS ("Couldn't Save Script"),
                                     TRANS ("There was an error saving the script to the selected destination, please ensure you have have valid permissions to write to the folder and try again."));
        return false;
    }

    return true;
}

//==============================================================================
void MacrosManager::saveMacros()
{
    // A child process or second instance must not write the library, or it would replace the main
    // instance's file with its own view of it.
    if (! library.isValid() || fervaline_engine::ApplicationServices::get().isChildProcessOrSecondInstance())
        return;

    auto xml = library.createXml();

    if (xml == nullptr)
        return;

    // A damaged file may still hold macros that were not read. If this call says no, nothing is
    // written, so that file stays as it is.
    if (! damagedLibrary.keepBeforeWriting())
        return;

    // The library goes to the user settings as well as to its own file, so a failure to write the
    // file below doesn't undo this copy.
    fervaline_engine::GlobalFunctions::setUserSettingNode (fervaline_engine::SettingKeys::userMacros, *xml);

    auto text = xml->toString();
    auto file = getScriptLibraryFile();
    auto written = fervaline_engine::EditFileWriter::writeAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (written.failed())
        fervaline_engine::logError ("The script library could not be saved to " + file.getFullPathName() + ": "
                                     + written.getErrorMessage());
}

//==============================================================================
void MacrosManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener hears about changes at any depth, but only macros directly in the library have
    // a command.
    if (! tree.hasType (macroType) || tree.getParent() != library)
        return;

    if (property == scriptProperty)
    {
        // Saved later and not here: an editor may set the script at each keystroke, and writing
        // the file each time would hold up typing.
        saver->triggerAsyncUpdate();
        return;
    }

    if (property == nameProperty)
        if (auto* commands = FervalineCommandManager::getInstance())
            commands->macroRenamed (getCommandID (tree), getNameForCommandID (getCommandID (tree)));
}

// Also reached by an import, since both ways of adding a macro use appendChild(). With no command
// manager there is nobody to tell.
void MacrosManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == library && child.hasType (macroType))
        if (auto* commands = FervalineCommandManager::getInstance())
            commands->macroAdded (getCommandID (child), getNameForCommandID (getCommandID (child)));
}

void MacrosManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The child is already out of the library, so the ID is read from the tree passed in; a
    // look-up by ID would no longer find it.
    if (parent == library && child.hasType (macroType))
        if (auto* commands = FervalineCommandManager::getInstance())
            commands->macroRemoved (getCommandID (child));
}
