/*
 * Works out the visible span of a running recording. updateTimes gathers values from the
 * transport, play head, Edit and view into a TimesInput, and computeTimes turns that into a range
 * without touching the item. The stored start and end change only when updateTimes is called.
 */
#include "DummyRecordingTrackItem.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

DummyRecordingTrackItem::DummyRecordingTrackItem (fervaline_engine::Track& t)
    : TrackItem (t.edit, {}, recordingType),
      track (&t)
{
}

juce::Range<double> DummyRecordingTrackItem::computeTimes (const TimesInput& in)
{
    auto a = in.punchIn < 0.0 ? in.recordingStart : in.punchIn;
    auto f = in.position;

    // After a wrap the span reaches back to the loop's start: a loop of 4 to 8, a start at 6 and
    // an unlooped position of 9 give 4 to 8. The marks are not applied then.
    if (in.looping && f >= in.loop.getEnd())
    {
        f = in.loop.getEnd();
        a = juce::jmin (a, in.loop.getStart());
    }
    else if (in.punchInOut)
    {
        a = in.marks.clipValue (a);
        f = in.marks.clipValue (f);
    }

    // The end is held at or after the start: a start of 2, a position of 5 and a view of 10 to 20
    // give the empty range 10 to 10.
    const auto s = juce::jmax (a, in.view.getStart());
    return { s, juce::jmax (s, juce::jmin (f, in.view.getEnd())) };
}

void DummyRecordingTrackItem::updateTimes (fervaline_engine::EditViewState& view)
{
    auto& transport = track->edit.getTransport();

    TimesInput in;
    in.punchIn = punchIn;
    in.recordingStart = transport.getPlayStart();
    in.position = transport.getPosition();

    if (auto* playHead = transport.getPlayHead())
    {
        in.position = playHead->streamTimeToUnloopedEditTime (playHead->getCurrentStreamTime());
        in.looping = playHead->isLooping();
        in.loop = playHead->getLoopTimes();
    }

    in.punchInOut = track->edit.recordPunchInOut.get();
    // between() sorts its two ends, so marks set in reverse order still form a proper range.
    in.marks = juce::Range<double>::between (view.markIn.get(), view.markOut.get());
    in.view = juce::Range<double>::between (view.viewLeft.get(), view.viewRight.get());

    const auto times = computeTimes (in);
    start = times.getStart();
    end = times.getEnd();
}
