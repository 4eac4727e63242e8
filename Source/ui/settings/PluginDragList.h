#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    What dragging rows of the plug-in table carries: the rows' plug-in library keys. The drag
    description is a var holding one of these; drop targets read it back with fromVar.

    Counted (the drag holds it for its duration). Message thread.
*/
class PluginDragList  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PluginDragList>;

    explicit PluginDragList (const juce::StringArray& libraryKeys)  : keys (libraryKeys) {}

    /** The list a drag description holds, or null when it holds none. */
    static PluginDragList* fromVar (const juce::var& description)
    {
        return dynamic_cast<PluginDragList*> (description.getObject());
    }

    const juce::StringArray keys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDragList)
};
