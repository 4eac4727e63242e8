// The other process of the shared-memory tests, in one of three roles:
// <segment> is "--sharedMemorySegment:<name>", as a master gives it to a hosting child.
//   serve <segment> <stopFile> [shutdown]   a hosting child that answers the main process's calls
//                                           (opcode 8: +8 = twice the id; any other: +8 = the
//                                           opcode) until the stop file appears or the segment is
//                                           removed; "shutdown" runs shutDown before leaving.
//                                           Prints "closing seen" once its call threads have
//                                           stopped after the master's shutDown.
//   call <segment> <op:flag:id:int8:float12[:block]>...
//                                           a child that makes these calls of the main process,
//                                           one line each: "call <op> ok <0|1> args <hex>
//                                           at <steady ms> block <hex>"; "block" puts a held
//                                           memory block's index at +8.
//   master                                  a main process that makes its segment, prints its
//                                           name and waits to be killed.
// Prints "attached <user count>" once attached (or "empty" when it could not attach).
#include <fervaline_engine/plugins/vst/fervaline_SharedMemoryManager.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include "../support/fervaline_SilentCallHandler.h"

namespace fe = fervaline_engine;

namespace
{
    using Manager = fe::FervalineArgsSharedMemoryManager;

    juce::int64 steadyMilliseconds()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
    }

    void print (const juce::String& line)
    {
        std::printf ("%s\n", line.toRawUTF8());
        std::fflush (stdout);
    }

    juce::String toHex (const void* data, size_t numBytes)
    {
        return juce::String::toHexString (data, (int) numBytes, 0);
    }

    struct ServingChild  : public Manager
    {
        explicit ServingChild (const juce::String& name)  : Manager (fe::SharedMemoryManager::Role::slave, name)   { startCallThreads(); }
        ~ServingChild() override    { deleteCallThreads(); }

        bool handleCall (fe::FervalineArgs& r) override
        {
            if (r.opcode == (int) fe::MasterCallOpcode::getTotalNumInputChannels)
                r.set<juce::int32> (8, (juce::int32) (r.getPluginID() * 2));
            else
                r.set<juce::int32> (8, r.opcode);

            return true;
        }
    };

    bool printAttachment (const fe::SharedMemoryManager& m)
    {
        if (! m.getUserCount().has_value())
        {
            print ("empty");
            return false;
        }

        print ("attached " + juce::String (*m.getUserCount()));
        return true;
    }

    int serve (const juce::String& segmentName, const juce::File& stopFile, bool runShutDown)
    {
        const juce::File segmentFile ("/dev/shm/" + segmentName);
        auto child = std::make_unique<ServingChild> (segmentName);

        if (! printAttachment (*child))
            return 2;

        const auto end = juce::Time::getMillisecondCounter() + 30000;
        auto closingSeen = false;

        while (! stopFile.exists() && segmentFile.exists() && juce::Time::getMillisecondCounter() < end)
        {
            if (child->isClosing() && ! closingSeen)
            {
                // The master may destroy the queues once its count reaches 0: stop using them first.
                child->setNumCallThreads (0);
                closingSeen = true;
                print ("closing seen");
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        if (runShutDown)
            child->shutDown();

        print ("leaving " + juce::String (child->getUserCount().value_or (0)));
        child.reset();
        return 0;
    }

    int call (const juce::String& segmentName, const juce::StringArray& calls)
    {
        Manager child (fe::SharedMemoryManager::Role::slave, segmentName);

        if (! printAttachment (child))
            return 2;

        for (auto& callText : calls)
        {
            const auto fields = juce::StringArray::fromTokens (callText, ":", {});

            fe::FervalineArgs record;
            record.opcode = fields[0].getIntValue();
            record.flag = fields[1].getIntValue();
            record.setPluginID (fields[2].getLargeIntValue());
            record.set<juce::int32> (8, fields[3].getIntValue());
            record.set<float> (12, fields[4].getFloatValue());

            fe::SharedMemoryManager::PoolBlock* block = nullptr;

            if (fields[5] == "block" && child.getMemoryPool() != nullptr)
            {
                block = child.getMemoryPool()->getBlock();

                if (block != nullptr)
                {
                    block->setSize (8);
                    std::memset (block->getData(), 0, 8);
                    record.set<juce::int32> (8, block->index);
                }
            }

            const auto ok = child.postToCallQueue (record, std::optional<double> (20000.0));
            const auto at = steadyMilliseconds();

            print ("call " + juce::String (record.opcode) + " ok " + juce::String ((int) ok)
                     + " args " + toHex (record.arguments, sizeof (record.arguments))
                     + " at " + juce::String (at)
                     + " block " + (block != nullptr && block->getData() != nullptr ? toHex (block->getData(), 8) : juce::String ("none")));

            if (block != nullptr)
                child.getMemoryPool()->releaseBlock (*block);
        }

        return 0;
    }


    int master()
    {
        fervaline_test::SilentCallHandler handler;
        fe::MasterSharedMemoryManager m (handler);

        if (! printAttachment (m))
            return 2;

        print ("segment " + m.getSegmentName());
        std::this_thread::sleep_for (std::chrono::seconds (30));
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // The segment comes as a master names it on a hosting child's command line.
    const auto segmentName = fe::SharedMemoryManager::findSegmentNameOnCommandLine (arguments[1]);

    if (arguments[0] == "serve")
        return serve (segmentName, juce::File (arguments[2]), arguments[3] == "shutdown");

    if (arguments[0] == "call")
        return call (segmentName, juce::StringArray (arguments.begin() + 2, arguments.size() - 2));

    if (arguments[0] == "master")
        return master();

    std::fprintf (stderr, "usage: shared_memory_peer serve|call|master ...\n");
    return 1;
}
