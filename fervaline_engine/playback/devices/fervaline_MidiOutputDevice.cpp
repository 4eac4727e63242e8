#include "fervaline_MidiOutputDevice.h"
#include "../../midi/fervaline_MidiProgramManager.h"

namespace fervaline_engine
{

MidiOutputDevice::MidiOutputDevice (const juce::String& n, int index)
    : OutputDevice (n), portIndex (index)
{
}

MidiOutputDevice::~MidiOutputDevice() = default;

juce::String MidiOutputDevice::getDeviceID() const
{
    return juce::String ((getName() + "MIDI").hashCode64());
}

int MidiOutputDevice::getProgramSetIndex() const
{
    if (auto* pm = MidiProgramManager::getInstance())
        return pm->getProgramSetIndex (programSetName);

    return 0;
}

juce::String MidiOutputDevice::getProgramName (int program, int bank) const
{
    if (auto* pm = MidiProgramManager::getInstance())
        return pm->getProgramName (getProgramSetIndex(), bank, program);

    return MidiProgramManager::getGeneralMidiProgramName (program);
}

juce::String MidiOutputDevice::getBankName (int bank) const
{
    if (auto* pm = MidiProgramManager::getInstance())
        return pm->getBankName (getProgramSetIndex(), bank);

    return {};
}

bool MidiOutputDevice::areProgramsZeroBased() const
{
    auto index = getProgramSetIndex();

    if (auto* pm = MidiProgramManager::getInstance())
        return index > 0 && pm->isZeroBased (index);

    return false;
}

} // namespace fervaline_engine
