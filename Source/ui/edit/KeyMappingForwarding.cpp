/*
 * Looks up the mapping set afresh for each event and passes on its answer; a null manager or set
 * counts as a key not handled, so the caller can try something else.
 */
#include "KeyMappingForwarding.h"
#include "ui/macros/FervalineCommandManager.h"

namespace
{
    juce::KeyPressMappingSet* getMappings()
    {
        auto* commands = FervalineCommandManager::getInstance();
        return commands != nullptr ? commands->getKeyMappings() : nullptr;
    }
}

bool forwardKeyPressToMappings (const juce::KeyPress& key, juce::Component* originator)
{
    auto* mappings = getMappings();
    return mappings != nullptr && mappings->keyPressed (key, originator);
}

bool forwardKeyStateToMappings (bool isKeyDown, juce::Component* originator)
{
    auto* mappings = getMappings();
    return mappings != nullptr && mappings->keyStateChanged (isKeyDown, originator);
}
