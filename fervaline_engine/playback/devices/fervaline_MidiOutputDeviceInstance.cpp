#include "fervaline_MidiOutputDeviceInstance.h"
#include "../fervaline_PlayHead.h"
#include "../audionodes/fervaline_NodeRenderContext.h"

#include <algorithm>

namespace fervaline_engine
{

MidiOutputDeviceInstance::MidiOutputDeviceInstance (MidiOutputDevice& d, DevicePlaybackContext* c, Edit* e,
                                                    TransportControl* t)
    : OutputDeviceInstance (d, c, e), transport (t)
{
    timecode.reset (nullptr);
}

MidiOutputDeviceInstance::~MidiOutputDeviceInstance() = default;

bool MidiOutputDeviceInstance::start (int blockSize, double sampleRate)
{
    if (! getMidiOutput().isPortOpen())
        return false;

    noteOffsPending = true;

    if (blockSize <= 0 || sampleRate <= 0)
    {
        blockSize = 16;
        sampleRate = 44100.0;
    }

    delayMs = std::round (2.0 * blockSize * 1000.0 / sampleRate);

    // Sized here so that the audio thread's first block does not allocate it.
    {
        const juce::ScopedLock sl (lock);

        if (scratch.getNumChannels() < 2 || scratch.getNumSamples() < blockSize + 128)
            scratch.setSize (2, blockSize + 128, false, false, true);
    }

    return true;
}

juce::String MidiOutputDeviceInstance::prepareToPlay (bool isDefaultMidiOutput, int maxMessages)
{
    if (! getMidiOutput().isPortOpen())
        return TRANS ("Couldn't open the MIDI port");

    sendPendingNoteOffs();
    timecode.reset (edit);

    // A graph rebuilt while playing keeps the clock and timecode running (a reset would hold the
    // clock back to the next beat and send its song position again); a fresh start begins both
    // anew, with the full frame and the song position.
    if (! active)
    {
        timecode.restart();
        clock.reset (edit);
    }

    isDefault = isDefaultMidiOutput;
    messages.ensureStorageAllocated (maxMessages);
    active = true;
    return {};
}

void MidiOutputDeviceInstance::sendPendingNoteOffs()
{
    if (noteOffsPending)
    {
        noteOffsPending = false;
        getMidiOutput().sendNoteOffMessages();
    }
}

juce::Array<juce::MidiMessage>& MidiOutputDeviceInstance::renderBlock (PlayHead& playHead, juce::Range<double> streamTime,
                                                                       int numSamples)
{
    const juce::ScopedLock sl (lock);

    if (audioNode != nullptr)
    {
        // The scratch buffer lives from block to block; it only grows with the block size.
        if (scratch.getNumChannels() < 2 || scratch.getNumSamples() < numSamples + 128)
            scratch.setSize (2, numSamples + 128, false, false, true);

        auto rc = makeLiveBlockContext (playHead, streamTime, scratch, numSamples, messages);

        try
        {
            audioNode->prepareForNextBlock (rc);
            audioNode->renderAdding (rc);
        }
        catch (const std::exception& e)
        {
            juce::JUCEApplicationBase::sendUnhandledException (&e, __FILE__, __LINE__);
        }
        catch (...)
        {
            juce::JUCEApplicationBase::sendUnhandledException (nullptr, __FILE__, __LINE__);
        }
    }

    auto window = playHead.streamTimeToEditWindow (streamTime.getStart(), streamTime.getEnd()).first;
    auto t0 = window.getStart(), t1 = window.getEnd();
    auto& out = getMidiOutput();

    if (active)
    {
        if (out.isSendingTimecode())
            timecode.addMessages (playHead, transport, messages, t0, t1);

        if (out.isSendingMidiClock() || out.isMidiClockWantedByController())
            clock.addMessages (playHead, transport, messages, t0, t1 - t0);
    }

    auto shift = out.getDeviceDelay() + t0;
    lastBlockTimeBase = shift;

    for (auto& m : messages)
        m.addToTimeStamp (shift);

    // Stable and without a temporary buffer: the blocks are short and mostly in order.
    for (int i = 1; i < messages.size(); ++i)
        for (int j = i; j > 0 && messages.getReference (j - 1).getTimeStamp() > messages.getReference (j).getTimeStamp(); --j)
            std::swap (messages.getReference (j - 1), messages.getReference (j));

    return messages;
}

} // namespace fervaline_engine
