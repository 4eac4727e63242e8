#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class TransportControl;
}

//==============================================================================
/**
    The alert that stays up while a safe recording runs: it swallows every key press, so that a
    stray key cannot end the take, and stops the transport only on the key assigned to the
    "stopSafeRecord" command, or Ctrl + Shift + S while that command has no key.

    Opened (and closed again) by whoever starts the safe recording, which keeps the transport
    alive while the dialog is up. Message thread only.
*/
class SafeRecordDialog  : public juce::AlertWindow
{
public:
    explicit SafeRecordDialog (fervaline_engine::TransportControl&);
    ~SafeRecordDialog() override;

    /** Shows a dialog for the transport, modal and deleted when dismissed (call
        exitModalState() on it, or delete it, to close it). */
    static juce::Component::SafePointer<SafeRecordDialog> launch (fervaline_engine::TransportControl&);

    //==============================================================================
    /** The message shown: "Safe Record: press XZZX to stop" with the first assigned key's
        description, or "Ctrl + Shift + S". */
    static juce::String getMessageText();

    /** The keys assigned to "stopSafeRecord" (empty when none is). */
    static juce::Array<juce::KeyPress> getAssignedStopKeys();

    /** True when a press is the stop key: one of the assigned keys (the toolkit's key comparison:
        modifiers equal, characters equal or either missing, key codes equal or equal in lower
        case below 256), or with none assigned "S" or "s" with Ctrl and Shift held. */
    static bool isStopKey (const juce::KeyPress& pressed, const juce::Array<juce::KeyPress>& assigned);

    //==============================================================================
    /** Stops a playing transport on the stop key; swallows every key. */
    bool keyPressed (const juce::KeyPress&) override;

private:
    fervaline_engine::TransportControl& transport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeRecordDialog)
};
