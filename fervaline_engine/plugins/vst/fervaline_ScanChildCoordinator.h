#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    The main process's end of a child copy of the program that works for it in one role (scanning
    plug-ins, picturing their editors): launches the child and waits for its READY, sends it
    requests, keeps the replies of one tag until the asking thread takes its own, and knows when
    the child is gone. Messages are PluginScanMessages: one XML element a block, on one line.

    Shared by the scanners' masters, which add the waiting and what a reply means. Replies
    arrive on the connection's thread; the rest on the threads that ask, under the launch lock.
*/
class ScanChildCoordinator  : private juce::ChildProcessCoordinator
{
public:
    /** What the log says of a launch: "----- " + launchedText, or the error failedText. */
    struct Role
    {
        const char* commandLineId;
        const char* replyTag;
        const char* launchedText;
        const char* failedText;
        int connectTimeoutMs = 8000;
        const char* warningBreak = "\n\n";      // between the warning's two sentences
    };

    ScanChildCoordinator (const juce::File& executable, Role);
    ~ScanChildCoordinator() override;

    /** Launches the child unless it runs already; false when it cannot be started or does not
        say it runs within the connection time (logged, and the "Plugin Scanning..." warning
        once per object). A failed launch is tried again on the next call. */
    bool launch();

    /** False without a connection. */
    bool send (const juce::XmlElement&);

    /** The newest kept reply whose "id" has this value, removed; null when there is none. */
    std::unique_ptr<juce::XmlElement> takeReply (int requestId);

    /** Kills the child, which then counts as crashed (a child that took too long). */
    void killAsCrashed();

    bool hasCrashed() const noexcept        { return crashed; }
    bool isLaunched() const noexcept        { return launched; }
    int getNumQueuedReplies() const;

    /** Takes a message from the child (public so that tests can hand it replies). */
    void handleMessageFromWorker (const juce::MemoryBlock&) override;

private:
    //==============================================================================
    const juce::File executable;
    const Role role;
    std::atomic<bool> launched { false }, crashed { false }, ready { false };
    juce::OwnedArray<juce::XmlElement> replies;
    juce::CriticalSection repliesLock;
    juce::CriticalSection launchLock;       // the connection is made, used and killed from several threads
    bool warningShown = false;

    void handleConnectionLost() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanChildCoordinator)
};

} // namespace fervaline_engine
