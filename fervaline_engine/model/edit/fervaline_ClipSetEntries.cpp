/*
 * Turns selected timeline objects into XML entries for the clipboard. addClipSetEntries first
 * finds the earliest copied start and the lowest track index, then writes a CLIP element for each
 * clip in the range, with its start and track relative to those two. While the Edit's automation
 * is locked to its clips, addAutomationSet takes the same clip list, joins the clips into spans
 * per track and writes the curve points under those spans against the same origin, so that clips
 * and automation stay aligned. The entries array owns what is appended; clips, tracks and curves
 * are only read through borrowed pointers.
 */
#include "fervaline_ClipSetEntries.h"
#include "fervaline_Edit.h"
#include "../clips/fervaline_AudioClipBase.h"
#include "../clips/fervaline_CollectionClip.h"
#include "../clips/fervaline_MarkerClip.h"
#include "../tracks/fervaline_Track.h"
#include "../automation/fervaline_AutomatableParameter.h"
#include "../automation/fervaline_AutomationCurve.h"
#include "../../plugins/fervaline_AudioFilter.h"

#include <map>

namespace fervaline_engine
{

namespace
{
    // Slack in seconds for comparing points and clip edges: with a span that starts at 4.0, a
    // point at 3.99995 still counts as inside, so rounding does not drop a point that sits on the
    // edge.
    constexpr double pointTolerance = 0.0001;

    juce::String number (double v)      { return juce::String (v, 20); }

    /** Each collection clip's members after it; every clip once. */
    juce::Array<Clip*> expandCollectionClips (const SelectableList& objects)
    {
        // Keeps the order of first appearance. A clip that is selected itself and is also a member
        // of a selected collection is added once, so it gets a single CLIP element.
        juce::Array<Clip*> clips;

        for (auto* s : objects)
        {
            if (auto* c = dynamic_cast<Clip*> (s))
            {
                clips.addIfNotAlreadyThere (c);
            }
            else if (auto* cc = dynamic_cast<CollectionClip*> (s))
            {
                for (int i = 0; i < cc->getNumClips(); ++i)
                    if (auto* member = cc->getClip (i))
                        clips.addIfNotAlreadyThere (member);
            }
        }

        return clips;
    }

    // Touching is not overlapping: for a range of 4..8 an item at 2..4 is left out, while one at
    // 7..9 is taken.
    bool overlaps (const TrackItem& item, double rangeStart, double rangeEnd)
    {
        return item.getEnd() > rangeStart && item.getStart() < rangeEnd;
    }

    /** The length of the part of a..b inside s..e. */
    double overlapLength (double a, double b, double s, double e)
    {
        // For a = 2, b = 5 and s..e = 4..8 this gives 5 - 4 = 1. Ranges that do not meet give a
        // negative difference, which jmax turns into 0.
        return juce::jmax (0.0, juce::jmin (b, e) - juce::jmax (a, s));
    }

    // Only values 1 to 9 are passed on to typeToString; anything else is written as "unknown".
    juce::String typeName (TrackItem::Type t)
    {
        auto n = (int) t;
        return (n >= 1 && n <= 9) ? TrackItem::typeToString (t) : juce::String ("unknown");
    }

    // A stretch of one track covered by clips that touch or overlap. The track is not owned, and a
    // span lives no longer than one addAutomationSet call.
    struct Span
    {
        Track* track;
        double start, end;
    };

    // Only the time is shifted to the copy's origin; value and curve are stored as they are. The
    // new element belongs to points, so callers must not delete the returned pointer.
    juce::XmlElement* writePoint (juce::XmlElement& points, double time, float value, float curve, double firstStart)
    {
        auto* p = points.createNewChildElement ("POINT");
        p->setAttribute ("time", number (time - firstStart));
        p->setAttribute ("value", number (value));
        p->setAttribute ("curve", number (curve));
        return p;
    }

    void addAutomationSet (const juce::Array<Clip*>& clips, juce::OwnedArray<juce::XmlElement>& entries,
                           double rangeStart, double rangeEnd, double firstStart, int firstTrackIndex)
    {
        juce::Array<Span> spans;

        for (auto* c : clips)
        {
            auto* track = c->getTrack();

            if (track == nullptr)
                continue;

            bool merged = false;

            for (auto& span : spans)
            {
                // Clips at 0..4 and 4..8 of one track become the single span 0..8. Without the
                // merge, a point at 4 would be written for both clips.
                if (span.track == track && c->getStart() <= span.end + pointTolerance
                     && c->getEnd() >= span.start - pointTolerance)
                {
                    span.start = juce::jmin (span.start, c->getStart());
                    span.end = juce::jmax (span.end, c->getEnd());
                    merged = true;
                    break;
                }
            }

            if (! merged)
                spans.add ({ track, c->getStart(), c->getEnd() });
        }

        auto* set = entries.add (new juce::XmlElement ("AUTOMATIONSET"));

        for (auto& span : spans)
        {
            auto from = juce::jmax (rangeStart, span.start);
            auto to = juce::jmin (span.end, rangeEnd);
            auto trackOffset = span.track->getIndexInEditTrackList() - firstTrackIndex;

            for (auto* plugin : span.track->getPluginList().getFilters())
            {
                for (auto* param : plugin->getAutomatableParameters())
                {
                    auto& curve = param->getCurve();

                    // A parameter without points has no automation to carry, so it gets no
                    // AUTOMATIONCURVE element.
                    if (curve.getNumPoints() == 0)
                        continue;

                    auto* e = set->createNewChildElement ("AUTOMATIONCURVE");
                    e->setAttribute ("plugin", plugin->getName());
                    e->setAttribute ("param", param->paramID);
                    e->setAttribute ("trackOffset", number (trackOffset));
                    auto* points = e->createNewChildElement ("POINTS");

                    juce::Array<int> inside;

                    for (int i = 0; i < curve.getNumPoints(); ++i)
                    {
                        auto t = curve.getPointTime (i);

                        if (from - pointTolerance <= t && t <= to + pointTolerance)
                            inside.add (i);
                    }

                    if (inside.isEmpty())
                    {
                        writePoint (*points, from, curve.getValueAt (from), 1.0f, firstStart);
                        writePoint (*points, to, curve.getValueAt (to), 0.0f, firstStart);
                        continue;
                    }

                    // An edge without a point of its own gets one with the curve's value there.
                    // With from = 4 and a first point at 5, a point at 4 is added; if firstStart
                    // is also 4, the two are written at times 0 and 1.
                    if (curve.getPointTime (inside.getFirst()) > from + pointTolerance)
                        writePoint (*points, from, curve.getValueAt (from), 0.0f, firstStart);

                    for (auto i : inside)
                        writePoint (*points, curve.getPointTime (i), curve.getPointValue (i), curve.getPointCurve (i), firstStart);

                    if (curve.getPointTime (inside.getLast()) < to - pointTolerance)
                        writePoint (*points, to, curve.getValueAt (to), 0.0f, firstStart);
                }
            }
        }
    }
}

//==============================================================================
void addClipSetEntries (const SelectableList& objects, juce::OwnedArray<juce::XmlElement>& entries,
                        double rangeStart, double rangeEnd)
{
    auto* firstItem = dynamic_cast<TrackItem*> (objects[0]);

    if (firstItem == nullptr)
        return;

    auto& edit = firstItem->edit;
    auto& tempo = edit.getTempoSequence();
    double firstStart = 1.0e10;
    int firstTrackIndex = 8388607;

    for (auto* s : objects)
    {
        if (auto* item = dynamic_cast<TrackItem*> (s); item != nullptr && overlaps (*item, rangeStart, rangeEnd))
        {
            // An item that reaches back before the range is copied from rangeStart, so it counts
            // from there: starts at 2 and 6 with a range from 4 give 4.
            firstStart = juce::jmin (firstStart, juce::jmax (rangeStart, item->getStart()));

            // Marker clips do not take part in choosing the topmost track, and a negative index is
            // raised to 0.
            if (item->getTrack() != nullptr && dynamic_cast<MarkerClip*> (item) == nullptr)
                firstTrackIndex = juce::jmin (firstTrackIndex, juce::jmax (0, item->getTrack()->getIndexInEditTrackList()));
        }
    }

    auto clips = expandCollectionClips (objects);

    if (clips.isEmpty())
        return;

    auto* clipSet = entries.add (new juce::XmlElement ("CLIPSET"));
    auto wholeTimeline = rangeStart == 0.0 && rangeEnd == wholeTimelineEnd;

    for (auto* c : clips)
    {
        if (! overlaps (*c, rangeStart, rangeEnd))
            continue;

        auto s = juce::jmax (rangeStart, c->getStart());
        auto e = juce::jmin (c->getEnd(), rangeEnd);
        // What is cut off the front is added to the clip's own offset, so the copy begins at the
        // same place in its source. A clip at 2..10 with offset 1, cut to 4..8, gets length 4 and
        // offset (4 - 2) + 1 = 3.
        auto offset = (s - c->getStart()) + c->getOffset();
        auto* audio = dynamic_cast<AudioClipBase*> (c);
        auto trackIndex = c->getTrack() != nullptr ? c->getTrack()->getIndexInEditTrackList() : 0;

        auto* child = clipSet->createNewChildElement ("CLIP");
        child->setAttribute ("srcElementID", c->itemID.toString());
        child->setAttribute ("name", c->getName());
        child->setAttribute ("type", typeName (c->type));
        child->setAttribute ("trackOffset", number (trackIndex - firstTrackIndex));
        child->setAttribute ("start", number (s - firstStart));
        child->setAttribute ("length", number (e - s));
        child->setAttribute ("offset", number (offset));
        child->setAttribute ("source", c->getSourceID().toString());

        if (audio != nullptr && ! wholeTimeline)
        {
            // Each fade keeps only the part that lies inside the cut. For the clip at 2..10 cut to
            // 4..8, a fade-in of 3 covers 2..5 and leaves 1; a fade-out of 1 covers 9..10 and
            // leaves 0.
            child->setAttribute ("fadeIn", number (overlapLength (c->getStart(), c->getStart() + audio->getFadeIn(), s, e)));
            child->setAttribute ("fadeOut", number (overlapLength (c->getEnd() - audio->getFadeOut(), c->getEnd(), s, e)));
        }

        if (audio == nullptr || audio->getAutoTempo())
        {
            // Start and length are differences between two mapped positions, so tempo changes in
            // between are counted. The offset is scaled by the tempo at s alone.
            child->setAttribute ("startBeats", number (tempo.timeToBeats (s) - tempo.timeToBeats (firstStart)));
            child->setAttribute ("lengthBeats", number (tempo.timeToBeats (e) - tempo.timeToBeats (s)));
            child->setAttribute ("offsetBeats", number (offset * tempo.getBeatsPerSecondAt (s)));
        }

        // Must come before createXml: the XML is made from the state tree, and plug-in settings
        // not yet written there would be missing from the copy.
        c->flushPluginStateToValueTree();

        // The parent element takes ownership of the child, hence release().
        if (auto xml = c->state.createXml())
            child->addChildElement (xml.release());
    }

    if (edit.automationLocked.get())
        addAutomationSet (clips, entries, rangeStart, rangeEnd, firstStart, firstTrackIndex);
}

} // namespace fervaline_engine
