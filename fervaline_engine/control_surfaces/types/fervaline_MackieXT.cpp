#include "fervaline_MackieXT.h"
#include "fervaline_MackieMCU.h"
#include "fervaline_MackieProtocol.h"
#include "../fervaline_SurfaceText.h"

namespace fervaline_engine
{

MackieXT::MackieXT (ExternalControllerManager& m, MackieMCU* owner, int index)
    : QuietControlSurface (m), mcu (owner)
{
    deviceDescription = getDescriptionFor (index);
    needsMidiInput = true;
    needsMidiBackChannel = true;

    if (mcu != nullptr)
        mcu->addExtender (this);
}

MackieXT::~MackieXT()
{
    if (mcu != nullptr)
        mcu->removeExtender (this);
}

//==============================================================================
void MackieXT::initialiseDevice (bool)
{
    // Every button light of the unit off.
    for (int note = 0; note < 0x20; ++note)
        send (MackieProtocol::light (note, false));

    // Line 1 names the unit, line 2 is blank: 2 x 56 characters from offset 0. The MCU's cache
    // of the unit's display learns it, so that it sends only what differs from it later.
    const auto line1 = juce::String::repeatedString (" ", 12) + "- Mackie Control Universal XT - ";
    const auto text = SurfaceText::toDeviceText (line1.paddedRight (' ', MackieProtocol::lcdLength));
    send (MackieProtocol::lcdText (MackieProtocol::extenderId, 0, text.data(), MackieProtocol::lcdLength));

    if (mcu != nullptr)
        mcu->setSentDisplay (unitIndex, line1, {});

    for (auto& m : MackieProtocol::signalMeters (MackieProtocol::extenderId, true))
        send (m);
}

void MackieXT::shutDownDevice()
{
    send (MackieProtocol::offline (MackieProtocol::extenderId));
}

void MackieXT::acceptMidiMessage (const juce::MidiMessage& m)
{
    if (mcu != nullptr)
        mcu->handleMessageFromUnit (unitIndex, m);
}

void MackieXT::send (const std::vector<juce::uint8>& bytes)
{
    sendMidiBytes (bytes.data(), (int) bytes.size());
}

} // namespace fervaline_engine
