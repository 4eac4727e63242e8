#pragma once

#include <memory>

//==============================================================================
/**
    Hands the toolkit the X events that its display connection has already read, so that a
    click or a key is taken when it comes, not when the next event happens to come.

    The toolkit's Linux loop reads X events only when the connection's socket is readable. Its
    own timers ask the X server things (where the pointer is, which window has the focus), and
    while the connection waits for such an answer it reads the events that came before it into
    its queue. The socket is then empty and the loop sleeps with those events queued, until
    something else arrives. A loaded machine makes this likely, as the loop then runs its timers
    late, with the user's events already waiting; with nothing else happening on the screen an
    open menu ignores its keys, or a button its click, for good.

    A timer looks at the queue and, when it holds events, sends a message of no meaning to a
    hidden window of the connection itself: its arrival makes the socket readable, and the
    toolkit's reader then takes the whole queue as usual.

    Message thread only; without an X display it does nothing.
*/
class XEventWaker
{
public:
    XEventWaker();
    ~XEventWaker();

    /** How often the queue is looked at: the longest a queued event waits. */
    static constexpr int checkIntervalMs = 40;

private:
    class Checker;
    std::unique_ptr<Checker> checker;
};
