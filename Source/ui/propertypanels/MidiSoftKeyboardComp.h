#pragma once

#include "PropertyComp.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace fervaline_engine { class MidiInputDevice; }

//==============================================================================
/**
    An on-screen keyboard bound to a MIDI input's keyboard state: a key pressed here enters the
    device's input as if it came from the port (recorded, monitored), and notes arriving at the
    port light their keys. Keys are 12 pixels wide.

    Owned by a MidiSoftKeyboardCompHolder; it refers to the device's keyboard state, so it must
    go before the device does. Message thread only.
*/
class MidiSoftKeyboardComp  : public juce::MidiKeyboardComponent,
                              public juce::TooltipClient
{
public:
    static constexpr float keyWidth = 12.0f;

    explicit MidiSoftKeyboardComp (fervaline_engine::MidiInputDevice&);
    ~MidiSoftKeyboardComp() override;

    juce::String getTooltip() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSoftKeyboardComp)
};

//==============================================================================
/**
    The panel row that holds a MidiSoftKeyboardComp over the whole row, made for the first
    selected object when it is a MIDI input. When that device is about to be deleted the
    keyboard goes first, so that it never touches the device's keyboard state afterwards.

    Made by the MIDI input panels; message thread only.
*/
class MidiSoftKeyboardCompHolder  : public PropertyComp
{
public:
    explicit MidiSoftKeyboardCompHolder (const fervaline_engine::SelectableList&);
    ~MidiSoftKeyboardCompHolder() override;

    /** Null once the device has gone (or when the first object is no MIDI input). */
    MidiSoftKeyboardComp* getKeyboard() const noexcept      { return keyboard.get(); }

    /** @internal */
    void resized() override;
    /** @internal */
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;

private:
    std::unique_ptr<MidiSoftKeyboardComp> keyboard;
    fervaline_engine::Selectable* keyboardDevice = nullptr;     // whose keyboard state it plays

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSoftKeyboardCompHolder)
};
