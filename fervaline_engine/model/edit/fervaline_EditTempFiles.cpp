/*
 * Builds the names of an Edit's temporary files and folders, reads ids back out of such names, and
 * clears folders whose Edit the project manager does not know. The purge turns each folder name
 * into an id, looks the id up, and lets getKind and isDerived decide file by file what may be
 * deleted. Whatever a name does not identify is kept, folders and files alike.
 */
#include "fervaline_EditTempFiles.h"
#include "../../project/fervaline_ProjectManager.h"

namespace fervaline_engine
{

juce::File EditTempFiles::getTempVersionOfFile (const juce::File& editFile)
{
    if (editFile == juce::File())
        return {};

    return editFile.getSiblingFile (".tmp_" + editFile.getFileName());
}

juce::String EditTempFiles::getTempFolderName (ProjectItemID editID)
{
    return "edit_" + editID.toFileNameString();
}

// The id starts after the first underscore, whatever the prefix: "edit_12_34" splits into "12" and
// "34" and gives the id "12_34". Further parts are ignored, so "clip_12_34_5" gives the same id.
ProjectItemID EditTempFiles::itemIDFromFileName (const juce::String& fileName)
{
    auto afterPrefix = fileName.fromFirstOccurrenceOf ("_", false, false);

    juce::StringArray parts;
    parts.addTokens (afterPrefix, "_", {});

    if (parts.size() < 2)
        return {};

    return ProjectItemID (parts[0] + "_" + parts[1]);
}

EditTempFiles::Kind EditTempFiles::getKind (const juce::String& name)
{
    if (name.startsWith ("clip_"))          return Kind::clipRender;
    if (name.startsWith ("comp_"))          return Kind::compRender;
    if (name.startsWith ("proxy_"))         return Kind::proxy;
    if (name.startsWith ("trackFreeze_"))   return Kind::trackFreeze;
    if (name.startsWith ("freeze_"))        return Kind::editFreeze;
    if (name.startsWith ("render_"))        return Kind::render;
    return Kind::other;
}

// A kind missing from this list is kept by the purge, so a new kind is not deleted until it is
// added here.
bool EditTempFiles::isDerived (Kind k)
{
    return k == Kind::clipRender || k == Kind::compRender || k == Kind::proxy || k == Kind::trackFreeze
            || k == Kind::editFreeze;
}

//==============================================================================
/** Why a folder's Edit counts as gone; empty while the project manager knows it. */
static juce::String findReasonForBeingStale (ProjectItemID id, ProjectManager& pm)
{
    // An id that could not be read gives no reason either, so a folder whose name holds no id is
    // left alone.
    if (! id.isValid() || pm.getProjectItem (id) != nullptr)
        return {};

    if (id.getProjectNumber() == 0)
        return "Invalid project ID";

    if (pm.getProject (id.getProjectNumber()) == nullptr)
        return "Can't find project";

    return "Can't find source media";
}

void EditTempFiles::purgeOrphanEditFolders (const juce::File& tempFolder, ProjectManager& pm)
{
    struct Stale { juce::File folder; juce::String reason; };
    juce::Array<Stale> stale;

    for (const auto& entry : juce::RangedDirectoryIterator (tempFolder, false, "edit_*", juce::File::findDirectories))
    {
        auto folder = entry.getFile();

        // A link may lead to anybody's folder; only our own folders are cleaned.
        if (folder.isSymbolicLink())
            continue;

        auto reason = findReasonForBeingStale (itemIDFromFileName (folder.getFileName()), pm);

        if (reason.isNotEmpty())
            stale.add ({ folder, reason });
    }

    // Deleting starts after the directory scan has ended, so the iterator does not walk folders
    // that are being changed.
    for (int i = stale.size(); --i >= 0;)
    {
        auto& s = stale.getReference (i);
        juce::Logger::writeToLog ("Purging edit folder: " + s.folder.getFileName() + " - " + s.reason);

        bool anythingKept = false;

        for (auto& f : s.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        {
            // A subfolder fails existsAsFile, so it counts as kept whatever its name.
            if (f.existsAsFile() && isDerived (getKind (f.getFileName())))
                f.deleteFile();
            else
                anythingKept = true;
        }

        if (anythingKept)
            juce::Logger::writeToLog ("Kept the files of edit folder " + s.folder.getFileName()
                                        + " that may be the only copy of something in use");
        else
            s.folder.deleteFile();
    }
}

} // namespace fervaline_engine
