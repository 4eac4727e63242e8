// Before the toolkit's header: its X declarations and the display connection it opened.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XEventWaker.h"

#if JUCE_LINUX || JUCE_BSD

class XEventWaker::Checker  : private juce::Timer
{
public:
    explicit Checker (::Display* d)  : display (d)
    {
        auto* x = juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // Never mapped: a message sent to it with no event mask comes back to this connection only.
        window = x->xCreateWindow (display, x->xRootWindow (display, x->xDefaultScreen (display)),
                                   0, 0, 1, 1, 0, 0, InputOnly, nullptr, 0, nullptr);
        startTimer (checkIntervalMs);
    }

    ~Checker() override
    {
        stopTimer();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xDestroyWindow (display, window);
    }

private:
    ::Display* display;
    ::Window window = 0;

    void timerCallback() override
    {
        auto* x = juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // Takes in what the socket holds too: read here, it would wait in the queue as well.
        if (x->xEventsQueued (display, QueuedAfterReading) == 0)
            return;

        XEvent wake {};
        wake.xclient.type = ClientMessage;
        wake.xclient.window = window;
        wake.xclient.format = 32;
        x->xSendEvent (display, window, False, NoEventMask, &wake);
        x->xFlush (display);
    }
};

XEventWaker::XEventWaker()
{
    if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
        checker = std::make_unique<Checker> (display);
}

#else

class XEventWaker::Checker {};
XEventWaker::XEventWaker() = default;

#endif

XEventWaker::~XEventWaker() = default;
