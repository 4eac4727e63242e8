/*
 * Receives MIDI from a hardware port and passes each message through a fixed chain. An external
 * controller may take it first; otherwise it is filtered and stamped, recorded retrospectively,
 * offered to the machine control and timecode readers, and then given to the controller parser,
 * the instances and the virtual devices. Opening the device starts the port and closing it stops
 * the port. The controller pointer is shared between delivery and detaching, guarded by
 * controllerLock.
 */
#include "fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_PhysicalMidiInputDeviceInstance.h"
#include "fervaline_VirtualMidiInputDevice.h"
#include "fervaline_MidiControllerParser.h"
#include "ports/fervaline_MidiPortBackend.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

PhysicalMidiInputDevice::PhysicalMidiInputDevice (const juce::String& n, int index, MidiPortBackend* p)
    : MidiInputDevice (n, n, physicalMidiDevice), portIndex (index), ports (p),
      controllerParser (std::make_unique<MidiControllerParser>())
{
    // Called from this body because during the base constructor virtual calls would not yet reach
    // this class.
    loadProps();
}

PhysicalMidiInputDevice::~PhysicalMidiInputDevice()
{
    // The port's delivery thread stops before the device goes.
    if (port != nullptr)
        port->stop();

    port.reset();
}

//==============================================================================
juce::String PhysicalMidiInputDevice::openDevice()
{
    clearKeyTables();

    // A device that is already open keeps its port and reports success, though its key tables are
    // cleared either way.
    if (port == nullptr)
    {
        juce::String error;

        if (ports != nullptr)
            port = ports->openInputPort (portIndex, *this, error);

        if (port == nullptr)
        {
            // Without a port backend the error stays empty, so nothing is logged and the caller
            // just gets the general text.
            if (error.isNotEmpty())
                logError ("MIDI in device " + getName() + ": " + error);

            return TRANS ("Couldn't open the MIDI port");
        }

        juce::Logger::writeToLog ("opening MIDI in device: " + getName());
        port->start();
    }

    return {};
}

void PhysicalMidiInputDevice::closeDevice()
{
    removeAllInstances();

    if (port != nullptr)
    {
        juce::Logger::writeToLog ("Closing MIDI in device: " + getName());
        port->stop();
        port.reset();
    }

    saveProps();
}

void PhysicalMidiInputDevice::loadProps()
{
    // Set before the base call, so that a value read during that call is not overwritten by the
    // default.
    controllerMessages = true;
    MidiInputDevice::loadProps();
}

void PhysicalMidiInputDevice::readExtraProps (const juce::XmlElement& xml)
{
    controllerMessages = xml.getBoolAttribute ("controllerMessages", true);
}

void PhysicalMidiInputDevice::writeExtraProps (juce::XmlElement& xml) const
{
    xml.setAttribute ("controllerMessages", controllerMessages.load());
}

void PhysicalMidiInputDevice::setSendingControllerMessages (bool b)
{
    // An unchanged value does not write the properties again.
    if (b != controllerMessages.load())
    {
        controllerMessages = b;
        saveProps();
    }
}

//==============================================================================
void PhysicalMidiInputDevice::setExternalController (ExternalController* c)
{
    juce::Logger::writeToLog ("MIDI External controller assigned: " + getName());
    externalController = c;
}

// Clears the pointer only if this controller is still the assigned one, so a late detach cannot
// remove its successor. Taking the lock waits for a delivery in progress, so the controller is not
// inside acceptMidiMessage from here once this returns.
void PhysicalMidiInputDevice::removeExternalController (ExternalController* c)
{
    const juce::ScopedLock sl (controllerLock);
    externalController.compare_exchange_strong (c, nullptr);
}

// An enabled device still counts as unusable while its controller consumes all messages, as
// nothing would be left for a track.
bool PhysicalMidiInputDevice::isEnabledForUse()
{
    if (! isEnabled())
        return false;

    auto* c = externalController.load();
    return c == nullptr || ! c->eatsAllMessages();
}

std::unique_ptr<InputDeviceInstance> PhysicalMidiInputDevice::createInstance (EditPlaybackContext& context)
{
    return std::make_unique<PhysicalMidiInputDeviceInstance> (*this, context);
}

//==============================================================================
bool PhysicalMidiInputDevice::isMachineControlMessage (const juce::MidiMessage& m) noexcept
{
    auto* d = m.getRawData();
    // The size is tested first so that the byte reads stay in bounds. The third byte, the device
    // ID, is ignored: F0 7F 7F 06 02 F7 has six bytes and matches whatever that ID is.
    return m.getRawDataSize() > 5 && d[0] == 0xf0 && d[1] == 0x7f && d[3] == 0x06;
}

void PhysicalMidiInputDevice::handleIncomingMidiMessage (MidiInputPort&, const juce::MidiMessage& m)
{
    {
        const ScopedPortDelivery fromPort;
        handleIncomingMidiMessage (m);
        // The keyboard state sees each message, even one that the external controller took or the
        // filter dropped.
        getKeyboardState().processNextMidiEvent (m);
    }
}

bool PhysicalMidiInputDevice::deliverToExternalController (const juce::MidiMessage& message)
{
    // A quick way out that spares devices without a controller the lock. The pointer is read again
    // below because a detach may come in between.
    if (externalController.load() == nullptr)
        return false;

    // Held only by this thread's delivery and by a detach, never while the message thread
    // waits for anything else.
    const juce::ScopedLock sl (controllerLock);
    auto* c = externalController.load();

    if (c == nullptr || ! c->wantsMessage (message))
        return false;

    c->acceptMidiMessage (message);
    return true;
}

// Handles one message in an order that matters: what the controller takes is neither filtered nor
// recorded, and what the filter rejects reaches nothing further down. From there on m, the
// filtered and stamped message, is used, except for the virtual devices.
void PhysicalMidiInputDevice::handleIncomingMidiMessage (const juce::MidiMessage& message)
{
    if (deliverToExternalController (message))
        return;

    juce::MidiMessage m;

    if (! filterAndStamp (message, m))
        return;

    handleNoteOn (m);
    addToRetrospectiveBuffer (m);

    // Machine control and timecode that a reader takes go no further.
    if (readingMidiMachineControl && isMachineControlMessage (m))
    {
        // Machine control ends here whatever the instances do with it, while timecode below goes
        // on as an ordinary message if no instance takes it.
        forEachInstance ([&m] (MidiInputDeviceInstanceBase& i) { i.handleMMCMessage (m); return false; });
        return;
    }

    if (readingMidiTimecode
          && forEachInstance ([&m] (MidiInputDeviceInstanceBase& i) { return i.handleMTCMessage (m); }))
        return;

    if (controllerMessages)
        controllerParser->processMessage (m);

    sendMessageToInstances (m);

    // Virtual devices get the message as it arrived, not the stamped m, but only if it passed the
    // filter and was not consumed above.
    for (auto* v : VirtualMidiInputDevice::getAllVirtualDevices())
        v->handleMessageFromSource (getName(), message);
}

} // namespace fervaline_engine
