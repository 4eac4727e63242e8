/*
 * Holds the path of the temporary folder, chosen from a setting or the default, and cleans the
 * folder up. Each change of the path ends in isUsable(), which creates the folder when needed and
 * lets markIfOurs() leave a marker file in it. The clean-up later works only where it finds that
 * marker on disk, so the right to delete outlasts a run of the program. It first drops unused
 * previews, then goes through the other files from the longest unused to the latest, and ends with
 * empty Edit folders.
 */
#include "fervaline_TempFolderHolder.h"
#include "fervaline_CrashTracer.h"
#include "fervaline_GlobalFunctions.h"
#include "fervaline_PropsFileHolder.h"
#include "fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    constexpr const char* tempPrefix = "temp_";
    constexpr const char* previewPrefix = "preview_";
    // The folder search at the end of the clean-up spells this prefix out again as "edit_*", so
    // both must change together.
    constexpr const char* editFolderPrefix = "edit_";
    constexpr const char* thumbnailsFolderName = "thumbnails";

    void removeSetting()
    {
        // Without a properties holder the stored setting stays as it is.
        if (auto* holder = GlobalFunctions::PropsFileHolder::getInstance())
            holder->getPropertiesFile().removeValue (SettingKeys::tempDirectory.name);
    }

    /** atime alone is unreliable (relatime, noatime): a file counts as used when either time says so. */
    juce::Time getLastUse (const juce::File& f)
    {
        return juce::jmax (f.getLastAccessTime(), f.getLastModificationTime());
    }

    bool isEditFolder (const juce::File& f)
    {
        return f.getFileName().startsWith (editFolderPrefix);
    }
}

//==============================================================================
TempFolderHolder::TempFolderHolder()
{
    initialise();
}

TempFolderHolder::~TempFolderHolder()
{
    clearSingletonInstance();
}

TempFolderHolder* getTempFolderHolder()
{
    return TempFolderHolder::getInstance();
}

juce::File TempFolderHolder::getDefaultTempFolder()
{
    return GlobalFunctions::getAppDataFolder().getChildFile ("Temporary");
}

void TempFolderHolder::initialise()
{
    FERVALINE_CRASH_TRACER

    auto path = GlobalFunctions::getSettingValue (SettingKeys::tempDirectory).toString().trim();

    if (path.isEmpty())
    {
        resetToDefault();
        return;
    }

    // getChildFile() takes an absolute path as it stands, so both stored forms work: "Scratch"
    // becomes a sibling of the default folder, while "/mnt/scratch" stays "/mnt/scratch".
    tempFolder = getDefaultTempFolder().getParentDirectory().getChildFile (path);

    if (! isUsable())
    {
        logError ("The temporary folder can't be used, so the default is used: "
                    + tempFolder.getFullPathName());
        resetToDefault();
    }
}

void TempFolderHolder::resetToDefault()
{
    // The path must be set before isUsable(), which is called here for its side effects: it
    // creates and marks the default folder.
    tempFolder = getDefaultTempFolder();
    removeSetting();
    isUsable();
}

bool TempFolderHolder::setTempFolder (const juce::File& folder)
{
    FERVALINE_CRASH_TRACER

    auto defaultFolder = getDefaultTempFolder();

    // The default is expressed by the absence of the setting, so its path is never stored from
    // here.
    if (folder == defaultFolder)
    {
        resetToDefault();
        return isUsable();
    }

    auto parent = defaultFolder.getParentDirectory();
    // A folder below the parent of the default is stored relative to it, so the setting still fits
    // if that parent moves.
    auto path = folder.isAChildOf (parent) ? folder.getRelativePathFrom (parent) : folder.getFullPathName();

    GlobalFunctions::setSettingValue (SettingKeys::tempDirectory, path);
    // Reads the stored value back and tests it; for an unusable folder this also removes the
    // setting just written.
    initialise();

    // A refused folder leaves the holder on the default: that is no success for the caller.
    return tempFolder == folder && isUsable();
}

bool TempFolderHolder::isUsable()
{
    auto createdNow = false;

    if (! tempFolder.isDirectory())
    {
        // Something that exists here but is no directory, such as a plain file, is refused and not
        // replaced.
        if (tempFolder.exists() || ! tempFolder.createDirectory())
            return false;

        createdNow = true;
    }

    if (tempFolder.getFullPathName().isNotEmpty() && ! tempFolder.hasWriteAccess())
        return false;

    // Reached only for a writable directory, since the marker has to be written into it.
    markIfOurs (createdNow);
    return true;
}

void TempFolderHolder::markIfOurs (bool createdNow)
{
    auto marker = tempFolder.getChildFile (markerFileName);

    if (marker.existsAsFile())
        return;

    // Only a folder we made, an empty one, or our own default becomes ours: a folder that
    // already holds someone's files is used but never cleaned.
    auto isEmpty = tempFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0;

    if (createdNow || isEmpty || tempFolder == getDefaultTempFolder())
        marker.replaceWithText ("Fervaline's temporary folder: files beginning temp_ or preview_ and the"
                                " thumbnails here are deleted when no longer needed.\n");
}

bool TempFolderHolder::isMarkedAsOwnFolder() const
{
    return tempFolder.getChildFile (markerFileName).existsAsFile();
}

juce::File TempFolderHolder::getTempFile (const juce::String& name) const
{
    auto f = tempFolder.getChildFile (name);

    // A name such as "sub/a.wav" passes, while "../a.wav" resolves outside and has its separators
    // removed below.
    if (f.isAChildOf (tempFolder))
        return f;

    logError ("A temporary file name leads outside the temporary folder: " + name);
    return tempFolder.getChildFile (juce::File::createLegalFileName (name));
}

juce::File TempFolderHolder::getThumbnailsFolder() const
{
    return tempFolder.getChildFile (thumbnailsFolderName);
}

//==============================================================================
void TempFolderHolder::cleanUpTempFiles (const juce::Array<ProjectItemID>& itemsInUse)
{
    // Works in the order collect, drop unused previews, sort, delete by age and limits. The totals
    // are taken after the previews have gone, so that these don't tighten the limits for the
    // thumbnails.
    FERVALINE_CRASH_TRACER

    juce::Logger::writeToLog ("Cleaning up temp files..");

    if (! tempFolder.isDirectory())
        return;

    if (! isMarkedAsOwnFolder())
    {
        juce::Logger::writeToLog ("The temporary folder was not made by Fervaline, so nothing in it is deleted: "
                                    + tempFolder.getFullPathName());
        return;
    }

    // Our own kinds of file only; the Edit folders are their Edit's business.
    juce::Array<juce::File> files;

    // The search goes into subfolders but not through links, and links themselves are skipped, so
    // nothing outside the folder is reached.
    for (auto& f : tempFolder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
    {
        if (f.isSymbolicLink())
            continue;

        // For "thumbnails/a/b.png" this gives "thumbnails"; for "temp_x.wav" directly in the
        // folder it gives the file name itself, which marks it as not in a subfolder.
        auto topLevelName = f.getRelativePathFrom (tempFolder).upToFirstOccurrenceOf ("/", false, false);
        auto isInSubfolder = topLevelName != f.getFileName();

        if (isInSubfolder && topLevelName.startsWith (editFolderPrefix))
            continue;

        auto name = f.getFileName();

        // The two prefixes count at any depth outside the Edit folders; in the thumbnails folder
        // every name counts.
        if (name.startsWith (tempPrefix) || name.startsWith (previewPrefix)
             || (isInSubfolder && topLevelName == thumbnailsFolderName))
            files.add (f);
    }

    // Previews of items that no loaded project holds.
    juce::StringArray idsInUse;

    for (auto& id : itemsInUse)
        idsInUse.add (id.toFileNameString());

    // Runs backwards so that a removal doesn't shift the entries still to be visited.
    for (int i = files.size(); --i >= 0;)
    {
        auto name = files.getReference (i).getFileNameWithoutExtension();

        if (name.startsWith (previewPrefix))
        {
            // "preview_abc.wav" gives "abc", which must equal an id in use exactly; a file with
            // nothing after the prefix is kept.
            auto id = name.substring (juce::String (previewPrefix).length());

            if (id.isNotEmpty() && ! idsInUse.contains (id))
            {
                files.getReference (i).deleteFile();
                files.remove (i);
            }
        }
    }

    juce::int64 totalBytes = 0;

    for (auto& f : files)
        totalBytes += f.getSize();

    // Longest unused first, so that the limits are met at the cost of the oldest files.
    std::stable_sort (files.begin(), files.end(),
                      [] (const juce::File& a, const juce::File& b) { return getLastUse (a) < getLastUse (b); });

    auto freeBytes = juce::jmax ((juce::int64) 0, tempFolder.getBytesFreeOnVolume());
    // A quarter of the free space, up to the fixed maximum: 1,000,000,000 free bytes allow
    // 250,000,000, and from 2,097,152,000 on the maximum of 524,288,000 applies.
    auto limit = juce::jmin (freeBytes / 4, maxTotalBytes);
    auto now = juce::Time::getCurrentTime();
    auto remaining = files.size();

    for (auto& f : files)
    {
        // Worked out again for each file: with 502 small files the strict rule holds until two are
        // deleted, then the lenient one.
        auto strict = totalBytes > limit || remaining > maxNumFiles;
        auto name = f.getFileName();
        bool shouldDelete;

        // Previews still listed are kept and temp files go regardless of the limits. Only
        // thumbnails depend on age: one unused for three days goes under the strict rule and stays
        // under the lenient one.
        if (name.startsWith (previewPrefix))
            shouldDelete = false;
        else if (name.startsWith (tempPrefix))
            shouldDelete = true;
        else
            shouldDelete = now - getLastUse (f) > juce::RelativeTime::days (strict ? 1.0 : 10.0);

        if (shouldDelete)
        {
            // Read before the deletion, because a deleted file has no size to subtract.
            auto size = f.getSize();
            f.deleteFile();     // one that can't be deleted still counts as gone
            totalBytes -= size;
            --remaining;
        }
    }

    for (auto& entry : juce::RangedDirectoryIterator (tempFolder, false, "edit_*", juce::File::findDirectories))
    {
        auto folder = entry.getFile();

        if (isEditFolder (folder) && ! folder.isSymbolicLink()
             && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            folder.deleteFile();
    }
}

} // namespace fervaline_engine
