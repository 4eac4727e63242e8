#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace fervaline_engine
{

class ArchiveFile;

//==============================================================================
/**
    One run of unpacking entries of an archive into a folder, all or nothing.

    Each entry is unpacked into a hidden temporary file beside its destination; an entry counts
    only when its stream ended as it should (a zlib stream that reaches its end mark, a FLAC
    stream decoded without damage to its checksum, every stored byte) and stayed within the
    limits. Only when every entry asked for has been unpacked whole does commit sync the disk
    once and rename each temporary over its destination, so that an existing file is replaced
    by a complete one or not at all. A run that fails, or is abandoned, deletes its temporaries
    and changes nothing the user had.

    Limits against forged archives: an entry unpacks to at most ArchiveFile::maxZlibExpansion
    times its stored size (zlib entries), all entries together to at most that many times the
    archive's size, and the volume keeps 16 MiB free.

    Made and used by one thread (a job's or the message thread); the overwrite question goes
    to the message thread.
*/
class ArchiveUnpacking
{
public:
    ArchiveUnpacking (ArchiveFile&, const juce::File& destinationFolder);

    /** Deletes the temporaries of a run that was not committed. */
    ~ArchiveUnpacking();

    enum class Outcome
    {
        unpacked,       // into its temporary, waiting for commit
        leftAsItWas,    // the user chose to keep the existing file
        failed,         // logged; the run should stop
        cancelled       // the user cancelled at the overwrite question
    };

    /** Unpacks the entry into a temporary file beside its destination (the folder's child of the
        entry's file name). With askBeforeOverwriting an existing file brings up the question. */
    Outcome unpack (int index, bool askBeforeOverwriting);

    /** Puts every unpacked entry in place and appends the files written; false when a rename
        failed (what was renamed by then stays; the rest is deleted). */
    bool commit (juce::Array<juce::File>& writtenFiles);

    /** The size of the unpacked bytes so far, against the whole archive's limit. */
    juce::int64 getBytesUnpacked() const noexcept       { return bytesUnpacked; }

private:
    //==============================================================================
    struct Pending
    {
        juce::File temporary, destination;
    };

    ArchiveFile& archive;
    const juce::File folder;
    juce::Array<Pending> pending;                       // in unpacking order; an empty one was replaced
    std::map<juce::String, int> pendingIndexByPath;     // each destination's place in pending
    juce::int64 bytesUnpacked = 0, archiveBudget = 0;
    bool committed = false;

    bool unpackEntry (int index, const juce::File& temporary, const juce::File& destination);
    bool copyLimited (juce::InputStream&, const juce::File& temporary, juce::int64 maxBytes, bool isZlibStream,
                      const juce::String& entryName);
    juce::File createTemporaryFor (const juce::File& destination);
    bool isRefusedDestination (const juce::File&) const;
    void removeTemporaries();
    juce::int64 getRemainingBudget() const noexcept     { return archiveBudget - bytesUnpacked; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArchiveUnpacking)
};

} // namespace fervaline_engine
