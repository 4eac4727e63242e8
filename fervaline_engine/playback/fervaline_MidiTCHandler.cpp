/*
 * Turns successive playback blocks into MIDI timecode by comparing each block's state with the one
 * before. reset fixes the rate, offset and quarter-frame length that the block calls depend on.
 * Code times go through convert, which leaves hours, minutes, seconds and frames in members for
 * makeFullFrame and getPieceValue to read, so convert has to run before either of them.
 */
#include "fervaline_MidiTCHandler.h"
#include "fervaline_PlayHead.h"
#include "fervaline_TransportControl.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/tempo/fervaline_TimeText.h"

#include <cmath>

namespace fervaline_engine
{

void MidiTCHandler::reset (const Edit* edit)
{
    if (edit == nullptr)
    {
        reset (24, 0.0);
        quarterFrameLength = 0.1;
        return;
    }

    // 25 and 30 frames keep their rate; every other format sends 24-frame timecode.
    reset (fervaline_engine::getFramesPerSecond (edit->getTimecodeFormat()), edit->midiTimecodeOffset.get());
}

void MidiTCHandler::reset (int fps, double offsetSeconds)
{
    framesPerSecond = fps == 25 || fps == 30 ? fps : 24;
    dropFrame = false;
    smpteType = framesPerSecond == 25 ? 1 : (framesPerSecond == 30 ? 3 : 0);
    offset = offsetSeconds;
    quarterFrameLength = 1.0 / (4.0 * framesPerSecond);
}

void MidiTCHandler::restart() noexcept
{
    lastPlaying = false;
    lastDragging = false;
    lastTime = 0.0;
}

void MidiTCHandler::convert (double t) noexcept
{
    // Code time is edit time plus the offset, held at zero or above. The tiny addition keeps a
    // product that falls just short of a whole frame from being cut down to the frame before.
    auto v = std::max (offset + t, 0.0) + 1.0 / 1920000.0;
    frames = ((int) (framesPerSecond * v)) % framesPerSecond;
    seconds = ((int) v) % 60;
    minutes = (((int) v) / 60) % 60;
    hours = (int) (v / 3600.0);
}

juce::MidiMessage MidiTCHandler::makeFullFrame() const
{
    // The hour byte holds the rate in bits 5 and 6 above a five-bit hour: 25 fps at hour 1 gives
    // 32 + 1 = 0x21.
    const juce::uint8 data[] = { 0xf0, 0x7f, 0x7f, 0x01, 0x01,
                                 (juce::uint8) (smpteType * 32 + (hours & 0x1f)),
                                 (juce::uint8) minutes, (juce::uint8) seconds, (juce::uint8) frames, 0xf7 };
    return juce::MidiMessage (data, (int) sizeof (data), 0.0);
}

int MidiTCHandler::getPieceValue (int piece) const noexcept
{
    switch (piece)
    {
        case 0:  return frames & 0x0f;
        case 1:  return frames >> 4;
        case 2:  return seconds & 0x0f;
        case 3:  return seconds >> 4;
        case 4:  return minutes & 0x0f;
        case 5:  return minutes >> 4;
        case 6:  return hours & 0x0f;
        default: break;
    }

    // Piece 7 shares its nibble between hour bit 4 and the rate, moved up one bit: 30 fps at hour
    // 17 gives 1 + 6 = 7.
    auto rateBits = framesPerSecond == 25 ? 2 : (framesPerSecond == 30 ? (dropFrame ? 4 : 6) : 0);
    return ((hours >> 4) & 1) + rateBits;
}

void MidiTCHandler::addMessages (const PlayHead& playHead, const TransportControl* transport,
                                 juce::Array<juce::MidiMessage>& messages, double start, double end)
{
    addMessages (playHead.isPlaying(), playHead.isScrubbing(),
                 transport != nullptr ? transport->getPosition() : 0.0, messages, start, end);
}

void MidiTCHandler::addMessages (bool playing, bool dragging, double cursor,
                                 juce::Array<juce::MidiMessage>& messages, double start, double end)
{
    auto d = start;

    if (dragging || ! playing)
    {
        d = cursor;
        end = d + (end - start);
    }

    if (playing != lastPlaying || dragging != lastDragging)
    {
        lastPlaying = playing;
        lastDragging = dragging;
        convert (d);
        messages.add (makeFullFrame());
        lastFullFrameTime = getMillisecondCounter();
        return;
    }

    if (d == lastTime)
        return;

    lastTime = d;

    if (dragging)
    {
        auto now = getMillisecondCounter();

        // Unsigned subtraction keeps the interval right when the millisecond counter wraps to
        // zero.
        if (now - lastFullFrameTime > 50)
        {
            convert (d);
            messages.add (makeFullFrame());
            lastFullFrameTime = now;
        }

        return;
    }

    if (! playing)
        return;

    auto q = quarterFrameLength;
    // The grid counts from edit time zero, so pieces stay in sequence across consecutive blocks.
    // At 24 fps a block from 1.0 to 1.02 s takes counts 96 and 97, stamped 0 and about 0.0104 s;
    // count 98 lies past the exclusive end and is left for the next block.
    auto count = (juce::int64) std::floor (d / q);
    for (;; ++count)
    {
        auto m = (double) count * q;

        if (m >= end)
            break;

        if (m < d)
            continue;

        auto piece = (int) (count & 7);

        // Every piece of a cycle carries the code of the cycle's start (piece 0).
        convert ((double) (count - piece) * q);
        auto data = (juce::uint8) (piece * 16 + getPieceValue (piece));
        messages.add (juce::MidiMessage (0xf1, data, m - d));
    }
}

} // namespace fervaline_engine
