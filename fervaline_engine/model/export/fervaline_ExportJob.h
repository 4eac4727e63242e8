#pragma once

#include "../../utilities/fervaline_ThreadPoolJobWithProgress.h"
#include "../../project/fervaline_Project.h"

#include <functional>
#include <map>

namespace fervaline_engine
{

class ArchiveFile;
class Edit;
class Exportable;

//==============================================================================
/**
    Copies an Edit with the media it uses, or a whole project with all its items, into a target
    folder as a new project, and optionally packs that folder into an Edit archive.

    An Edit export copies only the used sections of each audio file (plus a handle before and
    after; overlapping sections become one file, further ones are named "_1", "_2" ...) and
    re-points the Edit's uses at the copies. A project export copies every item's file and
    renumbers the copy. Failures never stop the job: each goes into the caller's failures list.

    Made by the export command with the target folder, the new project and, for an Edit export,
    a private copy of the Edit prepared; run once under a progress window (runJob on a pool
    thread; changes to the Edit and the projects, saves and the disk-space warning run on the
    message thread, which the job waits for except for the warning), then read and destroyed by
    the command. After a cancel, the files list says what to delete (only files the job made: what
    the folder held before stays) and the failures list is empty.
*/
class ExportJob  : public ThreadPoolJobWithProgress
{
public:
    struct Options
    {
        double handleLength = 0.0;          // seconds kept before and after each used section
        bool keepWholeFiles = false;        // copies used files whole (a 10000 s handle)
        int audioCompression = 0;           // ArchiveFile::CompressionType for audio files
        bool includeLibraryMedia = false;   // also copies media of library projects
        bool includeClips = true;           // when false, only marker and video clips stay
    };

    /** edit: the Edit to export (a copy owned by the caller), or null for a project export of
        sourceProject. archive: the archive to fill, or null to export into the folder only. */
    ExportJob (Edit* edit, const juce::File& targetFolder, Project::Ptr newProject, Project::Ptr sourceProject,
               ArchiveFile* archive, const Options&, juce::Array<juce::File>& filesList, juce::StringArray& failures);
    ~ExportJob() override;

    JobStatus runJob() override;
    float getProgress() override                        { return progress; }
    bool canCancel() override                           { return true; }

    //==============================================================================
    /** The free bytes on the volume of a file; replaceable so that tests can pretend a full disk. */
    using FreeSpaceFunction = std::function<juce::int64 (const juce::File&)>;
    void setFreeSpaceFunction (FreeSpaceFunction f)     { freeSpace = std::move (f); }

    /** A project export warns when a volume has less free than twice a file's size, at least this. */
    static constexpr juce::int64 minimumFreeSpace = 52428800;

    /** The handle that copies files whole. */
    static constexpr double wholeFileHandle = 10000.0;

private:
    //==============================================================================
    struct Section
    {
        double start = 0.0, end = 0.0;
    };

    Edit* edit;
    const juce::File targetFolder;
    Project::Ptr newProject, sourceProject;
    ArchiveFile* archive;
    Options options;
    juce::Array<juce::File>& filesList;
    juce::StringArray& failures;
    juce::Array<Exportable*> exportables;
    std::map<ProjectItemID, juce::Array<Section>> sections;
    std::atomic<float> progress { 0.0f };       // written by the pool thread
    FreeSpaceFunction freeSpace;
    bool diskSpaceWarningShown = false;

    void exportEdit();
    void removeAllButMarkerAndVideoClips();
    int collectUsedSections();
    void copyUse (Exportable&, int useIndex, ProjectItemID, double useStart, int& sectionsDone, int totalSections);
    void exportProject();
    void copyProjectItemFile (ProjectItem& sourceItem, ProjectItem& newItem);
    void warnIfDiskSpaceIsLow (const juce::File& source, const juce::File& destination);
    void addFilesToArchive();
    float getCopyingShare() const noexcept              { return archive != nullptr ? 0.5f : 1.0f; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportJob)
};

} // namespace fervaline_engine
