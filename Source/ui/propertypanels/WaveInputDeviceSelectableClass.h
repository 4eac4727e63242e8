#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine { class WaveInputDevice; }

//==============================================================================
/**
    The panel of an audio input: channel pairing, monitoring, gain, record trigger, the time
    correction of recordings, alias, record mode, take-file pattern, format and bit depth, and
    whether every input shares its settings; a large input meter at the bottom.

    With "linkAllInputDevs" on (the default), a change of the shared rows (monitoring, record
    mode, file pattern, format, bit depth) is passed to every other audio input through this
    same class, once: a copy is not copied again. Gain, trigger, time and alias stay each
    input's own.

    Registered once for WaveInputDevice; keeps no state but the copy guard. Message thread.
*/
class WaveInputDeviceSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    //==============================================================================
    /** The engine setting "linkAllInputDevs"; true when it was never written. */
    static bool isLinkAllInputDevsOn();

    /** Passes the device's value of the row to every other audio input, when linking is on. */
    void copyPropertyToLinkedDevices (fervaline_engine::WaveInputDevice&, const PropertyId&);

    /** Sets the row's value on every audio input of the device manager but this one (last to
        first), when linking is on and no copy is running. */
    void applyPropertyToOtherInputDevices (fervaline_engine::WaveInputDevice&, const PropertyId&, const juce::var& value);

    /** "24-bit" for each depth above 8 that the device's format writes. */
    static juce::StringArray getBitDepthNames (const fervaline_engine::WaveInputDevice&);

    /** The rows that linking copies, in the order they are copied. */
    static juce::Array<PropertyId> getLinkedRowsInCopyOrder();

private:
    static bool copyInProgress;

    void setOnDevice (fervaline_engine::WaveInputDevice&, const SetPropertyRequest&);
};
