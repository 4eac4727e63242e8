#pragma once

#include <juce_data_structures/juce_data_structures.h>

//==============================================================================
/** After a change of fonts, language or detail level: the look-and-feels read their fonts and
    colours again; then, on the next turn of the message loop, every tab of every main window
    builds its content again (the tab buttons too), and every window on the desktop, the last
    first, is repainted whole, told that its look changed and has its property rows refreshed.
    Message thread. */
void refreshUserInterface();

/** The global setting "askBeforeSaving" (default on): whether closing an Edit with changes asks
    to save them. */
bool getAskBeforeSaving();
void setAskBeforeSaving (bool);

//==============================================================================
// Small state-tree helpers of the main windows (the macro manager uses them).

/** Depth first: the first descendant whose property equals the value, each child tested
    before its own children and those before the next child; an invalid tree when none does. */
juce::ValueTree findTreeChildWithProperty (const juce::ValueTree& tree, const juce::Identifier& property,
                                           const juce::var& value);

/** Sets the property "name" only when the tree has none. */
void setNameIfMissing (juce::ValueTree& tree, const juce::var& name);

/** Writes the tree as UTF-8 XML through a temporary file beside the target, moved over it;
    false when that fails (the old file is kept). */
bool saveTreeToXmlFile (const juce::File&, const juce::ValueTree&);

/** The tree of an XML text (read as outside text), or an invalid tree when it does not parse. */
juce::ValueTree loadXmlDocument (const juce::String& text);
