/*
 * Describes the option rows of the audio page and moves their values between the property panel
 * and the engine. addRows places the rows, getProperty turns stored settings and the state of the
 * open device into what a row shows, and setProperty checks what a row sends, stores it and, for
 * some rows, tells the device manager. The row ids tie these three together. The class holds no
 * values itself, so each read goes back to the engine, and the reset row leads to a dialog instead
 * of a setting.
 */
#include "DevicesSettingsPanelSelectableClass.h"
#include "DevicesSettingsPanel.h"
#include "RealtimeOption.h"
#include "../propertypanels/InfoPropertComp.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <optional>

using namespace fervaline_engine;

namespace
{
    // addRows, getProperty and setProperty all match on these constants, so a new row needs its id
    // handled in each of the three; an id that setProperty doesn't know is ignored.
    const PropertyId cpuRow ("CPU Cores to Use"), maxLatencyRow ("Max Monitoring Latency"),
                     lowLatencyRow ("Low Latency Buffer Size"), multiplierRow ("Internal Buffer Multiplier"),
                     maxLatencyInfo ("maxLatencyInfo"), lowLatencyInfo ("lowLatencyInfo"), bufferInfo ("interBufferInfo"),
                     use64BitRow ("Use 64-bit Maths When Mixing Tracks (Uses More CPU)"),
                     onlyEnabledRow ("Only Show Enabled Devices"), realtimeRow ("Use Realtime Priority Mode"),
                     resetRow ("Reset Audio Settings");

    // In milliseconds. The two latency rows, the reading of their settings and the storing all use
    // this one limit, so a stored value stays within what the row can show.
    constexpr double latencyLimit = 30.0;

    /** Paragraphs translated one by one and joined by blank lines. */
    juce::String joinParagraphs (std::initializer_list<juce::String> paragraphs)
    {
        juce::StringArray texts;

        // The English paragraph is the lookup key, so a changed wording shows in English until the
        // translations have the new text.
        for (auto& p : paragraphs)
            texts.add (TRANS (p));

        return texts.joinIntoString ("\r\n\r\n");
    }

    juce::String getCpuMeterParagraph()
    {
        // Returned untranslated, because joinParagraphs translates it; translating here too would
        // look up text that is already translated.
        return "To activate low latency mode, and for a more detailed information on CPU usage, open the CPU information window by clicking on the CPU meter in the top right.";
    }

    juce::String getHelpTextA()
    {
        return joinParagraphs ({ "Low latency mode allows you to limit the maximum latency introduced by a track's plugins. Plugins will be disabled (highest latency first) in order to reach the time set here.",
                                 "Low latency mode is useful if you need to play a software instrument and want to reduce a track's latency in order to monitor without noticeable delay.",
                                 "When recording audio, it is usually best to monitor directly through your hardware device to obtain the lowest latencies possible. However, this is not always possible so low latency monitoring helps you decide what to disable in order to reduce round trip latency to the desired amount.",
                                 getCpuMeterParagraph() });
    }

    juce::String getHelpTextB()
    {
        return TRANS ("When in low latency mode, your audio device's buffer size will be reduced in order to limit the round trip latency introduced by the computer. This number is the target buffer size to be used.")
                 + "\r\n"
                 + joinParagraphs ({ "This is equivalent to temporarily reducing the Audio buffer size value above.",
                                     "Making the audio buffer size smaller will reduce the delay between audio and those signals monitored through Fervaline. However, smaller buffer sizes are more CPU intensive and increase the risk of audio dropouts",
                                     "When recording, you should aim to reduce CPU usage as much as possible to avoid any potential problems. This can be achieved by disabling plugins, freezing tracks and using a larger buffer size. For the lowest latency possible, you should monitor directly from your audio hardware device.",
                                     getCpuMeterParagraph() });
    }

    juce::String getHelpTextC()
    {
        return joinParagraphs ({ "In order to reduce CPU load whilst maintaining a buffer size suitable for low latency monitoring, Fervaline can internally use a larger buffer size.",
                                 "This is set as a multiple of the default buffer size. It is only used on tracks without enabled input devices, or with cross-track plugins such as aux. send/receives and racks.",
                                 "Some trial and error should be used here, as very large buffer sizes may be detrimental to CPU usage. In order to monitor without noticeable delay, you should set your hardware audio buffer size above to a suitably low size. Then, increase this buffer multiplier to give a buffer size that is usually stable for your system.",
                                 "This effectively enables you to use two buffer sizes; one very small one for recording tracks, and a large one for playing back tracks." });
    }

    /** A number a row sent (or a stored one), within the row's range; none for text without a number. */
    std::optional<double> readNumber (const juce::var& value, double minimum, double maximum)
    {
        if (value.isString())
        {
            auto text = value.toString().trim();

            // getDoubleValue gives 0 for text without a number, which the limits would turn into a
            // valid looking minimum. Over a range of 0 to 30, "12.5 ms" gives 12.5, "45 ms" gives
            // 30 and "ms" gives nothing.
            if (! text.containsAnyOf ("0123456789"))
                return std::nullopt;

            return juce::jlimit (minimum, maximum, text.getDoubleValue());
        }

        // An empty var, an array or an object would convert to 0 and pass as a real value, so only
        // plain numbers and booleans go on.
        if (! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
            return std::nullopt;

        const auto number = (double) value;

        // NaN compares false with both limits and would come through jlimit unchanged. Infinity is
        // turned down here too, not cut to the maximum.
        if (! std::isfinite (number))
            return std::nullopt;

        return juce::jlimit (minimum, maximum, number);
    }

    double readLatencySetting (const EngineSetting& key)
    {
        // A stored 50 reads as 30, while a stored value that is no number at all falls back to the
        // setting's default.
        return readNumber (GlobalFunctions::getSettingValue (key), 0.0, latencyLimit).value_or ((double) key.defaultValue);
    }

    juce::var makeLatencyValue (double ms)
    {
        return makeQuotedTextAndValueVar (juce::String (ms, 2) + " ms", (float) ms);
    }

    void addNumberRow (PropertyCompSet& set, const PropertyId& id, const juce::String& tooltip, int y,
                       double minimum, double maximum, double interval)
    {
        // The panel is made with 24 columns: the number rows take the first 13, the help cells the
        // next one and the switches the last 10.
        set.addNumberProperty (id, tooltip, 0, y, 13, 1, true, false, 6.0f, false, nullptr, true, nullptr, 0, nullptr,
                               minimum, maximum, interval, 1.0);
    }
}

std::function<int (juce::AlertWindow&)> DevicesSettingsPanelSelectableClass::runResetDialog = [] (juce::AlertWindow& w)
{
    // Gives back the value of the button pressed, as set in createResetDialog: 1 for OK, 2 for
    // Cancel. A replacement must keep to 1 for OK, since resetAudioSettings acts on nothing else.
    return w.runModalLoop();
};

void DevicesSettingsPanelSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    // The settings page finds its option rows through this entry, so it has to be registered
    // before the page is constructed; otherwise the page comes up without them.
    registrations.add<DevicesSettingsPanelSelectableClass, DevicesSettingsPanel::DevicesSettingsPanelSelectable>();
}

PropertyCompSet DevicesSettingsPanelSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    addRows (set, juce::SystemStats::getNumCpus());
    return set;
}

void DevicesSettingsPanelSelectableClass::addRows (PropertyCompSet& set, int numProcessors)
{
    int y = 0;

    if (numProcessors > 1)
        addNumberRow (set, cpuRow, TRANS ("Number of processors to use for audio processing"), y++, 1.0, numProcessors, 1.0);

    addNumberRow (set, maxLatencyRow, TRANS ("The maximum latency allowed through record enabled tracks when in low latency mode"),
                  y++, 0.0, latencyLimit, 0.01);
    addNumberRow (set, lowLatencyRow, TRANS ("The target buffer size to use when in low latency mode"), y++, 0.0, latencyLimit, 0.01);
    addNumberRow (set, multiplierRow, TRANS ("The internal buffer size to use when processing non-live tracks"), y++, 1.0, 10.0, 1.0);

    const auto& selection = set.getSelection();
    // The same functions answer for these ids in getProperty, so a cell's initial text and its
    // later reads agree.
    set.addComponent (new InfoPropertComp (maxLatencyInfo, getHelpTextA(), selection), 13, 1, 1, 1);
    set.addComponent (new InfoPropertComp (lowLatencyInfo, getHelpTextB(), selection), 13, 2, 1, 1);
    set.addComponent (new InfoPropertComp (bufferInfo, getHelpTextC(), selection), 13, 3, 1, 1);

    set.addButtonProperty (use64BitRow, TRANS ("When enabled, audio quality will be improved for Edits that use many tracks."),
                           14, 0, 10, 1, nullptr, 0.4f);
    set.addButtonProperty (onlyEnabledRow, TRANS ("Whether to show all audio devices, or just the ones that are enabled"),
                           14, 1, 10, 1, nullptr, 0.4f);
    // The suffix is added after translation, so the lookup key stays the plain sentence.
    set.addButtonProperty (realtimeRow, TRANS ("Whether to make Fervaline run as a 'realtime' application - may be dangerous!") + "$settingsrealtime",
                           14, 2, 10, 1, nullptr, 0.4f);
    set.addButton (resetRow, TRANS ("Resets all audio settings back to their defaults"), 1, 14, 3, 10, 1);
}

juce::String DevicesSettingsPanelSelectableClass::getMultiplierText (int multiplier, int deviceBufferSize, double sampleRate)
{
    // With multiplier 4, a device buffer of 128 and 44100 Hz this makes 512 samples, and 512 *
    // 1000 / 44100 = 11.61 gives "x4, 512 samples (11.6 ms)". The rate is a divisor, so callers
    // must pass one above zero.
    const int bufferSize = deviceBufferSize * multiplier;

    return "x" + juce::String (multiplier) + ", " + juce::String (bufferSize) + " " + TRANS ("samples")
             + " (" + juce::String (bufferSize * 1000.0 / sampleRate, 1) + " ms)";
}

juce::var DevicesSettingsPanelSelectableClass::getProperty (const GetPropertyRequest& request)
{
    const auto& id = request.id;

    // Shows the count the engine reports it will use, not the raw setting.
    if (id == cpuRow)
        return makeQuotedTextAndValueVar (juce::String (GlobalFunctions::getNumberOfCPUsToUse()), (float) GlobalFunctions::getNumberOfCPUsToUse());

    if (id == maxLatencyRow)    return makeLatencyValue (readLatencySetting (SettingKeys::maxLatency));
    if (id == lowLatencyRow)    return makeLatencyValue (readLatencySetting (SettingKeys::lowLatencyBuffer));

    if (id == multiplierRow)
    {
        // Stand in when there is no manager or no open device. Without a manager the row reads
        // "x1, 16 samples (0.4 ms)"; with a manager but no device, its real multiplier is shown
        // against the 16 samples.
        int bufferSize = 16;
        double sampleRate = 44100.0;
        int multiplier = 1;

        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        {
            multiplier = dm->getInternalBufferMultiplier();

            if (auto* device = dm->getAudioDeviceManager().getCurrentAudioDevice())
            {
                bufferSize = device->getCurrentBufferSizeSamples();
                sampleRate = device->getCurrentSampleRate();
            }
        }

        return makeQuotedTextAndValueVar (getMultiplierText (multiplier, bufferSize, sampleRate), (float) multiplier);
    }

    if (id == maxLatencyInfo)   return getHelpTextA();
    if (id == lowLatencyInfo)   return getHelpTextB();
    if (id == bufferInfo)       return getHelpTextC();

    // The casts give the switches a true boolean, whatever number type the setting was stored as.
    if (id == use64BitRow)      return (bool) GlobalFunctions::getSettingValue (SettingKeys::use64Bit);
    if (id == onlyEnabledRow)   return (bool) GlobalFunctions::getSettingValue (SettingKeys::showOnlyEnabledDevices);
    if (id == realtimeRow)      return RealtimeOption::isRealtimeEnabled();
    if (id == resetRow)         return resetRow.getDisplayText();

    return {};
}

void DevicesSettingsPanelSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto& id = request.id;
    // May be null. The settings are stored all the same, and only the calls that apply them at
    // once are left out.
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (id == cpuRow)
    {
        // On a machine with 8 processors, 12 is stored as 8, and text without a digit leaves the
        // setting alone. updateNumCPUs is handed no count, so the setting is stored before it is
        // called.
        if (auto n = readNumber (request.value, 1.0, juce::SystemStats::getNumCpus()))
        {
            GlobalFunctions::setSettingValue (SettingKeys::cpu, juce::roundToInt (*n));

            if (dm != nullptr)
                dm->updateNumCPUs();
        }
    }
    else if (id == maxLatencyRow || id == lowLatencyRow)
    {
        // These two rows only store their value; unlike the processor and multiplier rows, no call
        // to the manager follows.
        if (auto ms = readNumber (request.value, 0.0, latencyLimit))
            GlobalFunctions::setSettingValue (id == maxLatencyRow ? SettingKeys::maxLatency : SettingKeys::lowLatencyBuffer, *ms);
    }
    else if (id == multiplierRow)
    {
        if (auto m = readNumber (request.value, 1.0, 10.0))
        {
            // The row shows whole steps, so 3.4 is stored as 3 and the manager gets 3. getProperty
            // reads the multiplier back from the manager, not from this setting.
            GlobalFunctions::setSettingValue (SettingKeys::internalBuffer, std::round (*m));

            if (dm != nullptr)
                dm->setInternalBufferMultiplier (juce::roundToInt (*m));
        }
    }
    else if (id == use64BitRow)
    {
        GlobalFunctions::setSettingValue (SettingKeys::use64Bit, (bool) request.value);
    }
    else if (id == onlyEnabledRow)
    {
        GlobalFunctions::setSettingValue (SettingKeys::showOnlyEnabledDevices, (bool) request.value);

        // The settings page listens for this message and refills its channel list, reading the
        // filter stored just above.
        if (dm != nullptr)
            dm->sendChangeMessage();
    }
    else if (id == realtimeRow)
    {
        RealtimeOption::setRealtimeEnabled (request.value);
    }
    else if (id == resetRow)
    {
        resetAudioSettings();
    }
    else
    {
        return;
    }

    // Reached for each known id, even when the number was turned down or the reset was cancelled.
    for (auto* s : request.selection)
        s->markChanged();
}

std::unique_ptr<juce::AlertWindow> DevicesSettingsPanelSelectableClass::createResetDialog (juce::ToggleButton& inputs,
                                                                                          juce::ToggleButton& outputs)
{
    auto window = std::make_unique<juce::AlertWindow> (TRANS ("Reset Audio Settings?"),
                                                       TRANS ("This will reset all the settings on this page to the default settings.\n\nTo reset the audio device selection, add one or both of these options before clicking OK."),
                                                       juce::MessageBoxIconType::QuestionIcon);

    for (auto* box : { &inputs, &outputs })
    {
        // Both start off, so pressing OK straight away asks for neither device selection to be
        // reset.
        box->setToggleState (false, juce::dontSendNotification);
        // The alert window lays out custom components at the size they already have, so without
        // this the boxes would have no area to show.
        box->setSize (200, 20);
        window->addCustomComponent (box);
    }

    inputs.setButtonText (TRANS ("Reset input devices"));
    outputs.setButtonText (TRANS ("Reset output devices"));

    window->addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (TRANS ("Cancel"), 2, juce::KeyPress (juce::KeyPress::escapeKey));
    return window;
}

void DevicesSettingsPanelSelectableClass::resetAudioSettings()
{
    // Declared before the window so that they outlive it on each way out. Their states are read
    // only after the dialog has closed.
    juce::ToggleButton inputs, outputs;
    auto window = createResetDialog (inputs, outputs);
    const int result = runResetDialog (*window);
    window = nullptr;     // it does not own the tick boxes, which outlive it

    // Anything but OK, Escape included, changes nothing, and so does OK without a device manager.
    // The inputs' state goes first and the outputs' second.
    if (result == 1)
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            dm->resetToDefaults ({ inputs.getToggleState(), outputs.getToggleState() });
}
