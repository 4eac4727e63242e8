/*
 * Gives the mix-effect tests an empty edit, a way to make effects in it, and helpers to run audio
 * through them and measure, save or load the result. Tests that depend on the sample rate call
 * prepare first, then process, which cuts a buffer into blocks and carries the channel count from
 * one block to the next. The wave and sox helpers let a test take its signal from an external
 * program.
 */
#pragma once

#include "fervaline_PluginTestSupport.h"
#include "fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>
#include <complex>

namespace fervaline_test
{

//==============================================================================
/** A plug-in test for the mix effects: makes a built-in through the manager from a FILTER node
    and runs buffers through it in blocks, as a chain would. */
class MixEffectTest  : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        edit = openEdit ("<EDIT/>");
    }

    template <typename FilterClass>
    juce::ReferenceCountedObjectPtr<FilterClass> makeEffect (const juce::String& type,
                                                              const juce::NamedValueSet& properties = {})
    {
        juce::ValueTree v (fervaline_engine::IDs::FILTER);
        v.setProperty (fervaline_engine::IDs::type, type, nullptr);

        for (auto& p : properties)
            v.setProperty (p.name, p.value, nullptr);

        auto f = manager().createFilter (*edit, v);
        // The cast gives null both when nothing was created and when the plug-in is of another
        // class. The returned pointer takes its own reference before f releases its one.
        return dynamic_cast<FilterClass*> (f.get());
    }

    // Use the same blockSize here as in process, so that the effect is never handed a longer block
    // than it was prepared for; both default to 256.
    static void prepare (fervaline_engine::AudioFilter& f, double rate, int blockSize = 256)
    {
        fervaline_engine::NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        f.baseClassInitialise (info);
    }

    /** Runs the whole buffer through in blocks; returns the channel count it left with. */
    static int process (fervaline_engine::AudioFilter& f, juce::AudioBuffer<float>& buffer, int blockSize = 256)
    {
        int channels = buffer.getNumChannels();

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The view refers to the buffer's own memory, so in-place writes land in the caller's
            // buffer. It starts with the channel count the last block left; an effect run here
            // must not leave more channels than the buffer has, since the next view takes its
            // pointers from there.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, buffer.getNumSamples());
            fervaline_engine::NodeRenderContext rc;
            rc.destBuffer = &view;
            rc.bufferStartSample = start;
            // The last block may be short: 1000 samples in blocks of 256 run as 256, 256, 256 and
            // 232.
            rc.bufferNumSamples = juce::jmin (blockSize, buffer.getNumSamples() - start);
            f.applyToBuffer (rc);
            channels = view.getNumChannels();
        }

        return channels;
    }

    /** The level in dB of a response at the frequency (a plain DFT). */
    static double responseDb (const float* samples, int num, double frequency, double rate)
    {
        // The sum is not divided by the length, so a unit impulse reads 0 dB and an impulse
        // response reads as gain. A steady sine grows with num: amplitude 0.5 over 16384 samples
        // gives about 4096, or 72 dB. Silence gives minus infinity.
        std::complex<double> sum;

        for (int i = 0; i < num; ++i)
            sum += (double) samples[i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * i / rate);

        return 20.0 * std::log10 (std::abs (sum));
    }

    static bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (c, i)))
                    return false;

        return true;
    }

    /** Writes a 32-bit float wave file. */
    static bool writeWave (const juce::File& file, const juce::AudioBuffer<float>& b, double rate)
    {
        // A FileOutputStream on an existing file continues at its end, so an old file has to go
        // first.
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                         (unsigned int) b.getNumChannels(), 32, {}, 0));
        return w != nullptr && w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }

    static juce::AudioBuffer<float> readWave (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The true argument has the stream deleted if no reader can be made; the result is then an
        // empty buffer, which callers notice by its length.
        std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (new juce::FileInputStream (file), true));
        juce::AudioBuffer<float> b;

        if (r != nullptr)
        {
            b.setSize ((int) r->numChannels, (int) r->lengthInSamples);
            r->read (&b, 0, (int) r->lengthInSamples, 0, true, true);
        }

        return b;
    }

    /** Runs sox with the arguments; false (with the output) when it is missing or fails. */
    static bool runSox (const juce::StringArray& args, juce::String& output)
    {
        // Starts as a failure, so success needs runProgram to set it to 0.
        int exitCode = -1;
        juce::StringArray command { "sox" };
        command.addArray (args);
        output = runProgram (command, exitCode, 60000);
        return exitCode == 0;
    }

    static bool haveSox()
    {
        return juce::File ("/usr/bin/sox").existsAsFile();
    }
};

} // namespace fervaline_test
