// The one source of ours built with the toolkit's web view switched on (Source/CMakeLists.txt).
#include "WebView.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <fcntl.h>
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
        juce::Array<int> getChildren()
        {
            juce::Array<int> children;
            const auto self = (int) getpid();

            for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
            {
                const auto pid = entry.getFile().getFileName().getIntValue();

                if (pid <= 0)
                    continue;

                // "pid (name) state ppid ...": the name may hold blanks, so read after its ")".
                const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
                const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});

                if (fields.size() > 1 && fields[1].getIntValue() == self)
                    children.add (pid);
            }

            return children;
        }

        /** Ended (a zombie waiting to be reaped) or gone. */
        bool hasEnded (int pid)
        {
            const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();

            if (stat.isEmpty())
                return true;

            const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart();
            return state.startsWithChar ('Z') || state.startsWithChar ('X');
        }

        juce::StringArray getFdTargets (const juce::String& pid)
        {
            juce::StringArray targets;

            for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/" + pid + "/fd"), false))
            {
                char buffer[128] = {};
                const auto path = entry.getFile().getFullPathName();

                if (auto n = ::readlink (path.toRawUTF8(), buffer, sizeof (buffer) - 1); n > 0)
                    targets.add (entry.getFile().getFileName() + "=" + juce::String (buffer, (size_t) n));
            }

            return targets;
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

            for (auto pid : Proc::getChildren())
                if (! childrenBefore.contains (pid))
                    child = pid;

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
