/*
 * Gives the script editor its colours by pairing each C++ token type name with a fixed colour or
 * the current text colour.
 */
#include "FervalineCodeTokeniser.h"
#include "../ColourVariables.h"

juce::CodeEditorComponent::ColourScheme FervalineCodeTokeniser::getDefaultColourScheme()
{
    // The names are the toolkit's token type names, in the order of its C++ token types.
    const struct { const char* name; juce::uint32 argb; } types[] = {
        { "Error",              0xffcc0000 },
        { "Comment",            0xff4ad257 },
        { "Keyword",            0xffcf38a5 },
        { "Operator",           0xffceeb1e },
        { "Identifier",         0 },
        { "Integer",            0xff8885fb },
        { "Float",              0xff8885fb },
        { "String",             0xffff4647 },
        { "Bracket",            0 },
        { "Punctuation",        0xffcfbeff },
        { "Preprocessor Text",  0xffec905a }
    };

    juce::CodeEditorComponent::ColourScheme scheme;

    // Zero marks a type without a colour of its own. textColour is read on each call, so a scheme
    // fetched earlier keeps the old one.
    for (auto& t : types)
        scheme.set (t.name, t.argb != 0 ? juce::Colour (t.argb) : textColour);

    return scheme;
}
