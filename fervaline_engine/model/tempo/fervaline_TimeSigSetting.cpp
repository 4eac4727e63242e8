/*
 * Shows a tree node as a time signature on the tempo track. The cached values are tied to the node
 * and to the sequence's undo manager, so an edit made through them can be undone. A file may hold
 * unusable numbers, so the getters limit what they read and the text setter limits what it writes.
 * Neighbours and removal go through the sequence, by this object's index.
 */
#include "fervaline_TimeSigSetting.h"
#include "fervaline_TempoSequence.h"
#include "fervaline_EditTempoHost.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_TempoTrack.h"
#include "fervaline_TempoLimits.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

TimeSigSetting::TimeSigSetting (TempoSequence& s, const juce::ValueTree& v)
    : TrackItem (s.getHost()->getItemEdit(), s.getHost()->getItemEdit().createNewProjectItemID(), Type::timeSig),
      sequence (s), state (v)
{
    auto* um = sequence.getUndoManager();
    startBeat.referTo (state, IDs::startBeat, um, 0);
    numerator.referTo (state, IDs::numerator, um, 4);
    denominator.referTo (state, IDs::denominator, um, 4);
    triplets.referTo (state, IDs::triplets, um, false);
}

TimeSigSetting::~TimeSigSetting()
{
    // Sent from this destructor, while the members are still whole for a listener that looks at
    // them.
    notifyListenersOfDeletion();
}

juce::String TimeSigSetting::getDescription()   { return TRANS ("Time Signature"); }

Track* TimeSigSetting::getTrack() const         { return edit.getTempoTrack(); }

juce::String TimeSigSetting::getName()
{
    return juce::String (getNumerator()) + "/" + juce::String (getDenominator());
}

double TimeSigSetting::getEnd() const
{
    // An object that is not in the list has index -1, and index + 1 would then find the first
    // signature; hence the test of index below.
    auto index = sequence.indexOfTimeSig (this);

    if (auto* next = sequence.getTimeSig (index + 1); next != nullptr && index >= 0)
        return next->getStart();

    return getStart() + 1.0;
}

void TimeSigSetting::removeFromEdit()
{
    FERVALINE_CRASH_TRACER
    sequence.removeTimeSig (sequence.indexOfTimeSig (this));
}

void TimeSigSetting::setStringTimeSig (const juce::String& text)
{
    FERVALINE_CRASH_TRACER

    if (! text.containsChar ('/'))
        return;

    auto leadingDigits = [] (const juce::String& s)
    {
        // Six digits fit an int: "12345678/4" is read as 123456 and then limited.
        return s.trim().initialSectionContainingOnly ("0123456789").substring (0, 6);
    };

    auto numText = leadingDigits (text.upToFirstOccurrenceOf ("/", false, false));
    auto denText = leadingDigits (text.fromFirstOccurrenceOf ("/", false, false));

    // Text without a number on both sides ("a/b", "/4") is refused rather than read as 0.
    if (numText.isEmpty() || denText.isEmpty())
        return;

    auto n = TempoLimits::limitNumerator (numText.getIntValue());
    auto d = TempoLimits::limitDenominator (denText.getIntValue());

    // The comparison uses the cached value, so typing 4 over a missing numerator leaves the node
    // without the property.
    if (numerator.get() != n)
        numerator = n;

    if (denominator.get() != d)
        denominator = d;
}

int TimeSigSetting::getStartBeat() const    { return TempoLimits::limitStartBeat (startBeat.get()); }
int TimeSigSetting::getNumerator() const    { return TempoLimits::limitNumerator (numerator.get()); }
int TimeSigSetting::getDenominator() const  { return TempoLimits::limitDenominator (denominator.get()); }

} // namespace fervaline_engine
