/*
 * Lets tests run a device manager against a simulated sound card and check what reaches the
 * playback side. A fake driver type creates the card on request, the card holds whichever callback
 * is started on it, and a test pushes blocks through that callback by hand. The recording context
 * is the far end: it counts the calls it receives and keeps the time range and length of each
 * block, under a lock because blocks may come from another thread. The fixture drops the shared
 * settings holder before and after a test, and builds managers that already have the fake driver
 * type added.
 */
#pragma once

#include "support/fervaline_TestSupport.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/utilities/fervaline_PropsFileHolder.h"
#include "fervaline_engine/utilities/fervaline_RealtimeScheduling.h"

namespace fervaline_test
{

//==============================================================================
/** A sound card of the test's own: its channel names, rate and block size are chosen, and
    renderBlock drives its callback on the calling thread. */
class FakeAudioDevice  : public juce::AudioIODevice
{
public:
    // The defaults make a block exactly 10 ms long: 441 / 44100 = 0.01 s.
    FakeAudioDevice (const juce::String& name, int numIns, int numOuts, double rate = 44100.0, int blockSize = 441)
        : juce::AudioIODevice (name, "Fake"), sampleRate (rate), bufferSize (blockSize)
    {
        // Names count from 1 while channel bits count from 0, so bit 0 is "in 1" and bit 1 is "in
        // 2".
        for (int i = 1; i <= numIns; ++i)   inputNames.add ("in " + juce::String (i));
        for (int i = 1; i <= numOuts; ++i)  outputNames.add ("out " + juce::String (i));
    }

    // Closing here means a callback still attached gets audioDeviceStopped before the device is
    // gone, so that callback must outlive the device or be stopped first.
    ~FakeAudioDevice() override     { close(); }

    juce::StringArray getOutputChannelNames() override      { return outputNames; }
    juce::StringArray getInputChannelNames() override       { return inputNames; }
    juce::Array<double> getAvailableSampleRates() override  { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override     { return { bufferSize }; }
    int getDefaultBufferSize() override                     { return bufferSize; }

    // The requested rate and block size are ignored; the values given to the constructor stay in
    // force. Opening cannot fail, and the empty string reports success.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        activeIns = ins;
        activeOuts = outs;
        // Drops requested bits beyond the channels the card has. With 2 inputs and bits 0 to 3
        // requested, the highest bit is 3, so 3 + 1 - 2 = 2 bits are cleared from bit 2 on. An
        // empty request has highest bit -1, and jmax turns the negative count into 0.
        activeIns.setRange (inputNames.size(), juce::jmax (0, ins.getHighestBit() + 1 - inputNames.size()), false);
        activeOuts.setRange (outputNames.size(), juce::jmax (0, outs.getHighestBit() + 1 - outputNames.size()), false);
        isDeviceOpen = true;
        return {};
    }

    // stop() has to come first: it works through start (nullptr), which does nothing once
    // isDeviceOpen is false, and the callback would then stay attached.
    void close() override       { stop(); isDeviceOpen = false; }
    bool isOpen() override      { return isDeviceOpen; }

    // Swaps callbacks in a fixed order: the new one is prepared before it is installed, and the
    // old one is told it stopped after it has been replaced. Passing the current callback again,
    // or calling this on a closed device, has no effect.
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (isDeviceOpen && newCallback != callback)
        {
            if (newCallback != nullptr)
                newCallback->audioDeviceAboutToStart (this);

            auto* old = callback;
            callback = newCallback;

            if (old != nullptr)
                old->audioDeviceStopped();
        }
    }

    void stop() override                                    { start (nullptr); }
    bool isPlaying() override                               { return callback != nullptr; }
    juce::String getLastError() override                    { return {}; }
    int getCurrentBufferSizeSamples() override              { return bufferSize; }
    double getCurrentSampleRate() override                  { return sampleRate; }
    int getCurrentBitDepth() override                       { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override  { return activeIns; }
    int getOutputLatencyInSamples() override                { return 0; }
    int getInputLatencyInSamples() override                 { return 0; }

    /** One block through the callback; outputs start as ones so that clearing shows. */
    void renderBlock()
    {
        // At least one channel is allocated even for a card with none, while the callback is still
        // given the true count, possibly 0. Both buffers are local, so the rendered output can be
        // examined only from within the callback.
        juce::AudioBuffer<float> in (juce::jmax (1, inputNames.size()), bufferSize), out (juce::jmax (1, outputNames.size()), bufferSize);
        in.clear();
        out.clear();

        for (int c = 0; c < out.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (out.getWritePointer (c), 1.0f, bufferSize);

        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), inputNames.size(),
                                                        out.getArrayOfWritePointers(), outputNames.size(),
                                                        bufferSize, {});
    }

    juce::StringArray inputNames, outputNames;

private:
    double sampleRate;
    int bufferSize;
    juce::BigInteger activeIns, activeOuts;
    bool isDeviceOpen = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

//==============================================================================
/** A driver type "Fake" with one device, "Fake Card", of the given channel counts. */
class FakeAudioDeviceType  : public juce::AudioIODeviceType
{
public:
    FakeAudioDeviceType (int ins, int outs)  : juce::AudioIODeviceType ("Fake"), numIns (ins), numOuts (outs) {}

    void scanForDevices() override                                  {}
    juce::StringArray getDeviceNames (bool) const override          { return { "Fake Card" }; }
    int getDefaultDeviceIndex (bool) const override                 { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr && d->getName() == "Fake Card" ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override               { return false; }

    // The output name wins when both are given. An unknown name yields null, and the caller owns
    // the device that is returned.
    juce::AudioIODevice* createDevice (const juce::String& outName, const juce::String& inName) override
    {
        auto name = outName.isNotEmpty() ? outName : inName;

        if (name != "Fake Card")
            return nullptr;

        lastMade = new FakeAudioDevice (name, numIns, numOuts);
        return lastMade;
    }

    int numIns, numOuts;
    // Not owned: usable only as long as whoever received the device from createDevice keeps it
    // alive.
    FakeAudioDevice* lastMade = nullptr;
};

//==============================================================================
/** A context that records what the device manager asks of it. */
struct RecordingContext  : public fervaline_engine::DevicePlaybackContext
{
    // Scans the outputs before taking the lock, so the lock is held just for the bookkeeping. Null
    // channels are skipped, and a block with no channels counts as cleared.
    void fillNextAudioBlock (juce::Range<double> time, float* const* outputs, int numOutputs, int numSamples) override
    {
        bool cleared = true;

        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    cleared = cleared && outputs[c][i] == 0.0f;

        const juce::ScopedLock sl (lock);

        // Must run before the push_back below, since an empty list is what marks the first block.
        if (ranges.empty())
            firstBlockThread = fervaline_engine::RealtimeScheduling::describeCurrentThread();

        ranges.push_back (time);
        sampleCounts.push_back (numSamples);
        // Stays false after a single block that arrived uncleared, whatever later blocks hold.
        outputsWereCleared = outputsWereCleared && cleared;
    }

    void releaseDeviceList() override           { ++releases; }
    // The count goes up before the hook runs, so the hook sees its own rebuild included. The hook
    // is optional, and calling an empty std::function would throw.
    void rebuildDeviceList() override           { ++rebuilds; if (onRebuild) onRebuild(); }
    void clearNodesCreatedFlag() override       {}
    void clearNodes() override                  { ++nodeClears; }
    void requestGraphRebuild() override         { ++graphRequests; }
    void updateInputDevicesFromEdit() override  {}
    void deviceAboutToStart (double) override   { ++starts; }

    int numBlocks() const
    {
        const juce::ScopedLock sl (lock);
        return (int) ranges.size();
    }

    juce::CriticalSection lock;
    std::vector<juce::Range<double>> ranges;
    std::vector<int> sampleCounts;
    bool outputsWereCleared = true;
    juce::String firstBlockThread;      // the scheduling class of the thread of the first block
    int releases = 0, rebuilds = 0, nodeClears = 0, graphRequests = 0, starts = 0;
    std::function<void()> onRebuild;
};

//==============================================================================
/** A fresh settings file per test, for device managers the test makes itself. */
class DeviceManagerTest  : public ScratchAppDataTest
{
protected:
    void SetUp() override
    {
        ScratchAppDataTest::SetUp();
        // Comes after the base set-up, so a holder made earlier is not carried into the test.
        fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
    }

    void TearDown() override
    {
        // initialise starts the mixer threads; the rest of the test binary expects none.
        fervaline_engine::MixerAudioNode::updateNumCPUs (1);
        fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
        ScratchAppDataTest::TearDown();
    }

    /** A device manager whose only driver type is the fake one. */
    static std::unique_ptr<fervaline_engine::DeviceManager> makeWithFakeCard (int ins, int outs, FakeAudioDeviceType** type = nullptr)
    {
        auto dm = std::make_unique<fervaline_engine::DeviceManager>();
        auto fake = std::make_unique<FakeAudioDeviceType> (ins, outs);

        // The pointer must be taken before the move below, which leaves fake null. The manager
        // owns the type from then on, so the pointer is good only while that manager lives.
        if (type != nullptr)
            *type = fake.get();

        dm->getAudioDeviceManager().addAudioDeviceType (std::move (fake));
        return dm;
    }

    // Looks the holder up on each call because SetUp and TearDown delete it; don't keep the
    // reference beyond the test.
    static juce::PropertiesFile& settings()
    {
        return fervaline_engine::GlobalFunctions::PropsFileHolder::getInstance()->getPropertiesFile();
    }
};

} // namespace fervaline_test
