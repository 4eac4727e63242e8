#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A crash-trace record: lives on the stack of the function that made it and says which function
    of which file is running on which thread, and which plug-in it calls into, if any. After a
    crash, dump() writes every thread's live records to the log, innermost call first.

    Any thread. Push and pop touch only the calling thread's own record stack: no lock, no
    allocation once the thread has made its first record, so the audio thread never waits here.
    The report may run on any thread (the crashing one) and never blocks.

    Declare one with FERVALINE_CRASH_TRACER as the first line of a function, or
    FERVALINE_CRASH_TRACER_PLUGIN (name) around a call into a plug-in.
*/
class CrashTracer
{
public:
    /** Fills the record and pushes it. The texts must outlive the record (static strings, or
        the plug-in's own name for pluginName). */
    CrashTracer (const char* file, const char* function, int line, const char* pluginName = nullptr) noexcept;

    /** Pops the record. */
    ~CrashTracer() noexcept;

    //==============================================================================
    /** Adds a record to the registry; made by the constructor. */
    static void push (CrashTracer* record) noexcept;

    /** Removes a record from the registry; a record that is not there changes nothing. */
    static void pop (CrashTracer* record) noexcept;

    /** Writes the crash report to the log (one writeToLog call per line). */
    static void dump();

    /** The lines that dump() writes: for each thread, newest first, "Thread k:" and one line per
        record, innermost first, each preceded by "  ** Plugin crashed: X" for plug-in calls. */
    static juce::StringArray getReportLines();

    /** The part of a path after its last '/' or '\'. */
    static const char* getFileNameFromPath (const char* path) noexcept;

    //==============================================================================
    const char* const file;
    const char* const function;
    const char* const pluginName;
    const int line;
    const juce::uint32 threadID;

    //==============================================================================
    /** Turns a compiler's pretty function signature into "Namespace::Class::method" at compile
        time, so that a record only ever points at static text. */
    template <size_t size>
    struct FunctionName
    {
        constexpr explicit FunctionName (const char (&signature)[size]) noexcept
        {
            size_t open = 0, depth = 0;

            for (; open + 1 < size; ++open)
            {
                auto c = signature[open];

                if (c == '<')       ++depth;
                else if (c == '>')  { if (depth > 0) --depth; }
                else if (c == '(' && depth == 0) break;
            }

            size_t start = open;
            depth = 0;

            while (start > 0)
            {
                auto c = signature[start - 1];

                if (c == '>')       ++depth;
                else if (c == '<')  { if (depth > 0) --depth; }
                else if ((c == ' ' || c == '*' || c == '&') && depth == 0) break;

                --start;
            }

            size_t n = 0;
            constexpr const char anonymous[] = "{anonymous}::";
            constexpr size_t anonymousLength = sizeof (anonymous) - 1;

            for (size_t i = start; i < open && n + 1 < size; ++i)
            {
                // Names in anonymous namespaces read better without the namespace.
                if (startsWith (signature, i, open, anonymous, anonymousLength))
                {
                    i += anonymousLength - 1;
                    continue;
                }

                text[n++] = signature[i];
            }

            text[n] = 0;
        }

        char text[size] {};

    private:
        static constexpr bool startsWith (const char* s, size_t index, size_t end, const char* prefix, size_t length) noexcept
        {
            if (index + length > end)
                return false;

            for (size_t i = 0; i < length; ++i)
                if (s[index + i] != prefix[i])
                    return false;

            return true;
        }
    };

private:
    void* stack = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CrashTracer)
};

} // namespace fervaline_engine

#define FERVALINE_CRASH_TRACER_JOIN2(a, b) a##b
#define FERVALINE_CRASH_TRACER_JOIN(a, b)  FERVALINE_CRASH_TRACER_JOIN2 (a, b)

/** Traces the enclosing function (or block) with its file, line and "Class::method" name. */
#define FERVALINE_CRASH_TRACER_PLUGIN(pluginNameText) \
    static constexpr fervaline_engine::CrashTracer::FunctionName<sizeof (__PRETTY_FUNCTION__)> \
        FERVALINE_CRASH_TRACER_JOIN (crashTracedName_, __LINE__) { __PRETTY_FUNCTION__ }; \
    const fervaline_engine::CrashTracer FERVALINE_CRASH_TRACER_JOIN (crashTracer_, __LINE__) \
        (__FILE__, FERVALINE_CRASH_TRACER_JOIN (crashTracedName_, __LINE__).text, __LINE__, pluginNameText);

#define FERVALINE_CRASH_TRACER  FERVALINE_CRASH_TRACER_PLUGIN (nullptr)
