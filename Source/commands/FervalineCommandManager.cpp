#include "FervalineCommandManager.h"

juce::CommandID FervalineCommandManager::findCommandIDByName (const juce::String& name) const
{
    for (int i = 0; i < getNumCommands(); ++i)
        if (auto* info = getCommandForIndex (i))
            if (info->shortName == name)
                return info->commandID;

    return 0;
}

juce::String FervalineCommandManager::getKeyDescriptionForCommand (juce::CommandID commandID) const
{
    if (commandID == 0)
        return {};

    juce::StringArray descriptions;

    for (auto& key : getKeyMappings()->getKeyPressesAssignedToCommand (commandID))
        descriptions.add (key.getTextDescription());

    return descriptions.joinIntoString (", ");
}
