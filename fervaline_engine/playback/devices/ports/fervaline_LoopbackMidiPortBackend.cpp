/*
 * Carries MIDI messages between named ports inside the process. A send is recorded and put in one
 * queue shared by all names, and a background thread empties that queue about every millisecond
 * into the running input ports of the same name. One lock guards the name lists, the record, the
 * queue, the open ports and their error texts. Ports hold a reference to the backend and report
 * their own closing, so they have to be closed before the backend is destroyed.
 */
#include "fervaline_LoopbackMidiPortBackend.h"
#include "../../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

// The part both kinds of port share, so that one list can hold them. isInput records the kind and
// is what makes the downcast in deliverPending valid.
struct LoopbackMidiPortBackend::Port
{
    Port (LoopbackMidiPortBackend& b, const juce::String& n, bool input)  : backend (b), portName (n), isInput (input) {}
    virtual ~Port() = default;

    LoopbackMidiPortBackend& backend;
    const juce::String portName;
    const bool isInput;
    juce::String error;     // under the backend's lock
};

struct LoopbackMidiPortBackend::OutputPort  : public MidiOutputPort, public Port
{
    OutputPort (LoopbackMidiPortBackend& b, const juce::String& n)  : Port (b, n, false) {}
    ~OutputPort() override  { backend.portClosed (this); }

    juce::String getName() const override   { return portName; }

    void sendMessageNow (const juce::MidiMessage& m) override
    {
        const juce::ScopedLock sl (backend.lock);

        if (error.isEmpty())
        {
            backend.sent.emplace_back (portName, m);
            backend.pendingInput.emplace_back (portName, m);
        }
    }

    juce::String getError() const override
    {
        const juce::ScopedLock sl (backend.lock);
        return error;
    }
};

struct LoopbackMidiPortBackend::InputPort  : public MidiInputPort, public Port
{
    InputPort (LoopbackMidiPortBackend& b, const juce::String& n, Callback& c)  : Port (b, n, true), callback (c) {}
    // Leaving the list needs the lock that deliverPending holds, so closing from another thread
    // waits for a delivery in progress, and the callback isn't called afterwards.
    ~InputPort() override  { backend.portClosed (this); }

    juce::String getName() const override   { return portName; }
    void start() override                   { const juce::ScopedLock sl (backend.lock); running = true; }
    // Called from another thread, this returns only when no delivery is in progress, and later
    // messages pass this port by until the next start.
    void stop() override                    { const juce::ScopedLock sl (backend.lock); running = false; }

    juce::String getError() const override
    {
        const juce::ScopedLock sl (backend.lock);
        return error;
    }

    Callback& callback;
    bool running = false;
};

//==============================================================================
class LoopbackMidiPortBackend::DeliveryThread  : public juce::Thread
{
public:
    explicit DeliveryThread (LoopbackMidiPortBackend& b)  : juce::Thread ("Loopback MIDI input"), backend (b) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            backend.deliverPending();
            // The pause ends early when the thread is told to stop; otherwise a new message waits
            // about a millisecond.
            wait (1);
        }
    }

private:
    LoopbackMidiPortBackend& backend;
};

//==============================================================================
LoopbackMidiPortBackend::LoopbackMidiPortBackend (juce::StringArray ins, juce::StringArray outs)
    : inputNames (std::move (ins)), outputNames (std::move (outs))
{
    deliveryThread = std::make_unique<DeliveryThread> (*this);
    deliveryThread->startThread();
}

LoopbackMidiPortBackend::~LoopbackMidiPortBackend()
{
    // The thread uses the lock, the queue and the port list, so it has to end before these members
    // go.
    deliveryThread->stopThread (2000);
    jassert (openPorts.isEmpty());
}

juce::StringArray LoopbackMidiPortBackend::getInputPortNames()
{
    const juce::ScopedLock sl (lock);
    return inputNames;
}

juce::StringArray LoopbackMidiPortBackend::getOutputPortNames()
{
    const juce::ScopedLock sl (lock);
    return outputNames;
}

std::unique_ptr<MidiOutputPort> LoopbackMidiPortBackend::openOutputPort (int index, juce::String& error)
{
    const juce::ScopedLock sl (lock);
    // An index out of range gives an empty string, which the test below refuses like a failing
    // name. Index 5 in a list of two gives "No MIDI output port 5"; a failing name is added in
    // brackets.
    auto name = outputNames[index];

    if (name.isEmpty() || failingNames.contains (name))
    {
        error = "No MIDI output port " + juce::String (index) + (name.isEmpty() ? juce::String() : " (" + name + ")");
        return {};
    }

    auto port = std::make_unique<OutputPort> (*this, name);
    // The list holds plain pointers: the caller owns the port, whose destructor takes it off the
    // list again.
    openPorts.add (port.get());
    return port;
}

std::unique_ptr<MidiInputPort> LoopbackMidiPortBackend::openInputPort (int index, MidiInputPort::Callback& callback,
                                                                       juce::String& error)
{
    const juce::ScopedLock sl (lock);
    auto name = inputNames[index];

    if (name.isEmpty() || failingNames.contains (name))
    {
        error = "No MIDI input port " + juce::String (index) + (name.isEmpty() ? juce::String() : " (" + name + ")");
        return {};
    }

    auto port = std::make_unique<InputPort> (*this, name, callback);
    openPorts.add (port.get());
    return port;
}

void LoopbackMidiPortBackend::portClosed (Port* p)
{
    const juce::ScopedLock sl (lock);
    openPorts.removeFirstMatchingValue (p);
}

std::vector<juce::MidiMessage> LoopbackMidiPortBackend::getSentMessages (const juce::String& outputName) const
{
    const juce::ScopedLock sl (lock);
    std::vector<juce::MidiMessage> result;

    for (auto& s : sent)
        if (s.first == outputName)
            result.push_back (s.second);

    return result;
}

void LoopbackMidiPortBackend::clearSentMessages()
{
    const juce::ScopedLock sl (lock);
    sent.clear();
}

void LoopbackMidiPortBackend::sendToInput (const juce::String& inputName, const juce::MidiMessage& m)
{
    const juce::ScopedLock sl (lock);
    pendingInput.emplace_back (inputName, m);
}

bool LoopbackMidiPortBackend::waitForDelivery (int timeoutMs)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        {
            // The delivery thread keeps the lock until the queue is drained, so an empty queue
            // seen here means that the last callback has returned too.
            const juce::ScopedLock sl (lock);

            if (pendingInput.empty())
                return true;
        }

        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (1);
    }
}

void LoopbackMidiPortBackend::deliverPending()
{
    // The callbacks run under the lock so that a port can't close during its own delivery.
    const juce::ScopedLock sl (lock);

    while (! pendingInput.empty())
    {
        // Copied out of the queue, because pop_front destroys the entry. A message without a
        // running input of its name ends here.
        auto [name, message] = pendingInput.front();
        pendingInput.pop_front();
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);

        for (auto* p : openPorts)
            if (p->isInput && p->portName == name && p->error.isEmpty())
                if (auto* in = static_cast<InputPort*> (p); in->running)
                    in->callback.handleIncomingMidiMessage (*in, message);
    }
}

void LoopbackMidiPortBackend::makeOpeningFail (const juce::String& portName)
{
    const juce::ScopedLock sl (lock);
    failingNames.addIfNotAlreadyThere (portName);
}

void LoopbackMidiPortBackend::addPort (const juce::String& portName, bool isInput)
{
    const juce::ScopedLock sl (lock);
    (isInput ? inputNames : outputNames).add (portName);
}

void LoopbackMidiPortBackend::removePort (const juce::String& portName)
{
    const juce::ScopedLock sl (lock);
    // Ports behind the removed one move down: once the first of three different names is gone, the
    // old index 2 is 1.
    inputNames.removeString (portName);
    outputNames.removeString (portName);

    for (auto* p : openPorts)
    {
        if (p->portName == portName && p->error.isEmpty())
        {
            // The first reason stays, so a port gets no second text or log line. From here it
            // neither sends nor receives, but it remains listed until its owner closes it.
            p->error = "The MIDI port " + portName + " has gone away";
            logError (p->error);
        }
    }
}

int LoopbackMidiPortBackend::getNumOpenPorts() const
{
    const juce::ScopedLock sl (lock);
    return openPorts.size();
}

} // namespace fervaline_engine
