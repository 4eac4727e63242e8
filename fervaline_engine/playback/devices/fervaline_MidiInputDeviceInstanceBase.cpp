/*
 * Sends each stamped message from the device two ways: into the recorded sequence while a take
 * runs, and to the live nodes, which play it in a block they render soon after. For a take,
 * prepareToRecord empties the sequence, beginTake opens it, and applyLastRecordingToEdit takes its
 * contents away and writes them to the target track. applyRetrospectiveRecord makes a clip from
 * the device's retrospective buffer instead, with no take needed. The node lock guards the list of
 * live nodes, while spin locks guard the event stores; rendering only tries those, so it does not
 * wait for the MIDI thread.
 */
#include "fervaline_MidiInputDeviceInstanceBase.h"
#include "fervaline_MidiInputDevice.h"
#include "fervaline_MidiTakeCutter.h"
#include "fervaline_RetrospectiveMidiBuffer.h"
#include "../fervaline_EditPlaybackContext.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tracks/fervaline_AudioTrack.h"
#include "../../model/clips/fervaline_MidiClip.h"

#include <algorithm>
#include <cmath>

namespace fervaline_engine
{

MidiInputDeviceInstanceBase::MidiInputDeviceInstanceBase (MidiInputDevice& d, EditPlaybackContext& c)
    : InputDeviceInstance (d, c), midiInput (d)
{
    midiInput.addInstance (this);
}

MidiInputDeviceInstanceBase::~MidiInputDeviceInstanceBase()
{
    // Leaving the device's list comes first: once removed, the instance is handed no more messages
    // while its nodes are being detached.
    midiInput.removeInstance (this);

    const juce::ScopedLock sl (nodeLock);

    // A node can outlive its instance. With the pointer cleared, its destructor and
    // releaseResources skip the call to unregisterNode.
    for (auto* n : liveNodes)
        n->instance = nullptr;

    liveNodes.clear();
}

//==============================================================================
bool MidiInputDeviceInstanceBase::handleIncomingMidiMessage (const juce::MidiMessage& m)
{
    // Read once, so the answer below still counts the message as taken if the take ends during
    // this call.
    const bool isRecordingNow = recording.load();

    if (isRecordingNow)
    {
        // The message thread holds the lock only while no take runs: a miss is a message that
        // arrived as the take ended.
        const juce::SpinLock::ScopedTryLockType tl (sequenceLock);

        // The flag is tested again under the lock because the take may have ended in between.
        // Unlooped edit time keeps rising through each loop pass, which lets
        // applyLastRecordingToEdit tell the passes apart later.
        if (tl.isLocked() && recording.load())
            recordedSequence.addEvent (m.withTimeStamp (getContext().getPlayHead().streamTimeToUnloopedEditTime (m.getTimeStamp())));
    }

    const juce::ScopedLock sl (nodeLock);

    for (auto* n : liveNodes)
        n->addMessage (m);

    // False means that nothing here recorded or played the message; when every instance says so,
    // the device reports a note-on as unclaimed.
    return isRecordingNow || ! liveNodes.isEmpty();
}

void MidiInputDeviceInstanceBase::updateTimeSinceStop (double streamTime, double blockLength) noexcept
{
    auto& playHead = getContext().getPlayHead();

    if (! playHead.isPlaying())
    {
        // While stopped, the time grows by one block length per call. lastEditTime keeps the last
        // position played, and applyRetrospectiveRecord adds the two to place what was played
        // after the stop.
        secondsSinceStop.store (getSecondsSinceStop() + blockLength, std::memory_order_relaxed);
    }
    else
    {
        secondsSinceStop.store (0.0, std::memory_order_relaxed);
        lastEditTime.store (playHead.streamTimeToEditTime (streamTime), std::memory_order_relaxed);
    }
}

juce::MidiMessageSequence MidiInputDeviceInstanceBase::getRecordedSequence() const
{
    // The MIDI thread only tries this lock, so a copy made during a take could cost it a message;
    // call this between takes.
    const juce::SpinLock::ScopedLockType sl (sequenceLock);
    return recordedSequence;
}

//==============================================================================
bool MidiInputDeviceInstanceBase::isLivePlayEnabled() const
{
    return midiInput.isEndToEndEnabled() && InputDeviceInstance::isLivePlayEnabled();
}

bool MidiInputDeviceInstanceBase::isRecordingActive() const
{
    // Asks the base class rather than this class's isLivePlayEnabled, so recording does not depend
    // on end-to-end being on.
    return midiInput.isRecordingEnabled() && isRecordingEnabled() && InputDeviceInstance::isLivePlayEnabled();
}

bool MidiInputDeviceInstanceBase::shouldTrackContentsBeMuted() const
{
    return recording.load() && ! midiInput.isMergingRecordings();
}

juce::String MidiInputDeviceInstanceBase::prepareToRecord (double recordStart, double, double, int, bool)
{
    startTime = recordStart;

    {
        // Emptied under the lock, before beginTake lets events in, so nothing from an earlier take
        // leaks into this one.
        const juce::SpinLock::ScopedLockType sl (sequenceLock);
        recordedSequence.clear();
    }

    loopRecording = getContext().getPlayHead().isLooping();
    return {};
}

void MidiInputDeviceInstanceBase::beginTake()
{
    // The time update comes before the flag goes up, so the clock offset is fresh when the first
    // message is recorded.
    midiInput.masterTimeUpdate (startTime);
    recording = true;
}

void MidiInputDeviceInstanceBase::stop()
{
    // The recorded events stay in place, to be collected by applyLastRecordingToEdit.
    recording = false;
    loopRecording = false;
}

void MidiInputDeviceInstanceBase::abortRecording()
{
    recording = false;
}

bool MidiInputDeviceInstanceBase::stopRecording()
{
    if (! recording.load())
        return false;

    auto& playHead = getContext().getPlayHead();
    double end = 0.0;

    {
        const juce::ScopedLock sl (playHead.getLock());
        end = playHead.streamTimeToUnloopedEditTime (playHead.getCurrentStreamTime());
    }

    // The end is never put before the start: a take from 4.0 stopped when the play head reads 3.9
    // gives the range 4.0 to 4.0.
    getContext().stopRecording (*this, { startTime, juce::jmax (startTime, end) }, false);
    return true;
}

//==============================================================================
void MidiInputDeviceInstanceBase::applyLastRecordingToEdit (juce::Range<double> recorded, bool isLooping,
                                                            juce::Range<double> loopRange, bool discardRecordings,
                                                            SelectionManager* selection)
{
    juce::MidiMessageSequence sequence;

    {
        const juce::SpinLock::ScopedLockType sl (sequenceLock);

        if (discardRecordings)
            recordedSequence.clear();

        // The swap leaves the member empty and keeps the lock short. A second call finds no events
        // and returns without writing anything.
        sequence.swapWith (recordedSequence);
    }

    auto* track = findTargetTrack();

    if (sequence.getNumEvents() == 0 || track == nullptr)
        return;

    sequence.updateMatchedPairs();
    const auto channel = MidiTakeCutter::foldToOneChannel (sequence, midiInput.getChannelToUse());

    // The setting is in milliseconds and the sequence in seconds, so 20 moves every event 0.02
    // later.
    if (auto adjust = midiInput.getAdjustmentValue(); adjust != 0.0)
        sequence.addTimeToMessages (adjust / 1000.0);

    const auto a = recorded.getStart(), b = recorded.getEnd();
    const auto loopStart = loopRange.getStart(), loopEnd = loopRange.getEnd();
    const bool replace = midiInput.isReplacingExistingClips();
    const bool newTakes = midiInput.isRecordingEnabled() && ! midiInput.isMergingRecordings() && ! replace;

    if (isLooping && b > loopEnd && loopRange.getLength() > 0.0)
    {
        const auto k = loopRange.getLength();
        // The 2 covers a partial pass at either end. With a loop from 0 to 4 and a take from 3 to
        // 9, (int) (6 / 4) + 2 gives 3, and the take does touch three passes. A surplus pass comes
        // out empty and is skipped.
        const auto passes = (int) ((b - a) / k) + 2;
        MidiClip* takeClip = nullptr;
        juce::MidiMessageSequence combined;

        for (int p = 0; p < passes; ++p)
        {
            auto pass = MidiTakeCutter::cutLoopPass (sequence, loopStart, k, p);

            if (pass.getNumEvents() == 0)
                continue;

            if (newTakes)
            {
                // takeClip is null for the first pass that has events, so a clip is made; later
                // passes are handed that clip and become further takes of it.
                auto* clip = midiInput.addMidiToTrackAsTransaction (takeClip, *track, pass, loopStart, loopEnd, 2, channel, selection);

                if (takeClip == nullptr)
                    takeClip = dynamic_cast<MidiClip*> (clip);
            }
            else if (replace)
            {
                // In replace mode the passes are laid over one another and written once after the
                // loop, so one pass does not replace another.
                combined.addSequence (pass, 0.0);
                combined.updateMatchedPairs();
            }
            else
            {
                midiInput.addMidiToTrackAsTransaction (nullptr, *track, pass, loopStart, loopEnd, 0, channel, selection);
            }
        }

        if (replace && combined.getNumEvents() > 0)
            midiInput.addMidiToTrackAsTransaction (nullptr, *track, combined, loopStart, loopEnd, 2, channel, selection);

        return;
    }

    // Without punching, the limit handed to the cutter lies half a second past the end; a punched
    // take gets a limit equal to its end.
    auto start = a, end = b, limit = b + 0.5;

    if (getEdit().recordPunchInOut.get())
    {
        if (a < loopEnd)
        {
            if (loopStart >= b)
            {
                // The recording never reached the punch-in: the take waits for the next prepare.
                const juce::SpinLock::ScopedLockType sl (sequenceLock);
                recordedSequence.swapWith (sequence);
                return;
            }

            start = juce::jmax (loopStart, a);

            // Keeps a punched take at least 0.1 s long. Punch-in at 4.0 with recording stopped at
            // 4.05 gives 4.0 to 4.1; stopped at 9.0 with punch-out at 8.0, it gives 4.0 to 8.0.
            if (start + 0.1 > b)
                end = limit = start + 0.1;
            else
                end = limit = juce::jmin (loopEnd, b);
        }
        else if (getEdit().getNumCountInBeats() > 0)
        {
            start = juce::jmax (loopStart, a);
        }
    }

    MidiTakeCutter::cutToRange (sequence, start, end, limit);

    if (sequence.getNumEvents() > 0)
        midiInput.addMidiToTrackAsTransaction (nullptr, *track, sequence, start, end, 2, channel, selection);
}

bool MidiInputDeviceInstanceBase::applyRetrospectiveRecord (SelectionManager* selection)
{
    auto* buffer = midiInput.getRetrospectiveMidiBuffer();

    if (buffer == nullptr)
        return false;

    juce::MidiMessageSequence sequence;
    buffer->getMidiMessages (sequence);
    auto* track = findTargetTrack();

    if (sequence.getNumEvents() == 0 || track == nullptr)
        return false;

    sequence.updateMatchedPairs();
    const auto channel = MidiTakeCutter::foldToOneChannel (sequence, midiInput.getChannelToUse());

    if (auto adjust = midiInput.getAdjustmentValue(); adjust != 0.0)
        sequence.addTimeToMessages (adjust / 1000.0);

    auto length = buffer->getLengthSeconds();
    // Stamps are clock plus offset, so this makes them relative to the start of the buffer's span.
    // With the clock at 100, an offset of 5 and a length of 30, 75 is subtracted: a note played 10
    // s ago, stamped 95, lands at 20.
    sequence.addTimeToMessages (-(juce::Time::getMillisecondCounterHiRes() * 0.001 - length + midiInput.getClockOffset()));

    auto& playHead = getContext().getPlayHead();
    double start = 0.0;

    if (playHead.isPlaying())
    {
        // The span ends at the play head, so the start may be negative here; that is settled
        // further down.
        start = juce::jmax (playHead.getPosition(), 0.0) - length;
    }
    else if (auto last = getLastEditTime(); last >= 0.0 && getSecondsSinceStop() < 20.0)
    {
        // Stopped less than 20 s ago, the span is placed as if playback had gone on: last position
        // 40, 3 s since the stop and length 30 give 13. Resetting lastEditTime keeps a second call
        // from using the same stop again.
        start = getSecondsSinceStop() + last - length;
        lastEditTime = -1.0;
    }
    else
    {
        auto position = playHead.getPosition();
        // From 5 s onwards the span ends at the position; nearer the beginning it starts there
        // instead.
        start = position >= 5.0 ? position - length : juce::jmax (position, 0.0);
    }

    if (sequence.getNumEvents() > 0)
    {
        // Trims whole seconds of leading silence and keeps the fraction. A first event at 12.4 in
        // a 30 s span moves to 0.4, the start moves 12 later and the length becomes 18.
        auto first = std::floor (sequence.getStartTime());
        sequence.addTimeToMessages (-first);
        start += first;
        length -= first;
    }

    double offset = 0.0;

    // A clip can't start before zero, so the overhang becomes its offset: start -7 and length 23
    // turn into start 0, length 16 and offset 7. The events keep their times.
    if (start < 0.0)
    {
        offset = -start;
        start = 0.0;
        length -= offset;
    }

    // Emptied once its events are copied out, so the same playing is not captured twice. The early
    // returns above leave the buffer as it was.
    buffer->clear();

    if (sequence.getNumEvents() == 0)
        return false;

    auto* clip = midiInput.addMidiToTrackAsTransaction (nullptr, *track, sequence, start, start + length, 1, channel, selection);

    if (clip != nullptr)
        clip->setOffset (offset);

    return clip != nullptr;
}

AudioNode* MidiInputDeviceInstanceBase::createInputAudioNode()
{
    return new InputAudioNode (*this);
}

void MidiInputDeviceInstanceBase::registerNode (InputAudioNode* n)
{
    const juce::ScopedLock sl (nodeLock);
    // Preparing a node twice without a release must not list it twice, or it would get each
    // message twice.
    liveNodes.addIfNotAlreadyThere (n);
}

void MidiInputDeviceInstanceBase::unregisterNode (InputAudioNode* n)
{
    const juce::ScopedLock sl (nodeLock);
    liveNodes.removeAllInstancesOf (n);
}

//==============================================================================
MidiInputDeviceInstanceBase::InputAudioNode::InputAudioNode (MidiInputDeviceInstanceBase& i)
    : instance (&i), device (i.midiInput)
{
}

MidiInputDeviceInstanceBase::InputAudioNode::~InputAudioNode()
{
    if (instance != nullptr)
        instance->unregisterNode (this);
}

void MidiInputDeviceInstanceBase::InputAudioNode::getNodeProperties (NodeProperties& p)
{
    p.hasMidi = true;
}

juce::MidiMessage MidiInputDeviceInstanceBase::InputAudioNode::withDeviceChannel (const juce::MidiMessage& m) const
{
    auto channel = device.getChannelToUse();

    // A setting outside 1 to 16 leaves the message alone, as do messages that have no channel,
    // such as sysex, for which getChannel returns 0.
    if (channel >= 1 && channel <= 16 && m.getChannel() > 0)
    {
        auto copy = m;
        copy.setChannel (channel);
        return copy;
    }

    return m;
}

void MidiInputDeviceInstanceBase::InputAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    const auto channel = device.getChannelToUse();
    const auto program = device.getProgramToSelect();

    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);
        lastBlockStart = 0.0;
        pendingCount = 0;
        // Two blocks plus 100 ms: 512 samples at 44100 Hz give about 123 ms. renderSection treats
        // a longer gap between renders as an interruption.
        timeoutMs = 2.0 * (info.blockSizeSamples * 1000.0 / info.sampleRate) + 100.0;
        lastRenderMs = juce::Time::getMillisecondCounterHiRes();    // what waits for the first block stays
        hasProgramChange = channel >= 1 && channel <= 16 && program >= 1;

        if (hasProgramChange)
        {
            programChange = juce::MidiMessage::programChange (channel, program - 1);
            // Programs are set as 1 to 128 and sent as 0 to 127, with 0 meaning none. Put first in
            // the queue, the change goes out ahead of any notes.
            pending[(size_t) pendingCount++] = programChange;
        }
    }

    {
        const juce::SpinLock::ScopedLockType sl (loopLock);
        loopEvents.clear();
        // Reserved here so that addMessage can insert up to 4096 events without allocating under
        // the lock the renderer tries.
        loopEvents.reserve (4096);
        loopEventsToPlay = 0;
    }

    // Registering comes last, since messages may arrive from the MIDI thread as soon as the node
    // is listed.
    if (instance != nullptr)
        instance->registerNode (this);
}

void MidiInputDeviceInstanceBase::InputAudioNode::releaseResources()
{
    // Unregistered before the queue is emptied, so that no message can slip in afterwards.
    if (instance != nullptr)
        instance->unregisterNode (this);

    const juce::SpinLock::ScopedLockType sl (pendingLock);
    pendingCount = 0;
    loopEventsToPlay = 0;
}

void MidiInputDeviceInstanceBase::InputAudioNode::addMessage (const juce::MidiMessage& message)
{
    auto m = withDeviceChannel (message);

    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);

        // The queue has a fixed size; a message that finds it full is not played live, though
        // recording it is unaffected.
        if (pendingCount < maxPendingMessages)
            pending[(size_t) pendingCount++] = m;
    }

    // Called by the instance, under its node lock: it is alive here.
    auto& playHead = instance->getContext().getPlayHead();

    if (instance->loopRecording.load() && playHead.isPlaying())
    {
        auto t = playHead.streamTimeToEditTime (m.getTimeStamp());
        auto loop = playHead.getLoopTimes();

        // A time at or past the loop end would never fall inside a rendered section, so it is
        // moved to the loop start.
        if (playHead.isLooping() && t >= loop.getEnd())
            t = loop.getStart();

        const juce::SpinLock::ScopedLockType sl (loopLock);
        // Keeps the list sorted by time. upper_bound inserts after equal times, so events at the
        // same instant stay in the order they arrived.
        auto at = std::upper_bound (loopEvents.begin(), loopEvents.end(), t,
                                    [] (double time, const auto& e) { return time < e.first; });
        loopEvents.insert (at, { t, m });
    }
}

void MidiInputDeviceInstanceBase::InputAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (rc.midiBuffer == nullptr)
        return;

    auto window = rc.getEditTime();
    renderSection (rc, window.first);

    if (window.isSplit)
    {
        // A block that crosses the loop end is rendered as two sections. The second one's events
        // are shifted by the first one's length, and marking it continuous stops the program
        // change from being sent again.
        auto second = rc;
        second.midiBufferOffset += window.first.getLength();
        second.continuity = NodeRenderContext::blockContinuous;
        renderSection (second, window.second);
    }
}

void MidiInputDeviceInstanceBase::InputAudioNode::renderSection (const NodeRenderContext& rc, juce::Range<double> editTime)
{
    auto& out = *rc.midiBuffer;
    const auto sectionLength = editTime.getLength();

    {
        // When the lock is missed, the queue is left untouched and goes out with a later section.
        const juce::SpinLock::ScopedTryLockType tl (pendingLock);

        if (tl.isLocked())
        {
            if ((rc.continuity & NodeRenderContext::blockContinuous) == 0 && hasProgramChange)
                out.add (programChange.withTimeStamp (rc.midiBufferOffset));

            const auto now = juce::Time::getMillisecondCounterHiRes();

            // After a gap in rendering, the queued messages are stale and are dropped rather than
            // played in one burst.
            if (now - lastRenderMs > timeoutMs)
                pendingCount = 0;

            lastRenderMs = now;

            if (pendingCount > 0)
            {
                // Times count from the first queued message, which keeps the spacing between
                // notes, and are clamped to the section. Stamps 10.000, 10.003 and 10.020 in a
                // section of 0.010 s come out at 0, 0.003 and 0.010.
                const auto first = pending[0].getTimeStamp();

                for (int i = 0; i < pendingCount; ++i)
                {
                    auto t = juce::jmax (0.0, juce::jmin (sectionLength, pending[(size_t) i].getTimeStamp() - first));
                    out.add (pending[(size_t) i].withTimeStamp (t + rc.midiBufferOffset));
                }

                pendingCount = 0;
            }
        }
    }

    // A start earlier than the previous one means the loop has wrapped or the position has jumped
    // back. Only then is the count refreshed, so nothing gathered is replayed during the first
    // pass.
    if (editTime.getStart() < lastBlockStart)
    {
        const juce::SpinLock::ScopedTryLockType tl (loopLock);

        if (tl.isLocked())
            loopEventsToPlay = (int) loopEvents.size();
    }

    lastBlockStart = editTime.getStart();

    const bool merges = ! device.isRecordingEnabled() || device.isMergingRecordings();

    // Earlier passes are replayed only where they would add up: not when each pass becomes a
    // separate take, nor when recordings replace existing clips.
    if (merges && ! device.isReplacingExistingClips() && loopEventsToPlay > 0 && rc.playHead != nullptr
          && rc.playHead->isPlaying())
    {
        const juce::SpinLock::ScopedTryLockType tl (loopLock);

        // The smaller of the two counts guards the index if the list has been emptied since the
        // count was taken. An event at 2.005 in a section starting at 2.000 goes out 0.005 after
        // the section's offset.
        if (tl.isLocked())
            for (int i = 0; i < juce::jmin (loopEventsToPlay, (int) loopEvents.size()); ++i)
                if (editTime.contains (loopEvents[(size_t) i].first))
                    out.add (loopEvents[(size_t) i].second.withTimeStamp (loopEvents[(size_t) i].first - editTime.getStart()
                                                                          + rc.midiBufferOffset));
    }
}

} // namespace fervaline_engine
