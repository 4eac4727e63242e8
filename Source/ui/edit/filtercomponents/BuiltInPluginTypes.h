#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    The built-in plug-in types the user is offered, in menu order. One row per type feeds both
    forms of the list: the chooser's tree items (FilterSubset::addBuiltInTypes) and the plain
    descriptions the plug-in library and the insert-by-name macro read.

    A fixed table; any thread.
*/
struct BuiltInPluginTypes
{
    struct Row
    {
        const char* type;           // the engine's built-in type name, case and all
        const char* displayName;    // translated when shown
        const char* category;       // translated when shown
        bool isInstrument;          // of the tree item only
    };

    /** The 20 rows in menu order. */
    static const std::vector<Row>& getRows();

    /** The format name the built-ins share with the engine. */
    static constexpr const char* internalFormatName = "FervalineInternal";

    /** The maker text of the built-in descriptions. */
    static constexpr const char* manufacturerName = "Fervaline";

    /** The type whose tree item the effects-only chooser leaves out. */
    static constexpr const char* samplerType = "sampler";
};

/** One description per built-in type, in menu order: the translated name and category, the
    internal format, the maker, and the type name as fileOrIdentifier. isInstrument stays false
    even for the two "Synth" rows (the library keys them by type only). */
juce::Array<juce::PluginDescription> getBuiltInPluginDescriptions();
