/*
 * Adapts JUCE's MIDI devices to the engine's port interfaces. Ports are opened by index into the
 * device list saved by the latest name query for that direction, so the names must be fetched
 * before opening. The saved entry supplies the device identifier, which keeps an index tied to the
 * device the caller saw even if the system's list has changed since.
 */
#include "fervaline_AlsaMidiPortBackend.h"

namespace fervaline_engine
{

namespace
{
    juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& infos)
    {
        juce::StringArray names;

        for (auto& info : infos)
            names.add (info.name);

        return names;
    }

    struct AlsaOutputPort  : public MidiOutputPort
    {
        explicit AlsaOutputPort (std::unique_ptr<juce::MidiOutput> o)  : output (std::move (o)) {}

        juce::String getName() const override                       { return output->getName(); }
        void sendMessageNow (const juce::MidiMessage& m) override   { output->sendMessageNow (m); }
        juce::String getError() const override                      { return {}; }

        std::unique_ptr<juce::MidiOutput> output;
    };

    // Passes itself to JUCE as the callback, so it must stay at one address, and the Callback it
    // forwards to must outlive it. A failed open leaves input null; openInputPort discards such a
    // port, which is why the methods below use input unchecked.
    struct AlsaInputPort  : public MidiInputPort, private juce::MidiInputCallback
    {
        AlsaInputPort (const juce::MidiDeviceInfo& info, Callback& c, juce::String& error)  : callback (c)
        {
            input = juce::MidiInput::openDevice (info.identifier, this);

            if (input == nullptr)
                error = "Couldn't open the MIDI input " + info.name;
        }

        ~AlsaInputPort() override
        {
            // Stopped before the members go, so that no message arrives at a half-destroyed port.
            // The null check is for a port whose open failed.
            if (input != nullptr)
                input->stop();
        }

        juce::String getName() const override   { return input->getName(); }
        void start() override                   { input->start(); }
        void stop() override                    { input->stop(); }
        juce::String getError() const override  { return {}; }

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            callback.handleIncomingMidiMessage (*this, m);
        }

        Callback& callback;
        std::unique_ptr<juce::MidiInput> input;
    };
}

AlsaMidiPortBackend::AlsaMidiPortBackend() = default;
AlsaMidiPortBackend::~AlsaMidiPortBackend() = default;

bool AlsaMidiPortBackend::isAvailable()
{
    // The device node of the ALSA sequencer, through which JUCE reaches MIDI on Linux.
    return juce::File ("/dev/snd/seq").exists();
}

juce::StringArray AlsaMidiPortBackend::getInputPortNames()
{
    // Replaces the saved list, so indices from an earlier query may now mean other devices.
    inputs = juce::MidiInput::getAvailableDevices();
    return namesOf (inputs);
}

juce::StringArray AlsaMidiPortBackend::getOutputPortNames()
{
    outputs = juce::MidiOutput::getAvailableDevices();
    return namesOf (outputs);
}

std::unique_ptr<MidiOutputPort> AlsaMidiPortBackend::openOutputPort (int index, juce::String& error)
{
    if (juce::isPositiveAndBelow (index, outputs.size()))
        if (auto out = juce::MidiOutput::openDevice (outputs.getReference (index).identifier))
            return std::make_unique<AlsaOutputPort> (std::move (out));

    // Reached both for an index outside the saved list and for a device that won't open. On
    // success error is left untouched, so callers should test the returned pointer.
    error = "Couldn't open the MIDI output " + juce::String (index);
    return {};
}

std::unique_ptr<MidiInputPort> AlsaMidiPortBackend::openInputPort (int index, MidiInputPort::Callback& callback,
                                                                   juce::String& error)
{
    if (! juce::isPositiveAndBelow (index, inputs.size()))
    {
        error = "Couldn't open the MIDI input " + juce::String (index);
        return {};
    }

    auto port = std::make_unique<AlsaInputPort> (inputs.getReference (index), callback, error);

    // The constructor can't return a failure, so it is detected here; error already names the
    // device, and the port is destroyed on return.
    if (port->input == nullptr)
        return {};

    return port;
}

} // namespace fervaline_engine
