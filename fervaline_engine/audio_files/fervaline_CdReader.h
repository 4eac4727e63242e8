#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    An audio CD as a 16-bit stereo reader at 44,100 Hz over libcdio (the toolkit's CD reader does
    nothing on this platform). Sample positions count from the disc's first sector (LSN 0), 588
    samples per sector, as the table of contents gives them.

    The drives are libcdio's CD devices followed by the disc images (.cue files) listed in the
    engine setting "cdImageFiles", so that an image can stand in for a disc. A real drive is read
    through paranoia's checked reads; an image is read plainly.

    The message thread asks about tracks while a read-ahead thread reads: the table of contents
    has a lock of its own, so those questions never wait for the drive; only refreshing the table
    and asking whether the disc is there wait for a read in progress. Reads wait for the drive, so
    the audio thread must never call readSamples (play it through a buffering source with a
    thread of its own).
*/
class CdReader  : public juce::AudioFormatReader
{
public:
    ~CdReader() override;

    /** The drives' names: device paths, then the image files of "cdImageFiles". */
    static juce::StringArray getAvailableCDNames();

    /** Opens the drive at that index of getAvailableCDNames; null for an index out of range or
        a drive that can't be opened (missing image, no permission). */
    static std::unique_ptr<CdReader> createReaderForCD (int index);

    /** Opens a drive by its name (a device path or an image file); null when it can't. */
    static std::unique_ptr<CdReader> createReaderForSource (const juce::String& source, bool isImage);

    //==============================================================================
    /** The start sample of every track and, last, the lead-out: one more entry than tracks;
        empty without a disc. */
    juce::Array<int> getTrackOffsets() const;

    /** The number of tracks (audio and data). */
    int getNumTracks() const;

    /** False for a data track and for an index that is no track. */
    bool isTrackAudio (int trackIndex) const;

    /** Reads the table of contents again, after a disc change or an image rewritten; a drive
        without a disc (or an image that has gone) then has no tracks. */
    void refreshTrackLengths();

    /** True while a disc with tracks is in the drive (for an image: while its files exist). */
    bool isCDStillPresent() const;

    /** The CDDB disc ID of the table of contents; 0 without tracks. */
    int getDiscId() const;

    /** The CDDB rule: the digit sums of every track's start in whole seconds (counting the two
        seconds before LSN 0) modulo 255 in the top byte, the playing time in seconds from the
        first track to the lead-out in the middle two, the number of tracks in the low byte.
        The offsets are as getTrackOffsets gives them. */
    static int computeDiscId (const juce::Array<int>& trackOffsets);

    /** True when the source is a disc image rather than a device. */
    bool isImage() const noexcept                               { return image; }

    const juce::String& getSourceName() const noexcept          { return source; }

    //==============================================================================
    /** Whole sectors from the drive, as 16-bit samples shifted to the top of each int. A read
        outside the disc or a read error returns false, with what could not be read cleared. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    static constexpr int samplesPerSector = 588;
    static constexpr int bytesPerSector = 2352;
    static constexpr double sampleRateOfDisc = 44100.0;

private:
    struct Drive;

    CdReader (const juce::String& source, bool isImage, std::unique_ptr<Drive>);

    const juce::String source;
    const bool image;
    // Taken in this order when both are needed.
    mutable juce::CriticalSection driveLock, tocLock;
    std::unique_ptr<Drive> drive;           // under driveLock
    juce::Time imageModified;               // under driveLock
    juce::Array<int> trackOffsets;          // under tocLock
    juce::Array<bool> audioTracks;          // under tocLock

    void readTableOfContents();             // with driveLock held
    bool readSectors (int firstSector, int numSectors, juce::int16* dest);   // with driveLock held

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CdReader)
};

} // namespace fervaline_engine
