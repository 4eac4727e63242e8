#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine::UnreadableFiles
{

//==============================================================================
/*
    What a reader could not read is kept, byte for byte, before anything is written over it:
    a damaged file of the user's (a crash during a save, a bad disk) may still be mended by hand.

    The copy goes beside the file as "<name> (unreadable)<ext>" (or the first free
    "<name> (unreadable) (2)<ext>", ...), written whole to a temporary sibling, synced and renamed
    into place (EditFileWriter::writeAtomically), so that a disk that fills during the copy leaves
    no half copy and the original as it was. The copy's name is logged and shown to the user; a
    copy that could not be made is logged as an error and shown, and the caller must then not
    write over the original.

    Any thread (the notice is a box that does not wait).
*/

/** Where the copy of this file would go now. */
juce::File getCopyName (const juce::File& original);

/** Keeps the bytes under the copy name of `original` (which need not exist: a value of a
    settings file is kept as a file of its own). `what` names the contents for the user ("the
    user settings"). Returns the copy, or File() when it could not be written. */
juce::File keepBytes (const juce::File& original, const void* data, size_t numBytes, const juce::String& what,
                      bool showFailure = true);

/** Keeps the file as it is on disk now; File() when it cannot be read or copied. */
juce::File keepFile (const juce::File& original, const juce::String& what, bool showFailure = true);

/** True when an XML text that was read may hold more than the reader took from it: it does not
    end as a whole document does (with the root's closing tag, or as an empty root element that
    closes itself), which the toolkit's leniency reads up to the cut; an attribute value without
    quotes, which ends its element there; an attribute whose name is not an XML name, which the
    reader leaves out; or it is not valid UTF-8. What was read is used, but the file is kept before the first
    write over it, since the rest is only in the file. */
bool wasReadInPart (const void* data, size_t numBytes, const juce::String& rootTag, bool rootHasContent);

//==============================================================================
/**
    A reader's note that what it read was damaged, kept until the first write over it: the
    writer calls keepBeforeWriting() and writes only when it returns true. The copy is made once.
    Not thread-safe on its own: the owner's lock guards it.
*/
class PendingCopy
{
public:
    PendingCopy() = default;

    /** The file on disk is damaged: it is copied as it is when the first write comes. */
    void fileWasDamaged (const juce::File& file, const juce::String& what);

    /** Damaged bytes that live inside another file (a settings value): kept under `namedLike`. */
    void bytesWereDamaged (const juce::File& namedLike, juce::MemoryBlock bytes, const juce::String& what);

    /** True when nothing is waiting or the copy was made; false when it could not be made (logged
        each time, shown the first time): the caller must not write. */
    bool keepBeforeWriting();

    bool isWaiting() const noexcept                         { return waiting; }

    /** The copy made, once it is made. */
    const juce::File& getKeptFile() const noexcept          { return kept; }

private:
    juce::File file, kept;
    juce::MemoryBlock bytes;
    juce::String description;
    bool waiting = false, fromBytes = false, failureShown = false;
};

} // namespace fervaline_engine::UnreadableFiles
