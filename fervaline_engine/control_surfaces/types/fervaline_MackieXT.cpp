#include "fervaline_MackieXT.h"
#include "fervaline_MackieMCU.h"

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
    for (juce::uint8 note = 0; note < 0x20; ++note)
    {
        const juce::uint8 off[] = { 0x90, note, 0x00 };
        sendMidiBytes (off, 3);
    }

    // Line 1 names the unit, line 2 is blank: 2 x 56 characters from offset 0.
    auto text = juce::String::repeatedString (" ", 12) + "- Mackie Control Universal XT - ";
    text = text.paddedRight (' ', 56) + juce::String::repeatedString (" ", 56);

    juce::MemoryBlock lcd;
    const juce::uint8 head[] = { 0xf0, 0x00, 0x00, 0x66, 0x15, 0x12, 0x00 };
    lcd.append (head, sizeof (head));
    lcd.append (text.toRawUTF8(), (size_t) text.getNumBytesAsUTF8());
    const juce::uint8 end = 0xf7;
    lcd.append (&end, 1);
    sendMidiBytes (lcd.getData(), (int) lcd.getSize());

    // Meters on for each strip, then the unit's meter mode.
    for (juce::uint8 strip = 0; strip < 8; ++strip)
        sendSysEx ({ 0x20, strip, 0x03 });

    sendSysEx ({ 0x21, 0x00 });
}

void MackieXT::shutDownDevice()
{
    sendSysEx ({ 0x08, 0x00 });
}

void MackieXT::acceptMidiMessage (const juce::MidiMessage& m)
{
    if (mcu != nullptr)
        mcu->handleMessageFromUnit (unitIndex, m);
}

void MackieXT::sendSysEx (std::initializer_list<juce::uint8> body)
{
    juce::Array<juce::uint8> bytes { 0xf0, 0x00, 0x00, 0x66, 0x15 };

    for (auto b : body)
        bytes.add (b);

    bytes.add (0xf7);
    sendMidiBytes (bytes.getRawDataPointer(), bytes.size());
}

} // namespace fervaline_engine
