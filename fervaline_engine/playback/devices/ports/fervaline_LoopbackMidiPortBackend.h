#pragma once

#include "fervaline_MidiPortBackend.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    An in-process MIDI port layer for tests: named output and input ports, a record of every
    message sent to each output, input delivered on its own thread, and ports that the test can
    make fail to open or vanish while open.

    A message sent to an output also reaches an open input of the same name (the loopback).

    Made by a test and handed to a device manager (or used alone). Any thread.
*/
class LoopbackMidiPortBackend  : public MidiPortBackend
{
public:
    LoopbackMidiPortBackend (juce::StringArray inputNames, juce::StringArray outputNames);
    ~LoopbackMidiPortBackend() override;

    juce::StringArray getInputPortNames() override;
    juce::StringArray getOutputPortNames() override;

    std::unique_ptr<MidiOutputPort> openOutputPort (int index, juce::String& error) override;
    std::unique_ptr<MidiInputPort> openInputPort (int index, MidiInputPort::Callback&, juce::String& error) override;

    //==============================================================================
    /** Every message sent to the output of that name since the start (or the last clear). */
    std::vector<juce::MidiMessage> getSentMessages (const juce::String& outputName) const;
    void clearSentMessages();

    /** Queues a message for the open inputs of that name (delivered on the delivery thread). */
    void sendToInput (const juce::String& inputName, const juce::MidiMessage&);

    /** Waits until every queued input message has been delivered (or the time is up). */
    bool waitForDelivery (int timeoutMs = 2000);

    /** Opening a port of that name fails from now on. */
    void makeOpeningFail (const juce::String& portName);

    /** A new port at the end of the input or output list. */
    void addPort (const juce::String& portName, bool isInput);

    /** Takes the port of that name away: open ports of it get an error and a log line. */
    void removePort (const juce::String& portName);

    int getNumOpenPorts() const;

private:
    struct Port;
    struct OutputPort;
    struct InputPort;
    class DeliveryThread;

    juce::StringArray inputNames, outputNames, failingNames;
    std::vector<std::pair<juce::String, juce::MidiMessage>> sent;
    juce::Array<Port*> openPorts;
    std::deque<std::pair<juce::String, juce::MidiMessage>> pendingInput;
    mutable juce::CriticalSection lock;
    std::unique_ptr<DeliveryThread> deliveryThread;

    void portClosed (Port*);
    void deliverPending();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopbackMidiPortBackend)
};

} // namespace fervaline_engine
