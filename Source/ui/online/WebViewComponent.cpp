// The one source of ours built with the toolkit's web view switched on (Source/CMakeLists.txt).
#include "WebView.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static_assert (JUCE_WEB_BROWSER, "WebViewComponent.cpp must be built with JUCE_WEB_BROWSER=1");

namespace
{
    WebView::Factory& installedFactory()
    {
        static WebView::Factory factory;
        return factory;
    }

    //==============================================================================
    /** What /proc says about the processes this one started and the pipes it holds. The
        toolkit's view talks to its child through two pipes and does not notice the child's end:
        its reader thread then spins on the closed pipe and the view can never be deleted. */
    namespace Proc
    {
        /** The parent of a process (-1 when it is gone) and its state letter, from
            "pid (name) state ppid ...": the name may hold blanks, so it is read after its ")". */
        int readParent (int pid, char& state)
        {
            char path[64];
            std::snprintf (path, sizeof (path), "/proc/%d/stat", pid);
            const auto fd = ::open (path, O_RDONLY | O_CLOEXEC);

            if (fd < 0)
                return -1;

            char line[512] = {};
            const auto n = ::read (fd, line, sizeof (line) - 1);
            ::close (fd);
            const auto* end = n > 0 ? std::strrchr (line, ')') : nullptr;
            int parent = -1;

            if (end == nullptr || std::sscanf (end + 1, " %c %d", &state, &parent) != 2)
                return -1;

            return parent;
        }

        juce::Array<int> getChildren()
        {
            juce::Array<int> children;
            const auto self = (int) getpid();

            if (auto* dir = ::opendir ("/proc"))
            {
                while (auto* entry = ::readdir (dir))
                {
                    const auto pid = juce::String (entry->d_name).getIntValue();

                    if (pid <= 0)
                        continue;

                    char state = 0;

                    if (readParent (pid, state) == self)
                        children.add (pid);
                }

                ::closedir (dir);
            }

            return children;
        }

        /** Ended (a zombie waiting to be reaped) or gone. */
        bool hasEnded (int pid)
        {
            char state = 0;
            return readParent (pid, state) < 0 || state == 'Z' || state == 'X';
        }

        juce::StringArray getFdTargets (const juce::String& pid)
        {
            juce::StringArray targets;
            const auto folder = "/proc/" + pid + "/fd/";

            if (auto* dir = ::opendir (folder.toRawUTF8()))
            {
                while (auto* entry = ::readdir (dir))
                {
                    const juce::String name (entry->d_name);
                    char buffer[128] = {};

                    if (name.containsOnly ("0123456789"))
                        if (auto n = ::readlink ((folder + name).toRawUTF8(), buffer, sizeof (buffer) - 1); n > 0)
                            targets.add (name + "=" + juce::String (buffer, (size_t) n));
                }

                ::closedir (dir);
            }

            return targets;
        }

        bool hasWebViewFlag (int pid)
        {
            char path[64];
            std::snprintf (path, sizeof (path), "/proc/%d/cmdline", pid);
            const auto fd = ::open (path, O_RDONLY | O_CLOEXEC);

            if (fd < 0)
                return false;

            char buffer[4096];
            const auto n = ::read (fd, buffer, sizeof (buffer));
            ::close (fd);
            const std::string text (buffer, (size_t) juce::jmax ((ssize_t) 0, n));
            return text.find ("--juce-gtkwebkitfork-child") != std::string::npos;
        }

        /** The view's child among the processes started since: the one with the toolkit's flag
            (the program starts it again with that flag), else the only new one (without exec,
            as in tests, it carries our own command line). Another process started meanwhile
            makes it unknown rather than wrong: a wrong one could end and be taken for the view. */
        int findWebViewChild (const juce::Array<int>& before)
        {
            juce::Array<int> fresh;

            for (auto pid : getChildren())
                if (! before.contains (pid))
                    fresh.add (pid);

            for (auto pid : fresh)
                if (hasWebViewFlag (pid))
                    return pid;

            return fresh.size() == 1 && ! juce::JUCEApplicationBase::isStandaloneApp() ? fresh.getFirst() : 0;
        }

        /** Our read ends of the pipes that the child also holds: the toolkit's command channel. */
        juce::Array<int> getReadEndsSharedWith (int child, const juce::StringArray& oursBefore)
        {
            juce::StringArray childPipes;

            for (auto& t : getFdTargets (juce::String (child)))
                if (t.contains ("=pipe:"))
                    childPipes.addIfNotAlreadyThere (t.fromFirstOccurrenceOf ("=", false, false));

            juce::Array<int> readEnds;

            for (auto& t : getFdTargets ("self"))
            {
                const auto target = t.fromFirstOccurrenceOf ("=", false, false);

                if (oursBefore.contains (t) || ! childPipes.contains (target))
                    continue;

                const auto fd = t.upToFirstOccurrenceOf ("=", false, false).getIntValue();

                if (fd > 2 && (::fcntl (fd, F_GETFL) & O_ACCMODE) == O_RDONLY)
                    readEnds.add (fd);
            }

            return readEnds;
        }
    }

    //==============================================================================
    class ToolkitWebView  : public WebView,
                            private juce::Timer
    {
    public:
        explicit ToolkitWebView (Callbacks cb)
            : callbacks (std::move (cb))
        {
            const auto childrenBefore = Proc::getChildren();
            const auto fdsBefore = Proc::getFdTargets ("self");

            browser = std::make_unique<Browser> (*this);

            child = Proc::findWebViewChild (childrenBefore);

            if (child > 0)
                commandReadEnds = Proc::getReadEndsSharedWith (child, fdsBefore);

            // The toolkit embeds the child's window as the browser's only child component; none
            // means that WebKit is missing or its process could not open the display.
            working = browser->getNumChildComponents() > 0;
            addAndMakeVisible (*browser);

            if (working)
                startTimer (500);
            else
                reportFailureAsync ("the web view's process did not start");
        }

        ~ToolkitWebView() override
        {
            stopTimer();
            releaseStuckReader();
            browser = nullptr;

            for (auto fd : spareWriteEnds)
                ::close (fd);
        }

        void goToURL (const juce::String& url) override
        {
            if (working)
                browser->goToURL (url);
        }

        bool isWorking() const override     { return working; }

        void resized() override             { browser->setBounds (getLocalBounds()); }

        void paint (juce::Graphics& g) override
        {
            if (! working)
                g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
        }

    private:
        struct Browser  : public juce::WebBrowserComponent
        {
            explicit Browser (ToolkitWebView& o) : owner (o) {}

            bool pageAboutToLoad (const juce::String& url) override
            {
                return owner.callbacks.pageAboutToLoad == nullptr || owner.callbacks.pageAboutToLoad (url);
            }

            void newWindowAttemptingToLoad (const juce::String& url) override
            {
                if (owner.callbacks.newWindowAttemptingToLoad != nullptr)
                    owner.callbacks.newWindowAttemptingToLoad (url);
            }

            void pageFinishedLoading (const juce::String& url) override
            {
                if (owner.callbacks.pageFinishedLoading != nullptr)
                    owner.callbacks.pageFinishedLoading (url);
            }

            ToolkitWebView& owner;
        };

        void timerCallback() override
        {
            if (child > 0 && Proc::hasEnded (child))
            {
                stopTimer();
                releaseStuckReader();
                browser->setVisible (false);
                reportFailureAsync ("the web view's process ended");
            }
        }

        /** The toolkit's reader reads its closed pipe for ever; a fresh empty pipe in its place
            lets it see "nothing yet" and leave when the view is deleted. */
        void releaseStuckReader()
        {
            if (child <= 0 || ! Proc::hasEnded (child))
                return;

            for (auto fd : commandReadEnds)
            {
                int fresh[2];

                if (::pipe (fresh) != 0)
                    continue;

                ::fcntl (fresh[0], F_SETFL, ::fcntl (fresh[0], F_GETFL) | O_NONBLOCK);
                ::dup2 (fresh[0], fd);
                ::close (fresh[0]);
                spareWriteEnds.add (fresh[1]);
            }

            commandReadEnds.clear();
        }

        void reportFailureAsync (const juce::String& why)
        {
            working = false;
            juce::Logger::writeToLog ("*** ERROR: Web page not shown: " + why);
            repaint();

            juce::Component::SafePointer<ToolkitWebView> safe (this);
            juce::MessageManager::callAsync ([safe]
            {
                if (safe != nullptr && safe->callbacks.viewFailed != nullptr)
                    safe->callbacks.viewFailed();
            });
        }

        Callbacks callbacks;
        std::unique_ptr<Browser> browser;
        int child = 0;
        juce::Array<int> commandReadEnds, spareWriteEnds;
        bool working = false;
    };
}

//==============================================================================
std::unique_ptr<WebView> createToolkitWebView (WebView::Callbacks callbacks)
{
    return std::make_unique<ToolkitWebView> (std::move (callbacks));
}

std::unique_ptr<WebView> WebView::create (Callbacks callbacks)
{
    if (auto& factory = installedFactory())
        return factory (std::move (callbacks));

    return createToolkitWebView (std::move (callbacks));
}

WebView::Factory WebView::setFactory (Factory f)
{
    auto previous = std::move (installedFactory());
    installedFactory() = std::move (f);
    return previous;
}
