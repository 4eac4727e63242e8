#include "fervaline_engine/playback/devices/fervaline_JackAudioDevice.h"
#include "fervaline_engine/playback/devices/fervaline_JackAudioDeviceType.h"
#include "fervaline_engine/playback/devices/fervaline_JackServerCall.h"
#include "fervaline_engine/playback/devices/fervaline_ProbingAudioDeviceManager.h"
#include "support/fervaline_CallsToAStoppedServer.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** Stands for the toolkit's JACK device: when its server dies, a thread of the library's
        takes its callback away, reports the stop, and calls into the device once more later
        (libjack's second report of the death). */
    struct FakeToolkitDevice  : public juce::AudioIODevice
    {
        explicit FakeToolkitDevice (std::shared_ptr<std::atomic<bool>> destroyedFlag)
            : juce::AudioIODevice ("system", "JACK"), destroyed (std::move (destroyedFlag)) {}

        ~FakeToolkitDevice() override
        {
            close();

            // The toolkit's device closes its client here, waiting for the server's reply.
            while (serverAnswers != nullptr && ! *serverAnswers)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            *destroyed = true;
        }

        /** What libjack's thread does when the server dies; waits for `release` in between,
            then reports again (on a deleted device, the process would die there). */
        std::thread dieOnThread (std::atomic<bool>& release)
        {
            return std::thread ([this, &release, flag = destroyed]
            {
                close();

                while (! release)
                    std::this_thread::yield();

                if (! *flag)
                    close();
            });
        }

        juce::StringArray getOutputChannelNames() override     { return { "1", "2" }; }
        juce::StringArray getInputChannelNames() override      { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override    { return { 256 }; }
        int getDefaultBufferSize() override                    { return 256; }

        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
        {
            opened = true;
            return {};
        }

        void close() override
        {
            stop();
            opened = false;
        }

        bool isOpen() override                  { return opened; }
        bool isPlaying() override               { return callback != nullptr; }

        void start (juce::AudioIODeviceCallback* c) override
        {
            if (c == callback)
                return;

            if (c != nullptr)
                c->audioDeviceAboutToStart (this);

            if (auto* old = callback.exchange (c))
                old->audioDeviceStopped();
        }

        void stop() override                    { start (nullptr); }
        juce::String getLastError() override    { return {}; }
        int getCurrentBufferSizeSamples() override { return 256; }
        double getCurrentSampleRate() override  { return 48000.0; }
        int getCurrentBitDepth() override       { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return 3; }
        juce::BigInteger getActiveInputChannels() const override  { return 0; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override  { return 0; }

        std::shared_ptr<std::atomic<bool>> destroyed;   // a kept device goes after the test
        std::shared_ptr<std::atomic<bool>> serverAnswers;  // null: at once
        std::atomic<bool> opened { false };
        std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    };

    struct RecordingCallback  : public juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                               const juce::AudioIODeviceCallbackContext&) override {}
        void audioDeviceAboutToStart (juce::AudioIODevice* d) override  { startedWith = d; }
        void audioDeviceStopped() override                               { ++stops; }

        juce::AudioIODevice* startedWith = nullptr;
        std::atomic<int> stops { 0 };
    };
}

// A device that its server stopped on the library's thread is let go of on the message thread
// while that thread is still inside it; it must outlive that. One closed on purpose is deleted.
TEST (JackAudioDeviceTest, ADeviceItsServerStoppedOutlivesTheLibrarysThreadsAndOneClosedOnPurposeGoes)
{
    for (bool serverDies : { true, false })
    {
        SCOPED_TRACE (serverDies ? "the server dies" : "closed on purpose");

        auto destroyed = std::make_shared<std::atomic<bool>> (false);
        std::atomic<bool> release { false };
        auto* fake = new FakeToolkitDevice (destroyed);
        auto device = std::make_unique<fe::JackAudioDevice> (std::unique_ptr<juce::AudioIODevice> (fake));
        RecordingCallback callback;
        std::thread libraryThread;

        EXPECT_EQ (device->getName(), "system");
        EXPECT_EQ (device->getTypeName(), "JACK");
        EXPECT_TRUE (device->open (0, 3, 48000.0, 256).isEmpty());
        device->start (&callback);
        EXPECT_EQ (callback.startedWith, device.get());
        EXPECT_TRUE (device->isPlaying());

        if (serverDies)
        {
            libraryThread = fake->dieOnThread (release);
            EXPECT_TRUE (pumpUntil ([&] { return callback.stops == 1; }));
            EXPECT_TRUE (device->wasStoppedByItsServer());
            EXPECT_FALSE (device->isOpen());
        }

        device->stop();
        EXPECT_EQ (callback.stops, 1);
        device = nullptr;   // as the device manager lets the dead device go

        if (serverDies)
        {
            release = true;
            libraryThread.join();
        }

        EXPECT_EQ (destroyed->load(), ! serverDies);
        EXPECT_EQ (callback.stops, 1);   // nothing reaches the callback after the device went
    }
}

// A server that stopped answering never replies to the close of a client: the device still goes
// within the close's limit, with the reason logged, while its toolkit device stays whole until the
// close ends. A close behind that one does not wait again. A server that answers (the control)
// costs no wait and no error.
TEST (JackAudioDeviceTest, ADeviceWhoseServerDoesNotAnswerGoesWithinTheLimitAndStaysWholeUntilItsCloseEnds)
{
    LogCapture log;
    auto answers = std::make_shared<std::atomic<bool>> (false);

    struct Closed { std::unique_ptr<fe::JackAudioDevice> device; std::shared_ptr<std::atomic<bool>> destroyed; double ms; };

    auto makeDevice = [&] (bool serverAnswers)
    {
        Closed c { {}, std::make_shared<std::atomic<bool>> (false), 0.0 };
        auto* fake = new FakeToolkitDevice (c.destroyed);
        fake->serverAnswers = serverAnswers ? nullptr : answers;
        c.device = std::make_unique<fe::JackAudioDevice> (std::unique_ptr<juce::AudioIODevice> (fake));
        return c;
    };

    auto closeDevice = [] (Closed& c)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        c.device = nullptr;
        c.ms = juce::Time::getMillisecondCounterHiRes() - start;
    };

    auto answering = makeDevice (true);
    closeDevice (answering);
    EXPECT_TRUE (answering.destroyed->load());
    EXPECT_FALSE (log.hasError());

    auto first = makeDevice (false), second = makeDevice (false);
    closeDevice (first);
    EXPECT_GE (first.ms, fe::JackServerCall::timeLimitMs - 100.0);
    EXPECT_LT (first.ms, fe::JackServerCall::timeLimitMs + 5000.0);
    EXPECT_TRUE (log.contains ("*** ERROR: The JACK server \"" + fe::JackServerCall::getDefaultServerName()
                                 + "\" did not answer the close of the JACK client of the audio device \"system\""));
    EXPECT_EQ (fe::JackServerCall::getNumUnansweredCalls(), 1);

    closeDevice (second);
    EXPECT_LT (second.ms, fe::JackServerCall::timeLimitMs / 2.0);
    EXPECT_TRUE (log.contains ("did not answer an earlier call"));

    EXPECT_FALSE (first.destroyed->load());
    EXPECT_FALSE (second.destroyed->load());

    // The server answers at last: both closes end, one after the other, and their devices go.
    *answers = true;
    EXPECT_TRUE (pumpUntil ([&] { return first.destroyed->load() && second.destroyed->load()
                                           && fe::JackServerCall::getNumUnansweredCalls() == 0; }));
}

// Each call of the JACK driver that asks the server (the look for a running server, the scan of
// the devices, the opening of a device, its close on a change of set-up) ends within the limit
// when the server stopped answering, with one error line that names the server and the call,
// and leaves the device listed as not there. The same calls on a server that answers (the
// control) cost no wait and no error. Asynchronous, as a musician's server: libjack gives up on
// a synchronous server's reply after a few seconds by itself.
TEST (JackAudioDeviceJack, EachCallToAServerThatStoppedAnsweringEndsWithinTheLimit)
{
    OwnJackServer server ({}, false);

    if (! server.started)
        FERVALINE_SKIP_UNLESS_PROMISED ("couldn't start a JACK server of the test's own");

    struct Driver
    {
        fe::JackAudioDeviceType type;
        std::unique_ptr<juce::AudioIODevice> device;
        bool found = false;

        void openSystemDevice()
        {
            type.scanForDevices();
            device.reset (type.createDevice ("system", "system"));
            ASSERT_NE (device, nullptr);
            ASSERT_EQ (device->open (0, 3, 48000.0, 256), "");
        }
    };

    struct Case
    {
        const char* name;                            // the call, as the error line names it
        std::function<void (Driver&)> prepare, call;  // prepare while the server answers; call is timed
        std::function<bool (Driver&, bool answered)> isSound;
    };

    const Case cases[] =
    {
        { "the opening of a client to look for it",
          {},
          [] (Driver& d) { d.found = fe::ProbingAudioDeviceManager::Probes::forThisMachine().isJackServerRunning(); },
          [] (Driver& d, bool answered) { return d.found == answered; } },

        { "the scan of its audio devices",
          {},
          [] (Driver& d) { d.type.scanForDevices(); },
          [] (Driver& d, bool answered) { return d.type.getDeviceNames (false).contains ("system") == answered
                                                   && (d.type.getDefaultDeviceIndex (false) >= 0) == answered; } },

        { "the opening of the audio device \"system\"",
          [] (Driver& d) { d.type.scanForDevices(); },
          [] (Driver& d) { d.device.reset (d.type.createDevice ("system", "system")); },
          [] (Driver& d, bool answered) { return (d.device != nullptr) == answered; } },

        { "the close of the audio device \"system\"",
          [] (Driver& d) { d.openSystemDevice(); },
          [] (Driver& d) { d.device->close(); },
          [] (Driver& d, bool answered) { return ! d.device->isOpen() && d.device->open (0, 3, 48000.0, 256).isEmpty() == answered; } },
    };

    makeEachCallWhileTheServerAnswersAndStopped<Driver> (server, cases, [] (Driver&) { return juce::String(); });
}

} // namespace fervaline_test
