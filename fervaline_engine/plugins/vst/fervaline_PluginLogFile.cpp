#include "fervaline_PluginLogFile.h"

#include "../../utilities/fervaline_TempFolderHolder.h"

#include <limits>

namespace fervaline_engine
{

juce::File PluginLogFile::getPluginLogFile (bool is64Bit)
{
    if (auto* holder = getTempFolderHolder())
        return holder->getTempFile (juce::String ("fervaline_plugin_log") + (is64Bit ? "_x64" : "_x86"));

    return {};
}

juce::Array<juce::int64> PluginLogFile::readPluginLogFile (const juce::File& file)
{
    juce::Array<juce::int64> ids;

    if (file == juce::File() || ! file.existsAsFile())
        return ids;

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());   // LF, CR and CR LF all end a line

    for (auto& line : lines)
        if (juce::int64 id; parseLine (line, id))
            ids.add (id);

    return ids;
}

juce::Array<juce::int64> PluginLogFile::getCrashedPluginIDs()
{
    auto ids = readPluginLogFile (getPluginLogFile (false));
    ids.addArray (readPluginLogFile (getPluginLogFile (true)));
    return ids;
}

bool PluginLogFile::parseLine (juce::StringRef line, juce::int64& result)
{
    auto t = line.text;

    while (*t == ' ' || *t == '\t')
        ++t;

    const auto negative = *t == '-';

    if (*t == '-' || *t == '+')
        ++t;

    // Accumulated negatively, so that the smallest id fits as well as the largest.
    juce::int64 value = 0;
    auto numDigits = 0;
    constexpr auto lowest = std::numeric_limits<juce::int64>::min();

    while (juce::CharacterFunctions::isDigit (*t))
    {
        const auto digit = (juce::int64) (*t++ - '0');

        if (value < (lowest + digit) / 10)
            return false;

        value = value * 10 - digit;
        ++numDigits;
    }

    if (numDigits == 0 || (! negative && value == lowest))
        return false;

    result = negative ? value : -value;
    return true;
}

} // namespace fervaline_engine
