// Stands in for the program in its thumbnail-scanning role, misbehaving as
// FERVALINE_FAKE_THUMBNAIL_CHILD says: "garbage" answers every SCAN with blocks that are no
// XML, "foreign" with a REPLY of another id, "nothing" never answers, "slowStart" never answers
// and connects only after 1.5 s (a child starting on a loaded machine). It greets the main
// process as the real child does, so that only its answers are wrong. Exit 3: the command line
// named no thumbnail master.
#include <fervaline_engine/plugins/vst/fervaline_PluginScanMessages.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    class FakeChild  : public juce::ChildProcessWorker
    {
    public:
        void handleConnectionMade() override
        {
            sendMessageToCoordinator (fervaline_engine::PluginScanMessages::createScanMessage (juce::XmlElement ("READY")));
        }

        void handleConnectionLost() override    { std::_Exit (0); }

        void handleMessageFromCoordinator (const juce::MemoryBlock& message) override
        {
            auto request = fervaline_engine::PluginScanMessages::parse (message);
            const auto mode = juce::SystemStats::getEnvironmentVariable ("FERVALINE_FAKE_THUMBNAIL_CHILD", {});

            if (request == nullptr || mode == "nothing" || mode == "slowStart")
                return;

            if (mode == "garbage")
            {
                for (auto* text : { "<REPLY id=", "\x01\x02\x03", "REPLY path=\"x.png\"" })
                    sendMessageToCoordinator (juce::MemoryBlock (text, std::strlen (text)));

                return;
            }

            juce::XmlElement reply ("REPLY");
            reply.setAttribute ("id", request->getIntAttribute ("id") + 1);
            reply.setAttribute ("path", "foreign.png");
            sendMessageToCoordinator (fervaline_engine::PluginScanMessages::createScanMessage (reply));
        }
    };
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (juce::SystemStats::getEnvironmentVariable ("FERVALINE_FAKE_THUMBNAIL_CHILD", {}) == "slowStart")
        juce::Thread::sleep (1500);

    FakeChild child;

    if (! child.initialiseFromCommandLine (arguments.joinIntoString (" "), "PluginThumbnailScan", 8000))
        return 3;

    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
