#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/*
    The bridge library that bridged hosting needs lives in a shared folder; the program carries a
    packaged copy (the resource "bridgelibrary_zip": the library and, beside it, a text file with
    its version, since this platform's files carry no version resource) and installs it when the
    installed one is missing or older, asking before it replaces one.

    Installing never leaves the user without a library: the new copy is staged beside the old
    one and swapped in with a rename, so a failure keeps the old library where it was.

    Message thread (the replace question is modal).
*/

/** Where the check looks and what it installs; the program's own by default. */
struct BridgeLibraryInstall
{
    juce::File installedFile;           // getInstalledBridgeLibraryFile()
    juce::File unpackFolder;            // "bridge" in the engine's temporary folder
    juce::MemoryBlock packagedArchive;  // the resource "bridgelibrary_zip"

    static BridgeLibraryInstall getDefault();
};

/** True when bridged hosting can go ahead: the installed library is as new as the packaged one,
    it was installed now, or the user chose to keep an older one. False, with a message for the
    user, when the packaged library could not be unpacked or moved into place. */
bool ensureBridgeLibraryInstalled();
bool ensureBridgeLibraryInstalled (const BridgeLibraryInstall&);

/** The installed library: "Common Files/Bridge/BridgeLibrary.so" in the application-data folder. */
juce::File getInstalledBridgeLibraryFile();

/** The text file beside a library that holds its version ("BridgeLibrary.version"). */
juce::File getBridgeLibraryVersionFile (const juce::File& library);

/** The version of a library file from its version file: 0 when either is missing. */
int getBridgeLibraryFileVersion (const juce::File& library);

/** Packs a version text's first four numbers a, b, c, d (split at ",", "." and blanks, a token
    "build" skipped, missing numbers 0) as a * 2^24 + b * 2^16 + c * 2^8 + d. */
int getBridgeLibraryVersion (const juce::String& versionText);
