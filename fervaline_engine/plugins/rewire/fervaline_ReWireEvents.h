/*
 * Builds and decodes the events exchanged with the ReWire library. The make functions start from a
 * zeroed event, set its type and write the fields; the getters read the same offsets back. The put
 * and get helpers do all byte access, so each field's offset and width must agree between its
 * writer and its reader.
 */
#pragma once

#include "fervaline_ReWireLibrary.h"

namespace fervaline_engine
{

//==============================================================================
/** Reading and writing the library's 24-byte events, field by field at their byte offsets. */
namespace ReWireEvents
{
    // These numbers go into the event's type field and are read by the library, so they can't be
    // renumbered.
    enum Type : uint16_t { midi = 10, move = 11, signature = 12, tempo = 13, loop = 14, play = 15, stop = 16 };

    /** Positions are exchanged in 1/15360 quarter notes. */
    constexpr double ppqResolution = 15360.0;

    // Offsets count from the start of the event, while bytes begins after the two-byte type, hence
    // the -2: offset 4 is bytes[2]. memcpy avoids unaligned access and keeps the machine's byte
    // order.
    inline void put32 (ReWireRecords::Event& e, int offset, int32_t v) noexcept   { std::memcpy (e.bytes + offset - 2, &v, 4); }
    inline void put16 (ReWireRecords::Event& e, int offset, uint16_t v) noexcept  { std::memcpy (e.bytes + offset - 2, &v, 2); }
    inline void put8  (ReWireRecords::Event& e, int offset, uint8_t v) noexcept   { e.bytes[offset - 2] = v; }

    inline int32_t get32 (const ReWireRecords::Event& e, int offset) noexcept     { int32_t v; std::memcpy (&v, e.bytes + offset - 2, 4); return v; }
    inline uint16_t get16 (const ReWireRecords::Event& e, int offset) noexcept    { uint16_t v; std::memcpy (&v, e.bytes + offset - 2, 2); return v; }
    inline uint8_t get8 (const ReWireRecords::Event& e, int offset) noexcept      { return e.bytes[offset - 2]; }

    inline ReWireRecords::Event make (Type type) noexcept
    {
        // Zeroing first leaves each field that a caller doesn't write at 0.
        ReWireRecords::Event e {};
        e.type = type;
        return e;
    }

    // MIDI: frame at 4, bus at 12, channel at 14, status (channel bits clear) at 16, data at 18 and 20.
    inline ReWireRecords::Event makeMidi (int frame, int bus, int channel, int status, int data1, int data2) noexcept
    {
        auto e = make (midi);
        put32 (e, 4, frame);
        put16 (e, 12, (uint16_t) bus);
        put16 (e, 14, (uint16_t) channel);
        put16 (e, 16, (uint16_t) status);
        put16 (e, 18, (uint16_t) data1);
        put16 (e, 20, (uint16_t) data2);
        return e;
    }

    inline int getFrame (const ReWireRecords::Event& e) noexcept       { return get32 (e, 4); }
    // The 16-bit fields come back unsigned, so a bus stored as -1 reads as 65535. The frame is a
    // signed 32-bit value and keeps its sign.
    inline int getBus (const ReWireRecords::Event& e) noexcept         { return get16 (e, 12); }
    inline int getChannel (const ReWireRecords::Event& e) noexcept     { return get16 (e, 14); }
    inline int getStatus (const ReWireRecords::Event& e) noexcept      { return get16 (e, 16); }
    inline int getData1 (const ReWireRecords::Event& e) noexcept       { return get16 (e, 18); }
    inline int getData2 (const ReWireRecords::Event& e) noexcept       { return get16 (e, 20); }
    inline void setStatus (ReWireRecords::Event& e, int s) noexcept    { put16 (e, 16, (uint16_t) s); }
    inline void setData2 (ReWireRecords::Event& e, int d) noexcept     { put16 (e, 20, (uint16_t) d); }

    // Requests from the device: move at 4; signature bytes at 4 and 5; tempo at 4; loop start 4, end 8, on 12.
    inline ReWireRecords::Event makeMove (int32_t ppq) noexcept                    { auto e = make (move); put32 (e, 4, ppq); return e; }
    // Tempo travels as a whole number of thousandths, so 120.5 bpm is passed as 120500.
    inline ReWireRecords::Event makeTempo (int32_t bpmTimes1000) noexcept          { auto e = make (tempo); put32 (e, 4, bpmTimes1000); return e; }

    inline ReWireRecords::Event makeSignature (int numerator, int denominator) noexcept
    {
        auto e = make (signature);
        // Each part is cut to one byte, so it must lie within 0 to 255; 6/8 is stored as 6 and 8.
        put8 (e, 4, (uint8_t) numerator);
        put8 (e, 5, (uint8_t) denominator);
        return e;
    }

    inline ReWireRecords::Event makeLoop (int32_t start, int32_t end, bool on) noexcept
    {
        auto e = make (loop);
        // At 15360 units per quarter note, a loop from quarter 4 to quarter 8 has start 61440 and
        // end 122880.
        put32 (e, 4, start);
        put32 (e, 8, end);
        put8 (e, 12, on ? 1 : 0);
        return e;
    }
}

} // namespace fervaline_engine
