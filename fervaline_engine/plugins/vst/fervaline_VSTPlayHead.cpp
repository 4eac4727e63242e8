/*
 * Answers a hosted module's questions about playback position, tempo and automation from the state
 * of the Edit. The block's time and play state are written under the lock by update or setSection,
 * and getPosition copies both under the same lock before deriving samples, tempo, bar and
 * quarter-note values from that single time. Tempo lookups move cursors over the tempo sequence,
 * so even the const getPosition changes them. The callbacks at the end hold no state beyond the
 * Edit and look their answers up on request.
 */
#include "fervaline_VSTPlayHead.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/automation/fervaline_AutomationRecordManager.h"
#include "../../model/tempo/fervaline_TempoSequence.h"
#include "../../model/tempo/fervaline_TempoSetting.h"
#include "../../model/tempo/fervaline_TimeText.h"
#include "../../playback/fervaline_PlayHead.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../../playback/devices/fervaline_DeviceManager.h"

namespace fervaline_engine
{

namespace
{
    // Leaves the cursor standing at t, which is why the loop's start and end are given a cursor
    // apiece.
    double ppqAt (TempoPosition& cursor, double t)
    {
        cursor.setTempoPositionTime (t);
        return cursor.getTempoPositionPpq();
    }
}

VSTPlayHead::VSTPlayHead (Edit& e, PlayHead* p, double rate)
    : edit (e), playHead (p), sampleRate (rate),
      positionCursor (e.getTempoSequence()), loopStartCursor (e.getTempoSequence()), loopEndCursor (e.getTempoSequence())
{
}

void VSTPlayHead::update (const NodeRenderContext* rc)
{
    const juce::ScopedLock sl (lock);

    if (rc != nullptr && playHead != nullptr)
    {
        // The block may map to more than one stretch of edit time; the module is told the start of
        // the first.
        time = playHead->streamTimeToEditWindow (rc->streamTime.getStart(), rc->streamTime.getEnd()).first.getStart();
        isPlaying = playHead->isPlaying();
    }
    else
    {
        time = 0.0;
        isPlaying = false;
    }
}

void VSTPlayHead::setSection (double editTime, bool playing)
{
    const juce::ScopedLock sl (lock);
    time = editTime;
    isPlaying = playing;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> VSTPlayHead::getPosition() const
{
    PositionInfo info;

    switch (edit.getTimecodeFormat())
    {
        case TimeDisplayFormat::fps25:  info.setFrameRate (FrameRateType::fps25); break;
        case TimeDisplayFormat::fps30:  info.setFrameRate (FrameRateType::fps30); break;
        // Any other display format, including those without frames, is reported as 24 fps.
        default:                        info.setFrameRate (FrameRateType::fps24); break;
    }

    double t = 0.0;

    {
        // The lock covers just the copy, so the tempo lookups below do not hold up update.
        const juce::ScopedLock sl (lock);
        info.setIsPlaying (isPlaying);
        t = time;
    }

    info.setIsRecording (edit.getTransport().isRecording());
    info.setEditOriginTime (edit.getTransport().getPlayStart());

    if (playHead != nullptr && playHead->isLooping())
    {
        const auto loop = playHead->getLoopTimes();
        info.setIsLooping (true);
        info.setLoopPoints (LoopPoints { ppqAt (loopStartCursor, loop.getStart()), ppqAt (loopEndCursor, loop.getEnd()) });
    }

    // The cast drops the fraction: 0.5 s at 44100 Hz gives sample 22050.
    info.setTimeInSamples ((juce::int64) (sampleRate * t));
    info.setTimeInSeconds (t);

    positionCursor.setTempoPositionTime (t);
    const auto& section = positionCursor.getTempoPositionSection();
    info.setBpm (section.bpm);
    info.setTimeSignature (TimeSignature { section.numerator, section.denominator });

    const auto barStart = positionCursor.getPpqOfBarStart();
    info.setPpqPositionOfLastBarStart (barStart);
    // Rounding could put the position a hair before its own bar start, so the bar start is the
    // lower limit.
    info.setPpqPosition (juce::jmax (positionCursor.getTempoPositionPpq(), barStart));
    return info;
}

//==============================================================================
juce::int64 EditVSTCallbacks::getTempoAt (juce::int64 samplePosition)
{
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    const auto rate = devices != nullptr ? devices->getSampleRate() : 44100.0;

    // Dividing by the rate turns samples into seconds: sample 88200 at 44100 Hz looks up the tempo
    // at 2 s, and 120 bpm is returned as 1200000.
    if (auto* tempo = edit.getTempoSequence().getTempoAt (samplePosition / rate))
        return (juce::int64) (tempo->getBpm() * 10000.0);

    return 0;
}

int EditVSTCallbacks::getAutomationState()
{
    auto& automation = edit.getAutomationRecordManager();
    const bool read = automation.isReadingAutomation(), write = automation.isWritingAutomation();
    return read && write ? 4 : read ? 2 : write ? 3 : 1;
}

} // namespace fervaline_engine
