#pragma once

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <atomic>

//==============================================================================
/*
    The two background jobs of the project folder operations. Both work on the entries they are
    given and never follow a symbolic link: a link is copied as a link and deleted as a link, so
    that nothing outside the folder is read, copied or removed through it. They test the job's
    stop request between files. Run through ApplicationServices::runTaskWithProgressBar; read
    the outcome once the job has ended.
*/

//==============================================================================
/**
    Copies a folder tree into a destination folder (made when missing), then reads the copy back
    and compares every file's size with its original: it succeeds only when the copy is
    complete and matches. Special files (pipes, sockets, devices) fail the copy: reading a pipe
    would never end.
*/
class CopyDirectoryTask  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    CopyDirectoryTask (const juce::File& source, const juce::File& destination);
    ~CopyDirectoryTask() override;

    /** True once everything was copied and the copy was checked. */
    bool succeeded() const noexcept             { return success; }

    /** What went wrong (a path and a reason), empty on success. */
    juce::String getFailure() const;

    float getProgress() override;
    bool canCancel() override                   { return true; }
    JobStatus runJob() override;

private:
    const juce::File source, destination;
    std::atomic<bool> success { false };
    std::atomic<int> filesCopied { 0 }, totalFiles { 0 };
    juce::String failure;
    mutable juce::CriticalSection failureLock;

    bool copyFolder (const juce::File& from, const juce::File& to);
    bool copyEntry (const juce::File& from, const juce::File& to);
    bool verifyFolder (const juce::File& from, const juce::File& to);
    bool fail (const juce::File&, const juce::String& reason);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopyDirectoryTask)
};

//==============================================================================
/**
    Deletes the entries it is given (folders with everything in them), the last one first, and
    then the folder that held them, when that folder is empty by then (a file that appeared
    meanwhile keeps it). A failure is remembered and the job goes on with the next entry.
*/
class DeleteDirectoryTask  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    DeleteDirectoryTask (juce::Array<juce::File> entries, const juce::File& folderToRemoveWhenEmpty);
    ~DeleteDirectoryTask() override;

    /** True once every entry and the folder were deleted. */
    bool succeeded() const noexcept             { return success; }

    float getProgress() override;
    JobStatus runJob() override;

private:
    const juce::Array<juce::File> entries;
    const juce::File folder;
    std::atomic<bool> success { false };
    std::atomic<int> entriesDeleted { 0 }, totalEntries { 0 };

    bool deleteEntry (const juce::File&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteDirectoryTask)
};

//==============================================================================
namespace DirectoryEntries
{
    enum class Kind { missing, file, folder, link, special };

    /** What the entry itself is (a link is a link, whatever it points at). */
    Kind getKind (const juce::File&);

    /** The entries directly in a folder, links not followed, in listing order. */
    juce::Array<juce::File> list (const juce::File& folder);

    /** The number of entries below a folder (at any depth, links not followed); with
        filesOnly, only what is not a folder. */
    int count (const juce::File& folder, bool filesOnly);
}
