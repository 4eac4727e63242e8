/*
 * Runs the modal alert shown during a safe recording. The message and the key check both look up
 * the keys of the same command and fall back to Ctrl + Shift + S when it has none, so that the
 * text and the check agree.
 */
#include "SafeRecordDialog.h"

#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

namespace
{
    const char* const stopCommandName = "stopSafeRecord";
}

SafeRecordDialog::SafeRecordDialog (fervaline_engine::TransportControl& t)
    : juce::AlertWindow (TRANS ("Safe Record"), getMessageText(), juce::MessageBoxIconType::InfoIcon),
      transport (t)
{
}

SafeRecordDialog::~SafeRecordDialog() = default;

juce::Component::SafePointer<SafeRecordDialog> SafeRecordDialog::launch (fervaline_engine::TransportControl& t)
{
    // Once modal, the dialog is deleted when dismissed; the returned SafePointer then turns null.
    auto* dialog = new SafeRecordDialog (t);
    dialog->setAlwaysOnTop (true);
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}

juce::String SafeRecordDialog::getMessageText()
{
    auto keys = fervaline_engine::ApplicationServices::get().getKeyPressesForCommand (stopCommandName);
    auto keyText = keys.isEmpty() ? juce::String ("Ctrl + Shift + S") : keys[0];

    // The key goes in after translation, so a translated text must keep XZZX.
    return TRANS ("Safe Record: press XZZX to stop").replace ("XZZX", keyText);
}

juce::Array<juce::KeyPress> SafeRecordDialog::getAssignedStopKeys()
{
    juce::Array<juce::KeyPress> keys;

    for (auto& description : fervaline_engine::ApplicationServices::get().getKeyPressesForCommand (stopCommandName))
        keys.add (juce::KeyPress::createFromDescription (description));

    return keys;
}

bool SafeRecordDialog::isStopKey (const juce::KeyPress& pressed, const juce::Array<juce::KeyPress>& assigned)
{
    if (assigned.isEmpty())
    {
        // Further modifiers, such as Alt, do not prevent a match here.
        auto code = pressed.getKeyCode();
        auto mods = pressed.getModifiers();
        return (code == 'S' || code == 's') && mods.isCtrlDown() && mods.isShiftDown();
    }

    // The toolkit's comparison is the rule: text characters may be missing on either side.
    return assigned.contains (pressed);
}

bool SafeRecordDialog::keyPressed (const juce::KeyPress& key)
{
    // The keys are looked up on each press, so a changed assignment counts at once.
    if (isStopKey (key, getAssignedStopKeys()) && transport.isPlaying())
        transport.stop ({ .canSendMMCStop = true });

    return true;
}
