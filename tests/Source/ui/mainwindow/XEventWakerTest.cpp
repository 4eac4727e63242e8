// The test framework before the X headers, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

// Before the toolkit's header: its X declarations and the display connection it opened.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/fervaline_TestSupport.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/mainwindow/XEventWaker.h"

namespace
{
    /** A window out of sight, where no other window covers it and sends it events, that counts
        the keys it takes. */
    struct KeyCounter  : public juce::Component
    {
        KeyCounter()
        {
            setBounds (-300, -300, 40, 40);
            addToDesktop (0);
            setVisible (true);
        }

        bool keyPressed (const juce::KeyPress&) override
        {
            ++keys;
            return true;
        }

        int keys = 0;
    };

    /** Takes this connection off the root window's events while it lives. The toolkit listens
        there for every top-level window that other programs map, move or destroy, and on a shared
        display (tests side by side) such an event would wake it and take the queued key itself. */
    struct RootEventsOff
    {
        RootEventsOff()
        {
            auto* x = juce::X11Symbols::getInstance();
            juce::XWindowSystemUtilities::ScopedXLock lock;
            XWindowAttributes attributes {};

            if (x->xGetWindowAttributes (display, root, &attributes) != 0)
                savedMask = attributes.your_event_mask;

            x->xSelectInput (display, root, NoEventMask);
            x->xSync (display, False);
        }

        ~RootEventsOff()
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSelectInput (display, root, savedMask);
        }

        ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
        ::Window root = juce::X11Symbols::getInstance()->xRootWindow (display, juce::X11Symbols::getInstance()->xDefaultScreen (display));
        long savedMask = SubstructureNotifyMask;
    };

    /** The server gets a key press for the window and then a question, as the toolkit's timers
        ask where the pointer is: waiting for the answer, the connection reads the press into its
        queue, and its socket is left empty. */
    void pressAKeyWhileTheServerIsAsked (juce::Component& window)
    {
        auto* x = juce::X11Symbols::getInstance();
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        juce::XWindowSystemUtilities::ScopedXLock lock;

        XEvent press {};
        press.xkey.type = 2;   // KeyPress, whose macro the toolkit's header takes back
        press.xkey.display = display;
        press.xkey.window = (::Window) window.getWindowHandle();
        press.xkey.root = x->xRootWindow (display, x->xDefaultScreen (display));
        press.xkey.keycode = x->xKeysymToKeycode (display, XK_a);
        press.xkey.same_screen = True;
        x->xSendEvent (display, press.xkey.window, False, KeyPressMask, &press);
        x->xSync (display, False);
    }
}

// A key that the display connection read while the toolkit waited for the server is taken
// within a few of the waker's looks; without the waker (the control) it waits for the next
// event, of which an idle screen has none: other windows on the display are kept out.
TEST (XEventWaker, AKeyReadWhileTheToolkitAskedTheServerIsTakenAtOnce)
{
    if (! fervaline_test::hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    KeyCounter window;
    const RootEventsOff quiet;
    fervaline_test::pumpFor (300);   // the window's own events: mapped, exposed

    pressAKeyWhileTheServerIsAsked (window);
    fervaline_test::pumpFor (1000);
    ASSERT_EQ (window.keys, 0) << "the control: the toolkit took the queued key by itself, so this test shows nothing";

    XEventWaker waker;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return window.keys == 1; }, 5000)) << "the queued key waits";

    // It keeps looking: a later key is taken too.
    pressAKeyWhileTheServerIsAsked (window);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return window.keys == 2; }, 5000)) << "a later queued key waits";
}
