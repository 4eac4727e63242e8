#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Remembers the takes being recorded, so that a process that dies while recording (a kill, a
    crash, a power cut) loses none of them: the next start finds each take that was not
    finished and, when its header claims less audio than the file holds, mends the header in
    place (AudioFileHeaderRepair) before anything reads the file.

    Each take is one small file in the folder "Recordings in progress" of the application-data
    folder, holding the recording process's id and the take's path; it is written when the
    take's file is opened and removed when the file is finished. Only files named there are ever
    repaired, and never while the process that records them still runs (a second instance).

    Static functions; message thread.
*/
struct UnfinishedRecordings
{
    /** The take's file is open for recording. */
    static void add (const juce::File& take);

    /** The take's file is finished (or was never written): it needs no repair. */
    static void remove (const juce::File& take);

    /** Takes left open by processes that ended, in no particular order. */
    static juce::Array<juce::File> getLeftovers();

    /** At start-up: repairs every take left open whose header claims less than the file holds
        (logged), and forgets them. Returns how many were repaired. */
    static int repairLeftovers();

    /** The folder of the entries. */
    static juce::File getFolder();
};

} // namespace fervaline_engine
