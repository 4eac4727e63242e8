#include "fervaline_MidiNoteTransposer.h"
#include "../utilities/fervaline_MidiMessageBuilders.h"

namespace fervaline_engine
{

MidiNoteTransposer::MidiNoteTransposer()
{
    reset();
    keptMessages.ensureStorageAllocated (reservedMessages);
}

void MidiNoteTransposer::reset() noexcept
{
    for (auto& channel : shifts)
        channel.fill (notSounding);
}

bool MidiNoteTransposer::apply (juce::MidiMessage& m, int shiftForNewNotes) noexcept
{
    const bool on = m.isNoteOn(), off = m.isNoteOff (true), aftertouch = m.isAftertouch();

    if (! (on || off || aftertouch))
        return true;

    const int channel = juce::jlimit (1, 16, m.getChannel()) - 1;
    const int note = m.getNoteNumber();
    auto& stored = shifts[(size_t) channel][(size_t) note];

    int shift = shiftForNewNotes;

    if (on)
    {
        const int target = note + shift;
        stored = juce::isPositiveAndBelow (target, 128) ? (std::int8_t) shift : dropped;
    }
    else if (stored != notSounding)
    {
        shift = stored;   // the note keeps the shift it started with
    }

    const bool keep = stored != dropped && juce::isPositiveAndBelow (note + shift, 128);

    if (off)
        stored = notSounding;

    if (keep)
        m.setNoteNumber (note + shift);

    return keep;
}

void MidiNoteTransposer::transpose (juce::Array<juce::MidiMessage>& midi, int shift) noexcept
{
    bool dropping = false;

    for (int i = 0; i < midi.size(); ++i)
    {
        auto& m = midi.getReference (i);
        bool keep = true;

        if (isMarkerMessage (m))
            reset();   // all notes off: nothing sounds now
        else
            keep = apply (m, shift);

        // The toolkit's Array gives memory back on removal: from the first dropped note on,
        // the kept messages go into storage made at construction, which the block then takes.
        if (! keep && ! dropping)
        {
            dropping = true;
            keptMessages.clearQuick();

            for (int j = 0; j < i; ++j)
                keptMessages.add (midi.getReference (j));
        }
        else if (keep && dropping)
        {
            keptMessages.add (m);
        }
    }

    if (dropping)
        midi.swapWith (keptMessages);
}

} // namespace fervaline_engine
