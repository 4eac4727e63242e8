#include "fervaline_engine/playback/devices/fervaline_JackAudioDevice.h"
#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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

        ~FakeToolkitDevice() override   { close(); *destroyed = true; }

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

} // namespace fervaline_test
