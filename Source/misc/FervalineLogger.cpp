#include "FervalineLogger.h"
#include "ApplicationState.h"
#include "OpenWithSystemHandler.h"

#include <fervaline_engine/utilities/fervaline_CrashReport.h>
#include <fervaline_engine/utilities/fervaline_SignalSafeLine.h>

#include <atomic>
#include <csignal>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    // The crash handler runs in a signal handler: it may read an atomic and call write(2).
    std::atomic<int> crashLogDescriptor { -1 };

    void writeText (int fd, const char* text) noexcept
    {
        size_t length = 0;

        while (text[length] != 0)
            ++length;

        [[maybe_unused]] auto written = ::write (fd, text, length);
    }

    const char* getSignalName (int signalNumber) noexcept
    {
        switch (signalNumber)
        {
            case SIGSEGV: return "SIGSEGV";
            case SIGBUS: return "SIGBUS";
            case SIGABRT: return "SIGABRT";
            case SIGFPE: return "SIGFPE";
            case SIGILL: return "SIGILL";
            case SIGSYS: return "SIGSYS";
            default: return "an unexpected signal";
        }
    }

    /** "Crashed: SIGSEGV (signal 11) on the thread "name" (id 1234)": the handler runs on the
        thread that crashed, which the trace records (only our traced functions) may not show. */
    void writeCrashLine (int fd, int signalNumber) noexcept
    {
        char threadName[17] {};
        ::prctl (PR_GET_NAME, threadName, 0, 0, 0);
        const auto threadId = (int) ::syscall (SYS_gettid);

        fervaline_engine::SignalSafeLine line (fd);
        line << "Crashed: " << getSignalName (signalNumber) << " (signal " << signalNumber << ") on "
             << (threadId == (int) ::getpid() ? "the main thread \"" : "the thread \"") << threadName
             << "\" (id " << threadId << ")";
        line.end();
        line.end();
    }

    /** The crashed thread's own stack, from the unwinder (names of exported functions, else
        offsets in their binaries for addr2line). Last: a stack too damaged to walk may end the
        handler here. */
    void writeNativeStack (int fd) noexcept
    {
        void* frames[64];
        const auto numFrames = ::backtrace (frames, 64);
        writeText (fd, "Stack of the crashed thread:\n");
        ::backtrace_symbols_fd (frames, numFrames, fd);
    }
}

FervalineApp::FervalineLogger::FervalineLogger (const juce::File& logFile)
    : juce::FileLogger (logFile, getLogWelcomeMessage(), maxInitialFileSize)
{
    // The newest logger's file takes the report.
    crashDescriptor = ::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC);
    crashLogDescriptor.store (crashDescriptor);

    // The unwinder loads its library at its first call, which a signal handler must not make.
    void* frame[1];
    ::backtrace (frame, 1);
}

FervalineApp::FervalineLogger::~FervalineLogger()
{
    auto own = crashDescriptor;
    crashLogDescriptor.compare_exchange_strong (own, -1);

    if (crashDescriptor >= 0)
        ::close (crashDescriptor);
}

void FervalineApp::FervalineLogger::logMessage (const juce::String& message)
{
    juce::FileLogger::logMessage (juce::Time::getCurrentTime().toString (true, true, true, true)
                                    + "  " + message);
}

juce::File FervalineApp::FervalineLogger::getLogFile (const juce::File& temporaryFolder)
{
    return temporaryFolder.getChildFile ("Fervaline7Log.txt");
}

juce::String FervalineApp::FervalineLogger::getLogWelcomeMessage()
{
    // The build's own word size: the text otherwise stays as earlier logs have it.
    return "Fervaline " + juce::String ((int) sizeof (void*) * 8) + "-bit version: " + ApplicationState::getVersionText();
}

bool FervalineApp::FervalineLogger::showLogFile()
{
    auto* current = dynamic_cast<juce::FileLogger*> (juce::Logger::getCurrentLogger());

    if (current == nullptr || ! current->getLogFile().existsAsFile())
        return false;

    juce::Logger::writeToLog ("Showing log file");

    // The desktop's handler has no way to select a file in its folder: the folder is shown.
    return openWithSystemHandler (current->getLogFile().getParentDirectory());
}

void FervalineApp::FervalineLogger::logCrash (void* signalNumber)
{
    if (ApplicationState::isChildProcess())
        return;

    // The standard error gets it too: a test prints the program's output when the program is
    // gone, and the log file may have gone with its scratch folder.
    for (auto fd : { crashLogDescriptor.load(), (int) STDERR_FILENO })
    {
        if (fd < 0)
            continue;

        writeCrashLine (fd, (int) (juce::pointer_sized_int) signalNumber);
        fervaline_engine::writeCrashReport (fd);
        writeNativeStack (fd);
    }
}
