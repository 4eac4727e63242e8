/*
 * Keeps one constant table of built-in plug-in types and turns it into JUCE plug-in descriptions.
 * The table holds untranslated text; translation happens each time the descriptions are made, so
 * they follow the language in use at that moment.
 */
#include "BuiltInPluginTypes.h"

const std::vector<BuiltInPluginTypes::Row>& BuiltInPluginTypes::getRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Row order matters beyond the menu: FilterSubset::addBuiltInTypes numbers its items by
    // position, so a row inserted at the top would turn "volume" from 1_fvlnbuiltin into
    // 2_fvlnbuiltin.
    static const std::vector<Row> rows =
    {
        { "volume",       "Volume and Pan",        "Effect", false },
        { "level",        "Level Meter",           "Effect", false },
        { "4bandEq",      "4-Band Equaliser",      "Effect", false },
        { "reverb",       "Reverb",                "Effect", false },
        { "delay",        "Delay",                 "Effect", false },
        { "chorus",       "Chorus",                "Effect", false },
        { "phaser",       "Phaser",                "Effect", false },
        { "compressor",   "Compressor/Limiter",    "Effect", false },
        { "pitchShifter", "Pitch Shifter",         "Effect", false },
        { "lowpass",      "Low/High-Pass Filter",  "Effect", false },
        { "midiModifier", "MIDI Modifier",         "Effect", false },
        { "midipatchbay", "MIDI Patch Bay",        "Effect", false },
        { "patchbay",     "Patch Bay",             "Effect", false },
        { "auxsend",      "Aux Send",              "Effect", false },
        { "auxreturn",    "Aux Return",            "Effect", false },
        { "text",         "Text",                  "Effect", false },
        { "freezePoint",  "Freeze Point",          "Effect", false },
        { "ReWire",       "ReWire Device",         "Synth",  true  },
        { "sampler",      "Sampler",               "Synth",  true  },
        { "insert",       "Insert",                "Effect", false },
    };

    return rows;
}

juce::Array<juce::PluginDescription> getBuiltInPluginDescriptions()
{
    juce::Array<juce::PluginDescription> descriptions;

    for (auto& row : BuiltInPluginTypes::getRows())
    {
        juce::PluginDescription d;
        d.name = TRANS (row.displayName);
        d.category = TRANS (row.category);
        d.pluginFormatName = BuiltInPluginTypes::internalFormatName;
        d.manufacturerName = BuiltInPluginTypes::manufacturerName;
        // This is the type name itself, such as "4bandEq", whereas the full chooser tree
        // identifies the same row as 3_fvlnbuiltin; the two are not interchangeable.
        d.fileOrIdentifier = row.type;
        descriptions.add (d);
    }

    return descriptions;
}
