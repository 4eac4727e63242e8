// The stream that fervaline_LilvLogFilter.h puts in the LV2 libraries' stderr (this unit keeps the real one).
#include <juce_core/juce_core.h>
#include <cstdio>
#include <string>

namespace
{
    /** The lines the LV2 libraries write: a rescan reloads every bundle and says so once per
        plug-in, which is no news; anything else (a broken manifest, a missing binary) is logged. */
    struct LilvLog
    {
        std::string pending;

        static ssize_t write (void* cookie, const char* data, size_t size)
        {
            // stdio holds the stream's lock around this call.
            auto& log = *static_cast<LilvLog*> (cookie);
            log.pending.append (data, size);

            for (auto end = log.pending.find ('\n'); end != std::string::npos; end = log.pending.find ('\n'))
            {
                writeLine (juce::String::fromUTF8 (log.pending.data(), (int) end));
                log.pending.erase (0, end + 1);
            }

            return (ssize_t) size;
        }

        static void writeLine (const juce::String& line)
        {
            if (line.isEmpty() || line.contains ("Reloading plugin <"))
                return;

            juce::Logger::writeToLog ((line.contains ("error:") ? "*** ERROR: LV2: " : "LV2: ") + line);
        }
    };
}

FILE* fervalineLilvLogStream()
{
    static FILE* const stream = []
    {
        static LilvLog log;

        cookie_io_functions_t io {};
        io.write = LilvLog::write;

        auto* f = fopencookie (&log, "w", io);

        if (f == nullptr)
            return stderr;      // without the filter the libraries keep the stream they had

        setvbuf (f, nullptr, _IOLBF, 1024);
        return f;
    }();

    return stream;
}
