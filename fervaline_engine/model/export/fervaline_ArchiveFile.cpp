/*
 * Keeps many files in one archive: a magic number, the position of the index, the entries' data,
 * and an index naming each entry. addFile appends data and records the entry in memory; flush
 * writes the index after the data and then points the header at it, which the destructor also does
 * for pending changes. dataEnd marks where the next write goes and, after a flush, lies behind the
 * current index, so that index stays readable while more is added. Reading goes through
 * createInputStream, while the extract methods unpack through ArchiveUnpacking and commit the
 * results afterwards.
 */
#include "fervaline_ArchiveFile.h"
#include "fervaline_ArchiveUnpacking.h"
#include "fervaline_ExtractionTask.h"
#include "../../audio_files/fervaline_AudioFileHeaderRepair.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../audio_files/fervaline_AudioFileInfo.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../audio_files/fervaline_AudioFileUtils.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_BlockingFunction.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_OutsideText.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <map>

namespace fervaline_engine
{

namespace
{
    constexpr int ioBufferSize = 16384;

    // A record needs at least its two ints, two empty names and the pair count.
    constexpr juce::int64 smallestRecordSize = 4 + 4 + 1 + 1 + 2;

    // The dot counts only when it comes after the last slash: "drums/kick.wav" becomes
    // "drums/kick", while "v1.2/readme" is returned unchanged.
    juce::String withoutExtension (const juce::String& entryName)
    {
        auto dot = entryName.lastIndexOfChar ('.');
        return dot > entryName.lastIndexOfChar ('/') ? entryName.substring (0, dot) : entryName;
    }
}

//==============================================================================
ArchiveFile::ArchiveFile (const juce::File& f)
    : file (f)
{
    readIndex();
}

ArchiveFile::~ArchiveFile()
{
    flush();
}

// Bytes 0 to 3 hold the magic number, 4 to 7 the index position, and data starts at 8. An early
// return leaves valid false, and addFile then starts the archive again from byte 0.
void ArchiveFile::readIndex()
{
    entries.clear();
    valid = needsWriting = headerWritten = false;
    indexOffset = dataEnd = 8;

    juce::FileInputStream fileStream (file);

    if (! fileStream.openedOk())
        return;

    // The names are read a byte at a time: from the file itself that is a system call each.
    juce::BufferedInputStream in (fileStream, ioBufferSize);
    auto fileSize = in.getTotalLength();
    char header[4] = {};

    if (in.read (header, 4) != 4 || memcmp (header, magic, 4) != 0)
        return;

    auto offset = (juce::int64) (in.getNumBytesRemaining() >= 4 ? in.readInt() : 0);

    // Zero is what addFile writes before there is an index, and a position inside the 8-byte
    // header or past the end cannot be one either.
    if (offset <= 7 || offset >= fileSize)
        return;

    // Set before readEntries, which checks each entry's data against it.
    indexOffset = offset;

    if (! in.setPosition (offset) || ! readEntries (in, fileSize))
    {
        logError ("The index of the archive is damaged: " + file.getFullPathName());
        entries.clear();
        indexOffset = 8;
        return;
    }

    // New data goes after the old index, which stays in force until a new one replaces it.
    dataEnd = fileSize;
    valid = headerWritten = true;
}

// Returns false for a damaged index, whereupon readIndex discards the entries gathered so far. Too
// few bytes for a count is taken as an empty index.
bool ArchiveFile::readEntries (juce::InputStream& in, juce::int64 fileSize)
{
    if (in.getNumBytesRemaining() < 4)
        return true;

    auto count = (juce::int64) in.readInt();

    // Bounds the count by what could fit, before looping on it: with 120 bytes left and at least
    // 12 per record, a count of 11 is refused.
    if (count < 0 || count > (fileSize - in.getPosition()) / smallestRecordSize)
        return false;

    for (juce::int64 i = 0; i < count; ++i)
    {
        // An index that stops exactly between two records keeps the entries already read; one that
        // stops inside a record is refused below.
        if (in.isExhausted())
            break;

        if (in.getNumBytesRemaining() < smallestRecordSize)
            return false;

        auto e = std::make_unique<Entry>();
        e->offset = in.readInt();
        e->length = in.readInt();
        // Names come from outside: broken UTF-8 is read as Latin-1, so that nothing is lost or misread.
        e->name = OutsideText::readString (in);
        e->storedName = OutsideText::readString (in);

        // Every entry's data lies between the header and the index.
        if (e->offset < 8 || e->length < 0 || e->offset + e->length > indexOffset
             || e->name.isEmpty() || e->storedName.isEmpty() || in.getNumBytesRemaining() < 2)
            return false;

        auto numPairs = (int) in.readShort();

        // A pair takes at least two bytes, the terminators of two empty strings, so 10 remaining
        // bytes allow no more than 5 pairs.
        if (numPairs < 0 || numPairs > in.getNumBytesRemaining() / 2)
            return false;

        // Gathered, then added in one go: setting pair by pair searches the keys each time.
        std::map<juce::String, juce::String> pairs;

        for (int p = 0; p < numPairs; ++p)
        {
            // The key is read in a statement of its own because it comes first in the stream. If a
            // key appears twice, the later value wins.
            auto key = OutsideText::readString (in);
            pairs[key] = OutsideText::readString (in);
        }

        e->metadata.addMap (pairs);

        entries.add (e.release());
    }

    return true;
}

//==============================================================================
bool ArchiveFile::addFile (const juce::File& fileToAdd, const juce::File& root, int compressionType)
{
    // Within root the entry keeps its relative path with forward slashes: root "songs" and file
    // "songs/drums/kick.wav" give "drums/kick.wav". A file from elsewhere keeps just its name. The
    // entry joins the list only after its data has passed the checks below.
    FERVALINE_CRASH_TRACER
    auto entryName = fileToAdd.isAChildOf (root) ? fileToAdd.getRelativePathFrom (root).replaceCharacter ('\\', '/')
                                                 : fileToAdd.getFileName();

    // Small files skip the audio encoders whichever one was asked for, so they keep their name and
    // exact bytes. A request for stored is left as it is.
    if (compressionType != stored && fileToAdd.getSize() <= smallFileSize)
        compressionType = zlib;

    juce::FileInputStream source (fileToAdd);

    if (! source.openedOk())
    {
        logError ("Failed to add file to archive: " + fileToAdd.getFileName());
        return false;
    }

    // Only a stored file's final size is known beforehand; for the other types the limit is
    // checked again after writing. Positions and lengths are 32-bit ints on disk.
    if (dataEnd + (compressionType == stored ? source.getTotalLength() : 0) > maxArchiveSize)
    {
        logError ("The archive would grow past 2 GB, so this file was left out: " + fileToAdd.getFileName());
        return false;
    }

    // Opening an existing file this way keeps its contents, hence the explicit setPosition calls
    // before each write.
    juce::FileOutputStream out (file, ioBufferSize);

    if (! out.openedOk())
        return false;

    if (! valid)
    {
        // A fresh archive: the header says "no index yet" until the first flush writes one,
        // so a write cut short leaves a file that reads as no archive rather than a wrong one.
        out.setPosition (0);
        out.truncate();
        out.write (magic, 4);
        out.writeInt (0);
        dataEnd = 8;
        valid = true;
        headerWritten = false;
    }

    out.setPosition (dataEnd);

    auto entry = std::make_unique<Entry>();
    entry->name = entry->storedName = entryName;
    entry->offset = dataEnd;

    // May also change the entry's names, depending on the compression chosen.
    auto written = writeEntryData (out, *entry, fileToAdd, compressionType);
    // Buffered bytes have to reach the file before its status and size can tell anything.
    out.flush();

    if (written && out.getStatus().failed())
    {
        logError ("Failed to add file to archive: " + fileToAdd.getFileName() + " (" + out.getStatus().getErrorMessage() + ")");
        written = false;
    }

    auto end = out.getPosition();

    // The stream counts what it was given, and its flush ignores a write the disk took only in
    // part (a full disk, a file size limit): the file itself says how much arrived.
    if (written && file.getSize() < end)
    {
        logError ("Failed to add file to archive: " + fileToAdd.getFileName() + " (it was cut short: the disk may be full)");
        written = false;
    }

    if (written && end > maxArchiveSize)
    {
        logError ("The archive would grow past 2 GB, so this file was left out: " + fileToAdd.getFileName());
        written = false;
    }

    if (! written)
    {
        // What was written lies after everything the index on disk describes: drop it.
        out.setPosition (dataEnd);
        out.truncate();
        // Set even after a failure, because a fresh archive now has a header without an index and
        // still needs one from flush.
        needsWriting = true;
        return false;
    }

    // The length is whatever was written, compressed or not. Starting at dataEnd 8, an entry of
    // 1000 bytes gets offset 8 and length 1000, and the next one starts at 1008.
    entry->length = juce::jmax ((juce::int64) 0, end - dataEnd);
    dataEnd += entry->length;
    needsWriting = true;
    entries.add (entry.release());
    return true;
}

// Writes the data at the stream's current position and sets storedName to match the form it takes.
// On false, part of the data may already be written; addFile cuts it off again.
bool ArchiveFile::writeEntryData (juce::FileOutputStream& out, Entry& entry, const juce::File& source, int type)
{
    auto& formats = AudioFileFormatManager::getInstance();
    auto base = withoutExtension (entry.name);

    auto copyBytes = [&]
    {
        juce::FileInputStream in (source);

        if (! in.openedOk())
        {
            logError ("Failed to add file to archive: " + source.getFileName());
            return false;
        }

        // The count must match the whole source, so a copy that stops early is a failure. An empty
        // file passes with 0 on both sides.
        return out.writeFromInputStream (in, -1) == in.getTotalLength();
    };

    auto compressBytes = [&]
    {
        // Only the stored name changes: "notes.txt" is kept as "notes.gz" but still listed as
        // "notes.txt".
        entry.storedName = base + ".gz";
        juce::FileInputStream in (source);

        if (! in.openedOk())
        {
            logError ("Failed to add file to archive: " + source.getFileName());
            return false;
        }

        // windowBits 0: the zlib wrapper with deflate's 15-bit window.
        juce::GZIPCompressorOutputStream zipper (out, 9, 0);
        auto total = zipper.writeFromInputStream (in, -1);
        // Finishes the deflate stream, without which the tail of the data would be missing. The
        // total compared below counts source bytes, not compressed ones.
        zipper.flush();
        return total == in.getTotalLength();
    };

    switch (type)
    {
        case stored:
            return copyBytes();

        case zlib:
            return compressBytes();

        case lossless:
        {
            // These formats are already compressed, so they are copied as they are and keep their
            // stored name.
            if (source.hasFileExtension ("ogg;mp3;flac"))
                return copyBytes();

            auto bits = AudioFile (source).getBitsPerSample();

            // The FLAC writer takes 16 and 24 bits; deeper files and anything that is not
            // readable audio go through zlib, which keeps them byte for byte.
            if ((bits != 16 && bits != 24) || mustBeStoredWhole (source))
                return compressBytes();

            entry.storedName = base + ".flac";

            if (writeAudioThroughTemporaryFile (out, source, *formats.getFlacFormat(), 0))
                return true;

            logError ("Failed to add file to archive flac: " + source.getFileName());
            return false;
        }

        case oggBest:
        case oggMedium:
        case oggLow:
        {
            // Unlike the other types, this one renames the entry itself, since what comes out
            // later is an Ogg file and not the source.
            entry.name = entry.storedName = base + ".ogg";

            auto& ogg = *formats.getOggFormat();
            auto numChoices = ogg.getQualityOptions().size();
            // Picks an index into the format's quality list: with ten choices, best is 9, medium 5
            // and low 2.
            auto quality = type == oggBest ? numChoices - 1
                                           : (type == oggMedium ? numChoices / 2 : numChoices / 5);

            if (auto* oggFormat = dynamic_cast<juce::OggVorbisAudioFormat*> (&ogg))
            {
                if (AudioFile (source).getInfo().format == &ogg || source.hasFileExtension ("ogg"))
                {
                    auto existing = oggFormat->estimateOggFileQuality (source);

                    // Encoding again would lose quality without need, so a file at or below the
                    // wanted level is copied: for a wanted 5, an estimate of 3 is copied and 7 is
                    // encoded again. An estimate of 0 goes to the encoder.
                    if (existing != 0 && existing <= quality)
                        return copyBytes();
                }
            }

            if (writeAudioThroughTemporaryFile (out, source, ogg, quality))
                return true;

            logError ("Failed to add file to archive ogg: " + source.getFileName());
            return false;
        }

        default:
            logError ("Unknown compression type when archiving file: " + source.getFileName());
            return false;
    }
}

bool ArchiveFile::mustBeStoredWhole (const juce::File& source) const
{
    // A take whose header was not brought up to date (its recording was killed) holds audio
    // that every reader leaves out: encoded, the entry would be cut short. zlib keeps it all.
    return AudioFileHeaderRepair::examine (source).hasUnclaimedAudio();
}

bool ArchiveFile::writeAudioThroughTemporaryFile (juce::FileOutputStream& out, const juce::File& source,
                                                  juce::AudioFormat& format, int qualityIndex)
{
    juce::AudioFormat* sourceFormat = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (source, sourceFormat));

    // Refused before anything is written to out, because an encoder needs a sample rate and at
    // least one channel.
    if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels == 0)
        return false;

    return AudioFileUtils::writeReaderThroughTemporaryFile (*reader, out, format, qualityIndex, {});
}

//==============================================================================
bool ArchiveFile::flush()
{
    // Having nothing to write counts as success, including for an archive that was never started.
    if (! (needsWriting && valid))
        return true;

    juce::FileOutputStream out (file, ioBufferSize);

    if (! out.openedOk())
    {
        logError ("Couldn't write the index of the archive: " + file.getFullPathName());
        return false;
    }

    // The index goes after all the data; the header is pointed at it only once it is on disk.
    out.setPosition (dataEnd);
    // The order and widths of these fields must stay in step with readEntries.
    out.writeInt (entries.size());

    for (auto* e : entries)
    {
        out.writeInt ((int) e->offset);
        out.writeInt ((int) e->length);
        out.writeString (e->name);
        out.writeString (e->storedName);
        out.writeShort ((short) e->metadata.size());

        for (int i = 0; i < e->metadata.size(); ++i)
        {
            out.writeString (e->metadata.getAllKeys()[i]);
            out.writeString (e->metadata.getAllValues()[i]);
        }
    }

    // Cuts off anything left beyond the new index, which the size comparison below depends on.
    out.truncate();
    out.flush();

    auto indexEnd = out.getPosition();
    auto indexWritten = out.getStatus().wasOk() && indexEnd <= maxArchiveSize && out.getFile().getSize() == indexEnd;

    if (indexWritten)
    {
        // Bytes 4 to 7 of the header. Until this write the header still points at the previous
        // index, or at none.
        out.setPosition (4);
        out.writeInt ((int) dataEnd);
        out.flush();
    }

    // needsWriting and dataEnd keep their values here, so another flush writes the index again at
    // the same place.
    if (! indexWritten || out.getStatus().failed())
    {
        logError ("Couldn't write the index of the archive: " + file.getFullPathName()
                    + (out.getStatus().failed() ? " (" + out.getStatus().getErrorMessage() + ")" : juce::String()));
        return false;
    }

    // Takes the old dataEnd before it moves on. With data ending at 1008 and an index of 40 bytes,
    // indexOffset becomes 1008 and dataEnd 1048.
    indexOffset = dataEnd;
    headerWritten = true;
    needsWriting = false;

    // Entries added later go after this index, so that it stays good until the next one is written.
    dataEnd = indexEnd;
    return true;
}

//==============================================================================
std::unique_ptr<juce::InputStream> ArchiveFile::createInputStream (int index) const
{
    // An index out of range gives null here, as in the name getters below.
    auto* e = entries[index];

    if (e == nullptr)
        return {};

    auto in = std::make_unique<juce::FileInputStream> (file);

    // The file is opened afresh for each call, so its present length is checked in case it has
    // become shorter than the index says.
    if (! in->openedOk() || e->offset + e->length > in->getTotalLength())
        return {};

    // The returned stream owns the file stream and covers this entry alone, with position 0 at its
    // first byte. It yields the data as stored, without decompressing it.
    return std::make_unique<juce::SubregionStream> (in.release(), e->offset, e->length, true);
}

juce::String ArchiveFile::getEntryFileName (int index) const
{
    // A name without a slash is returned whole.
    if (auto* e = entries[index])
        return e->name.fromLastOccurrenceOf ("/", false, false);

    return {};
}

juce::String ArchiveFile::getEntryName (int index) const
{
    if (auto* e = entries[index])
        return e->name;

    return {};
}

juce::String ArchiveFile::getStoredName (int index) const
{
    if (auto* e = entries[index])
        return e->storedName;

    return {};
}

//==============================================================================
bool ArchiveFile::extractFile (int index, const juce::File& destinationFolder, juce::File& createdFile,
                               bool askBeforeOverwriting)
{
    FERVALINE_CRASH_TRACER
    createdFile = juce::File();

    ArchiveUnpacking unpacking (*this, destinationFolder);
    auto outcome = unpacking.unpack (index, askBeforeOverwriting);

    // Keeping the existing file is a success, but createdFile stays empty, so callers must not
    // take true to mean that a file was written.
    if (outcome == ArchiveUnpacking::Outcome::leftAsItWas)
        return true;

    juce::Array<juce::File> written;

    // commit runs only after a successful unpack, and createdFile is set only when both have
    // worked.
    if (outcome != ArchiveUnpacking::Outcome::unpacked || ! unpacking.commit (written))
        return false;

    createdFile = written.getFirst();
    return true;
}

juce::int64 ArchiveFile::getFreeSpace (const juce::File& f) const
{
    // A freeSpace function, when one is set, replaces the volume's own figure.
    return freeSpace ? freeSpace (f) : f.getBytesFreeOnVolume();
}

int ArchiveFile::askAboutOverwriting (const juce::File& destination)
{
    // The lambda writes to this local by reference, which works because the call blocks until the
    // lambda is done. It stays 0 if no answer is stored.
    int answer = 0;

    // Boxes belong to the message thread; the unpacking job waits for the answer.
    callOnMessageThreadBlocking ([&]
    {
        answer = ApplicationServices::get().showYesNoCancelBox (TRANS ("Unpacking archive"),
                                                                TRANS ("The file XZZX already exists - do you want to overwrite it?")
                                                                    .replace ("XZZX", destination.getFullPathName()),
                                                                TRANS ("Overwrite"), TRANS ("Leave existing"), TRANS ("Cancel"));
    });

    return answer;
}

//==============================================================================
bool ArchiveFile::extractAll (const juce::File& destinationFolder, juce::Array<juce::File>& createdFiles)
{
    if (! destinationFolder.createDirectory())
        return false;

    ArchiveUnpacking unpacking (*this, destinationFolder);

    // Runs without asking about overwriting. The first entry with any other outcome ends the run
    // before commit, so createdFiles is left untouched.
    for (int i = 0; i < entries.size(); ++i)
        if (unpacking.unpack (i, false) != ArchiveUnpacking::Outcome::unpacked)
            return false;

    return unpacking.commit (createdFiles);
}

bool ArchiveFile::extractAllWithProgress (const juce::File& destinationFolder, bool askBeforeOverwriting,
                                          juce::Array<juce::File>& createdFiles, bool& wasAborted)
{
    // The task is a local that is handed the caller's list and abort flag, so the progress call
    // must be over before this method returns.
    ExtractionTask task (*this, destinationFolder, askBeforeOverwriting, createdFiles, wasAborted);
    ApplicationServices::get().runTaskWithProgressBar (task);
    return task.hasFinished();
}

} // namespace fervaline_engine
