/*
 * Links a dead hosting child to the plug-ins it was working on, with a writing side and a reading
 * side. In the child, a ScopedCall claims a slot in a fixed table in memory, and the fault handler
 * installed by startCrashLogging() writes the ids of the claimed slots to the log before the
 * process ends. The reading side parses those lines back into ids. The handler uses only memory
 * prepared beforehand, so the path must be stored before the first handler is installed.
 */
#include "fervaline_PluginLogFile.h"

#include "../../utilities/fervaline_TempFolderHolder.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace fervaline_engine
{

juce::File PluginLogFile::getPluginLogFile (bool is64Bit)
{
    if (auto* holder = getTempFolderHolder())
        return holder->getTempFile (juce::String ("fervaline_plugin_log") + (is64Bit ? "_x64" : "_x86"));

    return {};
}

juce::Array<juce::int64> PluginLogFile::readPluginLogFile (const juce::File& file)
{
    juce::Array<juce::int64> ids;

    if (file == juce::File() || ! file.existsAsFile())
        return ids;

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());   // LF, CR and CR LF all end a line

    for (auto& line : lines)
        if (juce::int64 id; parseLine (line, id))
            ids.add (id);

    return ids;
}

juce::Array<juce::int64> PluginLogFile::getCrashedPluginIDs()
{
    auto ids = readPluginLogFile (getPluginLogFile (false));
    ids.addArray (readPluginLogFile (getPluginLogFile (true)));
    return ids;
}

// Writes `result` only on success, so a refused line leaves the caller's value as it was.
bool PluginLogFile::parseLine (juce::StringRef line, juce::int64& result)
{
    auto t = line.text;

    while (*t == ' ' || *t == '\t')
        ++t;

    const auto negative = *t == '-';

    if (*t == '-' || *t == '+')
        ++t;

    // Accumulated negatively, so that the smallest id fits as well as the largest.
    juce::int64 value = 0;
    auto numDigits = 0;
    constexpr auto lowest = std::numeric_limits<juce::int64>::min();

    while (juce::CharacterFunctions::isDigit (*t))
    {
        const auto digit = (juce::int64) (*t++ - '0');

        // Tests the limit before multiplying, because signed overflow is undefined. With value at
        // -922337203685477580 a digit of 8 still passes and lands exactly on the lowest id, while
        // a 9 is refused.
        if (value < (lowest + digit) / 10)
            return false;

        value = value * 10 - digit;
        ++numDigits;
    }

    // 9223372036854775808 without a minus also reaches the lowest value, but has no positive
    // counterpart: negating it below would overflow.
    if (numDigits == 0 || (! negative && value == lowest))
        return false;

    result = negative ? value : -value;
    return true;
}

//==============================================================================
namespace
{
    /** One entry per call in progress; a fault handler reads them, so they are plain atomics. */
    struct CallSlot
    {
        std::atomic<bool> busy { false };
        std::atomic<juce::int64> pluginID { 0 };
    };

    constexpr int maxCallsInProgress = 64;
    std::array<CallSlot, maxCallsInProgress> callSlots;

    // The path as bytes, so that the fault handler needs no allocation.
    char logPath[4096] {};
    std::atomic<bool> crashLoggingStarted { false };

    // Collects the digits lowest first, then copies them in reverse: -120 is gathered as 0, 2, 1
    // and leaves as "-120" plus a line feed, length 5. No terminating zero is added. The longest
    // result is 21 bytes, which the caller's buffer must hold.
    size_t formatID (juce::int64 id, char* out) noexcept
    {
        char digits[24];
        size_t n = 0;
        auto value = (juce::uint64) id;

        // Unsigned subtraction gives the magnitude even for the lowest id, where -id would
        // overflow.
        if (id < 0)
            value = (juce::uint64) 0 - value;

        do { digits[n++] = (char) ('0' + (int) (value % 10)); value /= 10; } while (value != 0);

        size_t length = 0;

        if (id < 0)
            out[length++] = '-';

        while (n > 0)
            out[length++] = digits[--n];

        out[length++] = '\n';
        return length;
    }

    extern "C" void writeLogAndExit (int)
    {
        // Only async-signal-safe calls from here on.
        const int fd = ::open (logPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);

        if (fd >= 0)
        {
            char line[32];

            for (auto& slot : callSlots)
            {
                if (slot.busy.load())
                {
                    auto length = formatID (slot.pluginID.load(), line);
                    [[maybe_unused]] auto written = ::write (fd, line, length);
                }
            }

            ::close (fd);
        }

        ::_exit (1);
    }
}

void PluginLogFile::startCrashLogging (const juce::File& logFile)
{
    const auto path = logFile.getFullPathName();

    // The byte count leaves out the terminating zero, so 4095 bytes is the longest path that fits.
    if (path.isEmpty() || (size_t) path.getNumBytesAsUTF8() >= sizeof (logPath))
        return;

    logFile.getParentDirectory().createDirectory();
    logFile.replaceWithText ({});   // a crash of an earlier child must not be blamed on this one
    path.copyToUTF8 (logPath, sizeof (logPath));

    // A later call still switches to and empties its log file, but the handlers are installed once
    // per process.
    if (crashLoggingStarted.exchange (true))
        return;

    struct sigaction action {};
    action.sa_handler = writeLogAndExit;
    sigemptyset (&action.sa_mask);

    for (int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT })
        sigaction (signal, &action, nullptr);
}

// Takes the first free slot. With all 64 taken, slot stays -1: the call goes ahead unlisted and
// the destructor frees nothing.
PluginLogFile::ScopedCall::ScopedCall (juce::int64 pluginID) noexcept
{
    for (int i = 0; i < maxCallsInProgress; ++i)
    {
        // Set afresh for each slot, because a failed exchange overwrites it with the value found.
        bool expected = false;

        if (callSlots[(size_t) i].busy.compare_exchange_strong (expected, true))
        {
            callSlots[(size_t) i].pluginID.store (pluginID);
            slot = i;
            return;
        }
    }
}

PluginLogFile::ScopedCall::~ScopedCall()
{
    if (slot >= 0)
        callSlots[(size_t) slot].busy.store (false);
}

juce::Array<juce::int64> PluginLogFile::ScopedCall::getCallsInProgress()
{
    juce::Array<juce::int64> ids;

    for (auto& slot : callSlots)
        if (slot.busy.load())
            ids.add (slot.pluginID.load());

    return ids;
}

} // namespace fervaline_engine
