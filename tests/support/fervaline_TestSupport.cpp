#include "fervaline_TestSupport.h"
#include "fervaline_TimerThreadHold.h"

#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>
#include <time.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fervaline_test
{

bool pumpUntil (std::function<bool()> condition, int timeoutMs)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

double getThreadCpuMilliseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

void pumpFor (int milliseconds)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

void keepTheTimerThreadWaiting (int holdMs)
{
    // Always due: the timer thread posts its callback and waits for it (up to 300 ms), counting
    // nothing meanwhile. A few callbacks first bring the thread into that rhythm (an early
    // signal left over from before would let it skip one wait).
    struct DueTimer  : public juce::Timer
    {
        ~DueTimer() override                { stopTimer(); }
        void timerCallback() override       { ++calls; }
        int calls = 0;
    };

    jassert (holdMs < 300);
    DueTimer due;
    due.startTimer (1);
    pumpUntil ([&] { return due.calls >= 3; }, 5000);
    juce::Thread::sleep (holdMs);
}

void postTimerThreadHold (std::shared_ptr<double> heldUntil, int holdMs)
{
    jassert (holdMs < 300);

    juce::MessageManager::callAsync ([heldUntil, holdMs]
    {
        // Due at once: the timer thread posts its callback behind the messages already queued.
        struct DueTimer  : public juce::Timer
        {
            ~DueTimer() override                { stopTimer(); }
            void timerCallback() override       {}
        };

        DueTimer due;
        due.startTimer (1);
        juce::Thread::sleep (holdMs);
        *heldUntil = juce::Time::getMillisecondCounterHiRes();
    });
}

bool deliverPendingMessages (int timeoutMs)
{
    // The queue is first in, first out: once a marker arrives, all before it have too. A message
    // posted while those ran is behind it, so the next marker waits for that one.
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (int level = 0; level < 3; ++level)
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });

        auto left = (int) end - (int) juce::Time::getMillisecondCounter();

        if (! pumpUntil ([delivered] { return delivered->load(); }, juce::jmax (0, left)))
            return false;
    }

    return true;
}

juce::File getHelperProgram (const juce::String& name)
{
    return getTestBinaryFolder().getChildFile ("helpers").getChildFile (name);
}

bool markFirstRunSetupDone (const juce::File& appDataFolder)
{
    // Marked before (a second copy over a running first one): nothing is written under it.
    for (auto& f : appDataFolder.findChildFiles (juce::File::findFiles, true, "Fervaline.settings"))
        if (juce::MemoryBlock data; f.loadFileAsData (data)
             && std::string ((const char*) data.getData(), data.getSize()).find ("installedVersion") != std::string::npos)
            return true;

    // 0x070201, this version's code: the wizard runs for 0x070200 and below.
    int exitCode = -1;
    runProgram ({ "/usr/bin/env", "FERVALINE_APPDATA=" + appDataFolder.getFullPathName(),
                  getHelperProgram ("fervaline_settings_writer").getFullPathName(), "normal", "installedVersion", "459265" },
                exitCode);
    return exitCode == 0;
}

juce::File getTestSourceFolder()
{
    return juce::File (FERVALINE_TEST_SOURCE_DIR);
}

juce::File getTestBinaryFolder()
{
    return juce::File (FERVALINE_TEST_BINARY_DIR);
}

juce::String runProgram (const juce::StringArray& arguments, int& exitCode, int timeoutMs)
{
    // Our own spawn rather than the toolkit's child process, which reads a program killed by a
    // signal (a crash) as an exit code of 0.
    exitCode = -1;

    if (arguments.isEmpty())
        return {};

    int fds[2];

    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return {};

    std::vector<std::string> storage;

    for (auto& a : arguments)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;

    for (auto& a : storage)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDERR_FILENO);

    pid_t pid = -1;
    const auto spawned = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (fds[1]);

    if (spawned != 0)
    {
        ::close (fds[0]);
        return {};
    }

    // A hung program never ends its output: at the deadline it is killed and the exit code stays
    // -1. A child of its own that keeps the pipe open is waited for a few seconds more at most.
    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    bool killed = false;

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (! killed && now >= deadline)
        {
            ::kill (pid, SIGKILL);
            killed = true;
        }

        if (killed && now >= deadline + 5000.0)
            break;

        pollfd p { fds[0], POLLIN, 0 };
        const auto left = (killed ? deadline + 5000.0 : deadline) - now;

        if (::poll (&p, 1, (int) juce::jlimit (1.0, 1000.0, left)) <= 0)
            continue;

        char buffer[4096];
        const auto n = ::read (fds[0], buffer, sizeof (buffer));

        if (n > 0)
            output.write (buffer, (size_t) n);
        else if (n == 0 || errno != EINTR)
            break;
    }

    ::close (fds[0]);

    int status = 0;

    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

    if (! killed)
        exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

    return output.toString();
}

bool runSox (const juce::StringArray& arguments)
{
    auto all = arguments;
    all.insert (0, "sox");
    int exitCode = -1;
    runProgram (all, exitCode);
    return exitCode == 0;
}

//==============================================================================
void ScratchAppDataTest::SetUp()
{
    previousValue = juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {});
    hadPreviousValue = previousValue.isNotEmpty();

    appDataFolder = juce::File::createTempFile ("fervaline_appdata");
    ASSERT_TRUE (appDataFolder.createDirectory());
    ::setenv ("FERVALINE_APPDATA", appDataFolder.getFullPathName().toRawUTF8(), 1);
}

void ScratchAppDataTest::TearDown()
{
    if (hadPreviousValue)
        ::setenv ("FERVALINE_APPDATA", previousValue.toRawUTF8(), 1);
    else
        ::unsetenv ("FERVALINE_APPDATA");

    // The settings made in the folder go first: left to the process's end, they wrote the folder
    // back after it was deleted, one left-over folder per test.
    fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
    appDataFolder.deleteRecursively();
}

bool isPromisedRun()
{
    return juce::SystemStats::getEnvironmentVariable ("FERVALINE_TESTS", {}).isNotEmpty()
        || juce::SystemStats::getEnvironmentVariable ("CI", {}).isNotEmpty();
}

} // namespace fervaline_test
