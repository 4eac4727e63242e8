/*
 * Connects the built-in command table to JUCE's command manager and keeps a static pointer to the
 * manager in use. registerBuiltInCommands creates the target, registers its commands and puts it
 * first in the chain; invokeCommand then checks that an ID is registered before JUCE routes it to
 * a target. The look-ups by name and by key read the manager's own registrations and key mappings,
 * so they find nothing before commands are registered.
 */
#include "FervalineCommandManager.h"
#include "BuiltInCommandTable.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

//==============================================================================
/** Offers the built-in table's commands and runs them. */
class FervalineCommandManager::BuiltInCommandTarget  : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override     { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& ids) override
    {
        for (auto& c : BuiltInCommandTable::getCommands())
            ids.add (c.commandID);
    }

    // An ID the table lacks leaves the result as it was passed in.
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override
    {
        if (auto* c = BuiltInCommandTable::findCommand (commandID))
            result = BuiltInCommandTable::getCommandInfo (*c);
    }

    // False tells JUCE that the command wasn't handled here.
    bool perform (const InvocationInfo& info) override
    {
        if (auto* c = BuiltInCommandTable::findCommand (info.commandID))
        {
            c->perform();
            return true;
        }

        return false;
    }
};

//==============================================================================
FervalineCommandManager* FervalineCommandManager::instance = nullptr;

FervalineCommandManager::FervalineCommandManager()
{
    // Checked in debug builds; in a release build a second manager takes the pointer over.
    jassert (instance == nullptr);
    instance = this;
}

FervalineCommandManager::~FervalineCommandManager()
{
    // The base class holds a plain pointer to the target, so it is cleared before the target that
    // builtInTarget owns is destroyed.
    setFirstCommandTarget (nullptr);

    if (instance == this)
        instance = nullptr;
}

FervalineCommandManager* FervalineCommandManager::getInstance() noexcept
{
    return instance;
}

void FervalineCommandManager::registerBuiltInCommands()
{
    // A repeated call keeps the existing target, so the pointer held by the base class stays
    // valid.
    if (builtInTarget == nullptr)
        builtInTarget = std::make_unique<BuiltInCommandTarget>();

    registerAllCommandsForTarget (builtInTarget.get());
    setFirstCommandTarget (builtInTarget.get());
}

bool FervalineCommandManager::invokeCommand (juce::CommandID commandID, bool asynchronously)
{
    if (getCommandForID (commandID) == nullptr)
    {
        fervaline_engine::logError ("No command with the ID 0x" + juce::String::toHexString ((int) commandID));
        return false;
    }

    // When asynchronous, JUCE posts the command as a message, so true then means it was queued and
    // not that it has finished.
    return invoke (juce::ApplicationCommandTarget::InvocationInfo (commandID), asynchronously);
}

// Matches the whole short name, case included, and returns the first hit in registration order; 0
// stands for no match.
juce::CommandID FervalineCommandManager::findCommandIDByName (const juce::String& name) const
{
    for (int i = 0; i < getNumCommands(); ++i)
        if (auto* info = getCommandForIndex (i))
            if (info->shortName == name)
                return info->commandID;

    return 0;
}

// Takes the 0 of a failed name search and gives an empty text. Several keys are joined, as in
// "spacebar, ctrl + spacebar".
juce::String FervalineCommandManager::getKeyDescriptionForCommand (juce::CommandID commandID) const
{
    if (commandID == 0)
        return {};

    juce::StringArray descriptions;

    for (auto& key : getKeyMappings()->getKeyPressesAssignedToCommand (commandID))
        descriptions.add (key.getTextDescription());

    return descriptions.joinIntoString (", ");
}
