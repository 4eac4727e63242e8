#include "fervaline_ReWireDevice.h"
#include "fervaline_ReWireSystem.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tempo/fervaline_TempoPosition.h"
#include "../../model/tempo/fervaline_TempoSequence.h"
#include "../../model/tempo/fervaline_TempoSetting.h"
#include "../../model/tempo/fervaline_TimeSigSetting.h"
#include "../../model/view/fervaline_EditViewState.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../utilities/fervaline_ApplicationServices.h"

namespace fervaline_engine
{

namespace
{
    constexpr int noteSlot (int bus, int channel, int note) noexcept    { return ((bus & 255) * 16 + (channel & 15)) * 128 + (note & 127); }

    /** Quarter notes to 1/15360 quarter notes, kept within 32 bits. */
    int32_t toPpq (double quarterNotes) noexcept
    {
        const auto v = std::round (quarterNotes * ReWireEvents::ppqResolution);
        return (int32_t) juce::jlimit (-2147483647.0, 2147483647.0, std::isfinite (v) ? v : 0.0);
    }

    /** A channel message as the device takes it on the plug-in's bus and channel; false for others. */
    bool toEvent (const juce::MidiMessage& m, double sampleRate, int numSamples, int bus, int channel,
                  ReWireRecords::Event& event) noexcept
    {
        const auto* data = m.getRawData();

        if (m.getRawDataSize() < 1 || data[0] < 0x80 || data[0] > 0xef)
            return false;

        auto status = data[0] & 0xf0;
        const int data1 = m.getRawDataSize() > 1 ? data[1] : 0;
        const int data2 = m.getRawDataSize() > 2 ? data[2] : 0;

        if (status == 0x90 && data2 == 0)
            status = 0x80;

        const auto frame = juce::jlimit (0, juce::jmax (0, numSamples - 1), juce::roundToInt (sampleRate * m.getTimeStamp()));
        event = ReWireEvents::makeMidi (frame, bus, channel, status, data1, data2);
        return true;
    }

    /** By time, keeping the order of equal times; allocates nothing. */
    void sortByTime (juce::Array<juce::MidiMessage>& messages) noexcept
    {
        for (int i = 1; i < messages.size(); ++i)
            for (int j = i; j > 0 && messages.getReference (j).getTimeStamp() < messages.getReference (j - 1).getTimeStamp(); --j)
                std::swap (messages.getReference (j), messages.getReference (j - 1));
    }
}

//==============================================================================
ReWireDevice::ReWireDevice (ReWireLibrary& lib, ReWireLibrary::Handle h, const juce::String& deviceName, int deviceIndex)
    : library (lib), handle (h), name (deviceName), index (deviceIndex)
{
    readDeviceInfo (true);
    outputEvents.resize ((size_t) maxOutputEvents);
    pendingEvents.reserve ((size_t) maxPendingEvents);
    resetRecords();
    input.framesToRender = 128;
    input.tempo = 120000;
    input.numerator = input.denominator = 4;
    startTimer (50);
}

ReWireDevice::~ReWireDevice()
{
    stopTimer();
}

void ReWireDevice::readDeviceInfo (bool keepChannelNames)
{
    auto info = ReWireRecords::make<ReWireRecords::DeviceInfo>();

    if (auto code = library.getDeviceInfo (index, &info); code != 1)
    {
        ReWireSystem::logError (code);
        return;
    }

    maxOutputEvents = juce::jlimit (32, 4096, (int) info.maxEventsPerDrive);

    if (keepChannelNames)
        for (int i = 0; i < juce::jlimit (0, 256, (int) info.channelCount); ++i)
            channelNames.add (ReWireRecords::readText (info.channelNames[i], sizeof (info.channelNames[i])));
}

void ReWireDevice::setEventList (ReWireRecords::EventList& list, ReWireRecords::Event* events, int capacity) noexcept
{
    list.size = (int32_t) sizeof (ReWireRecords::EventList);
    list.eventSize = (int32_t) sizeof (ReWireRecords::Event);
    list.count = 0;
    list.capacity = capacity;
    list.events = events;
}

void ReWireDevice::resetRecords()
{
    std::memset (&input, 0, sizeof (input));
    input.size = (int32_t) sizeof (input);
    setEventList (input.events, inputEvents, maxInputEvents);

    std::memset (&output, 0, sizeof (output));
    output.size = (int32_t) sizeof (output);
    setEventList (output.events, outputEvents.data(), (int) outputEvents.size());
}

//==============================================================================
bool ReWireDevice::isPanelAppLaunched() const
{
    bool launched = false;
    return open && library.isPanelAppLaunched (handle, &launched) == 1 && launched;
}

void ReWireDevice::quitPanelApp()
{
    if (open)
        library.quitPanelApp (handle);
}

bool ReWireDevice::closeIfPossible()
{
    if (! open)
        return true;

    bool ok = false;

    if (library.isCloseDeviceOK (handle, &ok) != 1 || ! ok)
        return false;

    if (library.closeDevice (handle) != 1)
        return false;

    open = false;
    stopTimer();
    return true;
}

//==============================================================================
bool ReWireDevice::prepareToPlay (int blockSize, int leftChannel, int rightChannel, Edit* newEdit, double newSampleRate)
{
    const juce::ScopedLock sl (lock);

    audioBuffer.clear();
    pendingEvents.clear();
    sampleRate = newSampleRate;
    edit = newEdit;

    for (auto c : { leftChannel, rightChannel })
        if (c >= 0 && c < 256)
            requestedChannels.setBit (c);

    const auto numChannels = juce::jmax (1, requestedChannels.countNumberOfSetBits());

    if (audioBuffer.getNumChannels() != numChannels || audioBuffer.getNumSamples() != blockSize)
        audioBuffer.setSize (numChannels, juce::jmax (1, blockSize));

    std::fill (std::begin (channelMap), std::end (channelMap), (uint16_t) 0);

    for (int c = requestedChannels.findNextSetBit (0), n = 0; c >= 0; c = requestedChannels.findNextSetBit (c + 1))
        channelMap[c] = (uint16_t) n++;

    readDeviceInfo (false);

    ReWireRecords::AudioInfo info { (int32_t) sizeof (ReWireRecords::AudioInfo), (int32_t) sampleRate, blockSize + 512 };

    if (auto code = library.setAudioInfo (&info); code != 1)
    {
        // The buffers may have moved: no pointer into them stays for the idle drive to hand out.
        std::fill (std::begin (input.audioBuffers), std::end (input.audioBuffers), nullptr);
        std::fill (std::begin (input.requestedChannels), std::end (input.requestedChannels), 0u);
        ReWireSystem::logError (code);
        ApplicationServices::get().showBubbleMessage (TRANS ("Couldn't start ReWire plugin") + ": " + TRANS (ReWireSystem::getErrorText (code)));
        return false;
    }

    outputEvents.assign ((size_t) maxOutputEvents, ReWireRecords::Event {});
    resetRecords();

    for (int c = requestedChannels.findNextSetBit (0); c >= 0; c = requestedChannels.findNextSetBit (c + 1))
    {
        input.requestedChannels[c / 32] |= 1u << (c % 32);
        input.audioBuffers[c] = audioBuffer.getWritePointer (channelMap[c]);
    }

    readLoopFromEdit();
    jumpWindow = blockSize / sampleRate + 0.06;

    for (auto* flag : { &signatureRequested, &tempoRequested, &loopRequested, &moveRequested, &playRequested, &stopRequested })
        flag->store (false);

    wasPlaying = false;
    return true;
}

void ReWireDevice::clearRequestedChannelsAndPendingEvents()
{
    const juce::ScopedLock sl (lock);
    requestedChannels.clear();
    pendingEvents.clear();
}

void ReWireDevice::readLoopFromEdit()
{
    if (edit == nullptr)
    {
        loopStart = loopEnd = 0;
        loopOn = false;
        return;
    }

    auto& view = edit->getTransport().getEditViewState();
    TempoPosition position (edit->getTempoSequence());
    const auto in = juce::jmin (view.markIn.get(), view.markOut.get());
    const auto out = juce::jmax (view.markIn.get(), view.markOut.get());

    position.setTempoPositionTime (in);
    loopStart = toPpq (position.getTempoPositionPpq());
    position.setTempoPositionTime (out);
    loopEnd = toPpq (position.getTempoPositionPpq());
    loopOn = view.loopPlayback.get();
}

//==============================================================================
void ReWireDevice::updateTempoAndPosition (const TempoPosition& cursor) noexcept
{
    updateTempoAndPosition (cursor.getTempoPositionSection(), cursor.getTempoPositionPpq());
}

void ReWireDevice::updateTempoAndPosition (const TempoSection& section, double quarterNotes) noexcept
{
    nextTempo = section.bpm < 10.0 ? 120000 : (int32_t) (section.bpm * 1000.0);
    nextNumerator = section.numerator > 0 ? section.numerator : 4;
    nextDenominator = section.denominator != 0 ? section.denominator : 4;
    blockCounter = 0;
    nextPosition = toPpq (quarterNotes);
}

int ReWireDevice::getPlayMode (const NodeRenderContext& rc) noexcept
{
    auto time = 0.0;
    bool playing = rc.isRendering;

    if (rc.playHead != nullptr)
    {
        time = rc.playHead->streamTimeToEditTime (rc.streamTime.getStart());
        playing = playing || (rc.playHead->getSpeed() != 0.0 && time >= 0.0);
    }

    if (! playing)
        return 0;

    const bool jumped = time < lastPlayPosition || time > lastPlayPosition + jumpWindow;
    lastPlayPosition = time;
    return jumped ? 2 : 1;
}

void ReWireDevice::addInputEvent (const ReWireRecords::Event& e) noexcept
{
    if (input.events.count < maxInputEvents)
        inputEvents[input.events.count++] = e;
}

void ReWireDevice::noteSent (const ReWireRecords::Event& e) noexcept
{
    const auto status = ReWireEvents::getStatus (e);

    if (status != 0x80 && status != 0x90)
        return;

    const auto slot = (size_t) noteSlot (ReWireEvents::getBus (e), ReWireEvents::getChannel (e), ReWireEvents::getData1 (e));
    soundingNotes.set (slot, status == 0x90);
    hasSoundingNotes = hasSoundingNotes || status == 0x90;
}

void ReWireDevice::releaseSoundingNotes() noexcept
{
    if (! releasePending)
        return;

    if (! hasSoundingNotes)
    {
        releasePending = false;
        return;
    }

    for (size_t slot = soundingNotes._Find_first(); slot < soundingNotes.size() && input.events.count < maxInputEvents;
         slot = soundingNotes._Find_next (slot))
    {
        addInputEvent (ReWireEvents::makeMidi (0, (int) (slot / 2048), (int) (slot / 128) % 16, 0x80, (int) (slot % 128), 0));
        soundingNotes.reset (slot);
    }

    // What did not fit goes with the next drive.
    hasSoundingNotes = soundingNotes.any();
    releasePending = hasSoundingNotes;
}

void ReWireDevice::appendPendingEvents() noexcept
{
    if (pendingEvents.empty())
        return;

    // By frame, keeping the order of equal frames; std::stable_sort would allocate.
    for (size_t i = 1; i < pendingEvents.size(); ++i)
        for (size_t j = i; j > 0 && ReWireEvents::getFrame (pendingEvents[j]) < ReWireEvents::getFrame (pendingEvents[j - 1]); --j)
            std::swap (pendingEvents[j], pendingEvents[j - 1]);

    const auto count = std::min (pendingEvents.size(), (size_t) maxInputEvents);

    // A note played again at the same frame: its off goes first.
    for (size_t i = 1; i < count; ++i)
    {
        auto& a = pendingEvents[i - 1];
        auto& b = pendingEvents[i];

        if (ReWireEvents::getFrame (a) == ReWireEvents::getFrame (b) && ReWireEvents::getData1 (a) == ReWireEvents::getData1 (b)
             && ReWireEvents::getStatus (a) == 0x90 && ReWireEvents::getStatus (b) == 0x80)
        {
            const auto velocity = ReWireEvents::getData2 (a);
            ReWireEvents::setStatus (a, 0x80);
            ReWireEvents::setData2 (a, ReWireEvents::getData2 (b));
            ReWireEvents::setStatus (b, 0x90);
            ReWireEvents::setData2 (b, velocity);
        }
    }

    for (size_t i = 0; i < count; ++i)
        addInputEvent (pendingEvents[i]);

    pendingEvents.clear();
}

void ReWireDevice::prepareDriveFields (int numSamples, int playMode, bool rendering) noexcept
{
    input.framesToRender = numSamples;
    input.playMode = playMode;
    input.playPosition = nextPosition;
    input.tempo = nextTempo;
    input.numerator = nextNumerator;
    input.denominator = nextDenominator;
    input.loopStart = loopStart;
    input.loopEnd = loopEnd;
    input.loopOn = loopOn && ! rendering ? 1 : 0;
    output.events.count = 0;
    std::fill (std::begin (output.renderedChannels), std::end (output.renderedChannels), 0u);
}

void ReWireDevice::drive() noexcept
{
    if (open)
        library.driveAudio (handle, &input, &output);
}

void ReWireDevice::process (const NodeRenderContext& rc, int leftChannel, int rightChannel, int bus, int channel)
{
    const juce::ScopedLock sl (lock);
    const auto numSamples = juce::jmin (rc.bufferNumSamples, audioBuffer.getNumSamples());
    const bool shared = userCount > 1;

    if (! shared && rc.midiBuffer != nullptr)
    {
        auto& midi = *rc.midiBuffer;
        sortByTime (midi);
        ReWireRecords::Event e;

        for (int i = 0; i < juce::jmin (midi.size(), maxInputEvents); ++i)
            if (toEvent (midi.getReference (i), sampleRate, numSamples, bus, channel, e))
                addInputEvent (e);

        midi.clearQuick();
    }

    const bool firstOfBlock = blockCounter.fetch_add (1) == 0;

    if (firstOfBlock)
    {
        const auto playMode = getPlayMode (rc);
        const bool playing = playMode != 0;
        prepareDriveFields (numSamples, playMode, rc.isRendering);
        appendPendingEvents();

        // The block that stops drops its MIDI; what still sounds is let go instead.
        if (wasPlaying && ! playing)
        {
            input.events.count = 0;
            releasePending = true;
        }

        releaseSoundingNotes();

        for (int i = 0; i < input.events.count; ++i)
            noteSent (inputEvents[i]);

        wasPlaying = playing;
        drive();
        lastDriveTime = juce::Time::getApproximateMillisecondCounter();
        input.events.count = 0;
    }

    if (shared && rc.midiBuffer != nullptr)
    {
        auto& midi = *rc.midiBuffer;
        ReWireRecords::Event e;

        for (auto& m : midi)
            if (pendingEvents.size() < pendingEvents.capacity() && toEvent (m, sampleRate, numSamples, bus, channel, e))
                pendingEvents.push_back (e);

        midi.clearQuick();
    }

    if (firstOfBlock)
        handleOutputEvents (rc.midiBuffer);

    if (rc.destBuffer == nullptr)
        return;

    auto copyChannel = [&] (int deviceChannel, int destChannel)
    {
        if (deviceChannel < 0 || deviceChannel > 255 || ! requestedChannels[deviceChannel]
             || (output.renderedChannels[deviceChannel / 32] & (1u << (deviceChannel % 32))) == 0
             || destChannel >= rc.destBuffer->getNumChannels())
            return;

        rc.destBuffer->copyFrom (destChannel, rc.bufferStartSample, audioBuffer, channelMap[deviceChannel], 0, numSamples);
    };

    copyChannel (leftChannel, 0);
    copyChannel (rightChannel, 1);
}

void ReWireDevice::handleOutputEvents (juce::Array<juce::MidiMessage>* midi) noexcept
{
    const auto count = juce::jlimit (0, (int) outputEvents.size(), (int) output.events.count);

    for (int i = 0; i < count; ++i)
    {
        const auto& e = outputEvents[(size_t) i];

        switch (e.type)
        {
            case ReWireEvents::midi:
                if (midi != nullptr)
                    midi->add (juce::MidiMessage ((ReWireEvents::getStatus (e) & 0xf0) | (ReWireEvents::getChannel (e) & 0x0f),
                                                  ReWireEvents::getData1 (e) & 0x7f, ReWireEvents::getData2 (e) & 0x7f, 0.0));
                break;

            case ReWireEvents::move:
                requestedPosition.store (ReWireEvents::get32 (e, 4) / ReWireEvents::ppqResolution, std::memory_order_relaxed);
                moveRequested.store (true, std::memory_order_release);
                break;

            case ReWireEvents::signature:
                requestedNumerator.store (juce::jmax (1, (int) ReWireEvents::get8 (e, 4)), std::memory_order_relaxed);
                requestedDenominator.store (juce::jmax (1, (int) ReWireEvents::get8 (e, 5)), std::memory_order_relaxed);
                signatureRequested.store (true, std::memory_order_release);
                break;

            case ReWireEvents::tempo:
                requestedTempo.store (ReWireEvents::get32 (e, 4), std::memory_order_relaxed);
                tempoRequested.store (true, std::memory_order_release);
                break;

            case ReWireEvents::loop:
                requestedLoopStart.store (ReWireEvents::get32 (e, 4), std::memory_order_relaxed);
                requestedLoopEnd.store (ReWireEvents::get32 (e, 8), std::memory_order_relaxed);
                requestedLoopOn.store (ReWireEvents::get8 (e, 12) != 0, std::memory_order_relaxed);
                loopRequested.store (true, std::memory_order_release);
                break;

            case ReWireEvents::play:    playRequested.store (true, std::memory_order_release); break;
            case ReWireEvents::stop:    stopRequested.store (true, std::memory_order_release); break;
            default: break;
        }
    }
}

//==============================================================================
void ReWireDevice::timerCallback()
{
    if (edit != nullptr && ! Selectable::isSelectableValid (edit))
        edit = nullptr;

    // Edits with tempo changes keep their own tempo and signature.
    auto* tempoEdit = edit != nullptr && edit->getTempoSequence().getNumTempos() == 1 ? edit : nullptr;

    if (signatureRequested.exchange (false, std::memory_order_acquire) && tempoEdit != nullptr)
    {
        auto& sequence = tempoEdit->getTempoSequence();
        sequence.startUndoTransactionTimer();

        if (auto* sig = sequence.getTimeSig (0))
            sig->setStringTimeSig (juce::String (requestedNumerator.load (std::memory_order_relaxed)) + "/"
                                    + juce::String (requestedDenominator.load (std::memory_order_relaxed)));
    }

    if (tempoRequested.exchange (false, std::memory_order_acquire) && tempoEdit != nullptr)
    {
        auto& sequence = tempoEdit->getTempoSequence();
        sequence.startUndoTransactionTimer();

        if (auto* tempo = sequence.getTempo (0))
            tempo->setBpm (requestedTempo.load (std::memory_order_relaxed) / 1000.0);
    }

    // Positions from the device are kept within the Edit's first 48 hours.
    auto timeOfPpq = [this] (double quarterNotes)
    {
        TempoPosition position (edit->getTempoSequence());
        position.setTempoPositionPpq (juce::jlimit (0.0, 48.0 * 3600.0 * 8.0, quarterNotes));
        return juce::jlimit (0.0, 48.0 * 3600.0, position.getTime());
    };

    if (loopRequested.exchange (false, std::memory_order_acquire))
    {
        if (edit != nullptr)
        {
            const auto start = requestedLoopStart.load (std::memory_order_relaxed);
            const auto end = requestedLoopEnd.load (std::memory_order_relaxed);
            auto& view = edit->getTransport().getEditViewState();
            view.setLoopPlayback (requestedLoopOn.load (std::memory_order_relaxed));
            view.markIn = timeOfPpq (juce::jmin (start, end) / ReWireEvents::ppqResolution);
            view.markOut = timeOfPpq (juce::jmax (start, end) / ReWireEvents::ppqResolution);
            readLoopFromEdit();
        }
    }
    else if (edit != nullptr)
    {
        readLoopFromEdit();
    }

    if (moveRequested.exchange (false, std::memory_order_acquire) && edit != nullptr)
        edit->getTransport().setCurrentPosition (timeOfPpq (requestedPosition.load (std::memory_order_relaxed)), false, false);

    if (playRequested.exchange (false, std::memory_order_acquire) && edit != nullptr)
        edit->getTransport().play (false);

    if (stopRequested.exchange (false, std::memory_order_acquire) && edit != nullptr)
        edit->getTransport().stop (false, false, false, false);

    auto idleFor = [this] { return juce::Time::getApproximateMillisecondCounter() - lastDriveTime.load(); };

    if (idleFor() > idleDriveAfterMs)
    {
        const juce::ScopedLock sl (lock);
        releasePending = releasePending || wasPlaying;
        wasPlaying = false;

        if (idleFor() > idleDriveAfterMs)
        {
            prepareDriveFields (input.framesToRender, 0, false);
            input.events.count = 0;
            releaseSoundingNotes();
            drive();
            input.events.count = 0;
            handleOutputEvents (nullptr);
        }
    }
}

} // namespace fervaline_engine
