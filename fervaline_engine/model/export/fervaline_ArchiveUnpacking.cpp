#include "fervaline_ArchiveUnpacking.h"
#include "fervaline_ArchiveFile.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../audio_files/fervaline_AudioFileUtils.h"
#include "../edit/fervaline_EditFileWriter.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace fervaline_engine
{

namespace
{
    constexpr int ioBufferSize = 16384;
    constexpr int copyBlockSize = 65536;

    // Unpacking stops while this much is still free, so that the disk never fills up completely.
    constexpr juce::int64 diskSpaceReserve = 16 * 1024 * 1024;

    constexpr const char* temporaryInfix = ".unpacking_";

    /** The permissions a new file gets (mkstemp makes it private). */
    mode_t getNewFileMode()
    {
        auto mask = ::umask (0);
        ::umask (mask);
        return 0666 & ~mask;
    }
}

//==============================================================================
ArchiveUnpacking::ArchiveUnpacking (ArchiveFile& a, const juce::File& destinationFolder)
    : archive (a), folder (destinationFolder)
{
    // Every entry together: what a forged index (entries that share one bomb's bytes) could
    // add up to is held to what one honest entry may reach.
    archiveBudget = ArchiveFile::maxZlibExpansion * juce::jmax ((juce::int64) 1, archive.getFile().getSize());
}

ArchiveUnpacking::~ArchiveUnpacking()
{
    removeTemporaries();
}

void ArchiveUnpacking::removeTemporaries()
{
    for (auto& p : pending)
        if (p.temporary != juce::File())
            p.temporary.deleteFile();

    pending.clear();
    pendingIndexByPath.clear();
}

bool ArchiveUnpacking::isRefusedDestination (const juce::File& destination) const
{
    for (auto& f : archive.filesNotToReplace)
        if (f == destination)
            return true;

    return false;
}

juce::File ArchiveUnpacking::createTemporaryFor (const juce::File& destination)
{
    // Hidden, beside the destination (one file system, so that the rename replaces it in one
    // step) and within the longest name a folder takes.
    auto name = destination.getFileName();

    if (name.getNumBytesAsUTF8() > 200)
        name = juce::String::toHexString (name.hashCode64());

    auto pattern = folder.getChildFile ("." + name + temporaryInfix + "XXXXXX").getFullPathName();
    juce::HeapBlock<char> path (pattern.getNumBytesAsUTF8() + 1);
    std::strcpy (path.get(), pattern.toRawUTF8());

    auto fd = ::mkostemp (path.get(), O_CLOEXEC);

    if (fd < 0)
    {
        logError ("Can't create a file to unpack into, in " + folder.getFullPathName() + ": " + juce::String (std::strerror (errno)));
        return {};
    }

    ::close (fd);
    return juce::File (juce::String::fromUTF8 (path.get()));
}

//==============================================================================
ArchiveUnpacking::Outcome ArchiveUnpacking::unpack (int index, bool askBeforeOverwriting)
{
    FERVALINE_CRASH_TRACER

    if (! folder.createDirectory())
    {
        logError ("Can't create the folder to unpack into: " + folder.getFullPathName());
        return Outcome::failed;
    }

    // Sub-folders of entry names are not recreated, and nothing may land outside the folder.
    auto name = archive.getEntryFileName (index);

    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\") || name.contains (temporaryInfix))
    {
        logError ("Refused to unpack an archive entry with an unsafe name: " + archive.getEntryName (index));
        return Outcome::failed;
    }

    auto destination = folder.getChildFile (name);

    if (destination.getParentDirectory() != folder)
        return Outcome::failed;

    if (isRefusedDestination (destination))
    {
        logError ("Refused to unpack an archive entry over the open project's own file: " + destination.getFullPathName());
        return Outcome::failed;
    }

    if (askBeforeOverwriting && destination.existsAsFile())
    {
        auto answer = archive.askAboutOverwriting (destination);

        if (answer == 2)
            return Outcome::leftAsItWas;    // not ours, so never on the list of written files

        if (answer != 1)
            return Outcome::cancelled;
    }

    if (destination.isDirectory() || (destination.exists() && EditFileWriter::isReadOnly (destination)))
    {
        logError ("Can't replace " + destination.getFullPathName() + " with an archive entry");
        return Outcome::failed;
    }

    auto temporary = createTemporaryFor (destination);

    if (temporary == juce::File())
        return Outcome::failed;

    if (! unpackEntry (index, temporary, destination))
    {
        temporary.deleteFile();
        return Outcome::failed;
    }

    // Two entries of one file name: the later one wins, as it would have written last. Found by
    // its path, not by a walk of every entry before it (quadratic in an archive of many entries).
    auto earlier = pendingIndexByPath.find (destination.getFullPathName());

    if (earlier != pendingIndexByPath.end())
    {
        auto& replaced = pending.getReference (earlier->second);
        replaced.temporary.deleteFile();
        replaced = {};
    }

    pendingIndexByPath[destination.getFullPathName()] = pending.size();
    pending.add ({ temporary, destination });
    return Outcome::unpacked;
}

bool ArchiveUnpacking::unpackEntry (int index, const juce::File& temporary, const juce::File& destination)
{
    auto* e = archive.entries[index];
    auto in = archive.createInputStream (index);

    if (e == nullptr || in == nullptr)
    {
        logError ("Can't read the archive entry " + archive.getEntryName (index));
        return false;
    }

    auto free = archive.getFreeSpace (temporary);

    if (free > 0 && free < e->length + diskSpaceReserve)
    {
        logError ("Not enough disk space to unpack: " + destination.getFullPathName());
        return false;
    }

    auto& formats = AudioFileFormatManager::getInstance();
    bool ok = false;
    auto isStored = e->storedName == e->name;

    if (! isStored && e->storedName.endsWithIgnoreCase (".gz"))
    {
        ok = copyLimited (*in, temporary, juce::jmin (getRemainingBudget(), juce::jmax ((juce::int64) 1, e->length) * ArchiveFile::maxZlibExpansion),
                          true, e->name);
    }
    else if (! isStored && (e->storedName.endsWithIgnoreCase (".flac") || e->storedName.endsWithIgnoreCase (".ogg")))
    {
        auto* format = e->storedName.endsWithIgnoreCase (".flac") ? formats.getFlacFormat() : formats.getOggFormat();

        // The destination's own name says which format to write (the temporary's says nothing).
        auto* writeFormat = formats.getWriteFormats().findFormatForFileExtension (destination.getFileExtension());
        auto decoded = AudioFileUtils::readFromFormat (*format, *in, temporary, writeFormat, getRemainingBudget());

        if (decoded.failed())
            logError ("Failed to unpack archive entry: " + e->name + " (" + decoded.getErrorMessage() + ")");

        ok = decoded.wasOk();
    }
    else
    {
        ok = copyLimited (*in, temporary, juce::jmin (getRemainingBudget(), e->length), false, e->name);

        if (ok && temporary.getSize() != e->length)
        {
            logError ("Failed to unpack archive entry: " + e->name + " (cut short)");
            ok = false;
        }
    }

    if (ok)
        bytesUnpacked += temporary.getSize();

    return ok;
}

bool ArchiveUnpacking::copyLimited (juce::InputStream& in, const juce::File& temporary, juce::int64 maxBytes,
                                    bool isZlibStream, const juce::String& entryName)
{
    // Written without a buffer of its own, so that every failed write is seen here; synced
    // once for the whole run by commit.
    auto fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);

    if (fd < 0)
    {
        logError ("Can't write " + temporary.getFullPathName() + ": " + juce::String (std::strerror (errno)));
        return false;
    }

    juce::int64 total = 0;
    juce::String failure;

    auto fail = [&failure] (const juce::String& why)
    {
        failure = why;
        return false;
    };

    auto write = [&] (const char* data, size_t numBytes)
    {
        total += (juce::int64) numBytes;

        if (total > maxBytes)
            return fail ("it unpacks to far more than it should");

        auto free = archive.getFreeSpace (temporary);

        if (free > 0 && free < (juce::int64) numBytes + diskSpaceReserve)
            return fail ("Not enough disk space to unpack it");

        while (numBytes > 0)
        {
            auto written = ::write (fd, data, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return fail (juce::String ("the file could not be written: ") + juce::String (std::strerror (errno)));

            data += written;
            numBytes -= (size_t) written;
        }

        return true;
    };

    juce::HeapBlock<char> block (copyBlockSize);

    if (! isZlibStream)
    {
        for (;;)
        {
            auto numRead = in.read (block, copyBlockSize);

            if (numRead <= 0 || ! write (block, (size_t) numRead))
                break;
        }
    }
    else
    {
        // A zlib stream (not gzip) that must reach its end mark: a damaged, cut-off or foreign
        // stream fails instead of giving what came before the damage.
        z_stream z {};
        juce::HeapBlock<char> inflated (copyBlockSize);
        auto status = inflateInit (&z);

        if (status != Z_OK)
            failure = "no zlib decoder";

        while (failure.isEmpty() && status != Z_STREAM_END)
        {
            if (z.avail_in == 0)
            {
                auto numRead = in.read (block, copyBlockSize);

                if (numRead <= 0)
                {
                    failure = "its stream is cut short";
                    break;
                }

                z.next_in = reinterpret_cast<Bytef*> (block.get());
                z.avail_in = (uInt) numRead;
            }

            z.next_out = reinterpret_cast<Bytef*> (inflated.get());
            z.avail_out = (uInt) copyBlockSize;
            status = inflate (&z, Z_NO_FLUSH);

            if (status != Z_OK && status != Z_STREAM_END)
            {
                failure = juce::String ("its stream is damaged (") + (z.msg != nullptr ? z.msg : zError (status)) + ")";
                break;
            }

            auto produced = (size_t) copyBlockSize - z.avail_out;

            if (produced > 0 && ! write (inflated, produced))
                break;
        }

        // The entry's bytes end with the stream: more after its end mark is not what was packed.
        if (failure.isEmpty() && (z.avail_in > 0 || in.read (block, 1) > 0))
            failure = "bytes follow the end of its stream";

        inflateEnd (&z);
    }

    auto closed = ::close (fd) == 0;

    if (failure.isEmpty() && ! closed)
        failure = juce::String ("the file could not be written: ") + juce::String (std::strerror (errno));

    if (failure.isNotEmpty())
    {
        logError ("Failed to unpack archive entry: " + entryName + " (" + failure + ")");
        return false;
    }

    return true;
}

//==============================================================================
bool ArchiveUnpacking::commit (juce::Array<juce::File>& writtenFiles)
{
    FERVALINE_CRASH_TRACER
    committed = true;

    if (pending.isEmpty())
        return true;

    auto folderHandle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    // Once for all the entries: every byte is on the disk before any file is replaced.
    if (folderHandle >= 0)
        ::syncfs (folderHandle);

    const auto newFileMode = getNewFileMode();
    bool allMoved = true;

    for (auto& p : pending)
    {
        if (p.temporary == juce::File())
            continue;   // replaced by a later entry of the same name

        // A replaced file keeps who may read it.
        struct stat old;
        auto mode = ::stat (p.destination.getFullPathName().toRawUTF8(), &old) == 0 ? (old.st_mode & 07777) : newFileMode;
        ::chmod (p.temporary.getFullPathName().toRawUTF8(), mode);

        if (::rename (p.temporary.getFullPathName().toRawUTF8(), p.destination.getFullPathName().toRawUTF8()) != 0)
        {
            logError ("Can't put the unpacked file in place: " + p.destination.getFullPathName() + ": " + juce::String (std::strerror (errno)));
            p.temporary.deleteFile();
            allMoved = false;
            continue;
        }

        writtenFiles.add (p.destination);
    }

    if (folderHandle >= 0)
    {
        ::fsync (folderHandle);
        ::close (folderHandle);
    }

    pending.clear();
    pendingIndexByPath.clear();
    return allMoved;
}

} // namespace fervaline_engine
