// A small host of the suite's effects, for tests and for listening:
//   effect_host --list                              one line per registered effect: name, inputs, outputs
//   effect_host --render NAME in.wav out.wav [id=value ...]
//                                                  renders the file through the effect in blocks of 512,
//                                                  its parameters set to those plain values first; writes
//                                                  a 32-bit float WAV of the effect's outputs
// With --with-test-effect first, the copy test effect ("#FCopy Test") joins the list.
// Exit codes: 0 done, 1 bad arguments, 2 a file, effect or parameter that is not there.

#include "../effects/support/fervaline_CopyTestEffect.h"

#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/framework/fervaline_PluginType.h>

#include <cstdio>

namespace
{
    int fail (int code, const juce::String& message)
    {
        std::fprintf (stderr, "*** ERROR: %s\n", message.toRawUTF8());
        return code;
    }

    int usage()
    {
        return fail (1, "usage: effect_host [--with-test-effect] --list | --render NAME in.wav out.wav [id=value ...]");
    }

    int list()
    {
        for (auto* type : fervaline::PluginTypeBase::getAllTypes())
        {
            auto d = type->createPluginDescription();
            std::printf ("%s\t%d\t%d\n", d.name.toRawUTF8(), d.numInputChannels, d.numOutputChannels);
        }

        return 0;
    }

    int render (const juce::StringArray& args)
    {
        if (args.size() < 3)
            return usage();

        auto* type = fervaline::PluginTypeBase::findType (args[0]);

        if (type == nullptr)
            return fail (2, "no effect named " + args[0].quoted());

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const juce::File inFile (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
        const juce::File outFile (juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));

        if (reader == nullptr)
            return fail (2, "cannot read " + inFile.getFullPathName());

        auto instance = type->createInstance();
        auto* effect = dynamic_cast<fervaline::FervalineAudioProcessor*> (instance.get());

        if (effect == nullptr)
            return fail (2, args[0] + " is no suite effect");

        for (int i = 3; i < args.size(); ++i)
        {
            auto id = args[i].upToFirstOccurrenceOf ("=", false, false);
            auto text = args[i].fromFirstOccurrenceOf ("=", false, false).trim();
            fervaline::ParameterBinding binding (effect->getParameterState(), id);

            if (! args[i].containsChar ('=') || binding.parameter == nullptr)
                return fail (2, args[0] + " has no parameter " + id.quoted());

            if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
                return fail (1, "not a number for " + id + ": " + text.quoted());

            binding.setValue (text.getFloatValue());
        }

        const double rate = reader->sampleRate;
        constexpr int blockSize = 512;
        const int ins = effect->getTotalNumInputChannels(), outs = effect->getTotalNumOutputChannels();
        const int fileChannels = (int) reader->numChannels;

        outFile.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (outFile.createOutputStream());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (stream != nullptr ? wav.createWriterFor (stream.get(), rate, (unsigned int) outs, 32, {}, 0)
                                                                           : nullptr);

        if (writer == nullptr)
            return fail (2, "cannot write " + outFile.getFullPathName());

        stream.release();   // the writer owns it now

        effect->prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> in (fileChannels, blockSize);
        juce::AudioBuffer<float> block (juce::jmax (ins, outs, 1), blockSize);
        juce::MidiBuffer midi;

        for (juce::int64 start = 0; start < reader->lengthInSamples; start += blockSize)
        {
            const int n = (int) juce::jmin ((juce::int64) blockSize, reader->lengthInSamples - start);
            reader->read (&in, 0, n, start, true, true);
            block.setSize (block.getNumChannels(), n, false, false, true);
            block.clear();

            for (int c = 0; c < ins; ++c)
                block.copyFrom (c, 0, in, c % fileChannels, 0, n);   // a mono file feeds every input

            effect->processBlock (block, midi);
            midi.clear();

            if (! writer->writeFromAudioSampleBuffer (block, 0, n))
                return fail (2, "cannot write " + outFile.getFullPathName());
        }

        effect->releaseResources();
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    std::unique_ptr<fervaline::PluginTypeBase> testType;

    if (args[0] == "--with-test-effect")
    {
        fervaline::PluginTypeBase::getAllTypes();   // the suite's own first, so the test effect comes last
        testType = std::make_unique<fervaline::PluginType<fervaline_test::CopyTestEffect>>();
        args.remove (0);
    }

    if (args[0] == "--list" && args.size() == 1)
        return list();

    if (args[0] == "--render")
        return render (juce::StringArray (args.begin() + 1, args.size() - 1));

    return usage();
}
