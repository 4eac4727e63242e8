/*
 * Parses timecode on the MIDI thread into a last known time, compares it with the play head, and
 * posts numbered messages that the message thread turns into transport calls. Full frames ask for
 * a stop and a move; quarter frames collect nibbles until piece 7 closes a cycle and measures
 * drift. transportPlaying mirrors the transport for the MIDI thread, and driftResetRequested asks
 * that thread to clear its own sums. A timer, started when timecode starts playback, ends it when
 * quarter frames fall silent.
 */
#include "fervaline_MidiTimecodeReader.h"
#include "fervaline_PlayHead.h"
#include "fervaline_TransportControl.h"
#include "fervaline_EditPlaybackContext.h"
#include "devices/fervaline_DeviceManager.h"
#include "devices/fervaline_PhysicalMidiInputDevice.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/tempo/fervaline_TimeText.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    struct TransportControlTarget  : public MidiTimecodeReader::Transport
    {
        explicit TransportControlTarget (TransportControl& t)  : transport (t) {}

        bool isPlaying() override       { return transport.isPlaying(); }
        void play() override            { transport.play (false); }
        void record() override          { transport.record (false); }
        void stop() override            { transport.stop (TransportControl::StopOptions {}); }

        // The transport moves the play head too while it has a context.
        void setPosition (double t) override    { transport.setPosition (t); }
        void fastForwardOneStep() override      { transport.fastForwardOneStep(); }
        void rewindOneStep() override           { transport.rewindOneStep(); }

        TransportControl& transport;
    };
}

std::unique_ptr<MidiTimecodeReader::Transport> MidiTimecodeReader::Transport::forTransportControl (TransportControl& t)
{
    return std::make_unique<TransportControlTarget> (t);
}

//==============================================================================
MidiTimecodeReader::MidiTimecodeReader (Edit& e, PlayHead& ph, std::unique_ptr<Transport> t,
                                        const PhysicalMidiInputDevice* d)
    : edit (e), playHead (ph), transport (std::move (t)), device (d)
{
    refreshSettings();
    // The transport must not be null, as it is called here at once.
    transportPlaying = transport->isPlaying();
}

MidiTimecodeReader::~MidiTimecodeReader()
{
    stopTimer();
}

void MidiTimecodeReader::refreshSettings()
{
    offset = edit.midiTimecodeOffset.get();
}

void MidiTimecodeReader::post (int type, int a, int b, int c, int d)
{
    postMessage (new TCMessage (type, a, b, c, d));
}

double MidiTimecodeReader::codeSeconds (int h, int m, int s, int f, int type) const noexcept
{
    // Types 2 and 3 both count 30 frames to the second. For type 1, 00:01:10:05 gives 60 + 10 + 5
    // / 25 = 70.2 s.
    const double rate = type == 1 ? 25.0 : (type == 0 ? 24.0 : 30.0);
    auto t = m * 60.0 + s + f / rate;

    if (device == nullptr || ! device->isIgnoringHours())
        t += h * 3600.0;

    return t;
}

//==============================================================================
bool MidiTimecodeReader::handleMTCMessage (const juce::MidiMessage& m)
{
    auto* d = m.getRawData();
    const auto size = m.getRawDataSize();

    // The length test comes first and covers the reads up to d[8]. Byte 2, the device ID, is not
    // compared, so a full frame addressed to any device is taken.
    if (size >= 10 && d[0] == 0xf0 && d[1] == 0x7f && d[3] == 0x01 && d[4] == 0x01)
    {
        rateType = (d[5] >> 5) & 3;
        hours = d[5] & 0x1f;
        minutes = d[6] & 0x7f;
        seconds = d[7] & 0x7f;
        frames = d[8] & 0x7f;

        lastTime = codeSeconds (hours, minutes, seconds, frames, rateType);
        lastEditTime = lastTime.load() - offset.load();
        post (1);
        // Raised before the move is posted: the move's handler clears the flag, and raising it
        // afterwards could leave it set with no move to come.
        relocating = true;
        post (3);
        return true;
    }

    if (size < 2 || d[0] != 0xf1)
        return false;

    // Each quarter frame restarts the silence wait and ends the longer limit given when play
    // starts. Several can post a play request before the mirror turns true; the handler starts the
    // transport only if it is not yet playing.
    lastQuarterFrameMs = getMillisecondCounter();
    silenceLimitMs = 100.0;

    // The transport's flag is the message thread's: the mirror it keeps here is read instead.
    if (! transportPlaying.load())
        post (2);

    const int piece = (d[1] >> 4) & 7, v = d[1] & 0x0f;

    // Each piece before the last replaces one nibble and keeps the other: 37 seconds arrive as 5
    // in piece 2 and 2 in piece 3.
    switch (piece)
    {
        case 0:  frames  = (frames  & 0xf0) | v;         break;
        case 1:  frames  = (frames  & 0x0f) | (v << 4);  break;
        case 2:  seconds = (seconds & 0xf0) | v;         break;
        case 3:  seconds = (seconds & 0x0f) | (v << 4);  break;
        case 4:  minutes = (minutes & 0xf0) | v;         break;
        case 5:  minutes = (minutes & 0x0f) | (v << 4);  break;
        case 6:  hours   = (hours   & 0xf0) | v;         break;
        default:
            // Bit 0 is hour bit 4 and bits 1 and 2 are the rate, so a value of 7 adds 16 hours and
            // gives type 3.
            hours = (hours & 0x0f) | ((v & 1) << 4);
            rateType = (v >> 1) & 3;
            completeQuarterFrameCycle();
            break;
    }

    return true;
}

void MidiTimecodeReader::completeQuarterFrameCycle()
{
    const double rate = rateType == 1 ? 25.0 : (rateType == 0 ? 24.0 : 30.0);

    // The eight quarter frames span two frames.
    lastTime = codeSeconds (hours, minutes, seconds, frames, rateType) + 2.0 / rate;
    lastEditTime = lastTime.load() - offset.load();

    if (driftResetRequested.exchange (false))
    {
        drift = 0.0;
        cycles = 0;
    }

    const auto position = playHead.streamTimeToEditTime (playHead.getCurrentStreamTime());
    const auto diff = lastEditTime.load() - position;
    // Smooths the error: a steady 0.1 s gives 0.01 after one cycle and passes 0.05 on the seventh,
    // yet a correction waits for cycle 51, about 4.1 s at 25 fps.
    drift = drift * 0.9 + diff * 0.1;
    ++cycles;

    int speed = 0;

    // While a move is pending the play head still shows the old place, so the distance to it says
    // nothing about drift.
    if (! relocating.load())
    {
        if (std::abs (diff) > 2.0)
        {
            post (3);
            drift = 0.0;
            cycles = 0;
        }
        else if (std::abs (drift) > 0.05 && cycles > 50)
        {
            // Positive drift means the code is ahead of the play head. The value lasts one cycle,
            // since the next one starts again from 0.
            speed = drift > 0.0 ? 1 : -1;
            drift = 0.0;
            cycles = 0;
        }
    }

    averageDrift = drift;
    driftCount = cycles;
    speedCompensation = speed;

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->setSpeedCompensation (speed);
}

void MidiTimecodeReader::handleMMCCommand (int command)
{
    post (10, command);
}

void MidiTimecodeReader::handleMMCGoto (int h, int m, int s, int f)
{
    post (11, h, m, s, f);
}

//==============================================================================
void MidiTimecodeReader::stopAtLastTime()
{
    // Does nothing when already stopped, so after a full frame it is the type 3 message that moves
    // a stopped transport.
    if (transport->isPlaying())
    {
        transport->stop();
        transport->setPosition (lastEditTime.load());
    }
}

void MidiTimecodeReader::handleMessage (const juce::Message& message)
{
    auto* tc = dynamic_cast<const TCMessage*> (&message);

    if (tc == nullptr)
        return;

    refreshSettings();
    handleTCMessage (*tc);
    transportPlaying = transport->isPlaying();
}

void MidiTimecodeReader::handleTCMessage (const TCMessage& message)
{
    auto* tc = &message;

    switch (tc->type)
    {
        case 1:
            stopTimer();
            stopAtLastTime();
            zeroDrift();
            break;

        case 2:
            if (! transport->isPlaying())
            {
                transport->play();
                // Both values are set before the timer starts, so that its first tick does not
                // judge the silence by an older time or limit.
                lastQuarterFrameMs = getMillisecondCounter();
                silenceLimitMs = 200.0;
                startTimer (10);
            }

            zeroDrift();
            break;

        case 3:
            transport->setPosition (lastEditTime.load());
            zeroDrift();
            relocating = false;
            break;

        case 10:
            // No command here starts the silence timer, so playback begun by one while that timer
            // is off goes on without timecode.
            switch (tc->values[0])
            {
                case 1: case 7:     transport->stop(); break;
                case 2: case 3:     transport->play(); break;
                case 4:             transport->fastForwardOneStep(); break;
                case 5:             transport->rewindOneStep(); break;
                case 6:             transport->record(); break;
                case 9:             if (transport->isPlaying()) transport->stop(); else transport->play(); break;
                default:            break;
            }
            break;

        case 11:
        {
            const auto format = edit.getTimecodeFormat();
            const double rate = format == TimeDisplayFormat::fps25 ? 25.0
                              : (format == TimeDisplayFormat::fps30 ? 30.0 : 24.0);
            auto& v = tc->values;
            // The locate is used as an edit time as it stands. At 25 fps, 1:02:03:05 gives 3720 +
            // 3 + 0.2 = 3723.2 s.
            transport->setPosition ((v[0] * 60.0 + v[1]) * 60.0 + v[2] + v[3] / rate);
            break;
        }

        default:
            break;
    }
}

void MidiTimecodeReader::timerCallback()
{
    transportPlaying = transport->isPlaying();

    // Quarter frames restart the wait: playback stops once they have been silent for it.
    if (getMillisecondCounter() - lastQuarterFrameMs.load() < silenceLimitMs.load())
        return;

    stopTimer();
    stopAtLastTime();
    zeroDrift();
    transportPlaying = transport->isPlaying();
}

} // namespace fervaline_engine
