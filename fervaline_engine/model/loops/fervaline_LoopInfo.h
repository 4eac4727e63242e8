#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    What is known of an audio source's musical content: beats, time signature, root note,
    one-shot flag and the loop markers, over a LOOPINFO node that may be shared with a clip's
    tree. Writes copy a shared node first, so another holder never sees them.

    Any thread: every access of the node takes the object's lock.
*/
class LoopInfo
{
public:
    /** A free-standing, empty object. */
    LoopInfo();

    /** Over an existing node (a clip's LOOPINFO child); with isInParentTree a copy made on write
        replaces the node in its parent. */
    LoopInfo (const juce::ValueTree& loopInfoNode, juce::UndoManager*, bool isInParentTree);

    /** Filled from the reader's metadata (readMetadata), for the engine's format of that name. */
    explicit LoopInfo (const juce::AudioFormatReader&);

    /** Filled from the file's metadata: the first of the engine's formats (in the format
        manager's order) that handles the file reads it; a file none handles leaves the defaults. */
    explicit LoopInfo (const juce::File&);

    LoopInfo (const LoopInfo&);
    LoopInfo& operator= (const LoopInfo&);
    ~LoopInfo();

    //==============================================================================
    double getNumBeats() const;
    int getNumerator() const            { return getIntProperty (numeratorID, 0); }
    int getDenominator() const          { return getIntProperty (denominatorID, 0); }
    int getRootNote() const             { return getIntProperty (rootNoteID, -1); }
    bool isOneShot() const;

    /** Not a one-shot, with beats and a time signature: a clip can follow the tempo with it. */
    bool isLoopable() const;
    double getBpm() const;
    juce::int64 getInMarker() const     { return getInt64Property (inMarkerID, 0); }
    juce::int64 getOutMarker() const    { return getInt64Property (outMarkerID, -1); }

    int getIntProperty (const juce::Identifier&, int defaultValue) const;
    juce::int64 getInt64Property (const juce::Identifier&, juce::int64 defaultValue) const;

    void setIntProperty (const juce::Identifier&, int);
    void setInt64Property (const juce::Identifier&, juce::int64);
    void setNumBeats (double);
    void setDoubleProperty (const juce::Identifier&, double);
    void setOneShot (bool);
    void setInMarker (juce::int64 position)     { setInt64Property (inMarkerID, position); }
    void setOutMarker (juce::int64 position)    { setInt64Property (outMarkerID, position); }

    /** numBeats over the marked loop; 2 when the file or the loop gives no length. */
    double getBeatsPerSecond (double sampleRate, juce::int64 lengthInSamples) const;

    /** Scales numBeats so that the loop plays at this tempo; 30 .. 1000 bpm only. */
    void setBpm (double bpm, double sampleRate, juce::int64 lengthInSamples);

    /** A copy of the node, for readers that want a snapshot. */
    juce::ValueTree getStateCopy() const;

    /** Gives every missing property its default (numBeats 0, numerator and denominator 0,
        oneShot 0, bpm 0, rootNote -1, inMarker 0, outMarker -1), without undo. */
    void initialiseMissingProps();

    /** Makes the node equal to the tree: a node in a parent (a clip's) takes the tree's
        properties and copies of its children through the undo manager; a free node becomes a
        copy of the tree. */
    void setState (const juce::ValueTree&);

    //==============================================================================
    /** Fills the object from the metadata of an open reader, by the branch of its format (REX,
        AIFF, WAV with the "fervaline loop info" XML or ACID data, Windows Media); other formats
        and null arguments read nothing. Values from the file are limited before anything uses
        them (see limitValuesFromFile). */
    void readMetadata (const juce::AudioFormatReader*, const juce::AudioFormat*);

    /** The metadata key under which writers store the whole LOOPINFO as one line of XML. */
    static constexpr const char* metadataKey = "fervaline loop info";

    /** The LOOPINFO as one line of XML with its UTF-8 declaration, as writers store it. */
    juce::String toMetadataText() const;

    /** The names of the formats of the REX and Windows Media branches, for a format manager that
        holds no such format (this platform has no library for them). */
    static constexpr const char* rexFormatName = "REX2 file";
    static constexpr const char* windowsMediaFormatName = "Windows Media";

    /** Limits for what a file may put into a loop info. */
    static constexpr double maximumNumBeats = 100000.0;
    static constexpr int maximumNumLoopPoints = 65536;
    static constexpr int maximumNumTags = 256;
    static constexpr int maximumMetadataTextLength = 1 << 22;

    /** Makes this node equal to the other's: every property copied or removed, the children
        replaced by deep copies of the other's; through this object's undo manager. */
    void replaceContentsWith (const LoopInfo& other);

    //==============================================================================
    /** A beat (slice) position in the source, in samples; type 1 marks one found by beat detection. */
    struct LoopPoint
    {
        juce::int64 position = 0;
        int type = 0;
    };

    int getNumLoopPoints() const;

    /** (0, 0) for an index out of range. */
    LoopPoint getLoopPoint (int index) const;

    /** Appended to LOOPPOINTS (made through the undo manager when missing); the point itself
        without undo. */
    void addLoopPoint (juce::int64 position, int type);
    void setLoopPoint (int index, juce::int64 position, int type);

    /** Removes the point; an emptied LOOPPOINTS goes too. */
    void removeLoopPoint (int index);
    void clearLoopPoints();

    /** The LOOPPOINTS child, or an invalid tree. */
    juce::ValueTree getLoopPoints() const;

    //==============================================================================
    int getNumTags() const;

    /** The tag's name; empty for an index out of range. */
    juce::String getTag (int index) const;

    /** A TAG appended to TAGS (made when missing), through the undo manager. */
    void addTag (const juce::String& name);
    void addTags (const juce::StringArray& names);
    void clearTags();

    static const juce::Identifier numBeatsID, numeratorID, denominatorID, rootNoteID,
                                  inMarkerID, outMarkerID, oneShotID, bpmID;

private:
    juce::ValueTree state;
    juce::ValueTree parentNode;     // the owner's node, for an object bound in it
    juce::CriticalSection lock;
    juce::UndoManager* undoManager = nullptr;
    bool isInParentTree = false;

    void followParentsNode();
    void duplicateIfShared();
    void replaceContents (const juce::ValueTree& source);
    void readLoopInfoText (const juce::String&);
    void limitValuesFromFile();

    JUCE_LEAK_DETECTOR (LoopInfo)
};

} // namespace fervaline_engine
