#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    Turns a MIDI input's controller traffic into controller changes for the active Edit's
    parameter mappings (MIDI learn and mapped parameters). Ids: 0x10000 + controller number,
    0x20000 + NRPN number, 0x30000 + RPN number (data entry MSB), 0x40000 channel pressure.
    Values are 0 to 1.

    Owned by a physical MIDI input. processMessage runs on the MIDI thread and only appends to a
    list under a spin lock that the message thread holds just to swap the list out; the changes
    reach the mappings asynchronously on the message thread.
*/
class MidiControllerParser  : private juce::AsyncUpdater
{
public:
    struct Change
    {
        int id = 0, channel = 0;
        float value = 0.0f;
    };

    /** Where the changes go, on the message thread. By default the active Edit's
        ParameterControlMappings (see setActiveEditFinder); tests put their own. */
    using Receiver = std::function<void (const Change&)>;

    MidiControllerParser();
    explicit MidiControllerParser (Receiver);
    ~MidiControllerParser() override;

    /** MIDI thread. */
    void processMessage (const juce::MidiMessage&);

    /** Delivers what is pending now (message thread). */
    void flush()        { handleUpdateNowIfNeeded(); }

    /** The Edit the user works on: the application services' active Edit, unless a finder is
        set here (tests that have no services of their own set one). */
    static void setActiveEditFinder (std::function<Edit*()>);
    static Edit* findActiveEdit();

private:
    void handleAsyncUpdate() override;
    void send (int id, int channel, int value);

    Receiver receiver;
    juce::SpinLock lock;
    std::vector<Change> pending;
    int rpnMsb = 0, rpnLsb = 0, nrpnMsb = 0, nrpnLsb = 0;
    bool lastWasNrpn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerParser)
};

} // namespace fervaline_engine
