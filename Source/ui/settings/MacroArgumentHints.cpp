/*
 * Finds the macro call around the caret in a script and offers help with its arguments. For a
 * hint, the call's text is split into tokens, the method name leads to an action through the
 * caller's lookup, and the action's signature is shown without its value lists. For the menu, an
 * argument's values are read from the signature, listed, and read again to turn the chosen id back
 * into text. No state is kept between calls, so building the menu and reading its result need the
 * same action and argument index.
 */
#include "MacroArgumentHints.h"
#include "../macros/PopupMenuUtilities.h"

namespace
{
    const juce::Identifier signatureProperty ("signature");

    bool isLineBreak (juce::juce_wchar c) noexcept   { return c == '\r' || c == '\n'; }

    /** The text of [start, end) of the line text begins with the prefix. */
    bool regionBeginsWith (const juce::String& text, int start, int end, const juce::String& prefix)
    {
        const int length = prefix.length();
        return end - start >= length && text.substring (start, start + length) == prefix;
    }
}

juce::StringArray tokenizeMacroCallAtCaret (juce::CodeDocument& document, juce::CodeDocument::Position start,
                                            juce::CodeDocument::Position end)
{
    const auto startTime = juce::Time::getCurrentTime();
    const juce::String prefix ("Fervaline.");

    // Both walks stop at line breaks, so the lines from start's to end's hold all they can see.
    const int firstLine = start.getLineNumber();
    const juce::CodeDocument::Position textStart (document, firstLine, 0);
    const auto text = document.getTextBetween (textStart, juce::CodeDocument::Position (document, end.getLineNumber() + 1, 0));
    int s = start.getPosition() - textStart.getPosition();
    // s and e are indices into text. An end before the start is raised to s, so the range is never
    // negative.
    int e = juce::jlimit (s, text.length(), end.getPosition() - textStart.getPosition());

    // Steps left until the range begins with the prefix. Since e stays put, the caret must lie
    // behind the whole "Fervaline.", at least 10 characters on.
    while (! regionBeginsWith (text, s, e, prefix))
    {
        // Before the line's first character lies the previous line break, or the document's start.
        if (s == 0 || isLineBreak (text[s - 1]) || hasMacroLookupTimedOut (startTime))
            return {};

        --s;
    }

    // Extends the call to just past the next ';'. A line end or the time limit only ends the walk,
    // so an unfinished call still gives tokens.
    while (! (e > s && text[e - 1] == ';'))
    {
        if (e >= text.length() || isLineBreak (text[e]) || hasMacroLookupTimedOut (startTime))
            break;

        ++e;
    }

    juce::StringArray tokens;
    // Separators inside quotes do not split: Fervaline.call('My Macro', 3); gives Fervaline, call,
    // My Macro and 3 once the quotes are stripped.
    tokens.addTokens (text.substring (s, e), " ,.();", "\"'");
    tokens.removeEmptyStrings (true);

    for (auto& token : tokens)
        token = token.unquoted();

    return tokens;
}

juce::String getMacroMethodNameFromTokens (const juce::StringArray& tokens)
{
    if (tokens[0] != "Fervaline")
        return {};

    auto name = tokens[1].trim();
    // In the "call" form the method is the first argument, hence the third token; if it is not
    // typed yet, the index is out of range and gives an empty string.
    return name != "call" ? name : tokens[2];
}

juce::String removeMacroSignatureValueLists (const juce::String& signature, juce::Time startTime)
{
    auto text = signature;

    for (int colon; (colon = text.indexOfChar (':')) >= 0 && ! hasMacroLookupTimedOut (startTime);)
    {
        // Cuts from the colon to the next comma, or else the closing bracket: "void
        // set(mode:on|off, x)" becomes "void set(mode, x)".
        int next = text.indexOfChar (colon, ',');

        if (next < 0)
            next = text.indexOfChar (colon, ')');

        // A list that nothing closes runs to the end: the cut always removes the colon.
        if (next < 0)
            next = text.length();

        text = text.substring (0, colon) + text.substring (next);
    }

    return text;
}

juce::String getMacroSignatureHint (juce::CodeDocument& document, juce::CodeDocument::Position caret,
                                    const MacroActionLookup& findActionForMethod)
{
    const auto startTime = juce::Time::getCurrentTime();
    const auto methodName = getMacroMethodNameFromTokens (tokenizeMacroCallAtCaret (document, caret, caret));

    if (methodName.isEmpty() || findActionForMethod == nullptr)
        return {};

    auto action = findActionForMethod (methodName);

    if (! action.isValid())
        return {};

    // startTime was taken before the tokens were read, so the time spent there and in the lookup
    // counts towards this limit too.
    return removeMacroSignatureValueLists (action[signatureProperty].toString(), startTime);
}

juce::StringArray getMacroArgumentOptions (const juce::ValueTree& action, int argumentIndex)
{
    juce::StringArray arguments;
    arguments.addTokens (action[signatureProperty].toString(), ",()", "\"'");
    arguments.remove (0);   // the return type and the method name
    arguments.removeEmptyStrings (true);

    // The index counts from 0 after the method name: in "void set(mode:on|off, x)" 0 gives on and
    // off, while 1 has no colon and gives nothing. An index out of range gives an empty argument,
    // so nothing either.
    const auto argument = arguments[argumentIndex];
    const int colon = argument.indexOfChar (':');

    if (colon < 0)
        return {};

    juce::StringArray values;
    values.addTokens (argument.substring (colon + 1).trim(), "|", {});
    values.trim();
    values.removeEmptyStrings (true);
    return values;
}

void addMacroArgumentsMenu (juce::PopupMenu& menu, const juce::ValueTree& action, int argumentIndex)
{
    const auto values = getMacroArgumentOptions (action, argumentIndex);

    if (values.isEmpty())
        return;

    const juce::PopupMenu::Item* lastItem = nullptr;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        lastItem = &items.getItem();

    // Avoids a separator at the top of an empty menu or a second one in a row. lastItem points
    // into the menu, so it is read before anything is added.
    if (lastItem != nullptr && ! lastItem->isSeparator)
        menu.addSeparator();

    juce::PopupMenu arguments;

    for (auto& value : values)
        addPopupMenuItem (arguments, value, value.hashCode(), 0, true);

    menu.addSubMenu (TRANS ("Arguments"), arguments);
}

juce::String getMacroArgumentForMenuResult (int menuResult, const juce::ValueTree& action, int argumentIndex)
{
    // Quotes come off only after the hash has matched. A result that belongs to another menu item
    // matches no value and gives an empty string.
    for (auto& value : getMacroArgumentOptions (action, argumentIndex))
        if (value.hashCode() == menuResult)
            return value.unquoted();

    return {};
}

bool hasMacroLookupTimedOut (juce::Time startTime)
{
    return juce::Time::getCurrentTime() - startTime > juce::RelativeTime::milliseconds (500);
}
