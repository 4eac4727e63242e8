#include "OpenWithSystemHandler.h"
#include "WebAccess.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace
{
    /** Starts xdg-open with one argument and leaves a thread that waits for it, so that no
        zombie is left behind. */
    bool startHandler (const juce::String& argument)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);

        for (int fd : { 0, 1, 2 })
            posix_spawn_file_actions_addopen (&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);

        const juce::String program ("xdg-open");
        char* argv[] = { const_cast<char*> (program.toRawUTF8()), const_cast<char*> (argument.toRawUTF8()), nullptr };

        pid_t pid = 0;
        const auto error = posix_spawnp (&pid, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy (&actions);

        if (error != 0)
        {
            fervaline_engine::logError ("Couldn't start xdg-open: " + juce::String (strerror (error)));
            return false;
        }

        std::thread ([pid]
        {
            int status = 0;
            while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();

        return true;
    }

    bool isProgramFile (const juce::File& f)
    {
        struct stat info;
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0
                && S_ISREG (info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    }
}

bool openWithSystemHandler (const juce::File& fileOrFolder)
{
    if (! fileOrFolder.exists())
    {
        fervaline_engine::logError ("Nothing to open at " + fileOrFolder.getFullPathName());
        return false;
    }

    if (isProgramFile (fileOrFolder))
    {
        fervaline_engine::logError ("Not opening a program file: " + fileOrFolder.getFullPathName());
        return false;
    }

    // An absolute path: it starts with "/", so xdg-open never takes it for an option.
    return startHandler (fileOrFolder.getFullPathName());
}

bool revealWithSystemHandler (const juce::File& fileOrFolder)
{
    return openWithSystemHandler (fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory());
}

bool openWithSystemHandler (const juce::URL& address)
{
    auto text = address.toString (true);
    auto vetted = WebAccess::vetURL (text);

    if (vetted.failed())
    {
        fervaline_engine::logError ("Not opening the web address " + text.quoted() + ": " + vetted.getErrorMessage());
        return false;
    }

    return startHandler (text);
}
