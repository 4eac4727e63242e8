/*
 * Copies the media of an Edit or a project into a target folder and, when given an archive, packs
 * that folder into it. For an Edit it gathers the sections that are used, merges those that
 * overlap, copies each one and points the uses at the copies. For a project it copies the project
 * file first and then the items' files. Changes to the Edit's uses and the saving of the new
 * project are handed to the message thread while the job waits. Problems are collected in
 * failures, and after a cancel filesList names what the run may have left behind.
 */
#include "fervaline_ExportJob.h"
#include "fervaline_ArchiveFile.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../clips/fervaline_Clip.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../project/fervaline_Exportable.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_BlockingFunction.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    // Section ends may pass the item's length by this much, and a use's start may lie this much
    // before its section.
    constexpr double tolerance = 0.001;
}

ExportJob::ExportJob (Edit* e, const juce::File& target, Project::Ptr newP, Project::Ptr sourceP,
                      ArchiveFile* a, const Options& o, juce::Array<juce::File>& files, juce::StringArray& failed)
    : ThreadPoolJobWithProgress (TRANS ("Exporting") + "..."),
      edit (e), targetFolder (target), newProject (std::move (newP)), sourceProject (std::move (sourceP)),
      archive (a), options (o), filesList (files), failures (failed)
{
}

ExportJob::~ExportJob()
{
    // Called while this class's members still exist; a base class destructor runs only once they
    // are gone.
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus ExportJob::runJob()
{
    FERVALINE_CRASH_TRACER
    juce::ScopedNoDenormals noDenormals;

    // What the folder held before (the user's files, the caller's project) is never cleaned up.
    auto filesBefore = targetFolder.findChildFiles (juce::File::findFiles, true, "*");

    // An Edit takes precedence: the project path runs only when there is none.
    if (edit != nullptr)
        exportEdit();
    else
        exportProject();

    if (archive != nullptr && ! shouldExit())
        addFilesToArchive();

    if (shouldExit())
    {
        if (archive != nullptr)
        {
            // On a cancel addFilesToArchive returns before its own flush, so the index for the
            // entries added so far is written here.
            archive->flush();
            filesList.add (archive->getFile());
            filesList.add (targetFolder);
        }
        else
        {
            for (auto& f : targetFolder.findChildFiles (juce::File::findFiles, true, "*"))
                if (! filesBefore.contains (f))
                    filesList.add (f);
        }

        // A cancelled run reports no failures, not even copies that failed before the cancel.
        failures.clear();
        return jobHasFinished;
    }

    progress = 1.0f;
    return jobHasFinished;
}

//==============================================================================
void ExportJob::exportEdit()
{
    // Has to precede collectExportables, so that the list is made from what remains in the Edit.
    if (! options.includeClips)
        removeAllButMarkerAndVideoClips();

    callOnMessageThreadBlocking ([this] { edit->collectExportables (exportables); });

    // Has to precede collectUsedSections, which widens each use by handleLength. With a handle
    // longer than the item, both ends are clamped and the item's uses merge into one section over
    // its full length.
    if (options.keepWholeFiles)
        options.handleLength = wholeFileHandle;

    auto totalSections = collectUsedSections();
    int sectionsDone = 0;

    for (auto* exportable : exportables)
    {
        // A cancel stops the copying here, yet the Edit is still saved below with the uses
        // repointed so far.
        if (shouldExit())
            break;

        juce::Array<ProjectItemID> items;
        juce::Array<double> starts, lengths;
        callOnMessageThreadBlocking ([&] { exportable->getReferencedItems (items, starts, lengths); });

        // i is also the use's index within the exportable, which copyUse passes to
        // reassignReferencedItem, so the arrays must keep the order getReferencedItems gave them.
        for (int i = items.size(); --i >= 0;)
            copyUse (*exportable, i, items[i], starts[i], sectionsDone, totalSections);
    }

    callOnMessageThreadBlocking ([this]
    {
        auto editIndex = newProject != nullptr ? newProject->findItemIndex (edit->getProjectItemID().getItemNumber(),
                                                                            newProject->getProjectId())
                                               : -1;
        // Index 0 is already at the front and -1 stands for no new project; neither moves
        // anything.
        if (editIndex > 0)
            newProject->moveItem (editIndex, 0);

        edit->save ({ .saveEvenIfUnchanged = true });
    });
}

void ExportJob::removeAllButMarkerAndVideoClips()
{
    callOnMessageThreadBlocking ([this]
    {
        for (auto* track : edit->getClipTracks())
        {
            auto clips = track->getClips();

            for (int i = clips.size(); --i >= 0;)
            {
                auto type = clips.getUnchecked (i)->type;

                if (type != TrackItem::Type::marker && type != TrackItem::Type::video)
                    clips.getUnchecked (i)->removeFromParentTrack();
            }
        }
    });
}

int ExportJob::collectUsedSections()
{
    auto* manager = ProjectManager::getInstance();
    sections.clear();

    for (auto* exportable : exportables)
    {
        juce::Array<ProjectItemID> items;
        juce::Array<double> starts, lengths;
        callOnMessageThreadBlocking ([&] { exportable->getReferencedItems (items, starts, lengths); });

        for (int i = items.size(); --i >= 0;)
        {
            double itemLength = 0.0;

            if (auto item = manager != nullptr ? manager->getProjectItem (items[i]) : nullptr)
            {
                itemLength = item->getLength();

                // An item that reports no length is measured from its source file; one that cannot
                // be found keeps 0.
                if (itemLength <= 0.0)
                    itemLength = AudioFile (item->getSourceFile()).getLengthInSeconds();
            }

            // In a 10 s item with a 0.5 s handle, a use at 2 s lasting 3 s gives 1.5 to 5.5, and
            // one at 8 s lasting 2 s gives 7.5 to 10.001. An item of length 0 used from 0 for 5 s
            // still gets 0 to 0.001, which copyUse does not take for an empty section.
            auto limit = itemLength + tolerance;
            sections[items[i]].add ({ juce::jlimit (0.0, limit, starts[i] - options.handleLength),
                                      juce::jlimit (0.0, limit, starts[i] + lengths[i] + options.handleLength) });
        }
    }

    int total = 0;

    // Overlapping sections of one item become one; the earliest keeps the plain file name.
    for (auto& [id, list] : sections)
    {
        // The merge compares a section with the last merged one alone, which finds the overlaps
        // only when starts ascend.
        std::sort (list.begin(), list.end(), [] (const Section& a, const Section& b) { return a.start < b.start; });
        juce::Array<Section> merged;

        for (auto& s : list)
        {
            // Sections that just touch join too, and the larger end is kept because a section may
            // lie inside an earlier one: 1.5 to 5.5, 2 to 3 and 5.5 to 8 become 1.5 to 8.
            if (! merged.isEmpty() && s.start <= merged.getReference (merged.size() - 1).end)
                merged.getReference (merged.size() - 1).end = juce::jmax (merged.getReference (merged.size() - 1).end, s.end);
            else
                merged.add (s);
        }

        list = merged;
        total += list.size();
    }

    return total;
}

void ExportJob::copyUse (Exportable& exportable, int useIndex, ProjectItemID id, double useStart,
                         int& sectionsDone, int totalSections)
{
    progress = totalSections > 0 ? (float) sectionsDone * getCopyingShare() / (float) totalSections : 0.0f;

    auto repoint = [&] (ProjectItemID newID, double amount)
    {
        callOnMessageThreadBlocking ([&] { exportable.reassignReferencedItem (useIndex, newID, amount); });
    };

    auto* manager = ProjectManager::getInstance();
    auto item = manager != nullptr ? manager->getProjectItem (id) : nullptr;

    // The section holding the use's start, searched from the last.
    auto& list = sections[id];
    // Section starts were clamped at 0, so a use that starts earlier has to be looked up at 0 as
    // well.
    auto t = juce::jmax (0.0, useStart);
    int sectionIndex = -1;

    for (int i = list.size(); --i >= 0;)
    {
        if (list.getReference (i).start - tolerance <= t && t <= list.getReference (i).end)
        {
            sectionIndex = i;
            break;
        }
    }

    juce::String newName;
    Section section;

    if (sectionIndex >= 0 && item != nullptr)
    {
        section = list.getReference (sectionIndex);
        auto sourceFile = item->getSourceFile();

        // With sections 0 to 1 and 1.5 to 5.5, a use at 2 s has index 1, so voice.wav is copied as
        // voice_1.wav.
        if (sourceFile != juce::File())
            newName = sourceFile.getFileNameWithoutExtension()
                        + (sectionIndex > 0 ? "_" + juce::String (sectionIndex) : juce::String())
                        + sourceFile.getFileExtension();
    }

    if (item == nullptr)
        return;   // nothing to copy: the use stays as it is

    // With no matching section, an empty one or no source file, the use is handed an empty ID.
    if (section.end - section.start <= 0.0 || newName.isEmpty())
    {
        repoint ({}, 0.0);
        return;
    }

    auto itemProject = item->findOwningProject();

    // The use is not repointed either, so it goes on referring to the library's item.
    if (! options.includeLibraryMedia && itemProject != nullptr && manager->isLibraryProject (*itemProject))
        return;

    auto destination = targetFolder.getChildFile (newName);
    ProjectItem::Ptr newItem;

    // Uses that share a section build the same name: the first copies the file, and later ones
    // look up the item made for it.
    if (destination.exists())
    {
        newItem = newProject->getProjectItemForFile (destination);
    }
    else
    {
        juce::File copied;

        if (item->copyForArchive (destination, copied, section.start, section.end - section.start))
        {
            callOnMessageThreadBlocking ([&]
            {
                newItem = newProject->createNewItem (destination, item->getType(), item->getName(),
                                                     item->getItemDescription(), item->getCategory(), true);

                if (newItem != nullptr)
                    newItem->copyNameAndDescription (*item);
            });
        }
        else
        {
            failures.add (item->getSourceFile().getFullPathName());
            logError ("Failed to copy file during edit archive: " + destination.getFullPathName());
        }

        ++sectionsDone;
    }

    // A failed copy leaves newItem null and hands over an empty ID. The section's start goes along
    // because the copy was requested from that point: a use at 2 s in a section from 1.5 s lies
    // 0.5 s into it.
    repoint (newItem != nullptr ? newItem->getID() : ProjectItemID(), section.start);
}

//==============================================================================
void ExportJob::exportProject()
{
    if (sourceProject == nullptr)
        return;

    auto sourceFile = sourceProject->getFile();
    auto copiedFile = targetFolder.getChildFile (sourceFile.getFileName());

    if (! sourceFile.copyFileTo (copiedFile))
    {
        failures.add (sourceFile.getFullPathName());
        return;
    }

    // A copy can carry over the source's read-only state, and the project is saved into this file
    // later.
    copiedFile.setReadOnly (false);
    newProject = new Project (copiedFile);
    newProject->createNewProjectId();

    // Lookups by the new number must find the copy while its items are pointed at their files.
    ScopedTemporaryProject registration (*newProject);
    auto numItems = newProject->getNumItems();

    for (int i = 0; i < numItems && ! shouldExit(); ++i)
    {
        progress = (float) i * getCopyingShare() / (float) numItems;
        auto sourceItem = sourceProject->getProjectItemAt (i);
        // The new project began as a copy of the same file, so index i names the same item in
        // both.
        auto newItem = newProject->getProjectItemAt (i);

        if (sourceItem != nullptr && newItem != nullptr)
            copyProjectItemFile (*sourceItem, *newItem);
    }

    callOnMessageThreadBlocking ([this]
    {
        // Done before the save, so that the file on disk holds the redirected references.
        newProject->redirectReferences (sourceProject->getProjectId(), newProject->getProjectId());
        newProject->save();
    });
}

void ExportJob::copyProjectItemFile (ProjectItem& sourceItem, ProjectItem& newItem)
{
    auto source = sourceItem.getSourceFile();

    if (! source.existsAsFile())
        return;

    auto destination = targetFolder.getChildFile (source.getFileName());

    // Files of one name from different folders must not overwrite each other: a second kick.wav
    // becomes kick (2).wav.
    if (destination.exists())
        destination = destination.getNonexistentSibling (true);

    warnIfDiskSpaceIsLow (source, destination);

    if (! source.copyFileTo (destination))
    {
        // The item is left with the source it had, and the run goes on with the next one.
        failures.add (destination.getFileName());
        return;
    }

    destination.setReadOnly (false);
    callOnMessageThreadBlocking ([&] { newItem.setSourceFile (destination); });
}

void ExportJob::warnIfDiskSpaceIsLow (const juce::File& source, const juce::File& destination)
{
    if (diskSpaceWarningShown)
        return;

    // A 3 GB source asks for 6 GB free, or for minimumFreeSpace if that is more.
    auto required = juce::jmax (minimumFreeSpace, 2 * juce::jmax ((juce::int64) 0, source.getSize()));
    auto free = freeSpace ? freeSpace (destination) : destination.getParentDirectory().getBytesFreeOnVolume();

    // A result of 0 or less counts as unknown, not as a full disk, and brings no warning.
    if (free <= 0 || free >= required)
        return;

    diskSpaceWarningShown = true;

    // Shown without waiting: the copy is tried anyway.
    juce::MessageManager::callAsync ([]
    {
        // The lambda captures nothing, so it can still run after the job is gone.
        ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Exporting"),
                                                   TRANS ("Disk space is critically low!") + "\n\n"
                                                     + TRANS ("Not all files may be exported correctly."));
    });
}

//==============================================================================
void ExportJob::addFilesToArchive()
{
    // Saved first, so that the project file packed below includes the items just added.
    if (newProject != nullptr)
        callOnMessageThreadBlocking ([this] { newProject->save(); });

    auto files = targetFolder.findChildFiles (juce::File::findFiles, true, "*");
    filesList.addArray (files);

    for (int i = 0; i < files.size() && ! shouldExit(); ++i)
    {
        progress = 0.5f + 0.5f * (float) i / (float) files.size();
        auto& f = files.getReference (i);
        // A file without a sample rate is not treated as audio and goes in as zlib whatever the
        // audio option says.
        auto compression = AudioFile (f).getSampleRate() > 0.0 ? options.audioCompression : (int) ArchiveFile::zlib;

        if (! archive->addFile (f, targetFolder, compression))
            failures.add (f.getFileName());
    }

    if (shouldExit())
        return;

    if (! archive->flush())
        failures.add (archive->getFile().getFileName());

    // After a full run the folder alone stands for the files in it; after a cancel they stay
    // listed one by one as well.
    filesList.clear();
    filesList.add (targetFolder);
}

} // namespace fervaline_engine
