#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

//==============================================================================
/*
    The script editor's helpers for calls of the "Fervaline" object: the tokens of the call
    around the caret, the called action's signature as a short hint, and the allowed values of
    one argument (offered in the editor's context menu as "Arguments").

    A signature reads "var insertTrack (string trackType: 'audio'|'folder'|'submix')": return
    type, method name, then the arguments, where an argument may end in ":" and its allowed
    values separated by "|".

    The walks run on the message thread while the user types, so each gives up after half a
    second and returns its empty result.
*/

/** Finds the action tree (with its "signature" property) of a method name; invalid when none. */
using MacroActionLookup = std::function<juce::ValueTree (const juce::String& methodName)>;

/** The tokens of the "Fervaline." call on the caret's line around the selection (both ends at
    the caret when nothing is selected), split at blanks and ",.();" with quoted parts kept
    together and their quotes removed; empty when the line holds no such call before the caret. */
juce::StringArray tokenizeMacroCallAtCaret (juce::CodeDocument&, juce::CodeDocument::Position start,
                                            juce::CodeDocument::Position end);

/** The method a call's tokens name: empty unless the first is "Fervaline"; the second (trimmed)
    unless it is "call", then the third. */
juce::String getMacroMethodNameFromTokens (const juce::StringArray& tokens);

/** The signature of the action called at the caret without its value lists; empty when no
    action matches. */
juce::String getMacroSignatureHint (juce::CodeDocument&, juce::CodeDocument::Position caret,
                                    const MacroActionLookup& findActionForMethod);

/** The signature with every ": values" part cut out (up to the next "," or ")", else to the end). */
juce::String removeMacroSignatureValueLists (const juce::String& signature, juce::Time startTime);

/** The allowed values of the action's argument (quotes kept); empty when it has none. */
juce::StringArray getMacroArgumentOptions (const juce::ValueTree& action, int argumentIndex);

/** Adds the submenu "Arguments" with one item per allowed value (item ID: the value's text hash),
    after a separator when the menu's last item is not one; nothing when there are no values. */
void addMacroArgumentsMenu (juce::PopupMenu&, const juce::ValueTree& action, int argumentIndex);

/** The value a result of that menu chose, without its quotes; empty when it chose none. */
juce::String getMacroArgumentForMenuResult (int menuResult, const juce::ValueTree& action, int argumentIndex);

/** True once more than half a second has passed since the start. */
bool hasMacroLookupTimedOut (juce::Time startTime);
