#pragma once

#include "FileImport.h"

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

//==============================================================================
/**
    Imports every file of a folder (and of its sub-folders, when asked) into a project: the
    background job behind the progress bar of a folder import.

    The job checks each file and copies it as the batch decides; the copy questions are asked on
    the message thread while the job waits. Symbolic links to folders are not followed, so a link
    loop ends. The items themselves are made afterwards on the message thread, all at once
    (createItems), so that the project is saved once and a Cancel keeps what was decided before
    it. Made and run by importDirectoryIntoProject, on its stack.
*/
class ImportTask  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    ImportTask (fervaline_engine::Project&, const juce::File& folder, bool searchSubFolders, ImportResults&);
    ~ImportTask() override;

    /** Makes the items of the files the job got through and appends them to the results.
        Message thread, after the job has ended. */
    void createItems();

    float getProgress() override            { return progress; }
    bool canCancel() override               { return true; }
    JobStatus runJob() override;

private:
    fervaline_engine::Project::Ptr project;
    const juce::File folder;
    const bool searchSubFolders;
    ImportResults& results;
    ImportBatch batch;
    std::atomic<float> progress { 0.0f };
    juce::Array<PendingImport> pending;     // the job's until it ends, then the message thread's

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportTask)
};
