/*
 * Measures audio blocks and note-on velocities and raises the results in the records of the
 * registered clients. processBuffer, processMidi and addMidiLevel try clientLock, leave if it is
 * taken or nobody is registered, and otherwise hand a gain to a raise helper that relies on the
 * lock still being held. The calls that add, remove, count or reset clients wait for the same
 * lock, so the list cannot change while a block is being measured.
 */
#include "fervaline_LevelMeasurer.h"
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <cmath>
#include <limits>

namespace fervaline_engine
{

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;
    constexpr float clipThreshold = 0.999f;

    // NaN and infinity become the largest float: a broken signal shows as a clip, never as
    // silence, and no record is left holding NaN.
    float sanitiseLevel (float gain) noexcept
    {
        return std::isfinite (gain) ? gain : std::numeric_limits<float>::max();
    }

    // Every comparison with NaN is false, so a NaN sample never passes the first test and needs
    // its own check, which ends the scan. Infinity does pass it and is replaced at the end. An
    // empty range gives 0.
    float getPeak (const float* samples, int numSamples) noexcept
    {
        float peak = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            auto a = std::abs (samples[i]);

            if (a > peak)
                peak = a;
            else if (std::isnan (a))
                return std::numeric_limits<float>::max();
        }

        return sanitiseLevel (peak);
    }

    float getRMS (const float* samples, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return 0.0f;

        // Summed in double so that long blocks keep their small squares. Samples 0.3 and -0.4 give
        // 0.25, a mean of 0.125 and an RMS of about 0.354.
        double sum = 0.0;

        for (int i = 0; i < numSamples; ++i)
            sum += (double) samples[i] * samples[i];

        return sanitiseLevel ((float) std::sqrt (sum / numSamples));
    }

    juce::uint32 approximateNow() noexcept
    {
        return juce::Time::getApproximateMillisecondCounter();
    }

    // Levels only rise here; the meter decays them or the measurer clears them.
    void raiseIfNotLower (std::atomic<float>& level, std::atomic<juce::uint32>& time,
                          float db, juce::uint32 now, bool raiseOnEqual) noexcept
    {
        auto old = level.load (relaxed);

        // With raiseOnEqual a level that is merely held still gets a fresh time; without it the
        // time stays that of the first arrival. Channel levels use the former, MIDI the latter.
        if (db > old || (raiseOnEqual && db == old))
        {
            level.store (db, relaxed);
            time.store (now, relaxed);
        }
    }
}

//==============================================================================
void LevelMeasurer::Client::reset() noexcept
{
    for (auto& l : levels)
    {
        l.time.store (0, relaxed);
        l.levelDb.store (minusInfinityDb, relaxed);
    }

    clip[0].store (false, relaxed);
    clip[1].store (false, relaxed);
    midiTime.store (0, relaxed);
    midiLevelDb.store (minusInfinityDb, relaxed);
    changed.store (true, relaxed);
}

//==============================================================================
LevelMeasurer::LevelMeasurer()
{
    clear();
}

LevelMeasurer::~LevelMeasurer()
{
    const juce::SpinLock::ScopedLockType sl (clientLock);

    // Runs with the lock held, and a SpinLock is not re-entrant: an override of
    // levelMeasurerDeleted that called removeClient here would spin forever.
    for (auto* c : clients)
        c->levelMeasurerDeleted (*this);

    clients.clear();
}

void LevelMeasurer::addClient (Client& c)
{
    const juce::SpinLock::ScopedLockType sl (clientLock);
    // Duplicates are not filtered: a client added twice is raised twice per block and needs two
    // removals.
    clients.add (&c);
}

void LevelMeasurer::removeClient (Client& c)
{
    const juce::SpinLock::ScopedLockType sl (clientLock);
    clients.removeFirstMatchingValue (&c);
}

int LevelMeasurer::getNumClients() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (clientLock);
    return clients.size();
}

void LevelMeasurer::clear() noexcept
{
    const juce::SpinLock::ScopedLockType sl (clientLock);

    for (auto* c : clients)
        c->reset();

    overallLevelDb.store (minusInfinityDb, relaxed);
    levelsChanged.store (1, relaxed);
}

void LevelMeasurer::markClientsChanged() noexcept
{
    const juce::SpinLock::ScopedLockType sl (clientLock);

    for (auto* c : clients)
        c->changed.store (true, relaxed);
}

//==============================================================================
void LevelMeasurer::raiseChannelLevel (int channel, float gain, juce::uint32 now) noexcept
{
    auto db = gainToDecibels (gain);
    // The clip test sees the measured value, not the samples. In averageAndSpread mode peaks of
    // 1.0 and 0.5 average 0.75, which sets no flag. The flag stays on until it is reset.
    auto clipped = gain > clipThreshold;

    for (auto* c : clients)
    {
        raiseIfNotLower (c->levels[channel].levelDb, c->levels[channel].time, db, now, true);

        if (clipped)
            c->clip[channel].store (true, relaxed);
    }
}

void LevelMeasurer::processBuffer (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const juce::SpinLock::ScopedTryLockType tryLock (clientLock);

    if (! tryLock.isLocked() || clients.isEmpty())
        return;

    // The start is clamped first because the length limit depends on it: in a 512-sample buffer,
    // start 500 with length 64 leaves 12 samples. A range wholly outside becomes empty and
    // measures as 0.
    startSample = juce::jlimit (0, buffer.getNumSamples(), startSample);
    numSamples = juce::jlimit (0, buffer.getNumSamples() - startSample, numSamples);

    auto now = approximateNow();
    // A buffer flagged as cleared is known to be silent, so its samples are not read.
    auto isClear = buffer.hasBeenCleared();
    auto currentMode = getMode();

    auto peakOf = [&] (int channel)
    {
        return isClear ? 0.0f : getPeak (buffer.getReadPointer (channel, startSample), numSamples);
    };

    if (currentMode == averageAndSpread)
    {
        const int numChannels = buffer.getNumChannels();

        if (numChannels == 0)
            return;

        float sum = 0.0f, largest = 0.0f, smallest = 1.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            auto p = peakOf (c);
            sum += p;
            largest = juce::jmax (largest, p);
            smallest = juce::jmin (smallest, p);
        }

        // Record 0 takes the mean of the channel peaks and record 1 their spread: peaks 0.8 and
        // 0.5 give 0.65 and 0.3. The sum is sanitised again because two channels already at the
        // largest float add up to infinity.
        auto spread = largest - smallest;
        raiseChannelLevel (0, sanitiseLevel (sum / (float) numChannels), now);
        raiseChannelLevel (1, spread > 0.0f ? spread : 0.0f, now);
        return;
    }

    // Stops at two channels because each client holds just two records; a buffer without channels
    // skips the loop.
    for (int c = juce::jmin (2, buffer.getNumChannels()); --c >= 0;)
    {
        float level = 0.0f;

        if (! isClear)
            level = currentMode == rmsMode ? getRMS (buffer.getReadPointer (c, startSample), numSamples)
                                           : peakOf (c);

        raiseChannelLevel (c, level, now);
    }
}

void LevelMeasurer::raiseMidiLevel (float gain) noexcept
{
    auto db = gainToDecibels (gain);
    auto now = approximateNow();

    for (auto* c : clients)
        raiseIfNotLower (c->midiLevelDb, c->midiTime, db, now, false);
}

void LevelMeasurer::processMidi (const juce::Array<juce::MidiMessage>& messages) noexcept
{
    const juce::SpinLock::ScopedTryLockType tryLock (clientLock);

    if (! tryLock.isLocked() || clients.isEmpty() || ! isShowingMidi())
        return;

    float loudest = 0.0f;

    for (auto& m : messages)
        if (m.isNoteOn())   // a velocity-0 note-on counts as a note-off here
            loudest = juce::jmax (loudest, (float) m.getVelocity() / 127.0f);

    // Also called with 0 when the block has no note-on, which cannot lower a level already
    // reached. A velocity of 100 gives a gain of about 0.787.
    raiseMidiLevel (loudest);
}

void LevelMeasurer::addMidiLevel (float gain) noexcept
{
    const juce::SpinLock::ScopedTryLockType tryLock (clientLock);

    if (! tryLock.isLocked() || clients.isEmpty() || ! isShowingMidi())
        return;

    raiseMidiLevel (gain);
}

} // namespace fervaline_engine
