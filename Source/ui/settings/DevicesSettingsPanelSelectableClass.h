#pragma once

#include "../propertypanels/SelectableClassWithPropertyPanel.h"

#include <functional>

namespace juce { class AlertWindow; }

//==============================================================================
/**
    The option rows of the "Audio Devices" page: processor count, the two low-latency limits,
    the internal buffer multiplier with their help cells, the 64-bit, device filter and
    realtime switches and the reset button. Each row stores its engine setting and applies it
    to the device manager. Registered for DevicesSettingsPanel::DevicesSettingsPanelSelectable;
    keeps no state. Message thread.
*/
class DevicesSettingsPanelSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    /** The rows for a machine with that many processors: one processor leaves out
        "CPU Cores to Use" and moves the other number rows up. */
    static void addRows (PropertyCompSet&, int numProcessors);

    /** "x2, 512 samples (10.7 ms)": the multiplier with the buffer it makes of the device's. */
    static juce::String getMultiplierText (int multiplier, int deviceBufferSize, double sampleRate);

    /** The reset question with its two tick boxes ("Reset input devices", "Reset output
        devices"); the caller owns the tick boxes it hands in. */
    static std::unique_ptr<juce::AlertWindow> createResetDialog (juce::ToggleButton& inputs, juce::ToggleButton& outputs);

    /** Runs the reset dialog and answers 1 for OK; modal by default. Tests answer it themselves. */
    static std::function<int (juce::AlertWindow&)> runResetDialog;

    /** Asks the reset question and, on OK, puts the audio settings back to their defaults. */
    static void resetAudioSettings();
};
