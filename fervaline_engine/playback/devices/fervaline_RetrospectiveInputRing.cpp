/*
 * Keeps the newest stretch of an input's audio in a circular buffer and, apart from it, a small
 * table of timeline positions per Edit. syncToDevice sets format and size, addBlock writes at
 * writePos and pushes readPos on when room runs out, and read drains from readPos. Until
 * syncToDevice has set a length above zero, addBlock stores nothing. The ring never updates the
 * positions as audio passes; callers do that through the pointers they get.
 */
#include "fervaline_RetrospectiveInputRing.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

namespace
{
    // 0 marks a free slot, so an Edit without an ID gets a key of its own.
    juce::int64 slotKeyFor (ProjectItemID id) noexcept
    {
        auto raw = id.getRawID();
        return raw != 0 ? raw : std::numeric_limits<juce::int64>::min();
    }
}

RetrospectiveInputRing::RetrospectiveInputRing()
    : lengthSeconds ((double) GlobalFunctions::getUserSetting (SettingKeys::retrospectiveRecord)),
      ring (1, 1)
{
    ring.clear();
}

RetrospectiveInputRing::~RetrospectiveInputRing() = default;

void RetrospectiveInputRing::setLengthSeconds (double seconds) noexcept
{
    // A negative, infinite or NaN length becomes 0, and with that addBlock turns every block away
    // once the ring is synced.
    lengthSeconds = std::isfinite (seconds) ? juce::jmax (0.0, seconds) : 0.0;
}

//==============================================================================
void RetrospectiveInputRing::syncToDevice (double newSampleRate, int newNumChannels)
{
    // For example, 30 s at 48000 Hz gives 1440000 samples. The cap at half the int range keeps a
    // position plus a block length from overflowing.
    const auto newLength = (int) std::llround (juce::jlimit (0.0, (double) std::numeric_limits<int>::max() / 2,
                                                             lengthSeconds.load() * newSampleRate));

    if (newNumChannels == numChannels && newLength == lengthSamples && newSampleRate == sampleRate)
        return;

    numChannels = newNumChannels;
    lengthSamples = newLength;
    sampleRate = newSampleRate;
    // At least 1, because the positions are taken modulo the capacity.
    capacity = juce::jmax (lengthSamples, 1);

    // Only a change of format or length gets here: the one allocation the audio thread makes.
    ring.setSize (juce::jmax (1, numChannels), capacity, false, false, true);
    ring.clear();
    readPos = 0;
    writePos = 0;
}

int RetrospectiveInputRing::getNumStoredSamples() const noexcept
{
    // Once the writer has wrapped the difference is negative: with capacity 10, writePos 2 and
    // readPos 7 it is -5, so 5 samples are stored. Equal positions mean empty, which is why one
    // slot stays free.
    auto used = writePos.load() - readPos.load();
    return used < 0 ? used + capacity : used;
}

void RetrospectiveInputRing::addBlock (double streamTime, const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    numSamples = juce::jmin (numSamples, block.getNumSamples());

    if (numSamples <= 0 || numSamples >= lengthSamples)
        return;

    lastStreamTime = streamTime;

    // With capacity 10 and 8 stored, 1 is free; a block of 4 moves readPos on by 3, leaving 5 old
    // samples and 9 in all, the most the ring holds.
    const auto free = capacity - getNumStoredSamples() - 1;

    if (free < numSamples)
        readPos = (readPos.load() + (numSamples - free)) % capacity;

    const auto start = writePos.load();
    // A block that crosses the end is split: capacity 10, start 8 and 4 samples give 2 at the end
    // and 2 from index 0.
    const auto first = juce::jmin (numSamples, capacity - start);
    const auto second = numSamples - first;

    for (int ch = 0; ch < ring.getNumChannels(); ++ch)
    {
        // A block with fewer channels than the ring repeats its last one; a block with none gives
        // -1 and is stored as silence, so time still advances.
        const auto src = juce::jmin (ch, block.getNumChannels() - 1);

        if (src < 0 || block.hasBeenCleared())
        {
            ring.clear (ch, start, first);

            if (second > 0)
                ring.clear (ch, 0, second);

            continue;
        }

        ring.copyFrom (ch, start, block, src, 0, first);

        if (second > 0)
            ring.copyFrom (ch, 0, block, src, first, second);
    }

    // Moved only after the copies, so the stored count never includes samples not yet written.
    writePos = (start + numSamples) % capacity;
}

bool RetrospectiveInputRing::read (juce::AudioBuffer<float>& dest, int destStartSample, int numSamples)
{
    if (numSamples <= 0 || getNumStoredSamples() < numSamples
         || destStartSample < 0 || destStartSample + numSamples > dest.getNumSamples())
        return false;

    const auto start = readPos.load();
    const auto first = juce::jmin (numSamples, capacity - start);
    const auto second = numSamples - first;

    for (int ch = 0; ch < dest.getNumChannels(); ++ch)
    {
        const auto src = juce::jmin (ch, ring.getNumChannels() - 1);
        dest.copyFrom (ch, destStartSample, ring, src, start, first);

        if (second > 0)
            dest.copyFrom (ch, destStartSample + first, ring, src, 0, second);
    }

    readPos = (start + numSamples) % capacity;
    return true;
}

//==============================================================================
RetrospectiveInputRing::EditPosition* RetrospectiveInputRing::findEditPosition (ProjectItemID editID) noexcept
{
    const auto key = slotKeyFor (editID);

    for (auto& s : slots)
        if (s.editID.load() == key)
            return &s.position;

    return nullptr;
}

RetrospectiveInputRing::EditPosition* RetrospectiveInputRing::getEditPosition (ProjectItemID editID) noexcept
{
    if (auto* p = findEditPosition (editID))
        return p;

    const auto key = slotKeyFor (editID);

    for (auto& s : slots)
    {
        juce::int64 expected = 0;

        if (s.editID.load() == 0)
        {
            // The fields are reset before the key is published, so a new entry never shows
            // what the slot's previous Edit left.
            s.position.lastEditTime = -1.0;
            s.position.secondsSinceStop = 0.0;

            // Claims the slot only if it is still free. On failure the exchange puts the key found
            // there into expected, so the test below recognises a slot just claimed for the same
            // Edit.
            if (s.editID.compare_exchange_strong (expected, key))
                return &s.position;
        }

        if (expected == key)
            return &s.position;
    }

    return nullptr;
}

void RetrospectiveInputRing::eraseEditPosition (ProjectItemID editID) noexcept
{
    const auto key = slotKeyFor (editID);

    for (auto& s : slots)
    {
        // Set afresh for each slot, as a failed exchange overwrites it.
        auto expected = key;
        s.editID.compare_exchange_strong (expected, 0);
    }
}

} // namespace fervaline_engine
