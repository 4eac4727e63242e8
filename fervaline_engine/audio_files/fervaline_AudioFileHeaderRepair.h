#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Finds and mends the audio that a WAV or AIFF file holds beyond what its header says.

    A writer puts the sample data last and states its length in the header; when the process
    dies before the header is written again (a kill, a crash, a power cut), the file holds
    more audio than the header admits and every reader stops where the header says. The
    sample data is then the last chunk of the file, and what follows its stated end is more of
    it, not another chunk.

    A file whose data chunk is followed by well-formed chunks up to its end (a finished file
    with chunks after its audio) has nothing unclaimed, so it is never changed.

    Static functions; any thread (they only touch the file named).
*/
struct AudioFileHeaderRepair
{
    /** What the header says and what the file holds. */
    struct Claim
    {
        bool isWaveOrAiff = false;      // a RIFF/RF64 WAVE or a FORM AIFF/AIFC file with its sample data chunk
        juce::int64 dataStart = 0;      // the first byte of the sample data
        juce::int64 claimedBytes = 0;   // the sample data's length as the header states it
        juce::int64 heldBytes = 0;      // whole frames from dataStart to the end of the file when the data is unclaimed, else claimedBytes
        int bytesPerFrame = 0;

        /** True when the file holds at least one whole frame more than its header says. */
        bool hasUnclaimedAudio() const noexcept     { return heldBytes > claimedBytes; }
    };

    /** Reads the header and the chunk layout (nothing is changed). */
    static Claim examine (const juce::File&);

    /** Rewrites the header in place so that it claims every whole frame the file holds (a cut
        frame at the end is dropped). Ok, changing nothing, when nothing is unclaimed; fails,
        changing nothing, for a file it cannot mend (not WAV or AIFF, unreadable, read-only, a
        WAV past 4 GB without its 64-bit header). */
    static juce::Result repairInPlace (const juce::File&);
};

} // namespace fervaline_engine
