/*
 * Asks the user for channel names and passes them to the rack as pin renames or additions; removal
 * goes straight to the rack without a dialog. Both dialogs share one helper, whose empty optional
 * means cancelled, so the rack is touched only after OK.
 */
#include "RackPinNaming.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace RackEditorClasses
{

namespace
{
    /** The trimmed name entered, "Unnamed" for blanks only; nothing when cancelled. */
    std::optional<juce::String> askChannelName (const juce::String& title, const juce::String& message, juce::String name)
    {
        // The name is both the text offered and the text handed back, so the box edits this
        // function's own copy.
        if (! ApplicationServices::get().showTextEntryBox (title, message, TRANS ("Name"), name))
            return std::nullopt;

        name = name.trim();
        // " Kick " becomes "Kick" and three spaces become "Unnamed", so no caller receives an
        // empty name.
        return name.isEmpty() ? TRANS ("Unnamed") : name;
    }
}

void showRenameChannelDialog (RackFilterType& rack, bool input, int pin)
{
    const auto names = input ? rack.getInputNames() : rack.getOutputNames();
    const auto name = askChannelName (input ? TRANS ("Rename Input Channel") : TRANS ("Rename Output Channel"),
                                      TRANS ("Please enter a new name for the channel:"),
                                      juce::isPositiveAndBelow (pin, names.size()) ? names[pin] : juce::String());

    // This tests the optional, not the text: it is empty only after Cancel.
    if (! name)
        return;

    if (input)
        rack.renameInput (pin, *name);
    else
        rack.renameOutput (pin, *name);
}

void showCreateChannelDialog (RackFilterType& rack, bool input)
{
    const auto name = askChannelName (TRANS ("Create New Channel"), TRANS ("Please enter a name for the channel:"), {});

    if (! name)
        return;

    rack.edit.startUndoTransactionTimer();

    if (input)
        rack.addInput (-1, *name);
    else
        rack.addOutput (-1, *name);
}

void removeRackPin (bool input, RackFilterType& rack, int pin)
{
    if (input)
        rack.removeInputPin (pin);
    else
        rack.removeOutputPin (pin);
}

} // namespace RackEditorClasses
