#include "PluginEditorTeardown.h"

#include <fervaline_engine/plugins/vst/fervaline_AsyncPluginDeleter.h>
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    /** Hands plug-ins to the deleter from a pass of the message loop that began after their
        editors went: a descriptor of its own is only picked by a pass that polls after the write.
        A timer could fire in the very pass that closed the editor. */
    class NextPassHandOver  : private juce::DeletedAtShutdown
    {
    public:
        FERVALINE_DECLARE_SINGLETON (NextPassHandOver, fervaline_engine::SingletonPolicy::recreatable)

        void add (std::unique_ptr<juce::AudioPluginInstance> plugin)
        {
            waiting.push_back (std::move (plugin));

            if (! registered)
            {
                handOver();     // no descriptor: the deleter's tick is the best there is
                return;
            }

            const char byte = 1;
            [[maybe_unused]] const auto written = ::write (fds[1], &byte, 1);
        }

    private:
        int fds[2] = { -1, -1 };
        bool registered = false;
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> waiting;

        NextPassHandOver()
        {
            if (::pipe2 (fds, O_NONBLOCK | O_CLOEXEC) == 0)
            {
                juce::LinuxEventLoop::registerFdCallback (fds[0], [this] (int) { drainAndHandOver(); });
                registered = true;
            }
        }

        ~NextPassHandOver() override
        {
            if (registered)
                juce::LinuxEventLoop::unregisterFdCallback (fds[0]);

            for (auto fd : fds)
                if (fd >= 0)
                    ::close (fd);

            // At the end no message loop runs any more: what still waits goes to the deleter if
            // it is there, else here; making a deleter now would leave one that nothing deletes.
            if (fervaline_engine::AsyncPluginDeleter::getInstanceWithoutCreating() != nullptr)
                handOver();

            waiting.clear();
            clearSingletonInstance();
        }

        void drainAndHandOver()
        {
            char bytes[64];

            while (::read (fds[0], bytes, sizeof (bytes)) > 0)
            {}

            handOver();
        }

        void handOver()
        {
            auto plugins = std::move (waiting);
            waiting.clear();

            for (auto& p : plugins)
                fervaline_engine::AsyncPluginDeleter::getInstance()->deleteLater (std::move (p));
        }
    };
}

void deleteEditorThenPlugin (std::unique_ptr<juce::AudioProcessorEditor> editor,
                             std::unique_ptr<juce::AudioPluginInstance> plugin)
{
    editor = nullptr;

    if (plugin == nullptr)
        return;

    if (auto* handOver = NextPassHandOver::getInstance())
        handOver->add (std::move (plugin));
    else
        fervaline_engine::AsyncPluginDeleter::getInstance()->deleteLater (std::move (plugin));
}
