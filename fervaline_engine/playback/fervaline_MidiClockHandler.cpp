#include "fervaline_MidiClockHandler.h"
#include "fervaline_PlayHead.h"
#include "fervaline_TransportControl.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/tempo/fervaline_TempoPosition.h"

#include <cmath>

namespace fervaline_engine
{

MidiClockHandler::MidiClockHandler() = default;
MidiClockHandler::~MidiClockHandler() = default;

void MidiClockHandler::reset (const Edit* edit)
{
    reset (edit != nullptr ? &edit->getTempoSequence() : nullptr);
}

void MidiClockHandler::reset (const TempoSequence* sequence)
{
    auto newPosition = sequence != nullptr ? std::make_unique<TempoPosition> (*sequence) : nullptr;

    const juce::ScopedLock sl (lock);
    playing = false;
    needsPosition = true;
    lastStartTime = -100000.0;
    lastEndPosition = 0.0;
    nextClock = 0;
    tempoPosition = std::move (newPosition);
}

double MidiClockHandler::getQuarterNotes (double time) noexcept
{
    tempoPosition->setTempoPositionTime (time);
    auto& section = tempoPosition->getTempoPositionSection();
    return (time - section.startTime) * section.beatsPerSecond * 4.0 / section.denominator
             + section.quarterNotesAtStart;
}

void MidiClockHandler::addMessages (const PlayHead& playHead, const TransportControl* transport,
                                    juce::Array<juce::MidiMessage>& messages, double start, double length)
{
    addMessages (playHead.isPlaying(), transport != nullptr && transport->isRecording(), messages, start, length);
}

void MidiClockHandler::addMessages (bool isPlaying, bool recording, juce::Array<juce::MidiMessage>& messages,
                                    double start, double length)
{
    const juce::ScopedLock sl (lock);
    auto nowPlaying = isPlaying && tempoPosition != nullptr;

    if (nowPlaying != playing)
    {
        playing = nowPlaying;
        needsPosition = true;

        if (! nowPlaying)
        {
            messages.add (juce::MidiMessage::midiStop());
            return;
        }
    }
    else if (! nowPlaying)
    {
        return;
    }

    auto qStart = getQuarterNotes (start);
    auto qEnd = getQuarterNotes (start + length);

    // A block that does not go on from where the last one ended is a jump.
    if (std::abs (lastEndPosition - qStart) > 0.4 || start < lastStartTime)
        needsPosition = true;

    lastEndPosition = qEnd;
    lastStartTime = start;

    auto c0 = qStart * 24.0, c1 = qEnd * 24.0;

    if (c1 <= c0)
        return;

    auto secondsPerClock = length / (c1 - c0);

    // A clock on the block's start, give or take the rounding of the window's times, plays here;
    // but one that the last block played before its end does not play twice (a clock on a block
    // boundary, every 32000 frames at 120 bpm in blocks of 256).
    auto first = (juce::int64) std::ceil (c0 - 1.0e-6);

    if (! needsPosition)
        first = std::max (first, nextClock);

    for (auto i = first; (double) i < c1; ++i)
    {
        nextClock = i + 1;

        if (needsPosition)
        {
            if (i % 24 != 0)
                continue;

            messages.add (juce::MidiMessage::songPositionPointer ((int) (i / 6)));
            messages.add (i == 0 || recording ? juce::MidiMessage::midiStart() : juce::MidiMessage::midiContinue());
            needsPosition = false;
        }

        messages.add (juce::MidiMessage::midiClock().withTimeStamp (((double) i - c0) * secondsPerClock));
    }
}

} // namespace fervaline_engine
