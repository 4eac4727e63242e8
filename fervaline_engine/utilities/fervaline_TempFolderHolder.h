#pragma once

#include "fervaline_SingletonHolder.h"
#include "fervaline_engine/project/fervaline_ProjectItemID.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Knows the engine's temporary folder: previews, rendered and proxy files, thumbnails and the
    per-Edit folders live under it. The folder follows the engine setting "tempDirectory" (empty
    or absent: the child "Temporary" of the application-data folder; a relative path is taken
    from that folder's parent).

    The shut-down clean-up deletes only what the engine itself made: it works only in a folder
    that this holder marked as its own (the default folder, or one that was missing or empty
    when chosen), and only on its own kinds of file: names beginning "temp_" or "preview_", and
    the thumbnails. A folder that holds the user's files is never marked and never cleaned.
    Per-Edit folders ("edit_...") belong to their Edit; the clean-up only removes empty ones.

    A process-wide singleton made once: after the shut-down has deleted it, getInstance() and
    getTempFolderHolder() give null, and callers do without the folder. Message thread.
*/
class TempFolderHolder  : public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (TempFolderHolder, SingletonPolicy::createdOnce)

    ~TempFolderHolder() override;

    //==============================================================================
    juce::File getTempFolder() const                { return tempFolder; }

    /** The child of that name in the temporary folder; a name that would lead outside the
        folder is made into a legal file name first. */
    juce::File getTempFile (const juce::String& name) const;

    /** The child "thumbnails". */
    juce::File getThumbnailsFolder() const;

    /** Moves the temporary folder and stores the choice; returns whether that folder is now in
        use. An unusable one sends the holder back to the default and returns false. */
    bool setTempFolder (const juce::File& folder);

    /** Goes back to the default folder and removes the "tempDirectory" setting. */
    void resetToDefault();

    /** Whether the folder exists as a writable directory (creating it when missing). */
    bool isUsable();

    /** Whether the folder carries this holder's mark, so that the clean-up may work in it. */
    bool isMarkedAsOwnFolder() const;

    /** The default folder: "Temporary" in the application-data folder. */
    static juce::File getDefaultTempFolder();

    /** Removes what is no longer needed and keeps the folder's size in bounds; the previews of
        the given project items (those of every loaded project) are kept. Run once at shut-down. */
    void cleanUpTempFiles (const juce::Array<ProjectItemID>& itemsInUse);

    //==============================================================================
    static constexpr const char* markerFileName = ".fervaline_temp_folder";
    static constexpr juce::int64 maxTotalBytes = 524288000;
    static constexpr int maxNumFiles = 500;

private:
    //==============================================================================
    TempFolderHolder();

    juce::File tempFolder;

    void initialise();
    void markIfOurs (bool createdNow);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempFolderHolder)
};

/** The process-wide holder, created on first use; null once the shut-down has deleted it. */
TempFolderHolder* getTempFolderHolder();

} // namespace fervaline_engine
