#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace juce { class AudioFormat; }

namespace fervaline_engine
{

//==============================================================================
/**
    An Edit archive (".fvlnarch"): an exported Edit, its project file and the media they use,
    packed into one file to be carried to another machine and unpacked there.

    Layout (little-endian): "FVLA", the int32 offset of the index, the entries' data back to
    back, then the index: int32 N and N records (int32 offset, int32 length, entry name and
    stored name as zero-ended UTF-8, int16 M and M key/value text pairs).

    New data always goes after everything already in the file, the old index included, and the
    header is pointed at a new index only once that index is written and flushed: a write cut
    short leaves the archive as it was at the last flush. The int32 offsets keep an archive
    below 2 GiB; a file that would take it past is refused.

    The index is read from outside files: its counts, offsets and lengths are checked against the
    file before anything is believed, and unpacking (ArchiveUnpacking) keeps every entry directly
    inside the destination folder and replaces nothing with an entry it could not unpack whole.

    Owned by its user; no locks, one thread at a time.
*/
class ArchiveFile
{
public:
    /** How addFile stores a file. */
    enum CompressionType
    {
        stored      = 0,   // the bytes unchanged
        zlib        = 1,   // an RFC 1950 stream at level 9, stored name ending ".gz"
        lossless    = 2,   // audio as FLAC (".flac"); other data as zlib
        oggBest     = 3,   // Ogg Vorbis at the best quality choice
        oggMedium   = 4,
        oggLow      = 5
    };

    /** Opens (reading its index) or prepares the file. */
    explicit ArchiveFile (const juce::File&);

    /** Writes the index when needed. */
    ~ArchiveFile();

    //==============================================================================
    bool isValid() const noexcept                       { return valid; }
    int getNumFiles() const noexcept                    { return entries.size(); }
    const juce::File& getFile() const noexcept          { return file; }

    /** Appends the file, named by its path relative to root (just its name when outside root),
        compressed by the type (an int of CompressionType). False, with a logged error, when
        nothing was added. */
    bool addFile (const juce::File& fileToAdd, const juce::File& root, int compressionType);

    /** Writes the index if entries were added since it was last written; false when that failed
        (the archive on disk then still describes what the last good flush wrote). */
    bool flush();

    /** A stream over exactly the entry's bytes, or null. */
    std::unique_ptr<juce::InputStream> createInputStream (int index) const;

    /** The entry name's part after its last "/"; empty for an index out of range. */
    juce::String getEntryFileName (int index) const;

    /** The entry's name and stored name as in the index (empty out of range). */
    juce::String getEntryName (int index) const;
    juce::String getStoredName (int index) const;

    /** Unpacks one entry directly into the folder; createdFile receives the file that was written
        (empty when an existing one was left as it was). With askBeforeOverwriting, an existing file
        brings up the overwrite question (on the message thread). An existing file is replaced only
        by the entry unpacked whole (ArchiveUnpacking). */
    bool extractFile (int index, const juce::File& destinationFolder, juce::File& createdFile, bool askBeforeOverwriting);

    /** Unpacks every entry without asking, appending each written file; all or nothing: at the
        first failure nothing is put in place. */
    bool extractAll (const juce::File& destinationFolder, juce::Array<juce::File>& createdFiles);

    /** Unpacks every entry as a job under a modal progress window; true when it ran to its end.
        A cancel sets wasAborted and leaves the folder as it was. Message thread. */
    bool extractAllWithProgress (const juce::File& destinationFolder, bool askBeforeOverwriting,
                                 juce::Array<juce::File>& createdFiles, bool& wasAborted);

    /** Files that unpacking must never write over (an open project's own file): an entry that
        would land on one fails the unpacking. */
    void setFilesNotToReplace (juce::Array<juce::File> files)   { filesNotToReplace = std::move (files); }

    //==============================================================================
    /** The free bytes on the volume of a file; replaceable so that tests can pretend a full disk. */
    using FreeSpaceFunction = std::function<juce::int64 (const juce::File&)>;
    void setFreeSpaceFunction (FreeSpaceFunction f)     { freeSpace = std::move (f); }

    /** The free bytes on the volume of the file, as the function above (or the volume) says. */
    juce::int64 getFreeSpace (const juce::File&) const;

    /** The largest archive the int32 offsets can describe. */
    static constexpr juce::int64 maxArchiveSize = 0x7fffffff;

    /** A zlib entry never unpacks to more than this many times its stored size (deflate's own
        limit is about 1032:1), so a forged entry cannot fill the disk. */
    static constexpr juce::int64 maxZlibExpansion = 1032;

    /** Files this size or smaller are always stored with zlib. */
    static constexpr juce::int64 smallFileSize = 16384;

    static constexpr const char* magic = "FVLA";
    static constexpr const char* fileExtension = ".fvlnarch";

private:
    //==============================================================================
    struct Entry
    {
        juce::String name, storedName;
        juce::int64 offset = 0, length = 0;
        juce::StringPairArray metadata;
    };

    friend class ArchiveUnpacking;

    juce::File file;
    juce::OwnedArray<Entry> entries;
    juce::Array<juce::File> filesNotToReplace;
    juce::int64 indexOffset = 8;    // where the index on disk starts (as the header says)
    juce::int64 dataEnd = 8;        // where the next entry's data goes
    bool valid = false, needsWriting = false, headerWritten = false;
    FreeSpaceFunction freeSpace;

    void readIndex();
    bool readEntries (juce::InputStream&, juce::int64 fileSize);
    bool writeEntryData (juce::FileOutputStream&, Entry&, const juce::File& source, int compressionType);
    bool writeAudioThroughTemporaryFile (juce::FileOutputStream&, const juce::File& source,
                                         juce::AudioFormat&, int qualityIndex);
    bool mustBeStoredWhole (const juce::File& source) const;
    int askAboutOverwriting (const juce::File& destination);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArchiveFile)
};

} // namespace fervaline_engine
