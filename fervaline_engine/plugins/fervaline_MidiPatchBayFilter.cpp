/*
 * Sends MIDI channel messages to other channels, or drops them, by a table kept in the state as
 * sixteen numbers in a text. Edits rewrite that text; a watcher then has it parsed into channelMap
 * under a spin lock, and applyToBuffer copies that table out for each block. Slot k of the table
 * holds the output for channel k, 0 drops the channel, and slot 0 stands for no channel and is not
 * saved.
 */
#include "fervaline_MidiPatchBayFilter.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_PropertyWatcher.h"

namespace fervaline_engine
{

namespace
{
    constexpr int reservedMessages = 2048;
}

MidiPatchBayFilter::MidiPatchBayFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    keptMessages.ensureStorageAllocated (reservedMessages);

    // Written without undo: it is part of making the plug-in.
    MidiChannelMap identity {};

    for (int k = 1; k <= 16; ++k)
        identity[(size_t) k] = (std::int8_t) k;

    // A saved text is kept even when empty; it then parses to zeros and is written back below as
    // sixteen of them.
    if (! state.hasProperty (IDs::mappings))
        state.setProperty (IDs::mappings, toText (identity), nullptr);

    auto map = getChannelMappings();

    // An entry outside 0..16 becomes 0, so "1 17 3" turns into 1 0 3 and thirteen more zeros.
    for (auto& e : map)
        if (e > 16 || e < 0)
            e = 0;

    if (toText (map) != state[IDs::mappings].toString())
        state.setProperty (IDs::mappings, toText (map), nullptr);

    refreshMap();
    watcher = std::make_unique<PropertyWatcher> (state, [this] (const juce::Identifier& id)
    {
        if (id != IDs::process)
            refreshMap();
    });
}

MidiPatchBayFilter::~MidiPatchBayFilter()
{
    // The watcher's callback uses this object, so it is removed before anything else is taken
    // down.
    watcher.reset();
    deleteAutomatableParameters();
}

juce::ValueTree MidiPatchBayFilter::createState()
{
    juce::ValueTree v (IDs::FILTER);
    v.setProperty (IDs::type, getPluginName(), nullptr);
    return v;
}

//==============================================================================
MidiPatchBayFilter::MidiChannelMap MidiPatchBayFilter::getChannelMappings() const
{
    MidiChannelMap map {};
    auto tokens = juce::StringArray::fromTokens (state[IDs::mappings].toString(), false);
    tokens.removeEmptyStrings();

    // Tokens after the sixteenth are ignored and missing ones leave 0: "2 3" sends channel 1 to 2
    // and channel 2 to 3, and drops the other fourteen.
    for (int i = 0; i < juce::jmin (16, tokens.size()); ++i)
        map[(size_t) i + 1] = (std::int8_t) tokens[i].getIntValue();

    return map;
}

juce::String MidiPatchBayFilter::toText (const MidiChannelMap& map)
{
    juce::StringArray numbers;

    for (int k = 1; k <= 16; ++k)
        numbers.add (juce::String ((int) map[(size_t) k]));

    return numbers.joinIntoString (" ");
}

void MidiPatchBayFilter::setChannelMappings (const MidiChannelMap& map)
{
    auto text = toText (map);

    // An equal text is not written, so an edit that changes nothing leaves no undo step.
    if (text != state[IDs::mappings].toString())
        state.setProperty (IDs::mappings, text, getUndoManager());
}

void MidiPatchBayFilter::setChannelMapping (int inputChannel, int outputChannel)
{
    auto map = getChannelMappings();

    // Output 0 is accepted and drops the channel; a number out of range leaves the map as it was.
    if (juce::isPositiveAndNotGreaterThan (inputChannel, 16) && juce::isPositiveAndNotGreaterThan (outputChannel, 16))
        map[(size_t) inputChannel] = (std::int8_t) outputChannel;

    setChannelMappings (map);
}

void MidiPatchBayFilter::clearChannelMappings()
{
    // Sixteen zeros drop every channel message, unlike the identity map, which passes them
    // unchanged.
    setChannelMappings ({});
}

void MidiPatchBayFilter::setIdentityMappings()
{
    MidiChannelMap map {};

    for (int k = 1; k <= 16; ++k)
        map[(size_t) k] = (std::int8_t) k;

    setChannelMappings (map);
}

void MidiPatchBayFilter::sanitiseChannelMappings()
{
    auto map = getChannelMappings();

    for (auto& e : map)
        if (e > 16 || e < 0)
            e = 0;

    setChannelMappings (map);
}

bool MidiPatchBayFilter::isIdentityMapping() const
{
    auto map = getChannelMappings();

    for (int k = 1; k <= 16; ++k)
        if (map[(size_t) k] != k)
            return false;

    return true;
}

std::pair<int, int> MidiPatchBayFilter::getFirstMapping() const
{
    auto map = getChannelMappings();

    // Slot 0 is 0 after parsing, so the first hit is a real channel: "0 0 5" gives 3 and 5.
    for (int k = 0; k <= 16; ++k)
        if (map[(size_t) k] >= 1 && map[(size_t) k] <= 16)
            return { k, (int) map[(size_t) k] };

    return { -1, -1 };
}

void MidiPatchBayFilter::refreshMap()
{
    auto map = getChannelMappings();
    map[0] = 0;

    {
        // The text is parsed before the lock is taken, so the audio thread waits for no more than
        // the copy of a small array.
        const juce::SpinLock::ScopedLockType sl (mapLock);
        channelMap = map;
    }

    markChanged();
}

//==============================================================================
void MidiPatchBayFilter::applyMap (const MidiChannelMap& map, juce::Array<juce::MidiMessage>& midi,
                                   juce::Array<juce::MidiMessage>& spareStorage) noexcept
{
    bool dropping = false;

    for (int i = 0; i < midi.size(); ++i)
    {
        auto& m = midi.getReference (i);
        bool keep = true;

        // Mended: system messages (clock, song position, SysEx, the marker) have no channel to map.
        if (m.getRawDataSize() > 0 && m.getRawData()[0] < 0xf0)
        {
            // The low four bits are the channel counted from 0, so a note-on with status 0x93
            // reads slot 4.
            const int target = map[(size_t) (1 + (m.getRawData()[0] & 0x0f))];

            if (target > 0)
                m.setChannel (juce::jmin (16, target));
            else
                keep = false;
        }

        // The toolkit's Array gives memory back on removal: from the first dropped message on,
        // the kept ones go into storage made at construction, which the block then takes.
        if (! keep && ! dropping)
        {
            dropping = true;
            spareStorage.clearQuick();

            // With messages A, B, C, D and C dropped, A and B are copied here, D is added as the
            // outer loop goes on, and the swap leaves A, B, D.
            for (int j = 0; j < i; ++j)
                spareStorage.add (midi.getReference (j));
        }
        else if (keep && dropping)
        {
            spareStorage.add (m);
        }
    }

    if (dropping)
        midi.swapWith (spareStorage);
}

void MidiPatchBayFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.midiBuffer == nullptr)
        return;

    MidiChannelMap map;

    {
        const juce::SpinLock::ScopedLockType sl (mapLock);
        map = channelMap;
    }

    applyMap (map, *rc.midiBuffer, keptMessages);
}

} // namespace fervaline_engine
