/*
 * Moves a file into the home trash by reserving a free name with a new info record, filling in
 * that record and then moving the file, and takes the record back if either of the last two steps
 * fails.
 */
#include "fervaline_DesktopTrash.h"
#include "../utilities/fervaline_CrashTracer.h"
#include "../utilities/fervaline_UserFolders.h"

namespace fervaline_engine
{

juce::File DesktopTrash::getHomeTrashFolder()
{
    return UserFolders::getDataHome().getChildFile ("Trash");
}

static juce::String escapeTrashPath (const juce::String& path)
{
    // The record holds the path URL-escaped, with its slashes kept.
    juce::StringArray parts;
    parts.addTokens (path, "/", {});

    for (auto& p : parts)
        p = juce::URL::addEscapeChars (p, false);

    return parts.joinIntoString ("/");
}

bool DesktopTrash::moveToTrash (const juce::File& file)
{
    FERVALINE_CRASH_TRACER

    if (! file.exists())
        return true;

    auto trash = getHomeTrashFolder();
    auto filesFolder = trash.getChildFile ("files");
    auto infoFolder = trash.getChildFile ("info");

    if (! filesFolder.createDirectory() || ! infoFolder.createDirectory())
        return false;

    // The record is made first, to claim the name.
    auto name = file.getFileName();
    juce::File info, target;

    // The number goes before the extension: if take.wav is in use, the next tries are take.2.wav
    // and take.3.wav. A name is free only when neither folder has it, and after 9999 failed tries
    // info stays null, which ends the move.
    for (int n = 1; n < 10000; ++n)
    {
        auto candidate = n == 1 ? name
                                : file.getFileNameWithoutExtension() + "." + juce::String (n) + file.getFileExtension();
        info = infoFolder.getChildFile (candidate + ".trashinfo");
        target = filesFolder.getChildFile (candidate);

        if (! target.exists() && ! info.exists() && info.create().wasOk())
            break;

        info = juce::File();
    }

    if (info == juce::File())
        return false;

    auto now = juce::Time::getCurrentTime();
    auto record = "[Trash Info]\nPath=" + escapeTrashPath (file.getFullPathName())
                    + "\nDeletionDate=" + now.formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    if (! info.replaceWithText (record, false, false, "\n") || ! file.moveFileTo (target))
    {
        // Without this the trash would keep a record of a file that never arrived.
        info.deleteFile();
        return false;
    }

    return true;
}

} // namespace fervaline_engine
