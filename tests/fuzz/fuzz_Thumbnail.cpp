// Stored waveform summaries ("jatm" streams of "thumbnail_<hash>.thumb" files), loaded, drawn,
// asked for levels and saved again.

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_FervalineThumbnailCache.h>
#include <fervaline_engine/utilities/fervaline_SmallOperations.h>

using namespace fervaline_engine;

namespace
{
    std::unique_ptr<FervalineThumbnail> makeThumbnail()
    {
        return std::make_unique<FervalineThumbnail> (AudioFileFormatManager::getInstance().getReadFormats(),
                                                     AudioFileManager::getInstance().getThumbnailCache());
    }

    // Makes a stored summary from generated audio. Each channel holds a sine of its own pitch,
    // 0.01 radians per frame for the first and 0.02 for the second, so mixed-up channels would
    // differ.
    juce::MemoryBlock makeSummary (int numChannels, int numFrames, double rate)
    {
        auto thumb = makeThumbnail();
        juce::AudioBuffer<float> buffer (numChannels, numFrames);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numFrames; ++i)
                buffer.setSample (c, i, std::sin ((float) i * 0.01f * (float) (c + 1)));

        // The reset states the channel count, rate and length that the block added next has to
        // fit.
        thumb->reset (numChannels, rate, numFrames);
        thumb->addBlock (0, buffer, 0, numFrames);

        juce::MemoryBlock data;
        {
            // The stream trims the block to the bytes written only when it is destroyed, so it
            // must end before the block is returned.
            juce::MemoryOutputStream out (data, false);
            thumb->saveTo (out);
        }
        return data;
    }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        // The lengths are 1 s, 0.0625 s and 0.00625 s, with one, two and eight channels.
        return { makeSummary (1, 44100, 44100.0), makeSummary (2, 3000, 48000.0), makeSummary (8, 600, 96000.0) };
    }

    // Loads the input as a summary and stops if it is refused. Otherwise it checks the channel
    // count and the size when saved again, then asks for levels and draws, with arguments at and
    // beyond the edges.
    void runOne (const std::uint8_t* data, size_t size)
    {
        auto thumb = makeThumbnail();
        // The false makes the stream read the input in place, without a copy.
        juce::MemoryInputStream in (data, size, false);

        if (! thumb->loadFrom (in))
            return;

        fervaline_fuzz::require (thumb->getNumChannels() >= 0 && thumb->getNumChannels() <= 64, "channels out of range");

        // Saving again measures what the load really kept: an input of 200 bytes may give at most
        // 200, and one of 10 bytes at most the 52 of a header.
        juce::MemoryBlock saved;
        {
            juce::MemoryOutputStream out (saved, false);
            thumb->saveTo (out);
        }

        // What was loaded never outgrows what the bytes held (a header is 52 bytes).
        fervaline_fuzz::require (saved.getSize() <= juce::jmax ((size_t) 52, size), "a summary beyond the bytes");

        float lo = 0, hi = 0;
        auto length = thumb->getTotalLength();

        // Goes one channel past each end on purpose: a two-channel summary is asked for -1, 0, 1
        // and 2.
        for (int c = -1; c <= thumb->getNumChannels(); ++c)
        {
            thumb->getApproximateMinMax (0.0, length, c, lo, hi);
            // The range runs backwards here: with a length of 8 it goes from 4 to 2.
            thumb->getApproximateMinMax (length * 0.5, length * 0.25, c, lo, hi);
        }

        thumb->getApproximatePeak();

        // The drawing style is a global setting, so it is put back to 0 after the loop, or the
        // next input would start with style 1.
        for (juce::uint8 style : { 0, 1 })
        {
            setWaveformDrawingStyle (style);
            juce::Image image (juce::Image::ARGB, 64, 32, true);
            juce::Graphics g (image);
            // The lower bound keeps the end after the start when the summary's length is zero.
            thumb->drawChannels (g, { 0, 0, 64, 32 }, 0.0, juce::jmax (0.001, length), 1.0f);
            // A tenth of a millisecond is about 4.4 samples at 44100 Hz, far fewer than the 64
            // pixels they are spread over.
            thumb->drawChannels (g, { 0, 0, 64, 32 }, 0.0, 0.0001, 2.0f);
        }

        setWaveformDrawingStyle (0);
    }
}

FERVALINE_FUZZ_TARGET ("Thumbnail", makeSeeds, runOne)
