#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Finds the system's LAME encoder program, through which MP3 files are written, and registers
    the MP3 writing format with the AudioFileFormatManager once it is found. The engine never
    encodes MP3 itself and never downloads an encoder: when none is installed the user is told how
    to install the system's "lame" package.

    The engine setting "lameEncoder" holds the program's full path; when it is empty, a "lame" on
    the PATH counts.

    Static functions. The setting may be read from any thread; registering and the message box
    belong to the message thread.
*/
struct LAMEInstaller
{
    /** The File of the "lameEncoder" setting (empty when unset). */
    static juce::File getLameEncoderLocation();

    /** Stores the file's full path under "lameEncoder". */
    static void setLameEncoderLocation (const juce::File&);

    /** The setting's program, or when the setting is empty the first "lame" on the PATH. */
    static juce::File findLameEncoder();

    /** True for an existing file that this process may run. */
    static bool canRunProgram (const juce::File&);

    /** True when findLameEncoder names a program that can be run and whose name contains "lame"
        (ignoring case): a folder, a stale path or a file without execute permission counts as missing. */
    static bool isLameEncoderInstalled();

    /** Registers the MP3 writing format (two LAME formats handed to addLameFormat), logging
        "LAME: using exe: <path>"; nothing when one is registered already or no encoder is installed. */
    static void registerLameFormatIfFound();

    /** Offers help when no encoder is installed, registers it when it is; true when installed. */
    static bool ensureLameEncoder();

    /** When the location names no existing file, says that the encoder is missing and how to install
        it; "Visit Website" opens the address in the engine setting "lameWebsite". */
    static void offerToDownloadLame();

};

} // namespace fervaline_engine
