#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

/** What OutsideXml refuses (outside its class, so that it can be a default argument there). */
struct OutsideXmlLimits
{
    /** Real files nest a few dozen levels deep; every recursive walk of a tree stays safe below this. */
    int maxDepth = 256;

    /** Larger inputs are refused (the toolkit's text sizes are ints). */
    juce::int64 maxBytes = (juce::int64) 1 << 30;

    /** Setting a property searches the ones already there, and the toolkit's name pool keeps its
        names in one sorted array: both are quadratic in these counts, which real files keep small. */
    int maxAttributesPerElement = 4096;
    int maxDistinctNames = 10000;

    /** The text all entities of a document's DTD may add up to. */
    juce::int64 maxEntityBytes = 1 << 20;

    /** True refuses a document that ends inside a start tag, which the toolkit reads as a whole
        element without children. Files only our writer makes and a user hands in (an export
        imported again) ask for it: a cut one would replace whole settings with empty ones. */
    bool wholeDocumentsOnly = false;
};

//==============================================================================
/**
    The one reader for XML that comes from outside: Edit files and their summaries, settings,
    audio metadata chunks, stored lists. It builds the state tree straight from the bytes (or an
    XmlElement for the callers that need one), in one pass without recursion, so its time is
    linear in its input and its stack does not grow with the depth of the file.

    It accepts what the toolkit's XmlDocument accepts, and builds the same tree as
    ValueTree::fromXml of that document (files written by older versions rely on its leniency: a
    document cut short after the root's attributes, close tags that do not match, entities it does
    not know kept as their names). What it refuses beyond that is what made the toolkit's parser
    slow or crash: nesting deeper than the limit, too many attributes on one element or too many
    different names, entity expansions larger than the limit, names that are not XML names.

    Static functions; any thread.
*/
class OutsideXml
{
public:
    using Limits = OutsideXmlLimits;

    /** Parses UTF-8 text (or UTF-16 with its byte-order mark) into a state tree; an invalid tree and
        the reason in error when it is not XML the toolkit would read, or breaks a limit. Text
        elements are dropped, as ValueTree::fromXml drops them. */
    static juce::ValueTree parseTree (const void* data, size_t numBytes, juce::String& error, const Limits& = {});
    static juce::ValueTree parseTree (const juce::String& text, juce::String& error, const Limits& = {});

    /** The same reading into an XmlElement (text elements kept, as XmlDocument keeps them). */
    static std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t numBytes, juce::String& error, const Limits& = {});
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, juce::String& error, const Limits& = {});

    /** parseXml for callers that only want the element: a refused text is logged as an error line
        naming what it was ("the stored plug-in list"); empty text is no error. */
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, const juce::String& whatItWas);

    /** The outer element of a file, its attributes but no children (what a list needs to tell
        an Edit file and read its creation time without reading the rest), read from the file's
        first megabyte by the same reader; null with the reason when there is none. */
    static std::unique_ptr<juce::XmlElement> parseOuterElement (const juce::File&, juce::String& error);

    /** ValueTree::fromXml for an element read from outside and changed since (an old Edit's
        conversion, a pasted clip): the tree parseTree would have built from its text. A binary
        value whose text cannot fill the size it claims stays text (the toolkit would first make
        a block of that size); a name given twice keeps its first value; text elements are left
        out. The element's depth is the reader's, so the walk's is bounded. */
    static juce::ValueTree treeFromElement (const juce::XmlElement&);

    /** Whether the toolkit's writer takes the text as an element or attribute name (the rules of
        XML 1.0): the readers refuse a text with an element named otherwise and leave out such an
        attribute, with an error line, since its element would write it as a text no other XML
        reader accepts (and the toolkit asserts on it). */
    static bool isXmlName (const juce::String&);

    /** Whether a binary value's text (the toolkit's base-64 form: the byte count, a dot, the
        data) holds as many bytes as it claims: the toolkit's decoder first makes a block of the
        claimed size, so a few characters could ask for gigabytes. */
    static bool base64ValueFitsItsText (const juce::String&);

    /** For texts that a toolkit reader parses itself (a WAV file's iXML and aXML chunks): false,
        with the reason, when that parse would walk past the text's end (bytes that are not UTF-8),
        overflow the stack (nesting deeper than the limit),
        grow exponentially (entities declared in a DTD) or search to the end of the text for each
        of many '&' (quadratic). */
    static bool isSafeForToolkitParser (const void* data, size_t numBytes, juce::String& why);

    //==============================================================================
    /** Reads the toolkit's binary state-tree form (ValueTree::writeToStream: preset libraries,
        preset files, image libraries) within the same limits, without recursion: every count is
        checked against the bytes left before anything is made, so a file that claims millions of
        children costs nothing. Gives the tree ValueTree::readFromStream gives for a whole, well
        formed stream; a stream cut short, a node without a type or a property without a name (on
        which the toolkit's reader loses its place) is refused with an invalid tree and the reason.
        Bytes after the root are ignored, as the toolkit ignores them. */
    static juce::ValueTree parseBinaryTree (const void* data, size_t numBytes, juce::String& error, const Limits& = {});

private:
    OutsideXml() = delete;
};

} // namespace fervaline_engine
