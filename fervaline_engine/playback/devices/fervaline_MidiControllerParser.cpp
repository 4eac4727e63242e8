/*
 * Turns controller messages and channel pressure into numbered changes and hands them to one
 * receiver. A data entry message does not say which parameter it sets, so processMessage remembers
 * the number last chosen through controllers 98 to 101 and send combines it with the value.
 * Changes gather in a locked list until handleAsyncUpdate takes the whole list and passes it on in
 * order of arrival.
 */
#include "fervaline_MidiControllerParser.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/automation/fervaline_ParameterControlMappings.h"
#include "../../utilities/fervaline_ApplicationServices.h"

namespace fervaline_engine
{

namespace
{
    std::function<Edit*()>& activeEditFinder()
    {
        static std::function<Edit*()> finder;
        return finder;
    }
}

void MidiControllerParser::setActiveEditFinder (std::function<Edit*()> f)   { activeEditFinder() = std::move (f); }

Edit* MidiControllerParser::findActiveEdit()
{
    auto& f = activeEditFinder();
    return f ? f() : ApplicationServices::get().getActiveEdit();
}

MidiControllerParser::MidiControllerParser()
    : MidiControllerParser ([] (const Change& c)
                            {
                                if (auto* edit = findActiveEdit())
                                    edit->getParameterControlMappings().handleMidiControllerMessage (c.value, c.id, c.channel);
                            })
{
}

MidiControllerParser::MidiControllerParser (Receiver r)  : receiver (std::move (r))
{
    // Room made in advance keeps push_back from allocating under the spin lock, up to 256 waiting
    // changes.
    pending.reserve (256);
}

MidiControllerParser::~MidiControllerParser()
{
    cancelPendingUpdate();
}

void MidiControllerParser::processMessage (const juce::MidiMessage& m)
{
    const auto channel = m.getChannel();

    if (m.isChannelPressure())
    {
        send (0x40000, channel, m.getChannelPressureValue());
        return;
    }

    if (! m.isController())
        return;

    const auto number = m.getControllerNumber();
    const auto value = m.getControllerValue();

    switch (number)
    {
        case 6:
            // With NRPN MSB 1 and LSB 8 the id is 0x20000 + 136, or 0x20088. The chosen number
            // stays, so further data entry messages keep changing the same parameter.
            send (lastWasNrpn ? 0x20000 + nrpnMsb * 128 + nrpnLsb
                              : 0x30000 + rpnMsb * 128 + rpnLsb, channel, value);
            break;

        case 38:    break;      // the data entry LSB refines nothing the mappings use
        case 98:    nrpnLsb = value; lastWasNrpn = true;  break;
        case 99:    nrpnMsb = value; lastWasNrpn = true;  break;
        case 100:   rpnLsb = value;  lastWasNrpn = false; break;
        case 101:   rpnMsb = value;  lastWasNrpn = false; break;
        default:    send (0x10000 + number, channel, value); break;
    }
}

void MidiControllerParser::send (int id, int channel, int value)
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        pending.push_back ({ id, channel, (float) value / 127.0f });
    }

    triggerAsyncUpdate();
}

void MidiControllerParser::handleAsyncUpdate()
{
    // The swap leaves this reserved list behind as the new pending one. The receiver then runs
    // without the lock, so a slow one does not hold up send.
    std::vector<Change> changes;
    changes.reserve (256);

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        changes.swap (pending);
    }

    for (auto& c : changes)
        if (receiver)
            receiver (c);
}

} // namespace fervaline_engine
