/*
 * Converts the positions in an Edit from seconds to beats before a tempo change and back to
 * seconds after it. Both directions go through the Edit's own tempo sequence, so the result
 * depends on which sections it holds at that moment: the capture has to run before the rebuild and
 * the restore after it. Between the two, clips and points may vanish, and the restore steps check
 * for that.
 */
#include "fervaline_TempoRemapSnapshot.h"
#include "../edit/fervaline_Edit.h"
#include "../view/fervaline_EditViewState.h"
#include "../automation/fervaline_AutomatableEditElement.h"
#include "../automation/fervaline_ParameterChangeHandler.h"
#include "../clips/fervaline_AudioClipBase.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

void TempoRemapSnapshot::captureBeatPositions (Edit& edit)
{
    FERVALINE_CRASH_TRACER
    clips.clear();
    curves.clear();
    views.clear();

    auto& tempo = edit.getTempoSequence();

    for (auto* track : edit.getClipTracks())
    {
        auto& trackClips = track->getClips();

        for (int i = trackClips.size(); --i >= 0;)
        {
            auto* c = trackClips.getUnchecked (i);
            // The fourth value is the beat where an offset of zero would fall. Storing it, rather
            // than the offset, lets the offset be converted on the new map, since a length in
            // seconds has no fixed number of beats.
            clips.push_back ({ c,
                               tempo.timeToBeats (c->getStart()),
                               tempo.timeToBeats (c->getEnd()),
                               tempo.timeToBeats (c->getStart() - c->getOffset()) });
        }
    }

    for (auto* element : edit.getAllAutomatableEditElements())
    {
        // Elements that do not ask to be remapped keep their points at the same seconds.
        if (! element->remapOnTempoChange.get())
            continue;

        for (auto* param : element->getAutomatableParameters())
        {
            auto& curve = param->getCurve();
            auto numPoints = curve.getNumPoints();

            if (numPoints == 0)
                continue;

            CurveBeats record { param, {} };
            record.pointBeats.reserve ((size_t) numPoints);

            for (int i = 0; i < numPoints; ++i)
                record.pointBeats.push_back (tempo.timeToBeats (curve.getPointTime (i)));

            curves.push_back (std::move (record));
        }
    }

    auto& view = edit.getViewState();
    views.push_back ({ &view,
                       tempo.timeToBeats (view.markIn.get()),
                       tempo.timeToBeats (view.markOut.get()),
                       tempo.timeToBeats (view.cursorPosition.get()) });
}

// The rebuild has to come first: editing the tree only schedules one, and with the old sections
// still in place beatsToTime would return the positions that were captured.
void TempoRemapSnapshot::restoreBeatPositions (Edit& edit)
{
    FERVALINE_CRASH_TRACER
    edit.getTempoSequence().rebuildSections();
    restoreViews (edit);
    restoreClips (edit);
    restoreAutomation (edit);
}

void TempoRemapSnapshot::restoreViews (Edit& edit)
{
    auto& tempo = edit.getTempoSequence();
    auto* um = &edit.getUndoManager();

    for (auto& v : views)
    {
        // The Edit owns one view state for its whole life; any other pointer is stale.
        if (v.view != &edit.getViewState())
            continue;

        // Written directly, so that the view does not scroll after the cursor.
        auto cursor = juce::jmax (0.0, tempo.beatsToTime (v.cursorBeat));

        // Comparing first also keeps a default value from being stored as an explicit property.
        if (v.view->cursorPosition.get() != cursor)
            v.view->cursorPosition = cursor;

        // The marks go through the undo manager, so that undoing the tempo change brings them back.
        auto setMark = [um] (juce::CachedValue<double>& mark, double time)
        {
            if (mark.get() != time)
                mark.getValueTree().setProperty (mark.getPropertyID(), time, um);
        };

        setMark (v.view->markIn, tempo.beatsToTime (v.markInBeat));
        setMark (v.view->markOut, tempo.beatsToTime (v.markOutBeat));
    }
}

void TempoRemapSnapshot::restoreClips (Edit& edit)
{
    auto& tempo = edit.getTempoSequence();

    for (auto& record : clips)
    {
        auto* c = record.clip.get();

        if (c == nullptr)
            continue;

        auto newStart = tempo.beatsToTime (record.startBeat);
        auto newEnd = tempo.beatsToTime (record.endBeat);
        // A clip at 4 s with offset 1 s at 120 bpm in 4/4 is stored as beats 8 and 6; at 60 bpm it
        // starts at 8 s and its offset becomes 8 - 6 = 2 s.
        auto newOffset = newStart - tempo.beatsToTime (record.contentStartBeat);

        // The three shifts are summed, so a clip moves only if they exceed 1 ms together.
        // Conversion rounding alone then causes no edit.
        auto change = std::abs (newStart - c->getStart())
                    + std::abs (newEnd - c->getEnd())
                    + std::abs (newOffset - c->getOffset());

        if (change <= 0.001 || c->getSyncType() == Clip::syncAbsolute)
            continue;

        // A plain recording keeps its length: only its place follows the beats.
        auto* audio = dynamic_cast<AudioClipBase*> (c);

        // setPosition would also change length and offset, so it is left to clips that follow the
        // tempo and to those that are not wave clips.
        if (c->type == TrackItem::Type::wave && audio != nullptr && ! audio->getAutoTempo())
            c->setStart (newStart, false, true);
        else
            c->setPosition (newStart, newEnd - newStart, newOffset);
    }
}

void TempoRemapSnapshot::restoreAutomation (Edit& edit)
{
    auto& tempo = edit.getTempoSequence();
    auto& handler = edit.getParameterChangeHandler();

    // Moved points are no user change of a parameter: learn and surfaces stay quiet, and the
    // switch comes back on however the loop ends.
    struct Disabler
    {
        explicit Disabler (ParameterChangeHandler& h) : handler (h)  { handler.setEnabled (false); }
        ~Disabler()                                                   { handler.setEnabled (true); }
        ParameterChangeHandler& handler;
    } disabler (handler);

    for (auto& record : curves)
    {
        auto& curve = record.parameter->getCurve();

        for (auto i = (int) record.pointBeats.size(); --i >= 0;)
        {
            // Points are matched by index alone, so those beyond the curve's present length are
            // skipped.
            if (i >= curve.getNumPoints())
                continue;

            auto newTime = tempo.beatsToTime (record.pointBeats[(size_t) i]);

            if (curve.getPointTime (i) != newTime)
                curve.setPointTime (i, newTime);
        }
    }
}

} // namespace fervaline_engine
