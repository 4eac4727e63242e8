/*
 * Hands a path or address to xdg-open in a child process. Revealing goes through opening, which
 * refuses missing targets and program files, and then through the start function; a direct call of
 * the start function skips both tests. True means that the child was started, not that a handler
 * showed anything.
 */
#include "fervaline_SystemHandler.h"
#include "fervaline_ErrorLog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace fervaline_engine
{

namespace
{
    bool isProgramFile (const juce::File& f)
    {
        // stat follows links, so a link to a program counts as a program. Folders carry execute
        // bits too, hence the test for a regular file.
        struct stat info;
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0
                && S_ISREG (info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    }
}

bool startSystemHandler (const juce::String& argument)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);

    for (int fd : { 0, 1, 2 })
        posix_spawn_file_actions_addopen (&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);

    // argv points into the buffers of both strings, so they must live until the spawn call
    // returns.
    const juce::String program ("xdg-open");
    char* argv[] = { const_cast<char*> (program.toRawUTF8()), const_cast<char*> (argument.toRawUTF8()), nullptr };

    pid_t pid = 0;
    // The error number is the return value here; errno is not used.
    const auto error = posix_spawnp (&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);

    if (error != 0)
    {
        logError ("Couldn't start xdg-open: " + juce::String (strerror (error)));
        return false;
    }

    // A thread waits for the child, so that no zombie is left behind.
    std::thread ([pid]
    {
        int status = 0;
        // A signal can interrupt the wait, which is then simply repeated.
        while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();

    return true;
}

bool openWithSystemHandler (const juce::File& fileOrFolder)
{
    if (! fileOrFolder.exists())
    {
        logError ("Nothing to open at " + fileOrFolder.getFullPathName());
        return false;
    }

    if (isProgramFile (fileOrFolder))
    {
        logError ("Not opening a program file: " + fileOrFolder.getFullPathName());
        return false;
    }

    // An absolute path: it starts with "/", so xdg-open never takes it for an option.
    return startSystemHandler (fileOrFolder.getFullPathName());
}

bool revealWithSystemHandler (const juce::File& fileOrFolder)
{
    // For a missing file the parent folder still opens, provided that it exists.
    return openWithSystemHandler (fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory());
}

} // namespace fervaline_engine
