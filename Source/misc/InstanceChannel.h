#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>
#include <unistd.h>

//==============================================================================
/**
    Keeps one running copy of the program per application-data folder. The first copy listens
    on a Unix-domain socket named by a hash of the folder (in $XDG_RUNTIME_DIR, else in the
    folder itself), readable by the user alone; a later copy connects, hands over its command
    line and is told to quit. A message is one command line: a 4-byte little-endian length and
    at most 64 KiB of UTF-8. A peer that is not the same user, or sends more or garbage, is
    dropped. A socket left by a copy that died is replaced; a path taken by something else
    (a regular file, another user's socket) leaves the program running alone, with one
    "*** ERROR: " line.

    Made on the message thread; command lines are delivered there, asynchronously.
*/
class InstanceChannel
{
public:
    using CommandLineReceiver = std::function<void (const juce::String&)>;

    /** expectedPeerUid: whose copies may hand over (the current user; tests inject another). */
    InstanceChannel (const juce::File& appDataFolder, CommandLineReceiver, uid_t expectedPeerUid = getuid());
    ~InstanceChannel();

    enum class Role
    {
        first,          // listening: later copies hand over to this one
        handedOver,     // another copy runs and took the command line: this one quits
        alone           // no channel could be had: runs without one
    };

    /** Hands the command line to a running copy, or else starts listening. Call once. */
    Role claim (const juce::String& commandLine);

    static juce::File getSocketFile (const juce::File& appDataFolder);

    static constexpr int maxMessageBytes = 65536;

private:
    class Listener;

    enum class Listening { started, raced, unusable };

    juce::File socketFile;
    std::shared_ptr<CommandLineReceiver> receiver;
    uid_t expectedPeerUid;
    std::unique_ptr<Listener> listener;

    bool handOver (const juce::String& commandLine);
    Listening listen();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceChannel)
};
