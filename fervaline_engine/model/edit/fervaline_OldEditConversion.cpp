/*
 * Rewrites the XML of an Edit saved in an older layout in place, and tells beforehand whether a
 * tree read from a file holds anything to rewrite. That check can first search the file's bytes
 * for telling words; only a hit leads to a walk over the whole tree, otherwise a look near the
 * root is enough. The conversion runs five steps in a fixed order, as the MIDI step needs the
 * tempo sequence finished and the tracks not yet nested. A shape that a step acts on has to be
 * known to the checks too, or files holding it go unreported.
 */
#include "fervaline_OldEditConversion.h"
#include "../tempo/fervaline_TempoLimits.h"
#include "../../project/fervaline_ProjectItemID.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_Identifiers.h"

#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

namespace fervaline_engine
{

namespace
{
    namespace OldIDs
    {
        // Holds the id of the track that should contain this one. convertFolders turns it into
        // real nesting.
        const juce::Identifier parentId ("parentId");
    }

    constexpr double defaultSpeed = 1.0;
    constexpr double minSpeed = 0.01, maxSpeed = 20.0;   // the clip's speed setter limits

    // Tags match in any letter case, so the checks on the ValueTree side have to ignore case as
    // well.
    bool isTag (const juce::XmlElement& e, const juce::Identifier& tag)
    {
        return e.getTagName().equalsIgnoreCase (tag.toString());
    }

    juce::XmlElement* firstChild (juce::XmlElement& parent, const juce::Identifier& tag)
    {
        for (auto* c : parent.getChildIterator())
            if (isTag (*c, tag))
                return c;

        return nullptr;
    }

    // The list is complete before it is returned, so callers can add and remove children of the
    // parent while looping over it.
    juce::Array<juce::XmlElement*> childrenNamed (juce::XmlElement& parent, const juce::Identifier& tag)
    {
        juce::Array<juce::XmlElement*> result;

        for (auto* c : parent.getChildIterator())
            if (isTag (*c, tag))
                result.add (c);

        return result;
    }

    juce::XmlElement& getOrAppendChild (juce::XmlElement& parent, const juce::Identifier& tag)
    {
        if (auto* c = firstChild (parent, tag))
            return *c;

        return *parent.createNewChildElement (tag.toString());
    }

    // Old files stored a "ramped" flag where the current layout has a curve (0 = ramp, 1 = step).
    int curveFromRamped (const juce::XmlElement& oldTempo)
    {
        // A missing flag counts as not ramped and gives a step.
        return oldTempo.hasAttribute (IDs::ramped) && oldTempo.getIntAttribute (IDs::ramped) != 0 ? 0 : 1;
    }

    // Missing values take the defaults the tempo model reads for them; present ones its limits.
    double readBpm (const juce::XmlElement& e)
    {
        // Absence is tested first, because the attribute would otherwise read as 0 and be limited
        // as if the file had said so.
        if (! e.hasAttribute (IDs::bpm))
            return TempoLimits::defaultBpm;

        return TempoLimits::limitBpm (e.getDoubleAttribute (IDs::bpm));
    }

    int readStartBeat (const juce::XmlElement& e)
    {
        return TempoLimits::limitStartBeat (e.getIntAttribute (IDs::startBeat));
    }

    // Missing parts are filled in as 4/4 without triplets, so a tempo that stores only a numerator
    // of 3 becomes 3/4.
    std::unique_ptr<juce::XmlElement> makeTimeSig (const juce::XmlElement& old)
    {
        auto sig = std::make_unique<juce::XmlElement> (IDs::TIMESIG.toString());
        sig->setAttribute (IDs::startBeat, readStartBeat (old));
        sig->setAttribute (IDs::numerator, TempoLimits::limitNumerator (old.getIntAttribute (IDs::numerator, 4)));
        sig->setAttribute (IDs::denominator, TempoLimits::limitDenominator (old.getIntAttribute (IDs::denominator, 4)));
        sig->setAttribute (IDs::triplets, old.getIntAttribute (IDs::triplets));
        return sig;
    }

    // Each old tempo becomes a TEMPO and a TIMESIG at the same start beat, added at the end of the
    // sequence. Both are built before the old element is deleted, and the list was gathered by the
    // caller, so the deletion does not disturb the loop.
    void convertRootTempos (juce::XmlElement& root, const juce::Array<juce::XmlElement*>& oldTempos)
    {
        auto& sequence = getOrAppendChild (root, IDs::TEMPOSEQUENCE);

        for (auto* old : oldTempos)
        {
            auto* tempo = sequence.createNewChildElement (IDs::TEMPO.toString());
            tempo->setAttribute (IDs::startBeat, readStartBeat (*old));
            tempo->setAttribute (IDs::bpm, readBpm (*old));
            tempo->setAttribute (IDs::curve, curveFromRamped (*old));

            sequence.addChildElement (makeTimeSig (*old).release());
            root.removeChildElement (old, true);
        }
    }

    void splitTimeSigsOutOfTempos (juce::XmlElement& sequence)
    {
        for (auto* tempo : childrenNamed (sequence, IDs::TEMPO))
        {
            // A tempo with none of these attributes is in the current layout already. Without this
            // test it would gain a 4/4 signature, and its curve would be replaced by a step, since
            // it has no ramped flag.
            if (! (tempo->hasAttribute (IDs::numerator) || tempo->hasAttribute (IDs::denominator)
                    || tempo->hasAttribute (IDs::triplets)))
                continue;

            // Built first, because it reads the attributes that are removed below. In the same
            // way, ramped goes only after it has been turned into the curve.
            auto sig = makeTimeSig (*tempo);
            tempo->setAttribute (IDs::curve, curveFromRamped (*tempo));

            for (auto& name : { IDs::numerator, IDs::denominator, IDs::triplets, IDs::ramped })
                tempo->removeAttribute (name);

            sequence.addChildElement (sig.release());
        }
    }

    //==============================================================================
    bool isUnversionedSequence (const juce::XmlElement& sequence)
    {
        // A missing version reads as 0, so it counts as old.
        return sequence.getIntAttribute (IDs::ver) <= 0;
    }

    // The factor is in beats per second, which turns seconds into beats. At 120 bpm and normal
    // speed it is 2: a note at 1.5 s lasting 0.25 s gets a b of 3 and an l of 0.5.
    void convertSequenceTimes (juce::XmlElement& sequence, double factor)
    {
        for (auto* event : sequence.getChildIterator())
        {
            if (isTag (*event, IDs::NOTE))
            {
                event->setAttribute (IDs::b, event->getDoubleAttribute (IDs::t) * factor);
                auto length = event->getDoubleAttribute (IDs::l) * factor;
                // Testing for above zero turns a NaN length into 0 as well as a negative one.
                event->setAttribute (IDs::l, length > 0.0 ? length : 0.0);
                event->removeAttribute (IDs::t);
            }
            else if (isTag (*event, IDs::CONTROL))
            {
                event->setAttribute (IDs::b, event->getDoubleAttribute (IDs::time) * factor);
                event->removeAttribute (IDs::time);
            }
            else if (isTag (*event, IDs::SYSEX))
            {
                // Here only the unit changes and the attribute keeps its name, so there is no old
                // one to remove.
                event->setAttribute (IDs::time, event->getDoubleAttribute (IDs::time) * factor);
            }
        }
    }

    void convertSequencesWithin (juce::XmlElement& element, double factor)
    {
        // Converts the sequences directly in this element. The recursion below passes sequences
        // by, so nothing inside one is visited and no event is scaled twice.
        for (auto* c : element.getChildIterator())
            if (isTag (*c, IDs::MIDISEQUENCE) && isUnversionedSequence (*c))
                convertSequenceTimes (*c, factor);

        // Takes keep their sequences further down.
        for (auto* c : element.getChildIterator())
            if (! isTag (*c, IDs::MIDISEQUENCE))
                convertSequencesWithin (*c, factor);
    }

    double readSpeed (const juce::XmlElement& clip)
    {
        auto speed = clip.getDoubleAttribute (IDs::speed, defaultSpeed);
        // convertMidiVersion divides by this, so a stored 0 must not get through: it becomes 0.01.
        // NaN would pass the limits unchanged, hence the separate test, which gives normal speed
        // instead.
        return std::isfinite (speed) ? juce::jlimit (minSpeed, maxSpeed, speed) : defaultSpeed;
    }

    // The sequence's own bpm; the tempo-only layouts leave it out, so then the first tempo's.
    double readSequenceBpm (juce::XmlElement& sequence)
    {
        if (sequence.hasAttribute (IDs::bpm))
            return readBpm (sequence);

        // Tempos that stood at the root are found here too, once convertTempo has moved them into
        // the sequence.
        if (auto* first = firstChild (sequence, IDs::TEMPO))
            return readBpm (*first);

        return TempoLimits::defaultBpm;
    }

    //==============================================================================
    void convertVstData (juce::XmlElement& filter, juce::XmlElement& vstData)
    {
        // The text has to be taken first: vstData refers to the child deleted on the next line and
        // must not be used after that.
        filter.setAttribute (IDs::state, vstData.getAllSubText().trim());
        filter.removeChildElement (&vstData, true);
    }

    void convertAuxSendGain (juce::XmlElement& filter)
    {
        auto db = filter.getDoubleAttribute (IDs::gain);
        // The position falls exponentially with the level: 6 dB gives 1, 0 dB about 0.74 and -14
        // dB about 0.37. From -100 dB down it is set to exactly 0, which the curve alone would not
        // reach.
        filter.setAttribute (IDs::auxSendSliderPos, db > -100.0 ? std::exp ((db - 6.0) * 0.05) : 0.0);
        filter.removeAttribute (IDs::gain);
    }

    bool isOldStepClip (juce::XmlElement& clip)
    {
        // The current layout wraps these in CHANNELS and PATTERNS. One standing directly in the
        // clip therefore marks an old clip, and a converted clip does not match again.
        return firstChild (clip, IDs::CHANNEL) != nullptr || firstChild (clip, IDs::PATTERN) != nullptr;
    }

    void renameAttribute (juce::XmlElement& e, const juce::Identifier& from, const juce::Identifier& to)
    {
        // Without the old attribute nothing changes; with it, a value already stored under the new
        // name is overwritten.
        if (e.hasAttribute (from))
        {
            e.setAttribute (to, e.getStringAttribute (from));
            e.removeAttribute (from);
        }
    }

    //==============================================================================
    bool isFolderConvertibleTrackTag (const juce::XmlElement& e)
    {
        for (auto& tag : { IDs::TRACK, IDs::FOLDERTRACK, IDs::AUTOMATIONTRACK, IDs::MARKERTRACK, IDs::TEMPOTRACK })
            if (isTag (e, tag))
                return true;

        return false;
    }

    using ParentMap = std::map<juce::XmlElement*, juce::XmlElement*>;

    // Works depth first, so a track comes before those nested in it, and descends only through
    // track elements. The root is entered as a parent but gets no entry of its own, which is what
    // ends the climb in isSameOrInside.
    void collectTracks (juce::XmlElement& parent, juce::Array<juce::XmlElement*>& tracks, ParentMap& parents)
    {
        for (auto* c : parent.getChildIterator())
        {
            if (isFolderConvertibleTrackTag (*c))
            {
                tracks.add (c);
                parents[c] = &parent;
                collectTracks (*c, tracks, parents);
            }
        }
    }

    bool isSameOrInside (juce::XmlElement* candidate, juce::XmlElement* element, const ParentMap& parents)
    {
        // Climbs from the candidate towards the root through the map, not the XML, so the map must
        // be updated with every move.
        for (auto* e = candidate; e != nullptr;)
        {
            if (e == element)
                return true;

            auto found = parents.find (e);
            e = found != parents.end() ? found->second : nullptr;
        }

        return false;
    }
}

//==============================================================================
namespace
{
    /** What a node's type is to the old-layout tests; tags compare ignoring case. */
    enum class NodeKind : juce::uint8
    {
        other, tempo, tempoSequence, viewState, marker, track, otherTrack, clip, midiSequence,
        midiEvent, filter, vstData, stepPart
    };

    NodeKind classify (const juce::Identifier& type)
    {
        struct Tag { const juce::Identifier& id; NodeKind kind; };

        static const Tag tags[] = {
            { IDs::TEMPO, NodeKind::tempo },            { IDs::TEMPOSEQUENCE, NodeKind::tempoSequence },
            { IDs::VIEWSTATE, NodeKind::viewState },    { IDs::MARKER, NodeKind::marker },
            { IDs::TRACK, NodeKind::track },            { IDs::FOLDERTRACK, NodeKind::otherTrack },
            { IDs::AUTOMATIONTRACK, NodeKind::otherTrack }, { IDs::MARKERTRACK, NodeKind::otherTrack },
            { IDs::TEMPOTRACK, NodeKind::otherTrack },  { IDs::CLIP, NodeKind::clip },
            { IDs::MIDISEQUENCE, NodeKind::midiSequence }, { IDs::NOTE, NodeKind::midiEvent },
            { IDs::CONTROL, NodeKind::midiEvent },      { IDs::SYSEX, NodeKind::midiEvent },
            { IDs::FILTER, NodeKind::filter },          { IDs::VSTDATA, NodeKind::vstData },
            { IDs::CHANNEL, NodeKind::stepPart },       { IDs::PATTERN, NodeKind::stepPart }
        };

        // Identifiers are pooled, so the first test merely compares pointers. The text comparison,
        // which finds tags in other letter cases, runs only when that fails.
        for (auto& tag : tags)
            if (type == tag.id || type.toString().equalsIgnoreCase (tag.id.toString()))
                return tag.kind;

        return NodeKind::other;
    }

    /** One walk over a tree read from a file, looking for any shape that a conversion acts on
        (the same shapes the conversions find in the XML). A file has few distinct node types:
        each is classified once, after that a node's kind is a pointer comparison. */
    class OldLayoutScan
    {
    public:
        bool containsOldLayout (const juce::ValueTree& root)
        {
            // MIDI is retimed only when the Edit has a tempo sequence, wherever it stands.
            for (const auto& c : root)
                if (kindOf (c) == NodeKind::tempoSequence)
                    retimesMidi = true;

            return visit (root, kindOf (root), isRoot);
        }

    private:
        // Where a node stands, as far as the conversions care.
        enum Scope
        {
            // The bits describe a node's place and are worked out from its parent's in
            // scopeOfChild. A node can have several: a TRACK under the root is both in the track
            // chain and a top-level track.
            isRoot                  = 1 << 0,
            inTrackChain            = 1 << 1,   // a track whose ancestors below the root are tracks
            isTopLevelTrack         = 1 << 2,
            inClipOfTopLevelTrack   = 1 << 3,   // the clip or inside it, outside any MIDI sequence
            isSequenceToRetime      = 1 << 4,
            isFirstTempoSequence    = 1 << 5,
            isFirstViewState        = 1 << 6
        };

        // The address of a pooled name stands for the name itself. It stays valid during the walk
        // because the tree keeps its names in use.
        struct CachedKind { const void* name; NodeKind kind; };
        std::array<CachedKind, 64> cache;
        size_t numCached = 0;
        // Goes from false to true and is not reset, so a scan object serves one tree;
        // needsConversion makes a new one for each call.
        bool retimesMidi = false;

        NodeKind kindOf (const juce::ValueTree& v)
        {
            auto type = v.getType();
            auto* name = type.getCharPointer().getAddress();

            for (size_t i = 0; i < numCached; ++i)
                if (cache[i].name == name)
                    return cache[i].kind;

            auto kind = classify (type);

            // Once 64 types are stored, further ones are classified again at every node: slower,
            // but with the same answer.
            if (numCached < cache.size())
                cache[numCached++] = { name, kind };

            return kind;
        }

        static bool isTrack (NodeKind k)    { return k == NodeKind::track || k == NodeKind::otherTrack; }

        int scopeOfChild (int scope, NodeKind childKind, bool& seenTempoSequence, bool& seenViewState) const
        {
            int childScope = 0;

            // Follows the same path as collectTracks, so parentId counts only on tracks that
            // convertFolders would reach.
            if (isTrack (childKind) && (scope & (isRoot | inTrackChain)) != 0)
                childScope |= inTrackChain;

            if ((scope & isRoot) != 0)
            {
                // Only TRACK counts here, not the other track tags, because convertMidiVersion
                // looks for clips in the root's TRACK children alone.
                if (childKind == NodeKind::track)
                    childScope |= isTopLevelTrack;

                // std::exchange sets the flag and returns its old value, so only the first
                // sequence gets the bit, just as firstChild finds only the first. The kind is
                // tested before it, so other children leave the flag alone.
                if (childKind == NodeKind::tempoSequence && ! std::exchange (seenTempoSequence, true))
                    childScope |= isFirstTempoSequence;

                if (childKind == NodeKind::viewState && ! std::exchange (seenViewState, true))
                    childScope |= isFirstViewState;
            }

            if ((scope & isTopLevelTrack) != 0 && childKind == NodeKind::clip && retimesMidi)
                childScope |= inClipOfTopLevelTrack;

            // The bit is handed down level by level until a MIDI sequence is met, which gets a bit
            // of its own instead. Nodes inside the sequence inherit neither, as
            // convertSequencesWithin does not look there.
            if ((scope & inClipOfTopLevelTrack) != 0)
                childScope |= childKind == NodeKind::midiSequence ? isSequenceToRetime : inClipOfTopLevelTrack;

            return childScope;
        }

        // Stops at the first old shape, so a file in the current layout is the slowest case: its
        // whole tree is walked.
        bool visit (const juce::ValueTree& node, NodeKind kind, int scope)
        {
            if ((scope & inTrackChain) != 0 && node.hasProperty (OldIDs::parentId))
                return true;

            if (kind == NodeKind::filter && node.getProperty (IDs::type).toString() == "auxsend" && node.hasProperty (IDs::gain))
                return true;

            // Only sequences without a version hold times in seconds.
            auto retimesEvents = (scope & isSequenceToRetime) != 0 && (int) node.getProperty (IDs::ver) <= 0;
            // Kept per parent, so that "first" is counted among the children of one node.
            bool seenTempoSequence = false, seenViewState = false;

            for (const auto& child : node)
            {
                auto childKind = kindOf (child);

                // The cases belong to the steps as follows: plug-in data and step parts to
                // convertFilters, events to convertMidiVersion, both tempo cases to convertTempo
                // and markers to convertMarkers.
                if ((kind == NodeKind::filter && childKind == NodeKind::vstData)
                     || (kind == NodeKind::clip && childKind == NodeKind::stepPart)
                     || (retimesEvents && childKind == NodeKind::midiEvent)
                     || ((scope & isRoot) != 0 && childKind == NodeKind::tempo)
                     || ((scope & isFirstViewState) != 0 && childKind == NodeKind::marker)
                     || ((scope & isFirstTempoSequence) != 0 && childKind == NodeKind::tempo
                          && (child.hasProperty (IDs::numerator) || child.hasProperty (IDs::denominator)
                               || child.hasProperty (IDs::triplets))))
                    return true;

                if (visit (child, childKind, scopeOfChild (scope, childKind, seenTempoSequence, seenViewState)))
                    return true;
            }

            return false;
        }
    };
}

bool OldEditConversion::needsConversion (const juce::ValueTree& editRoot)
{
    return OldLayoutScan().containsOldLayout (editRoot);
}

//==============================================================================
namespace
{
    bool isAsciiNameByte (unsigned char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool equalsAsciiIgnoringCase (std::string_view text, std::string_view upperCaseWord)
    {
        if (text.size() != upperCaseWord.size())
            return false;

        // The cast matters, since std::toupper is undefined for negative char values. Only the
        // text is folded, so the word passed in must already be in upper case.
        for (size_t i = 0; i < text.size(); ++i)
            if (std::toupper ((unsigned char) text[i]) != (unsigned char) upperCaseWord[i])
                return false;

        return true;
    }

    /** False only when the text certainly holds none of the shapes that need more than the
        root's children to be found: MIDI sequences, plug-in data, step parts, aux-send levels
        and folder parents (element names, an attribute value and an attribute name that stand
        in the text as they are, unless a character reference, a declaration or a name with
        letters outside ASCII, whose case forms the toolkit decides, is there). */
    bool textMayHoldDeepOldShapes (const juce::MemoryBlock& bytes)
    {
        auto* text = static_cast<const char*> (bytes.getData());
        auto size = bytes.getSize();
        auto* end = text + size;

        // Found through one of the word's letters that is rare in Edit files ('x', 'p'), with the
        // library's fast byte search; the rest is compared where it turns up.
        auto contains = [&] (const char* word, size_t anchor)
        {
            auto length = std::strlen (word);

            // Stops at each occurrence of the anchor letter; for "auxsend" with anchor 2, the word
            // would start two bytes before the x. Beginning at text + anchor keeps that start
            // inside the buffer, and the length test keeps the comparison from reading past the
            // end.
            for (auto* p = text + anchor; p < end && (p = static_cast<const char*> (std::memchr (p, word[anchor], (size_t) (end - p)))) != nullptr; ++p)
                if (p - anchor + length <= end && std::memcmp (p - anchor, word, length) == 0)
                    return true;

            return false;
        };

        auto containsCharacterReference = [&]
        {
            // A numeric reference can spell any letter of an attribute value, so "auxsend" could
            // be present without its bytes appearing in the file.
            for (auto* p = text; (p = static_cast<const char*> (std::memchr (p, '&', (size_t) (end - p)))) != nullptr;)
                if (++p < end && *p == '#')
                    return true;

            return false;
        };

        if (size >= 2 && (((unsigned char) text[0] == 0xff && (unsigned char) text[1] == 0xfe)
                           || ((unsigned char) text[0] == 0xfe && (unsigned char) text[1] == 0xff)))
            return true;    // UTF-16: the words are not in the bytes as they are

        if (contains ("parentId", 0) || contains ("auxsend", 2) || containsCharacterReference())
            return true;

        // Reads the name after each '<', including those in closing tags and inside comments. A
        // match in a comment is a false alarm that costs a full walk but does not change the final
        // answer.
        for (auto* p = text; (p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)))) != nullptr;)
        {
            ++p;

            if (p < end && *p == '!')
            {
                if (! (end - p >= 3 && p[1] == '-' && p[2] == '-') && ! (end - p >= 8 && std::memcmp (p, "![CDATA[", 8) == 0))
                    return true;    // a declaration may define entities

                continue;
            }

            if (p < end && *p == '/')
                ++p;

            while (p < end && std::isspace ((unsigned char) *p))
                ++p;

            auto* name = p;

            while (p < end && isAsciiNameByte ((unsigned char) *p))
                ++p;

            // The name continues outside ASCII, so the byte comparison below cannot judge it and
            // the full walk has to.
            if (p < end && (unsigned char) *p >= 0x80)
                return true;

            std::string_view nameText (name, (size_t) (p - name));

            // The whole name must match, so CHANNELS is not taken for CHANNEL. Notes and other
            // MIDI events need no entry, as they matter only inside a MIDISEQUENCE.
            for (auto word : { std::string_view ("MIDISEQUENCE"), std::string_view ("VSTDATA"),
                               std::string_view ("CHANNEL"), std::string_view ("PATTERN") })
                if (equalsAsciiIgnoringCase (nameText, word))
                    return true;
        }

        return false;
    }

    /** The shapes found among the root's children, the first tempo sequence's and the first
        view state's: tempos with time signatures and markers. */
    bool hasShallowOldShapes (const juce::ValueTree& root)
    {
        bool seenTempoSequence = false, seenViewState = false;

        for (const auto& c : root)
        {
            auto kind = classify (c.getType());

            if (kind == NodeKind::tempo)
                return true;

            // Later sequences and view states are ignored because the conversions use only the
            // first of each; reporting them would announce work that no step does.
            if (kind == NodeKind::tempoSequence && ! std::exchange (seenTempoSequence, true))
                for (const auto& tempo : c)
                    if (classify (tempo.getType()) == NodeKind::tempo
                         && (tempo.hasProperty (IDs::numerator) || tempo.hasProperty (IDs::denominator)
                              || tempo.hasProperty (IDs::triplets)))
                        return true;

            if (kind == NodeKind::viewState && ! std::exchange (seenViewState, true))
                for (const auto& marker : c)
                    if (classify (marker.getType()) == NodeKind::marker)
                        return true;
        }

        return false;
    }
}

bool OldEditConversion::needsConversion (const juce::ValueTree& editRoot, const juce::MemoryBlock& fileBytes)
{
    // The bytes must be those the tree was read from. True is only a suspicion, which the full
    // walk then settles; false leaves just the shapes near the root to look for. A conversion for
    // another deeply nested shape needs its word in the byte search as well as its case in the
    // scan, or this shortcut would miss it.
    if (textMayHoldDeepOldShapes (fileBytes))
        return needsConversion (editRoot);

    return hasShallowOldShapes (editRoot);
}

//==============================================================================
void OldEditConversion::convert (juce::XmlElement& editRoot)
{
    FERVALINE_CRASH_TRACER

    convertTempo (editRoot);
    convertMarkers (editRoot);
    // Must come after convertTempo, which may only now have made the sequence that supplies the
    // bpm, and before convertFolders: MIDI is retimed only in tracks directly under the root, and
    // that step moves tracks into others.
    convertMidiVersion (editRoot);
    convertFilters (editRoot);
    convertFolders (editRoot);
}

void OldEditConversion::convertTempo (juce::XmlElement& editRoot)
{
    auto rootTempos = childrenNamed (editRoot, IDs::TEMPO);

    // Sequences built from root tempos get separate time signatures at once, so they do not need
    // the split below.
    if (! rootTempos.isEmpty())
    {
        convertRootTempos (editRoot, rootTempos);
        return;
    }

    if (auto* sequence = firstChild (editRoot, IDs::TEMPOSEQUENCE))
        splitTimeSigsOutOfTempos (*sequence);
}

void OldEditConversion::convertMarkers (juce::XmlElement& editRoot)
{
    auto* viewState = firstChild (editRoot, IDs::VIEWSTATE);

    if (viewState == nullptr)
        return;

    auto oldMarkers = childrenNamed (*viewState, IDs::MARKER);

    // Leaving here keeps an Edit without old markers from gaining an empty marker track.
    if (oldMarkers.isEmpty())
        return;

    auto* markerTrack = firstChild (editRoot, IDs::MARKERTRACK);

    if (markerTrack == nullptr)
    {
        markerTrack = editRoot.createNewChildElement (IDs::MARKERTRACK.toString());
        markerTrack->setAttribute (IDs::name, TRANS("Marker"));
        markerTrack->setAttribute (IDs::trackType, 0);
    }

    for (auto* old : oldMarkers)
    {
        // A marker without a number or a time gets 0 for it. The new clips follow whatever the
        // track already holds, in the order of the old markers.
        auto* clip = markerTrack->createNewChildElement (IDs::CLIP.toString());
        clip->setAttribute (IDs::name, "Marker");
        clip->setAttribute (IDs::markerId, old->getIntAttribute (IDs::number));
        clip->setAttribute (IDs::type, "absoluteMarker");
        clip->setAttribute (IDs::start, old->getDoubleAttribute (IDs::time));
        clip->setAttribute (IDs::length, 2.0);   // seconds

        // Left in place, the old marker would come back as a second clip on every later load.
        viewState->removeChildElement (old, true);
    }
}

void OldEditConversion::convertMidiVersion (juce::XmlElement& editRoot)
{
    FERVALINE_CRASH_TRACER

    auto* sequence = firstChild (editRoot, IDs::TEMPOSEQUENCE);

    if (sequence == nullptr)
        return;

    // One tempo serves the whole Edit, and each clip's speed is divided out: 90 bpm is 1.5 beats
    // per second, so a clip at speed 2 gets a factor of 0.75.
    auto beatsPerSecond = readSequenceBpm (*sequence) / 60.0;

    for (auto* track : childrenNamed (editRoot, IDs::TRACK))
        for (auto* clip : childrenNamed (*track, IDs::CLIP))
            convertSequencesWithin (*clip, beatsPerSecond / readSpeed (*clip));
}

void OldEditConversion::convertFilters (juce::XmlElement& element)
{
    // Children come first, so everything below is finished before this element's own child list is
    // changed, and no list changes while it is being iterated.
    for (auto* c : element.getChildIterator())
        convertFilters (*c);

    if (isTag (element, IDs::FILTER))
    {
        if (auto* vstData = firstChild (element, IDs::VSTDATA))
            convertVstData (element, *vstData);
        else if (element.getStringAttribute (IDs::type) == "auxsend" && element.hasAttribute (IDs::gain))
            convertAuxSendGain (element);
    }
    else if (isTag (element, IDs::CLIP) && isOldStepClip (element))
    {
        convertStepClip (element);
    }
}

void OldEditConversion::convertStepClip (juce::XmlElement& clip)
{
    auto channels = std::make_unique<juce::XmlElement> (IDs::CHANNELS.toString());
    auto patterns = std::make_unique<juce::XmlElement> (IDs::PATTERNS.toString());

    // The wrappers receive deep copies, because the originals still belong to the clip and are
    // deleted with it as their owner below.
    for (auto* c : clip.getChildIterator())
    {
        if (isTag (*c, IDs::PATTERN))
            patterns->addChildElement (new juce::XmlElement (*c));
        else if (isTag (*c, IDs::CHANNEL))
            channels->addChildElement (new juce::XmlElement (*c));
    }

    // Only the old pattern and channel children (and stray text) make way; anything else the
    // clip carries stays.
    juce::Array<juce::XmlElement*> replaced;

    // Gathered before anything is deleted, since removing a child during the iteration would break
    // the walk along the list.
    for (auto* c : clip.getChildIterator())
        if (c->isTextElement() || isTag (*c, IDs::PATTERN) || isTag (*c, IDs::CHANNEL))
            replaced.add (c);

    for (auto* c : replaced)
        clip.removeChildElement (c, true);

    for (auto* pattern : patterns->getChildIterator())
    {
        for (auto* channel : childrenNamed (*pattern, IDs::CHANNEL))
        {
            // Inside a pattern, a channel's content was its text. It is copied to the attribute
            // before the text elements are deleted.
            channel->setAttribute (IDs::pattern, channel->getAllSubText().trim());
            channel->deleteAllTextElements();
        }
    }

    // Renames only on the clip's own channels; those inside patterns keep their attribute names.
    for (auto* channel : channels->getChildIterator())
    {
        renameAttribute (*channel, IDs::noteNumber, IDs::note);
        renameAttribute (*channel, IDs::noteValue, IDs::velocity);
    }

    // Both wrappers are added even if one is empty, and release() hands their ownership to the
    // clip.
    clip.addChildElement (channels.release());
    clip.addChildElement (patterns.release());
}

void OldEditConversion::convertFolders (juce::XmlElement& editRoot)
{
    juce::Array<juce::XmlElement*> tracks;
    ParentMap parents;
    collectTracks (editRoot, tracks, parents);

    for (auto* track : tracks)
    {
        if (! track->hasAttribute (OldIDs::parentId))
            continue;

        auto parentText = track->getStringAttribute (OldIDs::parentId);
        // Removed whether or not a move follows, so a track whose parent is invalid or unknown no
        // longer counts as old layout.
        track->removeAttribute (OldIDs::parentId);

        if (! ProjectItemID (parentText).isValid())
            continue;

        juce::XmlElement* newParent = nullptr;

        // Ids are compared as text and the first match wins. Any kind of track in the list can
        // become the parent, not just a folder track.
        for (auto* candidate : tracks)
        {
            if (candidate->getStringAttribute (IDs::mediaId) == parentText)
            {
                newParent = candidate;
                break;
            }
        }

        // A file may name a track itself or one inside it as the parent: moving there would
        // make the tree a loop, so the track stays where it is.
        if (newParent == nullptr || isSameOrInside (newParent, track, parents))
            continue;

        // The false detaches the track without deleting it; the new parent then owns it as its
        // last child. The map is updated at once because later loop checks rely on it: if A names
        // B and B names A, A moves into B, and B, now holding A, stays where it is.
        parents[track]->removeChildElement (track, false);
        newParent->addChildElement (track);
        parents[track] = newParent;
    }
}

} // namespace fervaline_engine
