#pragma once

#include "fervaline_MidiPortBackend.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    MIDI ports over a JACK server (libjack): the ports are the MIDI ports of the other JACK
    clients, named "client:port" in the server's order (their output ports are our inputs and
    the other way round). Opening makes a port of our own client and connects it to the peer.

    Outputs: sendMessageNow stamps the message with the server's frame clock and queues it in a
    lock-free buffer; the process callback writes it one period later at the same offset, so
    every message is late by the same period and keeps its spacing. Inputs: the process
    callback queues incoming events and a delivery thread of the client hands them on.

    Beside a JACK audio device on the same server (setAudioDeviceType), the audio blocks hand
    their MIDI to the ports at frames of the cycle they play in (scheduleInAudioBlock, a second
    lock-free queue per port with the audio thread as its only writer). Our process callback
    then waits, at most three quarters of the cycle, for that cycle's audio block to finish
    (audioBlockFinished wakes it), and writes each message at its frame: a note leaves on the
    frame of the audio it belongs to. When JACK runs the audio device's client after ours (our
    MIDI feeds its inputs, or a server that runs clients one by one), a run of 32 such blocks
    stops the waiting and the messages go out one cycle later at their offsets (a block that a
    busy machine held back alone leaves its notes late, the next ones on time).

    The process callback reads its ports from a fixed table without a lock; a port leaves the
    peer (disconnected) before it leaves the table, since JACK keeps a port's buffer from
    cycle to cycle and a buffer that nobody clears is heard again in every cycle.

    A peer that goes away or a server that stops gives the open ports an error text and a
    "*** ERROR: " log line; sends are then dropped. The next scan after the server stopped
    opens a new client.

    Owned by the device manager (or a test); message thread, except audioBlockFinished (audio
    thread). Ports may outlive the backend.
*/
class JackMidiPortBackend  : public MidiPortBackend
{
public:
    /** A client of that name on the named server (empty: JACK's default, JACK_DEFAULT_SERVER). */
    explicit JackMidiPortBackend (const juce::String& clientName = "Fervaline MIDI",
                                  const juce::String& serverName = {});
    ~JackMidiPortBackend() override;

    juce::StringArray getInputPortNames() override;
    juce::StringArray getOutputPortNames() override;

    std::unique_ptr<MidiOutputPort> openOutputPort (int index, juce::String& error) override;
    std::unique_ptr<MidiInputPort> openInputPort (int index, MidiInputPort::Callback&, juce::String& error) override;

    void setAudioDeviceType (const juce::String& typeName) override;
    void audioBlockFinished() noexcept override;

    /** True while the outputs take their MIDI from the audio blocks of a JACK device on our
        server (a client is open and setAudioDeviceType said so). */
    bool isClockedByAudioBlocks() const;

    /** True while the client is connected to a running server. */
    bool isConnected() const;

    /** Our client's name on the server (JACK may add a suffix); empty without a server. */
    juce::String getClientName() const;

    struct Client;

private:
    const juce::String clientName, serverName;
    std::shared_ptr<Client> client;
    std::vector<std::shared_ptr<Client>> retiredClients;
    std::atomic<Client*> clockClient { nullptr };
    std::atomic<bool> audioOnSameServer { false };
    juce::StringArray lastInputNames, lastOutputNames;

    Client* getClient();
    juce::StringArray listPeerPorts (bool peerOutputs);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackMidiPortBackend)
};

} // namespace fervaline_engine
