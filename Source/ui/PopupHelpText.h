#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FervalineCommandManager;

//==============================================================================
/*
    The help texts of the pop-up help and their markup.

    Every tooltip with help ends in "$" and a help id; the id keys the built-in help table, whose
    entries are sequences of pieces (runs of text, the tags "<b>", "</b>", "<i>", "</i>", and
    line breaks). Texts may name a command between "%%" marks, shown as the command's keys, and
    hold sections for one platform: "<pc>" sections are shown without their tags, "<mac>"
    sections are dropped.

    The forms without a command manager use the application's (none outside the application,
    so that no shortcut is shown). Message thread.
*/

/** The help text of a help id, translated piece by piece, with its first shortcut expanded;
    empty for an id that is not in the table or has no pieces. */
juce::String lookUpHelpText (const juce::String& helpId);
juce::String lookUpHelpText (const juce::String& helpId, const FervalineCommandManager*);

/** Replaces the first "%%name%%" by the keys of the command of that name: "[keys]", or
    "[Shortcut: 'k']" for a single character, or nothing for a command without keys. A text with
    a single "%%" is left as it is. */
juce::String expandCommandShortcuts (const juce::String& text);
juce::String expandCommandShortcuts (const juce::String& text, const FervalineCommandManager*);

/** The text as shown on this platform: shortcuts expanded (one before the first section and one
    after each), "<pc>" sections kept without their tags, "<mac>" sections dropped. A section with
    no closing tag runs to the end of the text. */
juce::String formatPopupHelpText (const juce::String& text);
juce::String formatPopupHelpText (const juce::String& text, const FervalineCommandManager*);

/** Appends the text in the font and colour, switching bold and italic at "<b>", "</b>", "<i>"
    and "</i>" and the height at "<size N>" (0.1 to 10000); other tags are left out. The font
    keeps the changes. A "<" without a ">" after it is shown as text. */
void appendMarkedUpText (juce::AttributedString&, const juce::String& text, juce::Font& font, juce::Colour);

/** The number of entries in the built-in help table, and the id at an index, in table order. */
int getNumHelpTableEntries();
juce::String getHelpTableId (int index);
