#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Rewrites the parsed XML of an Edit file written by an older version into the current layout,
    in place, before the state tree is built from it: tempo and time signatures as root children,
    markers in the view state, MIDI timed in seconds, plug-in data in VSTDATA, aux-send levels in
    decibels, step-clip patterns as text and folder membership as a parentId attribute.

    Which conversions run is decided by the shape of the XML alone (and, for MIDI, by each
    sequence's version), never by the application version stored in the file. A file already
    in the current layout passes through unchanged.

    Stateless; runs on the caller's thread (the Edit's loading thread). Tag names compare
    ignoring case, attribute names exactly.
*/
class OldEditConversion
{
public:
    /** Runs every conversion on the root EDIT element: tempo, markers, MIDI timing, plug-ins
        and step clips, folders. */
    static void convert (juce::XmlElement& editRoot);

    /** True when any conversion would change the Edit read into this tree (its shape holds an
        older layout): only then does the loader read the file as XML, text included, to convert
        it. Every file this version writes reads as false. */
    static bool needsConversion (const juce::ValueTree& editRoot);

    /** The same answer for a tree read from these bytes of a file, found sooner: when the text
        names none of the shapes that lie deeper than the root's children, only those are looked
        at, not the whole tree. */
    static bool needsConversion (const juce::ValueTree& editRoot, const juce::MemoryBlock& fileBytes);

    /** Turns MIDI sequences without a version (times in seconds) into beats. */
    static void convertMidiVersion (juce::XmlElement& editRoot);

    static void convertTempo (juce::XmlElement& editRoot);
    static void convertMarkers (juce::XmlElement& editRoot);
    static void convertFilters (juce::XmlElement& element);
    static void convertStepClip (juce::XmlElement& clip);
    static void convertFolders (juce::XmlElement& editRoot);

private:
    OldEditConversion() = delete;
};

} // namespace fervaline_engine
