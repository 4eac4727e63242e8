/*
 * Runs several copies of the channel in one process, over a real Unix socket in a temporary
 * folder. The first copy to claim the folder listens; later ones pass it their command line, which
 * reaches the received list through the callback given to makeChannel. Arrival is not immediate,
 * so the tests pump the message loop before they look at the list. Malformed messages are written
 * straight to the socket by sendRaw, with framed building the size header.
 */
#include "misc/InstanceChannel.h"
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_LogCapture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    /** A folder of the test's own (so a socket of its own), and what reached the first copy. */
    class InstanceChannelTest  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::createTempFile ("fervaline_instance");
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override
        {
            folder.deleteRecursively();
        }

        // The callback holds a pointer to the fixture, so a channel must not outlive the test.
        // Passing a different expectedPeer makes this process's own user look like a stranger to
        // the channel.
        std::unique_ptr<InstanceChannel> makeChannel (uid_t expectedPeer = getuid())
        {
            return std::make_unique<InstanceChannel> (folder, [this] (const juce::String& line) { received.add (line); },
                                                      expectedPeer);
        }

        /** Connects as a later copy would and sends the bytes as they are. */
        bool sendRaw (const void* data, size_t size)
        {
            auto path = InstanceChannel::getSocketFile (folder).getFullPathName().toStdString();
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::copy (path.begin(), path.end(), address.sun_path);

            auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
            // MSG_NOSIGNAL turns a connection closed by the other side into an error return, where
            // a SIGPIPE would end the whole test run. The result says only that the bytes were
            // sent, not that they were accepted.
            bool ok = ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
                        && ::send (fd, data, size, MSG_NOSIGNAL) == (ssize_t) size;
            char reply = 0;
            ::shutdown (fd, SHUT_WR);
            // With the sending side shut down, a reader still expecting bytes sees the end of the
            // stream. This call then waits until the other side replies or closes.
            [[maybe_unused]] auto got = ::recv (fd, &reply, 1, 0);
            ::close (fd);
            return ok;
        }

        // The header is the size in four bytes, lowest first: 14 becomes 0e 00 00 00. The claimed
        // size is a separate argument so that a test can make it disagree with the text.
        static std::string framed (const std::string& text, juce::uint32 claimedSize)
        {
            std::string message { (char) claimedSize, (char) (claimedSize >> 8), (char) (claimedSize >> 16), (char) (claimedSize >> 24) };
            return message + text;
        }

        juce::File folder;
        juce::StringArray received;
    };
}

TEST_F (InstanceChannelTest, ALaterCopyHandsItsCommandLineToTheFirst)
{
    auto first = makeChannel();
    ASSERT_EQ (first->claim ("first"), InstanceChannel::Role::first);

    // Only the user can reach the socket.
    struct stat info {};
    ASSERT_EQ (::stat (InstanceChannel::getSocketFile (folder).getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // Covers quotes with a space, characters outside ASCII and an empty line, which must be
    // delivered like the others.
    const juce::StringArray lines { "\"/my songs/Tune.fervaline\"", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9.fvlnedit"), "" };

    for (auto& line : lines)
    {
        // Each later copy is destroyed at the end of its round, so its line has to arrive without
        // it.
        auto later = makeChannel();
        EXPECT_EQ (later->claim (line), InstanceChannel::Role::handedOver);
    }

    ASSERT_TRUE (fervaline_test::pumpUntil ([this] { return received.size() == 3; }));
    EXPECT_EQ (received, lines);

    // Once the first copy is gone, the next one is first.
    first = nullptr;
    // Destroying the first copy removes its socket file, which frees the role for the next claim.
    EXPECT_FALSE (InstanceChannel::getSocketFile (folder).exists());
    EXPECT_EQ (makeChannel()->claim ({}), InstanceChannel::Role::first);
}

TEST_F (InstanceChannelTest, BadMessagesAreDroppedAndTheChannelGoesOn)
{
    auto first = makeChannel();
    ASSERT_EQ (first->claim ({}), InstanceChannel::Role::first);
    fervaline_test::LogCapture log;

    struct Case { const char* what; std::string bytes; };

    // In turn: a size one above the limit, three bytes that are not UTF-8, ten bytes claimed but
    // three sent, and two of the four header bytes. The last needs an explicit length because a
    // plain literal would end at its zero byte.
    for (auto& c : { Case { "oversized", framed ("x", InstanceChannel::maxMessageBytes + 1) },
                     Case { "not text", framed ("\xff\xfe\x80", 3) },
                     Case { "cut short", framed ("abc", 10) },
                     Case { "half a header", std::string ("\x05\x00", 2) } })
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (sendRaw (c.bytes.data(), c.bytes.size()));
    }

    // The control: a good message after them still arrives, and alone.
    auto good = framed ("/a/b.fervaline", 14);
    EXPECT_TRUE (sendRaw (good.data(), good.size()));
    ASSERT_TRUE (fervaline_test::pumpUntil ([this] { return ! received.isEmpty(); }));
    // Delivers whatever is still queued, so a bad message arriving behind the good one would show
    // up in the comparison.
    EXPECT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (received, juce::StringArray ({ "/a/b.fervaline" }));
    EXPECT_TRUE (log.contains ("*** ERROR: A handed-over command line of 65537 bytes was refused"));
    EXPECT_TRUE (log.contains ("*** ERROR: A handed-over command line that is not text was refused"));
}

TEST_F (InstanceChannelTest, AnotherUsersCopyIsRefused)
{
    fervaline_test::LogCapture log;
    auto first = makeChannel (getuid() + 1);
    ASSERT_EQ (first->claim ({}), InstanceChannel::Role::first);

    auto later = makeChannel();
    later->claim ("/a/b.fervaline");

    // The refusal is awaited first; an empty list checked earlier could just mean that nothing had
    // arrived yet.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return log.contains ("another user tried to hand over"); }));
    EXPECT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_TRUE (received.isEmpty());
}

TEST_F (InstanceChannelTest, ADeadCopysSocketIsReplacedAndAnythingElseAtThePathIsLeftAlone)
{
    auto socketFile = InstanceChannel::getSocketFile (folder);

    {
        // A copy that died: its socket file stays, nobody listens.
        auto path = socketFile.getFullPathName().toStdString();
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::copy (path.begin(), path.end(), address.sun_path);
        auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd);
        // Closing a bound socket does not remove its file, and the rest of the test depends on
        // that.
        ASSERT_TRUE (socketFile.exists());
    }

    {
        // The inner block ends this copy's life, and with it its socket, before a regular file is
        // put at the same path.
        auto first = makeChannel();
        EXPECT_EQ (first->claim ({}), InstanceChannel::Role::first);
        EXPECT_EQ (makeChannel()->claim ("again"), InstanceChannel::Role::handedOver);
        EXPECT_TRUE (fervaline_test::pumpUntil ([this] { return received.contains ("again"); }));
    }

    // A regular file of the user's at the path: not removed, and the program runs by itself.
    ASSERT_TRUE (socketFile.replaceWithText ("mine"));
    fervaline_test::LogCapture log;
    // The third role: this copy neither listens nor hands its line over.
    EXPECT_EQ (makeChannel()->claim ({}), InstanceChannel::Role::alone);
    EXPECT_EQ (socketFile.loadFileAsString(), "mine");
    EXPECT_TRUE (log.contains ("*** ERROR: The path")) << log.getLines().joinIntoString ("\n");
}
