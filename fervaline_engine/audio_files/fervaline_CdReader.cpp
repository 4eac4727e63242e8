/*
 * Reads audio CDs, from a physical drive or a disc image, through libcdio as a 16-bit stereo JUCE
 * format reader. Opening a source yields a handle, from which the table of contents is turned into
 * track offsets in frames and a total length; sample requests are then cut into sector reads. Two
 * locks divide the state: driveLock covers the handle and its use, tocLock the offsets and audio
 * flags. Where both are held, driveLock is taken first, and the plain track queries need just
 * tocLock, so they don't wait for a slow disc read.
 */
#include "fervaline_CdReader.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

namespace fervaline_engine
{

namespace
{
    constexpr int sectorsBeforeFirstTrack = 150;    // the two seconds of lead-in that LSN 0 follows
    constexpr int sectorsPerSecond = 75;

    // Disc images (.cue) offered as drives after the real ones, ";"-separated.
    const EngineSetting imageFilesKey { "cdImageFiles", juce::String() };

    // libcdio writes its own messages to stderr; errors go to our log, the chatter is dropped.
    void logCdioMessage (cdio_log_level_t level, const char* message)
    {
        if (level >= CDIO_LOG_ERROR && message != nullptr)
            logError ("CD: " + juce::String::fromUTF8 (message).trim());
    }

    void installLogHandler()
    {
        // The static local runs the lambda once, on the first call, even when several threads
        // arrive together.
        static const bool installed = []
        {
            cdio_log_set_handler (logCdioMessage);
            return true;
        }();
        juce::ignoreUnused (installed);
    }

    juce::StringArray getImageFiles()
    {
        juce::StringArray files;
        // The setting is read on each call, so an edited list takes effect without a restart.
        // Blank entries vanish: "a.cue; ;b.cue" gives two files.
        files.addTokens (GlobalFunctions::getSettingValue (imageFilesKey).toString(), ";", {});
        files.trim();
        files.removeEmptyStrings();
        return files;
    }

    juce::StringArray getDevices()
    {
        juce::StringArray devices;

        if (auto** list = cdio_get_devices (DRIVER_DEVICE))
        {
            // The list ends with a null pointer and belongs to libcdio, so the names are copied
            // out before it is freed.
            for (auto** d = list; *d != nullptr; ++d)
                devices.addIfNotAlreadyThere (juce::String::fromUTF8 (*d));

            cdio_free_device_list (list);
        }

        return devices;
    }

    // Decimal digits added up, for the disc id: 102 gives 1 + 0 + 2 = 3.
    int digitSum (int n)
    {
        int sum = 0;

        for (; n > 0; n /= 10)
            sum += n % 10;

        return sum;
    }
}

//==============================================================================
/** The open handle, with paranoia's state for a real drive. */
struct CdReader::Drive
{
    ~Drive()
    {
        // Order matters: paranoia works on the cdda handle, which in turn works on the cdio
        // handle. The middle call leaves the cdio handle open, so that it is destroyed exactly
        // once, by the last line.
        if (paranoia != nullptr)    cdio_paranoia_free (paranoia);
        if (cdda != nullptr)        cdio_cddap_close_no_free_cdio (cdda);
        if (cdio != nullptr)        cdio_destroy (cdio);
    }

    static std::unique_ptr<Drive> open (const juce::String& source, bool isImage)
    {
        installLogHandler();

        if (isImage && ! juce::File (source).existsAsFile())
            return {};

        auto d = std::make_unique<Drive>();
        // For an image, the unknown driver lets libcdio find the format from the file itself.
        d->cdio = cdio_open (source.toRawUTF8(), isImage ? DRIVER_UNKNOWN : DRIVER_DEVICE);

        if (d->cdio == nullptr)
            return {};

        if (! isImage)
        {
            // Paranoia is optional. If any step here fails, the drive is still returned with a
            // null paranoia, and read() falls back to plain sector reads.
            d->cdda = cdio_cddap_identify_cdio (d->cdio, CDDA_MESSAGE_FORGETIT, nullptr);

            if (d->cdda != nullptr && cdio_cddap_open (d->cdda) == 0)
            {
                d->paranoia = cdio_paranoia_init (d->cdda);

                // Full verification, minus the flag that forbids skipping, so a damaged spot can
                // be given up instead of being retried without end.
                if (d->paranoia != nullptr)
                    cdio_paranoia_modeset (d->paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
            }
        }

        return d;
    }

    // Fills dest with interleaved stereo, numSectors * samplesPerSector * 2 values. After a
    // failure, the sectors before the bad one may already have been written.
    bool read (int firstSector, int numSectors, juce::int16* dest)
    {
        if (paranoia == nullptr)
            return cdio_read_audio_sectors (cdio, dest, firstSector, (uint32_t) numSectors) == DRIVER_OP_SUCCESS;

        // Consecutive reads carry on without a seek. After sectors 1 to 5 the expected next is 6;
        // a request that starts again inside sector 5 seeks back.
        if (firstSector != nextParanoiaSector)
            cdio_paranoia_seek (paranoia, firstSector, SEEK_SET);

        for (int i = 0; i < numSectors; ++i)
        {
            auto* sector = cdio_paranoia_read (paranoia, nullptr);

            if (sector == nullptr)
            {
                // The position is unknown after a failure; -1 matches no valid sector, so the next
                // read seeks.
                nextParanoiaSector = -1;
                return false;
            }

            // The returned pointer is paranoia's own buffer, which its next read may reuse, hence
            // the copy per sector.
            std::memcpy (dest + i * samplesPerSector * 2, sector, (size_t) bytesPerSector);
        }

        nextParanoiaSector = firstSector + numSectors;
        return true;
    }

    CdIo_t* cdio = nullptr;
    cdrom_drive_t* cdda = nullptr;
    cdrom_paranoia_t* paranoia = nullptr;
    int nextParanoiaSector = -1;
    // Kept with the handle, as is the expected sector, so reopening the drive starts both afresh.
    juce::HeapBlock<juce::int16> sectorBuffer;
    int sectorBufferSize = 0;
};

//==============================================================================
CdReader::CdReader (const juce::String& s, bool isImage, std::unique_ptr<Drive> d)
    : juce::AudioFormatReader (nullptr, "Audio CD"),
      source (s), image (isImage), drive (std::move (d))
{
    // There is no stream or header to parse, so the base class's format fields are set by hand.
    sampleRate = sampleRateOfDisc;
    bitsPerSample = 16;
    numChannels = 2;
    usesFloatingPointData = false;

    const juce::ScopedLock sl (driveLock);

    if (image)
        imageModified = juce::File (source).getLastModificationTime();

    readTableOfContents();
}

// Defined here because destroying the unique_ptr needs the complete Drive type.
CdReader::~CdReader() = default;

juce::StringArray CdReader::getAvailableCDNames()
{
    installLogHandler();
    auto names = getDevices();
    names.addArray (getImageFiles());
    return names;
}

std::unique_ptr<CdReader> CdReader::createReaderForCD (int index)
{
    auto devices = getDevices();
    auto images = getImageFiles();

    if (index < 0 || index >= devices.size() + images.size())
        return {};

    // Indices follow the order of getAvailableCDNames: drives, then images. With one drive and two
    // images, index 2 is images[1].
    const bool isImage = index >= devices.size();
    return createReaderForSource (isImage ? images[index - devices.size()] : devices[index], isImage);
}

std::unique_ptr<CdReader> CdReader::createReaderForSource (const juce::String& source, bool isImage)
{
    auto drive = Drive::open (source, isImage);

    if (drive == nullptr)
        return {};

    return std::unique_ptr<CdReader> (new CdReader (source, isImage, std::move (drive)));
}

//==============================================================================
void CdReader::readTableOfContents()
{
    // Built in locals and swapped in at the end, so other threads see the old table or the new
    // one, not a mixture. The caller holds driveLock.
    juce::Array<int> offsets;
    juce::Array<bool> audio;

    if (drive != nullptr)
    {
        const auto first = cdio_get_first_track_num (drive->cdio);
        const auto count = cdio_get_num_tracks (drive->cdio);

        if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK && count > 0)
        {
            for (int t = first; t < first + count; ++t)
            {
                const auto lsn = cdio_get_track_lsn (drive->cdio, (track_t) t);

                if (lsn == CDIO_INVALID_LSN)
                    break;

                offsets.add (lsn * samplesPerSector);
                audio.add (cdio_get_track_format (drive->cdio, (track_t) t) == TRACK_FORMAT_AUDIO);
            }

            const auto leadOut = cdio_get_track_lsn (drive->cdio, CDIO_CDROM_LEADOUT_TRACK);

            if (offsets.size() == count && leadOut != CDIO_INVALID_LSN)
                offsets.add (leadOut * samplesPerSector);
        }

        // All or nothing: n tracks need n starts plus the lead-out. One unreadable entry leaves
        // the disc with no tracks and a length of 0.
        if (offsets.size() != audio.size() + 1)
        {
            offsets.clear();
            audio.clear();
        }

    }

    // The lead-out is where the disc can be read to. A cut-short image puts it before the last
    // track starts: that track is then empty rather than of a negative length, and the tracks
    // before it keep their lengths, so that their missing part reads as a read error.
    lengthInSamples = offsets.isEmpty() ? 0 : offsets.getLast();

    // With starts 0 and 1000 and a lead-out of 800, the last offset becomes 1000 while
    // lengthInSamples, taken above, stays 800.
    for (int i = 1; i < offsets.size(); ++i)
        offsets.set (i, juce::jmax (offsets[i], offsets[i - 1]));

    const juce::ScopedLock sl (tocLock);
    trackOffsets.swapWith (offsets);
    audioTracks.swapWith (audio);
}

juce::Array<int> CdReader::getTrackOffsets() const
{
    const juce::ScopedLock sl (tocLock);
    return trackOffsets;
}

int CdReader::getNumTracks() const
{
    const juce::ScopedLock sl (tocLock);
    return audioTracks.size();
}

bool CdReader::isTrackAudio (int trackIndex) const
{
    const juce::ScopedLock sl (tocLock);
    // An index out of range gives false, JUCE's default for a missing array element.
    return audioTracks[trackIndex];
}

void CdReader::refreshTrackLengths()
{
    const juce::ScopedLock sl (driveLock);

    if (image)
    {
        const juce::File file (source);

        if (! file.existsAsFile())
        {
            // With no handle, the table read below comes out empty and reads fail until a later
            // refresh finds the file again.
            drive = nullptr;
        }
        else if (drive == nullptr || file.getLastModificationTime() != imageModified)
        {
            drive = Drive::open (source, true);
            imageModified = file.getLastModificationTime();
        }
    }
    else if (drive == nullptr || cdio_get_media_changed (drive->cdio) != 0)
    {
        // A changed disc (or a drive that can't say) is opened afresh: the handle holds the old TOC.
        drive = Drive::open (source, false);
    }

    readTableOfContents();
}

bool CdReader::isCDStillPresent() const
{
    // Waits for a read in progress, as the handle must not be used by two threads at once.
    const juce::ScopedLock sl (driveLock);

    if (drive == nullptr || getNumTracks() == 0)
        return false;

    if (image)
        return juce::File (source).existsAsFile();

    return cdio_get_media_changed (drive->cdio) == 0;
}

int CdReader::getDiscId() const
{
    const juce::ScopedLock sl (tocLock);
    return computeDiscId (trackOffsets);
}

int CdReader::computeDiscId (const juce::Array<int>& offsets)
{
    const int numTracks = offsets.size() - 1;

    if (numTracks < 1)
        return 0;

    // Whole seconds from the start of the disc, fractions dropped: a track at offset 0 starts at
    // (0 + 150) / 75 = 2.
    auto secondsOf = [] (int offset) { return (offset / samplesPerSector + sectorsBeforeFirstTrack) / sectorsPerSecond; };

    int sum = 0;

    for (int i = 0; i < numTracks; ++i)
        sum += digitSum (secondsOf (offsets[i]));

    const int playingTime = secondsOf (offsets.getLast()) - secondsOf (offsets.getFirst());
    // The CDDB layout: checksum in the top byte, playing time in the middle two, track count in
    // the lowest. One track from offset 0 with the lead-out at sector 7500 has sum 2 and time 102
    // - 2 = 100, so the id is 0x02006401.
    return (int) (((juce::uint32) (sum % 0xff) << 24) | ((juce::uint32) playingTime << 8) | (juce::uint32) numTracks);
}

//==============================================================================
bool CdReader::readSectors (int firstSector, int numSectors, juce::int16* dest)
{
    return drive != nullptr && drive->read (firstSector, numSectors, dest);
}

bool CdReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                            juce::int64 startSampleInFile, int numSamples)
{
    auto clearFrom = [&] (int done)
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                juce::zeromem (destChannels[c] + startOffsetInDestBuffer + done, sizeof (int) * (size_t) (numSamples - done));
    };

    // Held for the whole call, so that a refresh can't replace the drive and free its buffer
    // halfway through.
    const juce::ScopedLock sl (driveLock);

    // A request reaching outside the disc is refused whole and silenced, not partly read.
    if (startSampleInFile < 0 || startSampleInFile + numSamples > lengthInSamples || drive == nullptr)
    {
        clearFrom (0);
        return false;
    }

    // Sectors are read in blocks of up to 64 (about 0.85 s), which each copy in turn.
    constexpr int sectorsPerBlock = 64;
    auto& buffer = drive->sectorBuffer;

    if (drive->sectorBufferSize == 0)
    {
        buffer.malloc ((size_t) (sectorsPerBlock * samplesPerSector * 2));
        drive->sectorBufferSize = sectorsPerBlock;
    }

    int done = 0;

    while (done < numSamples)
    {
        const auto position = startSampleInFile + done;
        const auto firstSector = (int) (position / samplesPerSector);
        const auto skip = (int) (position - (juce::int64) firstSector * samplesPerSector);
        const auto wanted = numSamples - done;
        // Rounded up to cover a partial sector at either end. With 588 frames to a sector, 2000
        // frames from 1000 start in sector 1 with skip 412 and need (412 + 2000 + 587) / 588 = 5
        // sectors. After a full block, the next one starts on a sector boundary with skip 0.
        const auto numSectors = juce::jmin (sectorsPerBlock, (skip + wanted + samplesPerSector - 1) / samplesPerSector);

        if (! readSectors (firstSector, numSectors, buffer))
        {
            // Blocks already copied stay; everything from the failed block on becomes silence.
            clearFrom (done);
            return false;
        }

        const auto n = juce::jmin (wanted, numSectors * samplesPerSector - skip);

        for (int c = 0; c < numDestChannels; ++c)
        {
            if (auto* dest = destChannels[c])
            {
                dest += startOffsetInDestBuffer + done;
                // Frames are interleaved left, right. Channel 0 takes the left sample, and any
                // higher channel the right.
                const auto* src = buffer.get() + skip * 2 + juce::jmin (c, 1);

                // JUCE's integer readers deliver samples in the top bits of an int, so the 16 bits
                // move up by 16: 1 becomes 65536.
                for (int i = 0; i < n; ++i)
                    dest[i] = (int) juce::ByteOrder::swapIfBigEndian ((juce::uint16) src[i * 2]) << 16;
            }
        }

        done += n;
    }

    return true;
}

} // namespace fervaline_engine
