/*
 * Holds a loop's musical data (beats, time signature, root note, tempo, loop points) in a
 * ValueTree and converts between beat count and tempo for a given length of audio. Copying an
 * object only shares the tree node; the methods that write call duplicateIfShared first, so a
 * change made through one copy doesn't reach the others. Access to the tree goes through the
 * object's lock. The data comes either from an existing tree, edited in place, or from an audio
 * file's metadata, which is range-checked as it enters.
 */
#include "fervaline_LoopInfo.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

const juce::Identifier LoopInfo::numBeatsID     { IDs::numBeats };
const juce::Identifier LoopInfo::numeratorID    { IDs::numerator };
const juce::Identifier LoopInfo::denominatorID  { IDs::denominator };
const juce::Identifier LoopInfo::rootNoteID     { IDs::rootNote };
const juce::Identifier LoopInfo::inMarkerID     { IDs::inMarker };
const juce::Identifier LoopInfo::outMarkerID    { IDs::outMarker };
const juce::Identifier LoopInfo::oneShotID      { IDs::oneShot };
const juce::Identifier LoopInfo::bpmID          { IDs::bpm };

LoopInfo::LoopInfo() : state (IDs::LOOPINFO) {}

// Works directly on the node passed in, so edits appear in the tree that holds it. An invalid tree
// is swapped for an empty LOOPINFO node, because properties can't be set on an invalid one.
LoopInfo::LoopInfo (const juce::ValueTree& v, juce::UndoManager* um, bool inParent)
    : state (v), undoManager (um), isInParentTree (inParent)
{
    if (! state.isValid())
        state = juce::ValueTree (IDs::LOOPINFO);
}

LoopInfo::LoopInfo (const juce::AudioFormatReader& reader) : LoopInfo()
{
    initialiseFromReader (reader);
}

// A file that no basic format can read leaves the info empty, as after default construction.
LoopInfo::LoopInfo (const juce::File& f) : LoopInfo()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    if (std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor (f) })
        initialiseFromReader (*reader);
}

LoopInfo::LoopInfo (const LoopInfo& other)
{
    const juce::ScopedLock sl (other.lock);
    state = other.state;    // shared until one side writes
}

LoopInfo& LoopInfo::operator= (const LoopInfo& other)
{
    if (this != &other)
    {
        // The handle is fetched under the other object's lock and stored under this one's, never
        // holding both, so two threads assigning a pair of objects to each other can't deadlock.
        juce::ValueTree copy;

        {
            const juce::ScopedLock sl (other.lock);
            copy = other.state;
        }

        const juce::ScopedLock sl (lock);
        state = copy;
        // The shared node may sit in the source's parent tree. Clearing the flag and the undo
        // manager makes the first write here produce a detached copy, leaving that parent and its
        // undo history alone.
        isInParentTree = false;
        undoManager = nullptr;
    }

    return *this;
}

LoopInfo::~LoopInfo() = default;

void LoopInfo::initialiseFromReader (const juce::AudioFormatReader& reader)
{
    auto& meta = reader.metadataValues;

    // Values from outside files are clamped so that no later division or loop misbehaves.
    if (meta.containsKey (juce::WavAudioFormat::acidBeats))
    {
        auto beats = meta[juce::WavAudioFormat::acidBeats].getDoubleValue();

        if (beats > 0.0 && beats < 100000.0)
            setDoubleProperty (numBeatsID, beats);
    }

    // A missing key reads as an empty string and so as 0, which the range check below rejects. The
    // two numbers are stored together or not at all, so a half-valid time signature never gets in.
    auto num = meta[juce::WavAudioFormat::acidNumerator].getIntValue();
    auto den = meta[juce::WavAudioFormat::acidDenominator].getIntValue();

    if (num > 0 && num < 256 && den > 0 && den < 256)
    {
        setIntProperty (numeratorID, num);
        setIntProperty (denominatorID, den);
    }

    if (meta.containsKey (juce::WavAudioFormat::acidRootSet)
         && meta[juce::WavAudioFormat::acidRootSet].getIntValue() != 0)
        setIntProperty (rootNoteID, juce::jlimit (0, 127, meta[juce::WavAudioFormat::acidRootNote].getIntValue()));

    if (meta.containsKey (juce::WavAudioFormat::acidOneShot))
        setOneShot (meta[juce::WavAudioFormat::acidOneShot].getIntValue() != 0);

    // An absent tag gives 0 and is dropped by the same test as an out-of-range tempo; the value is
    // ignored, not clamped.
    auto tempo = meta[juce::WavAudioFormat::acidTempo].getDoubleValue();

    if (tempo >= 30.0 && tempo <= 1000.0)
        setDoubleProperty (bpmID, tempo);
}

//==============================================================================
double LoopInfo::getNumBeats() const
{
    const juce::ScopedLock sl (lock);
    return state.getProperty (numBeatsID, 0.0);
}

bool LoopInfo::isOneShot() const
{
    const juce::ScopedLock sl (lock);
    return state.getProperty (oneShotID, false);
}

bool LoopInfo::isLoopable() const
{
    return ! isOneShot() && getNumBeats() > 0.0 && getNumerator() > 0 && getDenominator() > 0;
}

// This is the stored tempo, 0 if there is none. It is separate from the tempo implied by beats and
// length: setBpm changes the beat count and leaves this property as it was.
double LoopInfo::getBpm() const
{
    const juce::ScopedLock sl (lock);
    return state.getProperty (bpmID, 0.0);
}

int LoopInfo::getIntProperty (const juce::Identifier& id, int defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return state.getProperty (id, defaultValue);
}

juce::int64 LoopInfo::getInt64Property (const juce::Identifier& id, juce::int64 defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return state.getProperty (id, defaultValue);
}

void LoopInfo::setIntProperty (const juce::Identifier& id, int value)
{
    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    state.setProperty (id, value, undoManager);
}

void LoopInfo::setInt64Property (const juce::Identifier& id, juce::int64 value)
{
    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    state.setProperty (id, value, undoManager);
}

void LoopInfo::setDoubleProperty (const juce::Identifier& id, double value)
{
    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    state.setProperty (id, value, undoManager);
}

void LoopInfo::setOneShot (bool b)
{
    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    state.setProperty (oneShotID, b, undoManager);
}

juce::ValueTree LoopInfo::getStateCopy() const
{
    const juce::ScopedLock sl (lock);
    return state.createCopy();
}

void LoopInfo::replaceContentsWith (const LoopInfo& other)
{
    // A deep copy is taken first, so the other object's lock is released before this one's is held
    // for the update.
    auto source = other.getStateCopy();

    if (source.isEquivalentTo (getStateCopy()))
        return;

    duplicateIfShared();
    const juce::ScopedLock sl (lock);

    // Runs backwards because removing a property shifts the indices of those after it. Properties
    // and children are replaced one by one so that the node keeps its place in its parent.
    for (int i = state.getNumProperties(); --i >= 0;)
    {
        auto name = state.getPropertyName (i);

        if (! source.hasProperty (name))
            state.removeProperty (name, undoManager);
    }

    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        auto name = source.getPropertyName (i);
        state.setProperty (name, source[name], undoManager);
    }

    state.removeAllChildren (undoManager);

    // A ValueTree child can have only one parent, so each is copied before being appended here.
    for (auto child : source)
        state.appendChild (child.createCopy(), undoManager);
}

//==============================================================================
int LoopInfo::getNumLoopPoints() const
{
    const juce::ScopedLock sl (lock);
    return state.getChildWithName (IDs::LOOPPOINTS).getNumChildren();
}

// An index out of range, or a tree with no loop points, gives a default LoopPoint.
LoopInfo::LoopPoint LoopInfo::getLoopPoint (int index) const
{
    const juce::ScopedLock sl (lock);
    auto point = state.getChildWithName (IDs::LOOPPOINTS).getChild (index);

    if (! point.isValid())
        return {};

    return { (juce::int64) point.getProperty (IDs::value, 0), (int) point.getProperty (IDs::type, 0) };
}

void LoopInfo::addLoopPoint (juce::int64 position, int type)
{
    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    auto points = state.getOrCreateChildWithName (IDs::LOOPPOINTS, undoManager);

    juce::ValueTree point (IDs::LOOPPOINT);
    point.setProperty (IDs::value, position, nullptr);
    point.setProperty (IDs::type, type, nullptr);
    points.appendChild (point, nullptr);
}

void LoopInfo::setLoopPoint (int index, juce::int64 position, int type)
{
    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    auto point = state.getChildWithName (IDs::LOOPPOINTS).getChild (index);

    if (point.isValid())
    {
        point.setProperty (IDs::value, position, undoManager);
        point.setProperty (IDs::type, type, undoManager);
    }
}

void LoopInfo::removeLoopPoint (int index)
{
    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    auto points = state.getChildWithName (IDs::LOOPPOINTS);

    if (! points.isValid())
        return;

    // Later points move down by one index. Once the last point is gone its container goes too, so
    // an empty LOOPPOINTS node isn't left behind.
    points.removeChild (index, undoManager);

    if (points.getNumChildren() == 0)
        state.removeChild (points, undoManager);
}

void LoopInfo::clearLoopPoints()
{
    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    auto points = state.getChildWithName (IDs::LOOPPOINTS);

    if (points.isValid())
        state.removeChild (points, undoManager);
}

// Must run before a write. It counts the handles on the node, leaving out the parent's: two
// LoopInfos sharing a node inside a parent make 3 references, so 2 holders, and the writer gets
// its own copy. Any other ValueTree handle kept on the node counts as a holder as well, and after
// the split it still points to the old node.
void LoopInfo::duplicateIfShared()
{
    const juce::ScopedLock sl (lock);

    // The parent's own reference does not make the node shared.
    auto holders = state.getReferenceCount() - (state.getParent().isValid() ? 1 : 0);

    if (holders <= 1)
        return;

    auto copy = state.createCopy();

    if (isInParentTree)
    {
        auto parent = state.getParent();

        if (parent.isValid())
        {
            // The copy takes the old node's position among its siblings, so the parent tree shows
            // the edited data in the same place.
            auto index = parent.indexOf (state);
            parent.removeChild (index, undoManager);
            parent.addChild (copy, index, undoManager);
        }
    }

    state = copy;
}

//==============================================================================
double LoopInfo::getBeatsPerSecond (double sampleRate, juce::int64 lengthInSamples) const
{
    if (sampleRate <= 0.0)
        return 2.0;

    auto in = getInMarker();
    auto out = getOutMarker();

    if (out == -1 || out > lengthInSamples)
        out = lengthInSamples;

    if (out <= 0)
        return 2.0;

    auto seconds = (double) (out - in) / sampleRate;

    if (seconds <= 0.0)
        return 2.0;

    return getNumBeats() / seconds;
}

// The audio's length is fixed, so a new tempo is expressed by scaling the beat count: 8 beats at
// 120 bpm set to 90 become 8 * 90 / 120 = 6. The count is kept at 1 or more, so a single beat at
// 60 bpm set to 30 stays 1 and the tempo doesn't change. Without a beat count the current tempo is
// 0 and nothing happens.
void LoopInfo::setBpm (double bpm, double sampleRate, juce::int64 lengthInSamples)
{
    if (sampleRate <= 0.0 || bpm < 30.0 || bpm > 1000.0)
        return;

    auto current = getBeatsPerSecond (sampleRate, lengthInSamples) * 60.0;

    if (current > 0.0 && bpm != current)
        setDoubleProperty (numBeatsID, juce::jmax (1.0, getNumBeats() * bpm / current));
}

} // namespace fervaline_engine
