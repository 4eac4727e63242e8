#pragma once

#include "MarketplaceAssetTypes.h"

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <functional>

//==============================================================================
/**
    Puts a downloaded marketplace item where the user will find it: audio into the loops folder
    and the loop library, presets and racks into the preset library, plug-ins into the plug-in
    download folder (scanned only when their signature verifies), installers and anything else
    into the Downloads folder, project archives into the project list; zips are unpacked and
    each entry installed by its own type.

    Everything here is outside input. Zips are unpacked entry by entry into a folder of their
    own: entries that are links, absolute, climb out with "..", or exceed the size limits are
    left out, and only files inside that folder are installed. Nothing downloaded is ever run.

    Each installer adds records of what it placed to the results and returns an error text on
    failure. They run on the download job's thread; library changes and questions go to the
    message thread while the job waits.
*/
namespace MarketplaceInstallers
{
    /** What an installer placed, as the notification centre shows it. */
    struct NotificationRecord
    {
        juce::String name, message, file;    // file: a path, or a plug-in's identifier text
        void* callback = nullptr;
        int type = MarketplaceAssetTypes::unknown;
    };

    using Results = juce::Array<NotificationRecord>;

    /** The item as a file (may be the empty file) or as bytes (when not null). */
    juce::Result installDownloadedItem (const juce::File&, const juce::MemoryBlock* bytes,
                                        juce::ThreadPoolJob* job, Results&, int type);

    juce::Result unzipAssets (const juce::File&, const juce::MemoryBlock* bytes, juce::ThreadPoolJob* job, Results&);
    juce::Result importAudioFileToLoops (const juce::File&, const juce::MemoryBlock* bytes, Results&);
    juce::Result importPreset (const juce::File&, const juce::MemoryBlock* bytes);
    juce::Result copyPresetPackToDownloadsFolder (const juce::File&, const juce::MemoryBlock* bytes, Results&);
    juce::Result copyDownloadToDownloadsFolder (const juce::File&, const juce::MemoryBlock* bytes, Results&);
    juce::Result installPlugin (const juce::File&, const juce::MemoryBlock* bytes, Results&);
    juce::Result runPluginInstaller (const juce::File&, Results&);
    juce::Result installProjectArchive (const juce::File&);

    /** Puts the item into the folder under its own name ("File Already Exists" asks on a
        clash); the file now in the folder, or the empty file. */
    juce::File copyIntoFolder (const juce::File& folder, const juce::File&, const juce::MemoryBlock* bytes);

    /** The closing message of a successful download: a notification, or for zips and preset
        packs that installed nothing the "Show Download" question. */
    void showDownloadSummary (int type, const juce::String& displayName, const Results&);

    /** True when a record is of a type that was installed (not zip, preset pack or unknown). */
    bool hasInstalledItems (const Results&);

    //==============================================================================
    /** Limits on what an archive may unpack to. */
    struct ZipLimits
    {
        juce::int64 maxTotalBytes = (juce::int64) 2 * 1024 * 1024 * 1024;
        int maxEntries = 10000;
        int maxNesting = 3;
    };

    void setZipLimits (ZipLimits);
    ZipLimits getZipLimits();

    /** The seams of what reaches the desktop and the plug-in list (tests replace them). */
    struct Seams
    {
        /** Shows the file in the desktop's file browser. */
        std::function<void (const juce::File&)> revealFile;

        /** Scans one verified plug-in file into the known-plug-in list: the descriptions found. */
        std::function<juce::OwnedArray<juce::PluginDescription> (const juce::File&)> scanPlugin;

        /** Posts a notification that is shown once (not kept in the list). */
        std::function<void (const juce::ValueTree&)> showNotification;

        /** Adds a notification to the kept list. */
        std::function<void (const juce::ValueTree&)> keepNotification;
    };

    Seams& getSeams();
}
