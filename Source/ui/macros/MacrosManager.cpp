#include "MacrosManager.h"
#include "MacroClass.h"

#include <BinaryData.h>

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

namespace
{
    const juce::Identifier actionType ("ACTION");
    const juce::Identifier nameProperty ("name");
    const juce::Identifier scriptProperty ("script");
    const juce::Identifier commandIDProperty ("commandID");
    const juce::Identifier categoryProperty ("category");
    const juce::Identifier wantsKeyUpDownProperty ("wantsKeyUpDownCallbacks");

    const char* const standardShortcutsGroup = "Standard Shortcuts";
    const char* const advancedActionsGroup = "Advanced Actions";

    juce::ValueTree parseActionList()
    {
        // The embedded list is ours, not outside text.
        auto xml = juce::parseXML (juce::String::fromUTF8 (BinaryData::macro_actions_xml, BinaryData::macro_actions_xmlSize));

        if (xml == nullptr)
        {
            fervaline_engine::logError ("The built-in action list does not parse");
            return juce::ValueTree ("ACTIONS");
        }

        return juce::ValueTree::fromXml (*xml);
    }

    void addInPreOrder (const juce::ValueTree& node, juce::Array<juce::ValueTree>& list)
    {
        for (auto child : node)
        {
            list.add (child);
            addInPreOrder (child, list);
        }
    }
}

MacrosManager::MacrosManager()
    : actionTree (parseActionList()),
      macroObject (new MacroClass())
{
    setMaximumExecutionTime (juce::RelativeTime::seconds (defaultMaximumExecutionSeconds));
    fillNamedActions();
    engine.registerNativeObject ("Fervaline", macroObject.get());
}

MacrosManager::~MacrosManager() = default;

void MacrosManager::setMaximumExecutionTime (juce::RelativeTime t)
{
    engine.maximumExecutionTime = t;
}

juce::CommandID MacrosManager::parseCommandID (const juce::String& text)
{
    auto hex = text.trim();

    if (hex.startsWithIgnoreCase ("0x"))
        hex = hex.substring (2);

    if (hex.isEmpty() || hex.length() > 8 || ! hex.containsOnly ("0123456789abcdefABCDEF"))
        return 0;

    return (juce::CommandID) (juce::uint32) hex.getHexValue64();
}

void MacrosManager::fillNamedActions()
{
    namedActions.clear();

    for (auto* group : { standardShortcutsGroup, advancedActionsGroup })
        addInPreOrder (actionTree.getChildWithProperty (nameProperty, group), namedActions);
}

//==============================================================================
juce::ValueTree MacrosManager::findCommandNode (juce::CommandID id) const
{
    if (id != 0)
        for (auto& node : namedActions)
            if (parseCommandID (node[commandIDProperty].toString()) == id)
                return node;

    return {};
}

bool MacrosManager::hasCommand (juce::CommandID id) const
{
    return findCommandNode (id).isValid();
}

juce::String MacrosManager::getCommandName (juce::CommandID id) const
{
    return findCommandNode (id)[nameProperty].toString();
}

juce::Array<juce::CommandID> MacrosManager::getNamedActionCommandIDs() const
{
    juce::Array<juce::CommandID> ids;

    for (auto& node : namedActions)
        if (auto id = parseCommandID (node[commandIDProperty].toString()))
            ids.add (id);

    return ids;
}

juce::Array<juce::CommandID> MacrosManager::getAllCommandIDs() const
{
    return getNamedActionCommandIDs();
}

juce::String MacrosManager::getCommandCategory (juce::CommandID id) const
{
    auto node = findCommandNode (id);

    if (! node.isValid())
        return {};

    auto standardShortcuts = actionTree.getChildWithProperty (nameProperty, standardShortcutsGroup);

    if (node.isAChildOf (standardShortcuts))
        return node.getParent()[nameProperty].toString();

    return node[categoryProperty].toString();
}

bool MacrosManager::wantsKeyUpDownCallbacks (juce::CommandID id) const
{
    return (bool) findCommandNode (id).getProperty (wantsKeyUpDownProperty, false);
}

//==============================================================================
juce::Result MacrosManager::runScript (const juce::String& script, const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    macroObject->setCallInfo (info);
    return engine.execute (script);
}

juce::Result MacrosManager::runScript (const juce::String& script)
{
    // As the object starts: "direct", key down.
    juce::ApplicationCommandTarget::InvocationInfo direct (0);
    direct.isKeyDown = true;
    return runScript (script, direct);
}

bool MacrosManager::performCommand (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    auto node = findCommandNode (info.commandID);

    if (! node.isValid())
        return false;

    auto result = runScript (node[scriptProperty].toString(), info);

    if (result.failed())
        fervaline_engine::logError ("The script of \"" + node[nameProperty].toString() + "\" failed: " + result.getErrorMessage());

    return result.wasOk();
}
