#pragma once

#include "fervaline_StateTreeChangeLog.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    Writes a state tree as XML text, byte for byte what `tree.createXml()->writeTo (out)` writes
    with the toolkit's default format (its header, CR LF line ends, two-space indents, attributes
    wrapped past 60 characters, everything but printable ASCII as character references, binary
    values as "base64:" attributes), without building the XmlElement first.

    A writer object keeps the last text it made of a tree, and the tree's changes since (from
    its change messages), so that the next text copies the text of every element whose subtree
    did not change; an element holding a value that can change without a message (binary data)
    is always written afresh.

    Any thread, on a tree no other thread changes meanwhile; an object on the thread that
    changes its tree (the message thread).
*/
class StateTreeXmlWriter
{
public:
    static void write (const juce::ValueTree&, juce::OutputStream&);

    //==============================================================================
    StateTreeXmlWriter();
    ~StateTreeXmlWriter();

    /** The tree's text, the same bytes as write() makes, made from the last text of this writer
        where nothing changed since. Valid until the next call. */
    const juce::MemoryOutputStream& writeAgain (const juce::ValueTree&);

    /** Where an element's text lies in a text, and where its children's lie within it. */
    struct Span
    {
        size_t offset = 0, length = 0;      // offset from the parent's start (the root's: the text's)
        bool alwaysAfresh = false;          // holds, or has below it, a value that changes without a message
        std::vector<Span> children;
    };

private:
    //==============================================================================
    StateTreeChangeLog changesSinceText;
    std::unique_ptr<juce::MemoryOutputStream> text, previousText;
    Span spans;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateTreeXmlWriter)
};

} // namespace fervaline_engine
