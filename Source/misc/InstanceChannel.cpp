/*
 * Lets a later copy of the program pass its command line to the first one over a Unix-domain
 * socket. claim() tries handOver() and, when that fails, listen(), which binds the socket and
 * gives it to a Listener. That thread checks the peer's user, reads the length and the text,
 * acknowledges and posts the text to the message thread. The InstanceChannel owns the receiver;
 * the thread and the posted calls hold weak pointers, so a delivery that runs after destruction
 * does nothing.
 */
#include "InstanceChannel.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <juce_events/juce_events.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using fervaline_engine::logError;

namespace
{
    constexpr int peerTimeoutMs = 2000;
    constexpr char acknowledgement = 1;

    bool makeAddress (const juce::File& file, sockaddr_un& address)
    {
        auto path = file.getFullPathName().toStdString();
        address = {};
        address.sun_family = AF_UNIX;

        // The path must fit together with its closing zero, which the zeroed address supplies:
        // where sun_path has 108 bytes, 107 are the most.
        if (path.size() >= sizeof (address.sun_path))
            return false;

        std::copy (path.begin(), path.end(), address.sun_path);
        return true;
    }

    void setTimeouts (int fd)
    {
        // The limit holds for each send or receive call, not for a whole message. 2000 ms becomes
        // 2 s and 0 microseconds.
        timeval tv { peerTimeoutMs / 1000, (peerTimeoutMs % 1000) * 1000 };
        setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof (tv));
        setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof (tv));
    }

    bool peerIs (int fd, uid_t expected)
    {
        ucred credentials {};
        socklen_t size = sizeof (credentials);
        return getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == expected;
    }

    bool writeAll (int fd, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            // send() may take only part of the data, so the loop advances until nothing is left.
            // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE, which would by
            // default end the process.
            auto written = ::send (fd, bytes, size, MSG_NOSIGNAL);

            if (written <= 0)
            {
                if (written < 0 && errno == EINTR)
                    continue;

                return false;
            }

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }

    bool readAll (int fd, void* data, size_t size)
    {
        auto* bytes = static_cast<char*> (data);

        while (size > 0)
        {
            auto got = ::recv (fd, bytes, size, 0);

            // 0 means that the peer closed before sending everything; a time-out gives -1. Both
            // fail, and only an interrupted call is retried. A size of 0 never gets here, so an
            // empty command line is valid.
            if (got <= 0)
            {
                if (got < 0 && errno == EINTR)
                    continue;

                return false;
            }

            bytes += got;
            size -= (size_t) got;
        }

        return true;
    }

    struct ScopedFd
    {
        explicit ScopedFd (int f = -1) : fd (f) {}
        ~ScopedFd()                             { if (fd >= 0) ::close (fd); }
        ScopedFd (const ScopedFd&) = delete;
        ScopedFd& operator= (const ScopedFd&) = delete;

        int release()                           { return std::exchange (fd, -1); }

        int fd;
    };
}

//==============================================================================
/** Accepts later copies on its own thread, one at a time, each bounded by the peer time-out. */
class InstanceChannel::Listener  : private juce::Thread
{
public:
    Listener (int socketFd, uid_t expectedUid, std::shared_ptr<CommandLineReceiver> r)
        : juce::Thread ("Instance channel"), fd (socketFd), expectedPeerUid (expectedUid), receiver (std::move (r))
    {
        if (::pipe2 (wakePipe, O_CLOEXEC) != 0)
            wakePipe[0] = wakePipe[1] = -1;

        startThread();
    }

    ~Listener() override
    {
        // The flag is set before the byte is written, so the woken loop finds it and ends. The
        // descriptors are closed after the thread has been stopped, since run() polls them until
        // then.
        signalThreadShouldExit();

        if (wakePipe[1] >= 0)
        {
            char c = 0;
            [[maybe_unused]] auto ignored = ::write (wakePipe[1], &c, 1);
        }

        stopThread (peerTimeoutMs * 3);

        for (auto p : wakePipe)
            if (p >= 0)
                ::close (p);

        ::close (fd);
    }

private:
    int fd;
    uid_t expectedPeerUid;
    std::weak_ptr<CommandLineReceiver> receiver;
    int wakePipe[2] { -1, -1 };

    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd fds[] = { { fd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

            // With the pipe the wait has no limit; without it the socket alone is polled for 200
            // ms at a time, so that the exit flag is still noticed.
            if (::poll (fds, wakePipe[0] >= 0 ? 2 : 1, wakePipe[0] >= 0 ? -1 : 200) <= 0)
                continue;

            if ((fds[0].revents & POLLIN) == 0)
                continue;

            ScopedFd peer (::accept4 (fd, nullptr, nullptr, SOCK_CLOEXEC));

            if (peer.fd >= 0)
                serve (peer.fd);
        }
    }

    void serve (int peer)
    {
        if (! peerIs (peer, expectedPeerUid))
        {
            logError ("A program of another user tried to hand over a command line: refused");
            return;
        }

        setTimeouts (peer);
        unsigned char header[4];

        if (! readAll (peer, header, sizeof (header)))
            return;

        // Put together byte by byte, whatever the machine's own byte order: 2C 01 00 00 gives 44 +
        // 1 * 256 = 300.
        const auto size = (juce::uint32) header[0] | ((juce::uint32) header[1] << 8)
                            | ((juce::uint32) header[2] << 16) | ((juce::uint32) header[3] << 24);

        // Checked before the allocation, so that the peer's number cannot claim up to 4 GiB;
        // exactly 65536 still passes.
        if (size > (juce::uint32) maxMessageBytes)
        {
            logError ("A handed-over command line of " + juce::String ((juce::int64) size) + " bytes was refused");
            return;
        }

        juce::HeapBlock<char> text ((size_t) size + 1, true);

        if (! readAll (peer, text.get(), size))
            return;

        if (! juce::CharPointer_UTF8::isValidString (text.get(), (int) size))
        {
            logError ("A handed-over command line that is not text was refused");
            return;
        }

        auto commandLine = juce::String::fromUTF8 (text.get(), (int) size);
        // Confirms receipt, not handling, so the sender need not wait for the message thread. The
        // result is ignored, as the text is complete even if the sender has gone.
        writeAll (peer, &acknowledgement, 1);

        juce::MessageManager::callAsync ([weak = receiver, commandLine]
        {
            if (auto r = weak.lock(); r != nullptr && *r)
                (*r) (commandLine);
        });
    }
};

//==============================================================================
InstanceChannel::InstanceChannel (const juce::File& appDataFolder, CommandLineReceiver r, uid_t expectedUid)
    : socketFile (getSocketFile (appDataFolder)),
      receiver (std::make_shared<CommandLineReceiver> (std::move (r))),
      expectedPeerUid (expectedUid)
{
}

InstanceChannel::~InstanceChannel()
{
    // Deliveries still queued on the message thread find no receiver.
    receiver = nullptr;

    // Only the copy that listens removes the socket file; one that handed over must leave the
    // running copy's in place.
    if (listener != nullptr)
    {
        listener = nullptr;
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }
}

juce::File InstanceChannel::getSocketFile (const juce::File& appDataFolder)
{
    // The hash keeps copies with different data folders apart in the shared runtime folder, while
    // copies given the same folder path arrive at the same name.
    auto name = "fervaline-" + juce::String::toHexString (appDataFolder.getFullPathName().hashCode64()) + ".socket";
    auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && juce::File (runtime).isDirectory())
        return juce::File (runtime).getChildFile (name);

    return appDataFolder.getChildFile (name);
}

InstanceChannel::Role InstanceChannel::claim (const juce::String& commandLine)
{
    // Two attempts: a copy starting at the same moment may bind between our look and our bind.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (handOver (commandLine))
            return Role::handedOver;

        switch (listen())
        {
            case Listening::started:    return Role::first;
            case Listening::unusable:   return Role::alone;
            // Leaves only the switch: the next pass tries to hand over to the copy that won the
            // bind. After two lost races the role is alone.
            case Listening::raced:      break;
        }
    }

    return Role::alone;
}

bool InstanceChannel::handOver (const juce::String& commandLine)
{
    sockaddr_un address;

    if (! makeAddress (socketFile, address))
        return false;

    ScopedFd fd (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));

    if (fd.fd < 0 || ::connect (fd.fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
        return false;

    if (! peerIs (fd.fd, getuid()))
    {
        logError ("The socket " + socketFile.getFullPathName() + " belongs to another user: running alone");
        return false;
    }

    setTimeouts (fd.fd);

    auto text = commandLine.toStdString();

    // Returns true although nothing is sent: a copy has answered, so the caller must not go on to
    // listen() and replace its socket.
    if (text.size() > (size_t) maxMessageBytes)
    {
        logError ("The command line is longer than " + juce::String (maxMessageBytes) + " bytes: not handed over");
        return true;
    }

    const auto size = (juce::uint32) text.size();
    const unsigned char header[] = { (unsigned char) size, (unsigned char) (size >> 8),
                                     (unsigned char) (size >> 16), (unsigned char) (size >> 24) };
    char reply = 0;

    // A copy that answered the connection runs, even when it is too busy to acknowledge in time.
    if (! (writeAll (fd.fd, header, sizeof (header)) && writeAll (fd.fd, text.data(), text.size())
            && readAll (fd.fd, &reply, 1) && reply == acknowledgement))
        logError ("The running copy did not acknowledge the command line in time");

    return true;
}

InstanceChannel::Listening InstanceChannel::listen()
{
    sockaddr_un address;

    if (! makeAddress (socketFile, address))
    {
        logError ("The socket path " + socketFile.getFullPathName() + " is too long: running alone");
        return Listening::unusable;
    }

    struct stat info {};

    // lstat() looks at a link itself, not at its target. claim() comes here after handOver()
    // failed, so a socket of this user at the path is taken for dead.
    if (::lstat (address.sun_path, &info) == 0)
    {
        // Only our own dead socket is replaced; anything else at the path is not ours to remove.
        if (! S_ISSOCK (info.st_mode) || info.st_uid != getuid())
        {
            logError ("The path " + socketFile.getFullPathName() + " is taken by something else: running alone");
            return Listening::unusable;
        }

        ::unlink (address.sun_path);
    }

    ScopedFd fd (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));

    if (fd.fd < 0)
        return Listening::unusable;

    // The mask makes bind() create the socket with mode 0600 from the start. It belongs to the
    // whole process, so it is restored at once, and errno is saved before another call can change
    // it.
    const auto previousMask = ::umask (0177);
    const bool bound = ::bind (fd.fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    const auto bindError = errno;
    ::umask (previousMask);

    if (! bound)
        return bindError == EADDRINUSE ? Listening::raced : Listening::unusable;

    if (::chmod (address.sun_path, 0600) != 0 || ::listen (fd.fd, 8) != 0)
    {
        ::unlink (address.sun_path);
        return Listening::unusable;
    }

    // release() hands the descriptor to the Listener, which closes it; otherwise fd would close it
    // on return.
    listener = std::make_unique<Listener> (fd.release(), expectedPeerUid, receiver);
    return Listening::started;
}
