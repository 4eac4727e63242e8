/*
 * Makes the MIDI port layer, with JACK as the fallback that is returned without asking here
 * whether a server runs.
 */
#include "fervaline_MidiPortBackend.h"
#include "fervaline_AlsaMidiPortBackend.h"
#include "fervaline_JackMidiPortBackend.h"

namespace fervaline_engine
{

std::unique_ptr<MidiPortBackend> MidiPortBackend::createForThisMachine()
{
    if (AlsaMidiPortBackend::isAvailable())
        return std::make_unique<AlsaMidiPortBackend>();

    return std::make_unique<JackMidiPortBackend>();
}

} // namespace fervaline_engine
