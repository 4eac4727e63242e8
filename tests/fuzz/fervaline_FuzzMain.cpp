// The built-in driver (every fuzz program without libFuzzer): replays the seeds made in code and
// the files of a corpus folder, then mutates them with a fixed seed for a bounded time.
//
//   fuzz_X [--seconds S] [--runs N] [--seed K] [--corpus DIR]... [--input-limit-ms MS]
//          [--write-seeds DIR] [--save-findings DIR] [FILE...]
//
// Files named on the command line are run once each (to replay a finding). Any input that takes
// more processor time than the limit, a hang, a failed promise or a crash stops the run with the
// input saved in the findings folder.

#include "fervaline_FuzzTarget.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace fervaline_fuzz;

namespace
{
    //==============================================================================
    /** Byte-level mutations of the kinds that break readers: flipped bits, lying sizes and counts
        (the boundary integers in either byte order), cut and grown files, repeated or spliced
        pieces and broken UTF-8. Deterministic for a seed. */
    class Mutator
    {
    public:
        explicit Mutator (juce::int64 seed) : random (seed) {}

        juce::MemoryBlock mutate (const juce::MemoryBlock& input, const std::vector<juce::MemoryBlock>& pool)
        {
            std::vector<juce::uint8> d (static_cast<const juce::uint8*> (input.getData()),
                                        static_cast<const juce::uint8*> (input.getData()) + input.getSize());

            for (int n = 1 + random.nextInt (4); --n >= 0;)
                mutateOnce (d, pool);

            return { d.data(), d.size() };
        }

    private:
        juce::Random random;

        size_t pos (const std::vector<juce::uint8>& d)   { return d.empty() ? 0 : (size_t) random.nextInt ((int) d.size()); }

        void mutateOnce (std::vector<juce::uint8>& d, const std::vector<juce::MemoryBlock>& pool)
        {
            static const juce::uint32 interesting[] = { 0, 1, 2, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff,
                                                        0x10000, 0x7fffffff, 0x80000000, 0xffffffff, 32767, 65535,
                                                        44100, 48000, 0x40000000 };
            static const char* const brokenUTF8[] = { "\xc0\x80", "\xe0\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                                      "\xff", "\xc3", "\xe2\x82", "\x80\x80" };

            switch (random.nextInt (10))
            {
                case 0:
                    if (! d.empty()) d[pos (d)] ^= (juce::uint8) (1 << random.nextInt (8));
                    break;

                case 1:
                    if (! d.empty()) d[pos (d)] = (juce::uint8) interesting[random.nextInt (6)];
                    break;

                case 2:
                case 3:
                {
                    if (d.size() < 4) break;
                    auto v = interesting[random.nextInt ((int) std::size (interesting))];
                    if (random.nextBool()) v = juce::ByteOrder::swap (v);
                    auto at = (size_t) random.nextInt ((int) d.size() - 3);

                    // Sizes and counts sit on 2- or 4-byte boundaries in most headers.
                    if (random.nextBool()) at &= ~(size_t) 1;
                    std::memcpy (d.data() + at, &v, random.nextBool() ? 4 : 2);
                    break;
                }

                case 4:   // cut
                    if (! d.empty()) d.resize (pos (d));
                    break;

                case 5:   // delete a range
                {
                    if (d.size() < 2) break;
                    auto start = pos (d);
                    auto len = juce::jmin (d.size() - start, (size_t) 1 + (size_t) random.nextInt (64));
                    d.erase (d.begin() + (std::ptrdiff_t) start, d.begin() + (std::ptrdiff_t) (start + len));
                    break;
                }

                case 6:   // repeat a range
                {
                    if (d.empty() || d.size() > 200000) break;
                    auto start = pos (d);
                    auto len = juce::jmin (d.size() - start, (size_t) 1 + (size_t) random.nextInt (256));
                    std::vector<juce::uint8> piece (d.begin() + (std::ptrdiff_t) start, d.begin() + (std::ptrdiff_t) (start + len));

                    for (int k = 1 + random.nextInt (random.nextBool() ? 4 : 64); --k >= 0;)
                        d.insert (d.begin() + (std::ptrdiff_t) start, piece.begin(), piece.end());
                    break;
                }

                case 7:   // broken UTF-8 where text may be
                {
                    auto* s = brokenUTF8[random.nextInt ((int) std::size (brokenUTF8))];
                    auto at = pos (d);
                    d.insert (d.begin() + (std::ptrdiff_t) at, s, s + std::strlen (s));
                    break;
                }

                case 8:   // splice another seed in
                {
                    if (pool.empty()) break;
                    auto& other = pool[(size_t) random.nextInt ((int) pool.size())];
                    if (other.getSize() == 0) break;
                    auto* o = static_cast<const juce::uint8*> (other.getData());
                    auto from = (size_t) random.nextInt ((int) other.getSize());
                    auto len = juce::jmin (other.getSize() - from, (size_t) 1 + (size_t) random.nextInt (512));
                    auto at = pos (d);
                    d.insert (d.begin() + (std::ptrdiff_t) at, o + from, o + from + len);
                    break;
                }

                default:  // random bytes over a stretch
                {
                    auto at = pos (d);
                    for (auto k = at; k < juce::jmin (d.size(), at + 1 + (size_t) random.nextInt (16)); ++k)
                        d[k] = (juce::uint8) random.nextInt (256);
                    break;
                }
            }
        }
    };

    //==============================================================================
    // The input being run, saved by the crash handler and the watchdog.
    juce::MemoryBlock currentInput;
    char findingPath[4096] = {};
    std::atomic<juce::int64> inputStartMs { 0 };
    std::atomic<int> hangLimitMs { 0 };

    void saveCurrentInput()
    {
        if (findingPath[0] == 0)
            return;

        auto fd = ::open (findingPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);

        if (fd >= 0)
        {
            auto ignored = ::write (fd, currentInput.getData(), currentInput.getSize());
            (void) ignored;
            ::close (fd);
        }

        static const char note[] = "\nfuzz driver: the input is saved at ";
        auto ignored = ::write (2, note, sizeof (note) - 1);
        ignored = ::write (2, findingPath, std::strlen (findingPath));
        ignored = ::write (2, "\n", 1);
        (void) ignored;
    }

    void onFatalSignal (int sig)
    {
        saveCurrentInput();
        std::signal (sig, SIG_DFL);
        std::raise (sig);
    }

    juce::int64 nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    struct Options
    {
        double seconds = 3.0;
        juce::int64 runs = -1;
        juce::int64 seed = 1;
        int inputLimitMs = 1000;
        juce::Array<juce::File> corpusFolders, files;
        juce::File writeSeeds, findings;
    };

    Options parse (int argc, char** argv)
    {
        Options o;
        auto limit = juce::SystemStats::getEnvironmentVariable ("FERVALINE_FUZZ_INPUT_LIMIT_MS", {});

        if (limit.isNotEmpty())
            o.inputLimitMs = limit.getIntValue();

        for (int i = 1; i < argc; ++i)
        {
            juce::String a (argv[i]);
            auto next = [&] { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };

            if (a == "--seconds")              o.seconds = next().getDoubleValue();
            else if (a == "--runs")            o.runs = next().getLargeIntValue();
            else if (a == "--seed")            o.seed = next().getLargeIntValue();
            else if (a == "--input-limit-ms")  o.inputLimitMs = next().getIntValue();
            else if (a == "--corpus")          o.corpusFolders.add (juce::File::getCurrentWorkingDirectory().getChildFile (next()));
            else if (a == "--write-seeds")     o.writeSeeds = juce::File::getCurrentWorkingDirectory().getChildFile (next());
            else if (a == "--save-findings")   o.findings = juce::File::getCurrentWorkingDirectory().getChildFile (next());
            else                               o.files.add (juce::File::getCurrentWorkingDirectory().getChildFile (a));
        }

        if (o.findings == juce::File())
            o.findings = juce::File::getCurrentWorkingDirectory();

        return o;
    }

    /** The processor time of the whole process, all threads, in milliseconds. */
    juce::int64 cpuMs()
    {
        timespec t {};
        ::clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (juce::int64) t.tv_sec * 1000 + t.tv_nsec / 1000000;
    }

    /** What one run of an input took: processor time, which is what the limit is about, and
        the time by the clock, for the report. */
    struct RunTime
    {
        juce::int64 cpuMs = 0, wallMs = 0;
    };

    /** Runs the input once and gives the time it took. */
    RunTime timeOneRun (const juce::MemoryBlock& input)
    {
        // The toolkit's MemoryBlock assignment hands memcpy a null pointer for an empty block.
        currentInput.reset();

        if (input.getSize() > 0)
            currentInput = input;
        const auto cpuStart = cpuMs();
        inputStartMs = nowMs();
        getFuzzTarget().runOne (static_cast<const std::uint8_t*> (input.getData()), input.getSize());

        // Messages the readers posted (async updates) run between inputs, as an event loop would.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        RunTime took { cpuMs() - cpuStart, nowMs() - inputStartMs.load() };
        inputStartMs = 0;
        return took;
    }

    bool runInput (const juce::MemoryBlock& input, const Options& o, const juce::String& label)
    {
        // The limit is on processor time: by the clock, a loaded machine's other work and its
        // disk (a save's fsync behind other programs' writes took seconds) stretch a run of a few
        // milliseconds past any limit. Waits that never end are the watchdog's. The machine's
        // other work still slows the processor a little: an input is slow only if it is slow
        // every time, in three runs.
        auto took = timeOneRun (input);

        for (int retry = 0; retry < 2 && took.cpuMs > o.inputLimitMs; ++retry)
        {
            auto again = timeOneRun (input);

            if (again.cpuMs < took.cpuMs)
                took = again;
        }

        if (took.cpuMs > o.inputLimitMs && input.getSize() < 1024 * 1024)
        {
            saveCurrentInput();
            std::fprintf (stderr, "FUZZ FINDING in %s: %s took %lld ms of processor time (%lld ms by the clock; "
                                  "limit %d ms) in each of three runs\n",
                          getFuzzTarget().name, label.toRawUTF8(), (long long) took.cpuMs, (long long) took.wallMs,
                          o.inputLimitMs);
            return false;
        }

        return true;
    }
}

int run (int argc, char** argv);

int main (int argc, char** argv)
{
    auto result = run (argc, argv);
    shutdown();
    return result;
}

int run (int argc, char** argv)
{
    auto o = parse (argc, argv);
    initialiseOnce();

    const auto& target = getFuzzTarget();
    o.findings.createDirectory();
    auto path = o.findings.getChildFile (juce::String ("finding-") + target.name + ".bin").getFullPathName();
    std::strncpy (findingPath, path.toRawUTF8(), sizeof (findingPath) - 1);

    for (auto sig : { SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL })
        std::signal (sig, onFatalSignal);

    // A hang never returns: the watchdog saves the input and stops the program.
    hangLimitMs = juce::jmax (5000, o.inputLimitMs * 10);
    std::thread ([]
    {
        for (;;)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            auto start = inputStartMs.load();

            if (start != 0 && nowMs() - start > hangLimitMs.load())
            {
                static const char msg[] = "\nFUZZ FINDING: an input hangs\n";
                auto ignored = ::write (2, msg, sizeof (msg) - 1);
                (void) ignored;
                saveCurrentInput();
                ::_exit (3);
            }
        }
    }).detach();

    auto seeds = target.makeSeeds();

    if (o.writeSeeds != juce::File())
    {
        o.writeSeeds.createDirectory();

        for (size_t i = 0; i < seeds.size(); ++i)
            o.writeSeeds.getChildFile ("seed-" + juce::String ((int) i)).replaceWithData (seeds[i].getData(), seeds[i].getSize());

        std::printf ("%s: %d seeds written to %s\n", target.name, (int) seeds.size(), o.writeSeeds.getFullPathName().toRawUTF8());
        return 0;
    }

    if (! o.files.isEmpty())
    {
        for (auto& f : o.files)
        {
            juce::MemoryBlock b;
            f.loadFileAsData (b);

            if (! runInput (b, o, f.getFullPathName()))
                return 1;
        }

        std::printf ("%s: %d files ran clean\n", target.name, o.files.size());
        return 0;
    }

    for (auto& folder : o.corpusFolders)
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        {
            juce::MemoryBlock b;

            if (entry.getFile().loadFileAsData (b))
                seeds.push_back (std::move (b));
        }

    for (size_t i = 0; i < seeds.size(); ++i)
        if (! runInput (seeds[i], o, "seed " + juce::String ((int) i)))
            return 1;

    Mutator mutator (o.seed);
    juce::Random pick (o.seed + 1);
    const auto start = nowMs();
    juce::int64 runs = 0;

    while ((o.runs < 0 || runs < o.runs) && (double) (nowMs() - start) < o.seconds * 1000.0 && ! seeds.empty())
    {
        auto input = mutator.mutate (seeds[(size_t) pick.nextInt ((int) seeds.size())], seeds);

        if (! runInput (input, o, "mutation " + juce::String (runs)))
            return 1;

        ++runs;
    }

    std::printf ("%s: %d seeds and %lld mutations (seed %lld) ran clean\n", target.name, (int) seeds.size(),
                 (long long) runs, (long long) o.seed);
    return 0;
}
