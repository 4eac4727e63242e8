#include "support/fervaline_TestSupport.h"

#include "ui/settings/MacroArgumentHints.h"

namespace fervaline_test
{

namespace
{
    juce::ValueTree makeAction (const juce::String& signature)
    {
        return juce::ValueTree ("ACTION", { { "signature", signature } });
    }

    /** The action list of the tests: two actions, one of them with a list that nothing closes. */
    juce::ValueTree findAction (const juce::String& methodName)
    {
        if (methodName == "insertTrack")
            return makeAction ("var insertTrack (string trackType: 'audio'|'folder'|'submix')");

        if (methodName == "setTempo")
            return makeAction ("void setTempo (double bpm, string where: 'cursor'|'start', bool undoable)");

        if (methodName == "broken")
            return makeAction ("var broken (string mode: 'a'|'b'");

        return {};
    }

    juce::String joined (const juce::StringArray& a)    { return a.joinIntoString ("|"); }
}

TEST (MacroArgumentHintsTest, TheCallAtTheCaretGivesItsTokensAndTheSignatureWithoutValueLists)
{
    struct Case
    {
        const char* text;
        const char* caretAfter;     // the caret goes after the first occurrence of this text
        const char* tokens;
        const char* hint;
    };

    const Case cases[] = {
        { "Fervaline.insertTrack('audio');",            "insert",      "Fervaline|insertTrack|audio",      "var insertTrack (string trackType)" },
        { "Fervaline.call (\"insertTrack\", 'audio');", "'au",         "Fervaline|call|insertTrack|audio", "var insertTrack (string trackType)" },
        { "  Fervaline.setTempo (120.5, 'cursor', true);", "120",      "Fervaline|setTempo|120|5|cursor|true",
                                                                       "void setTempo (double bpm, string where, bool undoable)" },
        // Quoted parts stay together, dots and blanks in them included.
        { "Fervaline.call ('insertTrack', 'a b.c');",   "call",        "Fervaline|call|insertTrack|a b.c", "var insertTrack (string trackType)" },
        // The caret at the end of the document.
        { "Fervaline.insertTrack('folder');",           ";",           "Fervaline|insertTrack|folder",     "var insertTrack (string trackType)" },
        // Nothing to find: no call on the line, the caret at the start, an empty document.
        { "var x = foo (1);",                           "foo",         "",                                 "" },
        { "Fervaline.insertTrack('audio');",            "",            "",                                 "" },
        { "",                                           "",            "",                                 "" },
        // Line breaks bound both walks: a call over two lines is read up to the break, the
        // second line has no call of its own, and a call on the line above is not seen.
        { "Fervaline.insertTrack(\n'audio');",          "Track",       "Fervaline|insertTrack",            "var insertTrack (string trackType)" },
        { "Fervaline.insertTrack(\n'audio');",          "'au",         "",                                 "" },
        { "Fervaline.insertTrack('a');\r\nfoo (2);",    "foo",         "",                                 "" },
        { "x ();\nFervaline.insertTrack('submix');",    "sub",         "Fervaline|insertTrack|submix",     "var insertTrack (string trackType)" },
        // An unknown method, a first token that is not the object, quotes that do not close.
        { "Fervaline.nothing();",                       "noth",        "Fervaline|nothing",                "" },
        { "Other.Fervaline.insertTrack();",             "insert",      "Fervaline|insertTrack",            "var insertTrack (string trackType)" },
        { "Fervaline.insertTrack('audio);",             "aud",         "Fervaline|insertTrack|audio);",    "var insertTrack (string trackType)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " @ " + c.caretAfter);
        juce::CodeDocument document;
        document.replaceAllContent (c.text);

        const juce::String text (c.text);
        const int caretIndex = juce::String (c.caretAfter).isEmpty() ? 0 : text.indexOf (c.caretAfter) + (int) strlen (c.caretAfter);
        const juce::CodeDocument::Position caret (document, caretIndex);

        EXPECT_EQ (joined (tokenizeMacroCallAtCaret (document, caret, caret)), c.tokens);
        EXPECT_EQ (getMacroSignatureHint (document, caret, findAction), c.hint);
    }
}

TEST (MacroArgumentHintsTest, AListThatNothingClosesEndsTheHintAtOnce)
{
    juce::CodeDocument document;
    document.replaceAllContent ("Fervaline.broken ('a');");
    const juce::CodeDocument::Position caret (document, 12);

    const auto start = fervaline_test::getThreadCpuMilliseconds();
    EXPECT_EQ (getMacroSignatureHint (document, caret, findAction), "var broken (string mode");
    EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 100.0);

    // The same cut on a list closed by ")" and on two lists, one closed by ",".
    const auto now = juce::Time::getCurrentTime();
    EXPECT_EQ (removeMacroSignatureValueLists ("f (a: 'x', b: 'y')", now), "f (a, b)");
    EXPECT_EQ (removeMacroSignatureValueLists ("f (a: 'x'", now), "f (a");

    // The time-out itself: half a second.
    EXPECT_FALSE (hasMacroLookupTimedOut (now));
    EXPECT_TRUE (hasMacroLookupTimedOut (now - juce::RelativeTime::milliseconds (600)));
}

TEST (MacroArgumentHintsTest, ArgumentValuesFillTheArgumentsMenuAndItsResultGivesTheValueUnquoted)
{
    const auto insertTrack = findAction ("insertTrack");
    const auto setTempo = findAction ("setTempo");

    EXPECT_EQ (joined (getMacroArgumentOptions (insertTrack, 0)), "'audio'|'folder'|'submix'");
    EXPECT_EQ (joined (getMacroArgumentOptions (insertTrack, 1)), "");
    EXPECT_EQ (joined (getMacroArgumentOptions (insertTrack, -1)), "");
    EXPECT_EQ (joined (getMacroArgumentOptions (setTempo, 0)), "");            // no ":"
    EXPECT_EQ (joined (getMacroArgumentOptions (setTempo, 1)), "'cursor'|'start'");
    EXPECT_EQ (joined (getMacroArgumentOptions (setTempo, 2)), "");
    EXPECT_EQ (joined (getMacroArgumentOptions (makeAction ("f (a: x | y )"), 0)), "x|y");
    EXPECT_EQ (joined (getMacroArgumentOptions ({}, 0)), "");

    auto describe = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
        {
            auto& item = i.getItem();

            if (item.isSeparator)
                items.add ("--");
            else if (item.subMenu != nullptr)
            {
                juce::StringArray sub;

                for (juce::PopupMenu::MenuItemIterator j (*item.subMenu); j.next();)
                    sub.add (j.getItem().text + "=" + juce::String (j.getItem().itemID));

                items.add (item.text + "[" + sub.joinIntoString (",") + "]");
            }
            else
                items.add (item.text);
        }

        return items.joinIntoString (" ");
    };

    const auto values = "[" + juce::String ("'audio'=") + juce::String (juce::String ("'audio'").hashCode())
                          + ",'folder'=" + juce::String (juce::String ("'folder'").hashCode())
                          + ",'submix'=" + juce::String (juce::String ("'submix'").hashCode()) + "]";

    juce::PopupMenu empty, withItem, endingInSeparator, noValues;
    withItem.addItem (1, "Cut");
    endingInSeparator.addItem (1, "Cut");
    endingInSeparator.addSeparator();
    noValues.addItem (1, "Cut");

    addMacroArgumentsMenu (empty, insertTrack, 0);
    addMacroArgumentsMenu (withItem, insertTrack, 0);
    addMacroArgumentsMenu (endingInSeparator, insertTrack, 0);
    addMacroArgumentsMenu (noValues, insertTrack, 1);

    EXPECT_EQ (describe (empty), "Arguments" + values);
    EXPECT_EQ (describe (withItem), "Cut -- Arguments" + values);
    EXPECT_EQ (describe (endingInSeparator), "Cut -- Arguments" + values);
    EXPECT_EQ (describe (noValues), "Cut");

    EXPECT_EQ (getMacroArgumentForMenuResult (juce::String ("'folder'").hashCode(), insertTrack, 0), "folder");
    EXPECT_EQ (getMacroArgumentForMenuResult (juce::String ("'folder'").hashCode(), insertTrack, 1), "");
    EXPECT_EQ (getMacroArgumentForMenuResult (juce::String ("folder").hashCode(), insertTrack, 0), "");
    EXPECT_EQ (getMacroArgumentForMenuResult (0, insertTrack, 0), "");
}

} // namespace fervaline_test
