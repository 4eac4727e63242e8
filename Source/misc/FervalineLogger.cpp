#include "FervalineLogger.h"
#include "ApplicationState.h"
#include "OpenWithSystemHandler.h"

#include <fervaline_engine/utilities/fervaline_CrashReport.h>

#include <atomic>
#include <fcntl.h>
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
}

FervalineApp::FervalineLogger::FervalineLogger (const juce::File& logFile)
    : juce::FileLogger (logFile, getLogWelcomeMessage(), maxInitialFileSize)
{
    // The newest logger's file takes the report.
    crashDescriptor = ::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC);
    crashLogDescriptor.store (crashDescriptor);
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
    return "Fervaline 32-bit version: " + ApplicationState::getVersionText();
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

void FervalineApp::FervalineLogger::logCrash (void*)
{
    auto fd = crashLogDescriptor.load();

    if (ApplicationState::isChildProcess() || fd < 0)
        return;

    writeText (fd, "Crashed\n\n");
    fervaline_engine::writeCrashReport (fd);
}
