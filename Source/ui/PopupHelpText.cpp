/*
 * Finds a help text in a table parsed from built-in JSON and turns its marks into what the user
 * reads. The work runs in stages: look-up joins the translated pieces and expands one shortcut,
 * formatting resolves platform sections and further shortcuts, and the last stage converts the
 * remaining tags into font changes on an attributed string. Section tags must be resolved before
 * that last stage, which would drop the tags but keep the text between them.
 */
#include "PopupHelpText.h"
#include "macros/FervalineCommandManager.h"
#include "../misc/FervalineApp.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

// The table as JSON text, compiled in from ui/resources/PopupHelpTexts.json (cmake/EmbedTextFile.cmake).
extern const char popupHelpTextsJson[];
extern const int popupHelpTextsJsonSize;

namespace
{
    struct HelpEntry
    {
        juce::String id;
        juce::StringArray pieces;
    };

    /** The table: an array of arrays, each an id followed by its pieces. */
    std::vector<HelpEntry> parseHelpTable()
    {
        std::vector<HelpEntry> entries;
        auto json = juce::JSON::parse (juce::String::fromUTF8 (popupHelpTextsJson, popupHelpTextsJsonSize));

        if (auto* rows = json.getArray())
        {
            for (auto& row : *rows)
            {
                auto* values = row.getArray();

                // A row that is not an array, or has no id, is skipped without spoiling the rest
                // of the table.
                if (values == nullptr || values->isEmpty())
                    continue;

                HelpEntry entry { values->getFirst().toString(), {} };

                for (int i = 1; i < values->size(); ++i)
                    entry.pieces.add (values->getReference (i).toString());

                entries.push_back (std::move (entry));
            }
        }

        if (entries.empty())
            fervaline_engine::logError ("the built-in pop-up help table could not be read");

        return entries;
    }

    const std::vector<HelpEntry>& getHelpTable()
    {
        // Parsed on the first call and kept until the process ends, so a table that cannot be read
        // is logged once and stays empty.
        static const auto table = parseHelpTable();
        return table;
    }

    const FervalineCommandManager* getApplicationCommands()
    {
        if (auto* app = FervalineApp::getInstance())
            return app->getCommandManager();

        return nullptr;
    }
}

//==============================================================================
int getNumHelpTableEntries()
{
    return (int) getHelpTable().size();
}

juce::String getHelpTableId (int index)
{
    auto& table = getHelpTable();
    return juce::isPositiveAndBelow (index, (int) table.size()) ? table[(size_t) index].id : juce::String();
}

juce::String lookUpHelpText (const juce::String& helpId)
{
    return lookUpHelpText (helpId, getApplicationCommands());
}

juce::String lookUpHelpText (const juce::String& helpId, const FervalineCommandManager* commands)
{
    // The first entry with the id wins, should an id appear twice.
    for (auto& entry : getHelpTable())
    {
        if (entry.id != helpId)
            continue;

        juce::String text;

        for (auto& piece : entry.pieces)
        {
            // The break is added in front of the piece itself, so a "\n" piece comes out as
            // "\r\n\n" if its translation is unchanged. PopupHelp turns that into two line feeds,
            // an empty line.
            if (piece == "\n")
                text << "\r\n";

            text << TRANS (piece);
        }

        return expandCommandShortcuts (text.trim(), commands);
    }

    return {};
}

//==============================================================================
juce::String expandCommandShortcuts (const juce::String& text)
{
    return expandCommandShortcuts (text, getApplicationCommands());
}

juce::String expandCommandShortcuts (const juce::String& text, const FervalineCommandManager* commands)
{
    const auto start = text.indexOf ("%%");

    if (start < 0)
        return text;

    // The search starts behind the opening mark, so that the mark cannot match itself.
    const auto end = text.indexOf (start + 2, "%%");

    // One "%%" alone names no command: it stays as it is.
    if (end < 0)
        return text;

    const auto name = text.substring (start + 2, end);
    juce::String keys;

    // Without a manager keys stays empty, and the marks and name are replaced by nothing.
    if (commands != nullptr)
        keys = commands->getKeyPressDescriptions (commands->findCommandIDByName (name));

    juce::String replacement;

    if (keys.length() == 1)
        replacement << "[" << TRANS ("Shortcut") << ": '" << keys << "']";
    else if (keys.isNotEmpty())
        replacement << "[" << keys << "]";

    // In "Play %%Play%% now" start is 5 and end is 11, so 8 characters are replaced; with the key
    // P the result is "Play [Shortcut: 'P'] now".
    return text.replaceSection (start, end + 2 - start, replacement);
}

//==============================================================================
juce::String formatPopupHelpText (const juce::String& text)
{
    return formatPopupHelpText (text, getApplicationCommands());
}

juce::String formatPopupHelpText (const juce::String& text, const FervalineCommandManager* commands)
{
    // Each section's remainder is formatted again, shortcut first; a loop rather than recursion,
    // so that a text of many sections cannot exhaust the stack.
    juce::String result, rest (text);

    // "A<pc>B</pc>C<mac>D</mac>E" first yields "AB" and leaves "C<mac>D</mac>E"; the second pass
    // adds "C" and skips the section, and the third finds no section and adds "E". Each further
    // pass starts behind a closing tag, so the rest shrinks and the loop ends.
    for (;;)
    {
        auto t = expandCommandShortcuts (rest, commands);
        const auto pc = t.indexOf ("<pc>"), mac = t.indexOf ("<mac>");

        // t has had its shortcut expanded already, so the tail is complete as it stands.
        if (pc < 0 && mac < 0)
            return result + t;

        const bool pcFirst = pc >= 0 && (mac < 0 || pc < mac);
        const auto open = pcFirst ? pc : mac;
        const auto close = t.indexOf (open, "</");

        result << t.substring (0, open);

        if (pcFirst)
            result << t.substring (open + 4, close < 0 ? t.length() : close);

        if (close < 0)
            return result;

        // 5 and 6 are the lengths of "</pc>" and "</mac>".
        rest = t.substring (close + (pcFirst ? 5 : 6));
    }
}

//==============================================================================
void appendMarkedUpText (juce::AttributedString& string, const juce::String& text, juce::Font& font, juce::Colour colour)
{
    auto rest = text;

    for (;;)
    {
        const auto open = rest.indexOfChar ('<');
        const auto close = open < 0 ? -1 : rest.indexOfChar (open, '>');

        // No complete tag is left, so the remainder goes out as plain text, a lone "<" included.
        if (close < 0)
        {
            if (rest.isNotEmpty())
                string.append (rest, font, colour);

            return;
        }

        if (open > 0)
            string.append (rest.substring (0, open), font, colour);

        const auto tag = rest.substring (open + 1, close);

        // A tag affects only text appended after it, as each run is added with the font's state at
        // that moment. For "size 18" the number is read from the sixth character on; a size
        // without a number reads as 0 and is raised to 0.1.
        if (tag == "b")             font.setBold (true);
        else if (tag == "/b")       font.setBold (false);
        else if (tag == "i")        font.setItalic (true);
        else if (tag == "/i")       font.setItalic (false);
        else if (tag.startsWith ("size"))
            font.setHeight (juce::jlimit (0.1f, 10000.0f, tag.substring (5).getFloatValue()));

        rest = rest.substring (close + 1);
    }
}
