/*
 * Carries automation along when a stretch of a track moves. moveAutomationForTrackSections runs in
 * phases over the whole list: merge the sections, take a detached copy of the curves concerned,
 * flatten the vacated regions unless copying, write the copies at their new times, then switch the
 * parameter shown on the destination. The phases may not be interleaved, since sections can share
 * curves and one section's target can be another's source. Regions are handled with a margin of
 * eps on both sides, so points lying on an edge go with them.
 */
#include "fervaline_TrackSection.h"
#include "fervaline_AutomatableEditElement.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../clips/fervaline_Clip.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

namespace
{
    constexpr double eps = TrackSection::tolerance;

    /** The shape of the last point at or before the time, 0 when there is none. */
    float getShapeAtOrBefore (const AutomationCurve& curve, double time)
    {
        auto index = curve.indexBefore (time);
        return index >= 0 ? curve.getPointCurve (index) : 0.0f;
    }

    // A section joins the first merged entry that accepts it, so two overlapping clips do not
    // write their shared range twice. Sections that lack a track are dropped here, which lets the
    // later phases use both track pointers unchecked.
    juce::Array<TrackSection> mergeSections (const juce::Array<TrackSection>& sections)
    {
        juce::Array<TrackSection> merged;

        for (auto& s : sections)
        {
            if (s.end < s.start || s.sourceTrack == nullptr || s.destTrack == nullptr)
                continue;

            bool done = false;

            for (auto& m : merged)
            {
                if (m.canMergeWith (s))
                {
                    m.mergeWith (s);
                    done = true;
                    break;
                }
            }

            if (! done)
                merged.add (s);
        }

        return merged;
    }

    // The first loop stores the live curve as a placeholder, and the second swaps in a deep copy
    // of its state. A curve without points is left out, so an unautomated parameter gains no
    // points from a move.
    void collectActiveParameters (TrackSection& section)
    {
        for (auto* element : section.sourceTrack->getAllAutomatableEditElements())
            for (auto* p : element->getAutomatableParameters())
                if (p->getCurve().getNumPoints() > 0)
                    if (! std::any_of (section.activeParameters.begin(), section.activeParameters.end(),
                                       [p] (const ActiveParameter& a) { return a.parameter.get() == p; }))
                        section.activeParameters.add ({ p, p->getCurve() });

        // Taken only now, so that every snapshot shows the curves as they were before any edit.
        for (auto& a : section.activeParameters)
            a.snapshot = AutomationCurve ({}, a.snapshot.state.createCopy());
    }

    /** Leaves the lower of the values either side of the section in its place. */
    void fillVacatedRegion (AutomationCurve& curve, double s, double e)
    {
        // Values and end shape are read before the points go. With 0.8 before and 0.3 after, the
        // points become 0.8 and 0.3 at s and 0.3 at e; with the two swapped, 0.3 at s, then 0.3
        // and 0.8 at e.
        const auto vs = curve.getValueAt (s - eps);
        const auto ve = curve.getValueAt (e + eps);
        const auto ce = getShapeAtOrBefore (curve, e + eps);

        curve.removePointsInRange (s - eps, e + eps);

        curve.addPoint (s, vs, 0.0f);

        if (std::abs (vs - ve) >= eps)
        {
            if (vs > ve)
                curve.addPoint (s, ve, 0.0f);
            else
                curve.addPoint (e, vs, 0.0f);
        }

        curve.addPoint (e, ve, ce);
        curve.removeRedundantPoints (s - eps, e + eps);
    }

    /** The curve a parameter's automation lands in on the section's destination track. */
    AutomationCurve* findDestinationCurve (const TrackSection& section, AutomatableParameter& param)
    {
        if (section.sourceTrack == section.destTrack)
            return &param.getCurve();

        auto* sourceFilter = param.getOwnerFilter();

        if (sourceFilter == nullptr)
            return nullptr;

        juce::Array<AudioFilter*> destFilters;
        section.destTrack->getAllPlugins (destFilters);

        for (auto* f : destFilters)
        {
            // The first plug-in with the name decides: if it has no parameter at that index the
            // search ends, and the caller writes nothing for this parameter.
            if (f->getName() == sourceFilter->getName())
            {
                if (auto* destParam = f->getAutomatableParameter (sourceFilter->indexOfAutomatableParameter (&param)))
                    return &destParam->getCurve();

                return nullptr;
            }
        }

        return nullptr;
    }

    /** Removes and returns the points of the curve whose times lie within eps of the time. */
    juce::Array<AutomationCurve::AutomationPoint> takePointsNear (AutomationCurve& curve, double time)
    {
        juce::Array<AutomationCurve::AutomationPoint> taken;

        for (int i = curve.getNumPoints(); --i >= 0;)
        {
            if (std::abs (curve.getPointTime (i) - time) < eps)
            {
                // Walking backwards keeps the remaining indices valid, and inserting at the front
                // restores the original order.
                taken.insert (0, curve.getPoint (i));
                curve.removePoint (i);
            }
        }

        return taken;
    }

    void writeMovedRegion (const AutomationCurve& snapshot, AutomationCurve& dest, double s, double e, double delta)
    {
        const auto ds = s + delta, de = e + delta;

        const auto cs = getShapeAtOrBefore (snapshot, s - eps);
        const auto ce = getShapeAtOrBefore (snapshot, e + eps);
        const auto us = snapshot.getValueAt (s - eps);
        const auto ue = snapshot.getValueAt (e + eps);

        // The destination's edge values have to be read before its points are cleared. When source
        // and destination are one curve and this is no copy, that curve has already been flattened
        // by now.
        const auto ws = dest.getValueAt (ds - eps);
        const auto we = dest.getValueAt (de + eps);

        juce::Array<AutomationCurve::AutomationPoint> moved;
        snapshot.getPointsInRange (s - eps, e + eps, moved);

        dest.removePointsInRange (ds - eps, de + eps);

        for (auto& p : moved)
            dest.addPoint (p.time + delta, p.value, p.curve);

        // Points on the edges are lifted out and put back between the step points, so that points
        // sharing a time are added in playing order. With s 4, e 6 and delta 10, a destination at
        // 0.2 before and 0.5 after and a source at 0.8 give 0.2 then 0.8 at 14, and 0.8 then 0.5
        // at 16.
        auto atStart = takePointsNear (dest, ds);
        auto atEnd = takePointsNear (dest, de);

        dest.addPoint (ds, ws, cs);
        dest.addPoint (ds, us, cs);

        for (auto& p : atStart)
            dest.addPoint (ds, p.value, p.curve);

        for (auto& p : atEnd)
            dest.addPoint (de, p.value, p.curve);

        dest.addPoint (de, ue, ce);
        dest.addPoint (de, we, ce);

        dest.removeRedundantPoints (ds - eps, de + eps);
    }

    void showSameParameterOnDestinations (const juce::Array<TrackSection>& sections)
    {
        juce::Array<std::pair<Track*, Track*>> done;

        for (auto& section : sections)
        {
            auto* source = section.sourceTrack.get();
            auto* dest = section.destTrack.get();

            // A pair of tracks is dealt with once, however many sections share it.
            if (source == dest || done.contains ({ source, dest }))
                continue;

            done.add ({ source, dest });

            if (auto* shown = source->getCurrentAutomationParameter())
            {
                juce::Array<AutomatableParameter*> params;
                dest->getAllAutomatableParams (params);

                for (auto* p : params)
                {
                    if (p->getFullName() == shown->getFullName())
                    {
                        dest->setCurrentAutomationParameter (p);
                        break;
                    }
                }
            }
        }
    }
}

//==============================================================================
bool TrackSection::canMergeWith (const TrackSection& other) const
{
    // A gap within the tolerance counts as touching: 0 to 2 and 2.00005 to 3 merge.
    return sourceTrack == other.sourceTrack && destTrack == other.destTrack
            && other.start <= end + tolerance && other.end >= start - tolerance;
}

void TrackSection::mergeWith (const TrackSection& other)
{
    start = juce::jmin (start, other.start);
    end = juce::jmax (end, other.end);

    for (auto& a : other.activeParameters)
        if (! std::any_of (activeParameters.begin(), activeParameters.end(),
                           [&a] (const ActiveParameter& mine) { return mine.parameter == a.parameter; }))
            activeParameters.add (a);
}

//==============================================================================
void moveAutomationForTrackSections (const juce::Array<TrackSection>& sectionsToMove, bool copy, double delta)
{
    FERVALINE_CRASH_TRACER

    if (sectionsToMove.isEmpty())
        return;

    auto sections = mergeSections (sectionsToMove);

    // Copies are taken for the whole list before the first edit, or a later section would copy
    // curves already altered by an earlier one.
    for (auto& section : sections)
        collectActiveParameters (section);

    // Vacating is finished before anything is written; otherwise a later section lying where an
    // earlier one lands would wipe the points just written there.
    if (! copy)
        for (auto& section : sections)
            for (auto& a : section.activeParameters)
                fillVacatedRegion (a.parameter->getCurve(), section.start, section.end);

    for (auto& section : sections)
        for (auto& a : section.activeParameters)
            if (auto* dest = findDestinationCurve (section, *a.parameter))
                writeMovedRegion (a.snapshot, *dest, section.start, section.end, delta);

    showSameParameterOnDestinations (sections);
}

//==============================================================================
TrackSection makeClipPosition (const Clip& clip)
{
    TrackSection section;
    section.start = clip.getStart();
    section.end = clip.getEnd();
    section.sourceTrack = section.destTrack = clip.getTrack();
    return section;
}

} // namespace fervaline_engine
