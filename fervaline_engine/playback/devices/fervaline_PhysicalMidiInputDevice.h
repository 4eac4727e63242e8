#pragma once

#include "fervaline_MidiInputDevice.h"
#include "ports/fervaline_MidiPort.h"

namespace fervaline_engine
{

class MidiPortBackend;
class MidiControllerParser;

//==============================================================================
/**
    A MIDI input port of the machine (device type 2). It keeps its index into the port list of
    the scan that made it, and opens the port by that index through the MIDI port layer.

    Its pipeline adds to the common one: a controller surface that claims the message takes it
    first; machine control and timecode go to the instances' timecode readers when the Edit reads
    them from this port; controllers go to the controller parser; and every message is passed on
    to the virtual inputs that merge this one.

    Owned by the device manager; settings and opening on the message thread, messages on the
    port layer's delivery thread.
*/
class PhysicalMidiInputDevice  : public MidiInputDevice,
                                 private MidiInputPort::Callback
{
public:
    /** Without a port layer the port never opens. */
    PhysicalMidiInputDevice (const juce::String& name, int portIndex, MidiPortBackend* ports = nullptr);
    ~PhysicalMidiInputDevice() override;

    int getPortIndex() const noexcept   { return portIndex; }
    bool isPortOpen() const noexcept    { return port != nullptr; }

    /** Set from the MIDI sync settings of the Edit (Edit::updateMidiSyncDevices): whether the
        port's MIDI timecode and machine control drive the transport, and whether the hours of
        incoming timecode are ignored. */
    void setReadingMidiTimecode (bool b) noexcept       { readingMidiTimecode = b; }
    void setReadingMidiMachineControl (bool b) noexcept { readingMidiMachineControl = b; }
    void setIgnoringHours (bool b) noexcept             { ignoringHours = b; }
    bool isReadingMidiTimecode() const noexcept         { return readingMidiTimecode; }
    bool isReadingMidiMachineControl() const noexcept   { return readingMidiMachineControl; }
    bool isIgnoringHours() const noexcept               { return ignoringHours; }

    /** Controllers go to the controller parser (on by default). */
    bool isSendingControllerMessages() const noexcept   { return controllerMessages; }
    void setSendingControllerMessages (bool);

    MidiControllerParser& getControllerParser() noexcept    { return *controllerParser; }

    //==============================================================================
    /** What the control-surface work attaches to a port it drives: it may claim single
        messages or the whole port. */
    struct ExternalController
    {
        virtual ~ExternalController() = default;
        virtual bool wantsMessage (const juce::MidiMessage&) = 0;
        virtual void acceptMidiMessage (const juce::MidiMessage&) = 0;
        virtual bool eatsAllMessages() = 0;
    };

    void setExternalController (ExternalController*);

    /** Detaches the controller when it is the attached one, waiting until a delivery to it on
        the MIDI thread has returned: once this returns the controller may be deleted. */
    void removeExternalController (ExternalController*);

    ExternalController* getExternalController() const noexcept     { return externalController.load(); }

    /** Also false while an external controller takes the whole port. */
    bool isEnabledForUse();

    //==============================================================================
    void handleIncomingMidiMessage (const juce::MidiMessage&) override;
    std::unique_ptr<InputDeviceInstance> createInstance (EditPlaybackContext&) override;
    juce::String openDevice() override;
    void closeDevice() override;
    void loadProps() override;

    /** The MMC test of the pipeline: F0 7F <id> 06 ... longer than 5 bytes. */
    static bool isMachineControlMessage (const juce::MidiMessage&) noexcept;

protected:
    void readExtraProps (const juce::XmlElement&) override;
    void writeExtraProps (juce::XmlElement&) const override;

private:
    void handleIncomingMidiMessage (MidiInputPort&, const juce::MidiMessage&) override;
    bool deliverToExternalController (const juce::MidiMessage&);

    const int portIndex;
    MidiPortBackend* const ports;
    std::unique_ptr<MidiInputPort> port;
    std::unique_ptr<MidiControllerParser> controllerParser;
    // Written by the message thread (the surface manager, the settings), read by the MIDI thread,
    // which holds controllerLock while it hands a message to the controller.
    std::atomic<ExternalController*> externalController { nullptr };
    juce::CriticalSection controllerLock;
    std::atomic<bool> readingMidiTimecode { false }, readingMidiMachineControl { false },
                      ignoringHours { false }, controllerMessages { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhysicalMidiInputDevice)
};

} // namespace fervaline_engine
