#pragma once

#include "fervaline_TestSupport.h"

#include <juce_core/juce_core.h>

namespace fervaline_test
{

//==============================================================================
/**
    A BIN/CUE disc image for the CD tests: audio tracks of sox's tones (raw 16-bit little-endian
    stereo at 44,100 Hz, each padded to whole 2,352-byte sectors) and, last, a data track of 300
    sectors filled with 0x5a bytes, under a hand-written .cue.
*/
struct CdImage
{
    juce::File cue, bin;
    juce::Array<juce::MemoryBlock> tracks;      // the audio of each audio track, as written

    static constexpr int bytesPerSector = 2352, samplesPerSector = 588, dataSectors = 300;

    /** Makes "<name>.cue" and "<name>.bin" in the folder, one audio track per length (in
        samples, rounded up to whole sectors); false when sox failed. */
    bool create (const juce::File& folder, const juce::String& name, juce::Array<int> trackSamples, bool withDataTrack = true)
    {
        folder.createDirectory();
        cue = folder.getChildFile (name + ".cue");
        bin = folder.getChildFile (name + ".bin");
        tracks.clear();

        const char* const tones[][2] = { { "sine 440", "sine 660" }, { "square 220", "sine 330" }, { "sawtooth 110", "sine 550" } };
        juce::MemoryOutputStream image;
        juce::String text = "FILE \"" + bin.getFileName() + "\" BINARY\n";
        int sector = 0, number = 1;

        for (int i = 0; i < trackSamples.size(); ++i, ++number)
        {
            auto raw = folder.getChildFile (name + "-" + juce::String (i) + ".raw");
            auto* tone = tones[i % 3];

            // The rate and channels go on the null input too, or sox makes the tone at 48 kHz and resamples it.
            juce::StringArray args { "-r", "44100", "-c", "2", "-n", "-b", "16", "-e", "signed", "-L", "-t", "raw",
                                     raw.getFullPathName(), "synth", juce::String (trackSamples[i]) + "s" };
            args.addTokens (juce::String (tone[0]) + " " + tone[1], " ", {});
            args.addArray ({ "gain", "-3" });

            if (! runSox (args))
                return false;

            juce::MemoryBlock audio;
            raw.loadFileAsData (audio);
            raw.deleteFile();
            audio.setSize (((audio.getSize() + bytesPerSector - 1) / bytesPerSector) * bytesPerSector, true);
            tracks.add (audio);

            text << "  TRACK " << juce::String (number).paddedLeft ('0', 2) << " AUDIO\n    INDEX 01 " << msf (sector) << "\n";
            image.write (audio.getData(), audio.getSize());
            sector += (int) (audio.getSize() / bytesPerSector);
        }

        if (withDataTrack)
        {
            text << "  TRACK " << juce::String (number).paddedLeft ('0', 2) << " MODE1/2352\n    INDEX 01 " << msf (sector) << "\n";
            juce::MemoryBlock data ((size_t) (dataSectors * bytesPerSector));
            data.fillWith (0x5a);
            image.write (data.getData(), data.getSize());
        }

        return bin.replaceWithData (image.getData(), image.getDataSize()) && cue.replaceWithText (text);
    }

    /** The first sector of each audio track. */
    int getTrackSector (int trackIndex) const
    {
        int sector = 0;

        for (int i = 0; i < trackIndex; ++i)
            sector += (int) (tracks.getReference (i).getSize() / bytesPerSector);

        return sector;
    }

    /** Cuts the .bin to that many bytes. */
    bool truncateTo (juce::int64 bytes) const
    {
        juce::FileOutputStream out (bin);
        return out.openedOk() && out.setPosition (bytes) && out.truncate().wasOk();
    }

    static juce::String msf (int sector)
    {
        return juce::String::formatted ("%02d:%02d:%02d", sector / 4500, (sector / 75) % 60, sector % 75);
    }
};

} // namespace fervaline_test
