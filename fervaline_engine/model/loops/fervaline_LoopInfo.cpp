/*
 * Keeps the musical description of an audio source in a ValueTree node, which objects share by
 * reference until one of them writes. The setters for properties, loop points and tags first let
 * duplicateIfShared swap in a private copy where needed, then lock and write through the undo
 * manager. Data from a file comes in through readMetadata, which picks a branch by format, turns
 * the reader's text values into properties, then limits them and fills the gaps with defaults. An
 * object bound in an owner's tree also remembers the parent node, so it can find its LOOPINFO
 * child again after an undo. Tempo is worked out from the beat count and the length of the marked
 * loop.
 */
#include "fervaline_LoopInfo.h"
#include "../../audio_files/fervaline_AudioFileUtils.h"
#include "fervaline_LoopInfoWavChunk.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_NoteNames.h"
#include "../../utilities/fervaline_OutsideXml.h"

#include <cmath>
#include "../../utilities/fervaline_ErrorLog.h"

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

LoopInfo::LoopInfo() : state (IDs::LOOPINFO)
{
    initialiseMissingProps();
}

LoopInfo::LoopInfo (const juce::ValueTree& v, juce::UndoManager* um, bool inParent)
    : state (v), undoManager (um), isInParentTree (inParent)
{
    // An invalid tree ignores setProperty, so a missing node is replaced by a fresh one. That one
    // has no parent, and parentNode then stays invalid even with isInParentTree set.
    if (! state.isValid())
        state = juce::ValueTree (IDs::LOOPINFO);

    // Remembered now because an undo can later take this node out of its parent, and getParent()
    // would then lead nowhere.
    if (isInParentTree)
        parentNode = state.getParent();

    initialiseMissingProps();
}

namespace
{
    /** The engine's format of that name (a reader knows only its format's name). */
    const juce::AudioFormat* findFormatNamed (const juce::String& name)
    {
        for (auto* f : AudioFileFormatManager::getInstance().getAllFormats())
            if (f != nullptr && f->getFormatName() == name)
                return f;

        return nullptr;
    }
}

LoopInfo::LoopInfo (const juce::AudioFormatReader& reader) : LoopInfo()
{
    // When no format has the reader's name the pointer is null and readMetadata returns at once,
    // so the defaults from the delegated constructor remain.
    readMetadata (&reader, findFormatNamed (reader.getFormatName()));
}

LoopInfo::LoopInfo (const juce::File& f) : LoopInfo()
{
    // Through the checked path: a file's header is outside input.
    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (f, format));

    if (reader != nullptr)
    {
        // Has to come before readMetadata: the WAV branch looks for the chunk's text among the
        // metadata values and falls back to the ACID values without it.
        if (AudioFileFormatManager::isWavFormat (format))
            LoopInfoWavChunk::addToMetadata (f, reader->metadataValues);

        readMetadata (reader.get(), format);
    }
}

LoopInfo::LoopInfo (const LoopInfo& other)
{
    // Guards the handle itself, which a write on another thread may be pointing at a new node. The
    // copy gets no undo manager and no parent, so its own writes stay out of the source's tree.
    const juce::ScopedLock sl (other.lock);
    state = other.state;    // shared until one side writes
}

LoopInfo& LoopInfo::operator= (const LoopInfo& other)
{
    if (this != &other)
    {
        // The source's handle is fetched under its lock and stored under this object's lock, never
        // holding both: two threads assigning a = b and b = a can't block each other.
        juce::ValueTree copy;

        {
            const juce::ScopedLock sl (other.lock);
            copy = other.state;
        }

        const juce::ScopedLock sl (lock);
        state = copy;
        // The binding to the former owner ends here: later writes must not replace a node in that
        // owner's tree or land in its undo history.
        parentNode = {};
        isInParentTree = false;
        undoManager = nullptr;
    }

    return *this;
}

LoopInfo::~LoopInfo() = default;

void LoopInfo::initialiseMissingProps()
{
    const juce::ScopedLock sl (lock);

    auto setIfMissing = [this] (const juce::Identifier& id, const juce::var& value)
    {
        if (! state.hasProperty (id))
            state.setProperty (id, value, nullptr);
    };

    setIfMissing (numBeatsID, 0.0);
    setIfMissing (denominatorID, 0);
    setIfMissing (numeratorID, 0);
    setIfMissing (oneShotID, 0);
    setIfMissing (bpmID, 0);
    setIfMissing (rootNoteID, -1);
    setIfMissing (inMarkerID, (juce::int64) 0);
    setIfMissing (outMarkerID, (juce::int64) -1);
}

void LoopInfo::setState (const juce::ValueTree& source)
{
    const juce::ScopedLock sl (lock);
    followParentsNode();

    // A node inside a parent is refilled in place, so the parent keeps the same child and the
    // change can be undone. A free node is simply exchanged for the copy, which may lack
    // properties until initialiseMissingProps runs.
    if (state.getParent().isValid())
        replaceContents (source);
    else
        state = source.createCopy();
}

juce::String LoopInfo::toMetadataText() const
{
    // Works on a snapshot, so the lock is not held while the XML is built.
    if (auto xml = getStateCopy().createXml())
        return xml->toString (juce::XmlElement::TextFormat().singleLine());

    return {};
}

//==============================================================================
namespace
{
    /** The leading integer of a text, 0 without one. */
    int integerOf (const juce::String& text)    { return text.getIntValue(); }

    /** The REX and Windows Media formats by the manager's object when it has one, else by name. */
    bool isFormat (const juce::AudioFormat& format, const juce::AudioFormat* known, const char* fallbackName)
    {
        if (known != nullptr)
            return format.getFormatName() == known->getFormatName();

        return format.getFormatName() == fallbackName;
    }

    void addPiecesTo (juce::StringArray& list, const juce::String& text, const char* separator)
    {
        juce::StringArray pieces;
        pieces.addTokens (text, separator, {});
        // Without this, the gap in "100;;200" would read as a loop point at position 0 or as a
        // nameless tag.
        pieces.removeEmptyStrings();
        list.addArray (pieces);
    }
}

void LoopInfo::readMetadata (const juce::AudioFormatReader* reader, const juce::AudioFormat* format)
{
    if (reader == nullptr || format == nullptr)
        return;

    // Held over the whole read, so other threads don't see a half-filled object. The setters
    // called below lock again, which works because a juce::CriticalSection can be re-entered by
    // its own thread.
    const juce::ScopedLock sl (lock);
    auto& meta = reader->metadataValues;
    auto& formats = AudioFileFormatManager::getInstance();
    auto seconds = reader->sampleRate > 0.0 ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
    auto text = [&meta] (const char* key) { return meta.getValue (key, {}); };
    // Tempo from a beat count: 8 beats over 4 seconds give 8 * 60 / 4 = 120 bpm. An unknown length
    // (seconds is 0) gives 0 rather than a division by zero.
    auto tempoOver = [seconds] (double beats) { return seconds > 0.0 ? beats * 60.0 / seconds : 0.0; };

    if (isFormat (*format, formats.getRexFormat(), rexFormatName))
    {
        setIntProperty (denominatorID, integerOf (text ("rex denominator")));
        setIntProperty (numeratorID, integerOf (text ("rex numerator")));
        auto bpm = text ("rex tempo").getDoubleValue();
        setDoubleProperty (bpmID, bpm);
        // The reverse of tempoOver, as REX data states the tempo and not the beats: 4 seconds at
        // 120 bpm are 4 / 60 * 120 = 8 beats.
        setNumBeats (seconds / 60.0 * bpm);

        juce::StringArray points;
        addPiecesTo (points, text ("rex beat points"), ";");

        // Capped before anything is added, so an overlong list from a file never becomes nodes.
        for (int i = 0; i < juce::jmin (points.size(), maximumNumLoopPoints); ++i)
            addLoopPoint (points[i].getLargeIntValue(), 0);
    }
    else if (format->getFormatName() == formats.getAiffFormat()->getFormatName())
    {
        // Note 0 is a valid root, so the separate "set" flag decides; without it the note is
        // stored as -1, meaning none.
        setIntProperty (rootNoteID, text ("apple root set") == "1" ? integerOf (text ("apple root note")) : -1);
        setOneShot (text ("apple one shot") == "1");
        setIntProperty (denominatorID, integerOf (text ("apple denominator")));
        setIntProperty (numeratorID, integerOf (text ("apple numerator")));
        auto beats = text ("apple beats").getDoubleValue();
        setNumBeats (beats);
        setDoubleProperty (bpmID, tempoOver (beats));

        juce::StringArray tags;
        addPiecesTo (tags, text ("apple tag"), ";");
        tags.add (text ("apple key"));
        tags.removeEmptyStrings();
        addTags (tags);
    }
    else if (format->getFormatName() == formats.getWavFormat()->getFormatName())
    {
        // The engine's own text holds the complete node, loop points and tags included, so it wins
        // over the ACID values.
        if (text (metadataKey).isNotEmpty())
        {
            readLoopInfoText (text (metadataKey));
        }
        else
        {
            setIntProperty (rootNoteID, text ("acid root set") == "1" ? integerOf (text ("acid root note")) : -1);
            auto beats = text ("acid beats").getDoubleValue();
            setNumBeats (beats);
            setOneShot (text ("acid one shot") == "1");
            setIntProperty (denominatorID, integerOf (text ("acid denominator")));
            setIntProperty (numeratorID, integerOf (text ("acid numerator")));
            setDoubleProperty (bpmID, tempoOver (beats));
        }
    }
    else if (isFormat (*format, formats.getWindowsMediaFormat(), windowsMediaFormatName))
    {
        if (text (metadataKey).isNotEmpty())
        {
            readLoopInfoText (text (metadataKey));
        }
        else
        {
            auto bpm = text ("tempo").getDoubleValue();
            setDoubleProperty (bpmID, bpm);

            if (text ("tempo").isNotEmpty())
                setNumBeats (seconds / 60.0 * bpm);

            // The beat count only matters when the tempo is absent or zero. With 16 beats over 8
            // seconds, numBeats becomes 16 and bpm 16 * 60 / 8 = 120.
            if (text ("beat count").isNotEmpty() && bpm == 0.0)
            {
                auto count = integerOf (text ("beat count"));
                setNumBeats (count);
                setDoubleProperty (bpmID, tempoOver (count));
            }

            // "4/4" reads as numerator / denominator, the way time signatures are written.
            auto timeSig = text ("time signature");

            if (timeSig.isNotEmpty())
            {
                // "6/8" gives 6 and 8. A text without a slash, such as "4", gives numerator 4 and
                // denominator 0, and isLoopable then says no.
                setIntProperty (numeratorID, integerOf (timeSig.upToFirstOccurrenceOf ("/", false, false)));
                setIntProperty (denominatorID, integerOf (timeSig.fromFirstOccurrenceOf ("/", false, false)));
            }

            auto key = text ("key signature");

            if (key.isNotEmpty())
            {
                // Takes two characters only when the second is an accidental: "C#m" gives "C#",
                // "Am" gives "A". The trailing m is used below for the minor tag.
                auto name = key.substring (0, key.length() > 1 && (key[1] == '#' || key[1] == 'b') ? 2 : 1);
                setIntProperty (rootNoteID, getKeyIndexFromNoteName (name));
                addTag (key.getLastCharacter() == 'm' ? "minor" : "major");
            }
        }
    }
    else
    {
        return;
    }

    // Limits come first and defaults second: loop info text may have replaced the whole node by
    // one lacking some properties, which limiting skips and initialiseMissingProps then adds.
    limitValuesFromFile();
    initialiseMissingProps();
}

// Takes over the node only when the text parses to a LOOPINFO; otherwise the values stay as they
// were. As for the length limit, 65536 points of 40 bytes are 2,621,440, below 1 << 22 =
// 4,194,304.
void LoopInfo::readLoopInfoText (const juce::String& text)
{
    // About 40 bytes a loop point: the most points kept fit well in the limit, a longer text is no loop info.
    if (text.length() > maximumMetadataTextLength)
        return;

    juce::String error;
    auto tree = OutsideXml::parseTree (text, error);

    if (! tree.isValid() && text.isNotEmpty())
        logError ("Can't read the loop info of an audio file (" + error + ")");

    if (tree.hasType (IDs::LOOPINFO))
        setState (tree);
}

void LoopInfo::limitValuesFromFile()
{
    const juce::ScopedLock sl (lock);

    auto limitDouble = [this] (const juce::Identifier& id, double maximum)
    {
        if (! state.hasProperty (id))
            return;

        auto v = (double) state[id];

        // A bad value becomes 0, meaning unknown, and is not pulled to the nearest limit: 100001
        // beats turn into 0, not 100000. Infinity and NaN end up as 0 too.
        if (! (std::isfinite (v) && v >= 0.0 && v <= maximum))
            state.setProperty (id, 0.0, nullptr);
    };

    auto limitInt = [this] (const juce::Identifier& id, int minimum, int maximum, int otherwise)
    {
        if (state.hasProperty (id) && ! juce::isPositiveAndNotGreaterThan ((int) state[id] - minimum, maximum - minimum))
            state.setProperty (id, otherwise, nullptr);
    };

    limitDouble (numBeatsID, maximumNumBeats);
    limitDouble (bpmID, 10000.0);
    limitInt (numeratorID, 0, 256, 0);
    limitInt (denominatorID, 0, 256, 0);
    // The range starts at -1 because that stands for no root note; 128 becomes -1.
    limitInt (rootNoteID, -1, 127, -1);

    // Markers out of order or before the file's start mean the whole file.
    auto in = (juce::int64) state.getProperty (inMarkerID, 0);
    auto out = (juce::int64) state.getProperty (outMarkerID, -1);

    // An out marker of -1 means the end of the file, so it is exempt from the order test. In 1000
    // with out 500, or both at 0, resets the pair to 0 and -1.
    if (in < 0 || out < -1 || (out != -1 && out <= in))
    {
        state.setProperty (inMarkerID, (juce::int64) 0, nullptr);
        state.setProperty (outMarkerID, (juce::int64) -1, nullptr);
    }

    // Only the known children, and only so many of them. What stays is gathered and put back
    // in one go: removing children one by one from the middle moves all behind them each time.
    auto keepOnly = [] (juce::ValueTree& parent, auto&& shouldKeep, int limit)
    {
        juce::Array<juce::ValueTree> kept;
        bool changed = false;

        for (auto child : parent)
        {
            if (kept.size() < limit && shouldKeep (child))
                kept.add (child);
            else
                changed = true;
        }

        // The usual case: a node that already conforms is left untouched, and its listeners hear
        // nothing.
        if (! changed)
            return;

        // The handles in kept hold references, so the nodes outlive their removal and go back in
        // their old order.
        parent.removeAllChildren (nullptr);

        for (auto& child : kept)
            parent.appendChild (child, nullptr);
    };

    keepOnly (state, [] (const juce::ValueTree& child) { return child.hasType (IDs::LOOPPOINTS) || child.hasType (IDs::TAGS); },
              std::numeric_limits<int>::max());

    // Only the grandchildren change here, so the list being iterated stays the same.
    for (auto child : state)
    {
        auto isLoopPoints = child.hasType (IDs::LOOPPOINTS);
        auto known = isLoopPoints ? IDs::LOOPPOINT : IDs::TAG;
        keepOnly (child, [&known] (const juce::ValueTree& c) { return c.hasType (known); },
                  isLoopPoints ? maximumNumLoopPoints : maximumNumTags);
    }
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
    // A numerator or denominator of 0 counts as no time signature.
    return ! isOneShot() && getNumBeats() > 0.0 && getNumerator() > 0 && getDenominator() > 0;
}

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
    // Has to precede the write, since it may point state at a different node; writing first would
    // change the node other holders still see.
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

void LoopInfo::setNumBeats (double beats)
{
    setDoubleProperty (numBeatsID, beats);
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
    // Compares and copies from a snapshot, so the two objects' locks are never held together.
    // Equal contents return early and leave no undo step and no needless copy of the node.
    auto source = other.getStateCopy();

    if (source.isEquivalentTo (getStateCopy()))
        return;

    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    replaceContents (source);
}

// The caller holds the lock. The node itself stays in place, which keeps its position in a parent
// and its listeners.
void LoopInfo::replaceContents (const juce::ValueTree& source)
{
    // Runs backwards because removing a property moves the later ones down by one.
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

    // A ValueTree node can have only one parent, so the source's children are copied and not moved
    // over.
    for (auto child : source)
        state.appendChild (child.createCopy(), undoManager);
}

//==============================================================================
int LoopInfo::getNumLoopPoints() const
{
    const juce::ScopedLock sl (lock);
    return state.getChildWithName (IDs::LOOPPOINTS).getNumChildren();
}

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

    // An index out of range removes nothing.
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

// Returns a handle to the live child, not a copy. The lock covers only the lookup, and after a
// copy-on-write the handle still refers to the old node.
juce::ValueTree LoopInfo::getLoopPoints() const
{
    const juce::ScopedLock sl (lock);
    return state.getChildWithName (IDs::LOOPPOINTS);
}

//==============================================================================
int LoopInfo::getNumTags() const
{
    const juce::ScopedLock sl (lock);
    return state.getChildWithName (IDs::TAGS).getNumChildren();
}

juce::String LoopInfo::getTag (int index) const
{
    const juce::ScopedLock sl (lock);
    return state.getChildWithName (IDs::TAGS).getChild (index).getProperty (IDs::name).toString();
}

void LoopInfo::addTag (const juce::String& name)
{
    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    auto tags = state.getOrCreateChildWithName (IDs::TAGS, undoManager);

    juce::ValueTree tag (IDs::TAG);
    // The tag joins the tree before it has its name, so a listener first hears of a nameless child
    // and then of the property change.
    tags.appendChild (tag, undoManager);
    tag.setProperty (IDs::name, name, undoManager);
}

void LoopInfo::addTags (const juce::StringArray& names)
{
    for (auto& name : names)
        addTag (name);
}

void LoopInfo::clearTags()
{
    duplicateIfShared();
    const juce::ScopedLock sl (lock);
    auto tags = state.getChildWithName (IDs::TAGS);

    if (tags.isValid())
        state.removeChild (tags, undoManager);
}

// The caller holds the lock. Does nothing for a free object, whose parentNode is invalid, and
// keeps the present node when the owner has no LOOPINFO child.
void LoopInfo::followParentsNode()
{
    // An undo of a copy-on-write puts the owner's old node back: writes go on there.
    if (parentNode.isValid() && state.getParent() != parentNode)
        if (auto current = parentNode.getChildWithName (IDs::LOOPINFO); current.isValid())
            state = current;
}

// A free node held by this object alone counts 1 and is written in place. A node in a parent
// counts at least 2, this handle and the parent's list, so with isInParentTree each setter call
// puts a new copy into the parent.
void LoopInfo::duplicateIfShared()
{
    const juce::ScopedLock sl (lock);
    followParentsNode();

    // Every other reference counts, the parent's child list included: a node bound without
    // its parent is never written in that parent's tree.
    if (state.getReferenceCount() <= 1)
        return;

    auto copy = state.createCopy();

    if (isInParentTree)
    {
        auto parent = state.getParent();

        if (parent.isValid())
        {
            // The index is taken before the removal so that the copy lands in the same place among
            // its siblings. Both steps go through the undo manager, so an undo brings the old node
            // back.
            auto index = parent.indexOf (state);
            parent.removeChild (index, undoManager);
            parent.addChild (copy, index, undoManager);
        }
    }

    // Without isInParentTree the former parent keeps the old node, and this object goes on with a
    // free copy.
    state = copy;
}

//==============================================================================
double LoopInfo::getBeatsPerSecond (double sampleRate, juce::int64 lengthInSamples) const
{
    // The fallback of 2 beats a second equals 120 bpm.
    if (sampleRate <= 0.0)
        return 2.0;

    auto in = getInMarker();
    auto out = getOutMarker();

    if (out == -1 || out > lengthInSamples)
        out = lengthInSamples;

    if (out <= 0)
        return 2.0;

    // With 8 beats, no markers and 176400 samples at 44100 Hz, the loop lasts 4 seconds and the
    // result is 8 / 4 = 2. An in marker at or past the end gives no positive length and takes the
    // fallback below.
    auto seconds = (double) (out - in) / sampleRate;

    if (seconds <= 0.0)
        return 2.0;

    return getNumBeats() / seconds;
}

// The audio's length is fixed, so a tempo is set by changing how many beats it is said to hold;
// the stored bpm property keeps its value. For 8 beats in 4 seconds (120 bpm), asking for 60 gives
// 8 * 60 / 120 = 4 beats.
void LoopInfo::setBpm (double bpm, double sampleRate, juce::int64 lengthInSamples)
{
    if (sampleRate <= 0.0 || bpm < 30.0 || bpm > 1000.0)
        return;

    auto current = getBeatsPerSecond (sampleRate, lengthInSamples) * 60.0;

    // With no beats the current tempo is 0, and there is nothing to scale. The result never drops
    // below one beat: 1 beat in 1 second asked for 30 bpm would be 0.5 and stays 1.
    if (current > 0.0 && bpm != current)
        setNumBeats (juce::jmax (1.0, getNumBeats() * bpm / current));
}

} // namespace fervaline_engine
