// A small host of the suite's effects, for tests and for listening:
//   effect_host --list                              one line per registered effect: name, inputs, outputs
//   effect_host --render NAME in.wav out.wav [id=value ...]
//                                                  renders the file through the effect in blocks of 512,
//                                                  its parameters set to those plain values first; writes
//                                                  a 32-bit float WAV of the effect's outputs
//   effect_host --window NAME [--input file.wav]
//                                                  shows the effect's editor in a window while the file
//                                                  (silence without one) loops through the effect on the
//                                                  JACK server's device; on closing the window, Ctrl+C or
//                                                  SIGTERM prints every parameter as id=value (plain) and ends
// With --with-test-effect first, the copy test effect ("#FCopy Test") joins the list.
// Exit codes: 0 done, 1 bad arguments, 2 a file, effect or parameter that is not there.

#include "../effects/support/fervaline_CopyTestEffect.h"

#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/framework/fervaline_PluginType.h>
#include <fervaline_engine/playback/devices/fervaline_JackAudioDeviceType.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>

namespace
{
    int fail (int code, const juce::String& message)
    {
        std::fprintf (stderr, "*** ERROR: %s\n", message.toRawUTF8());
        return code;
    }

    int usage()
    {
        return fail (1, "usage: effect_host [--with-test-effect] --list | --render NAME in.wav out.wav [id=value ...]"
                        " | --window NAME [--input file.wav]");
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

namespace
{
    //==============================================================================
    /** Loops the file through the effect into the device's outputs (an effect's output channel
        k % outputs goes to device output k); the file's channel c % channels feeds input c. */
    class LoopingEffectPlayer  : public juce::AudioIODeviceCallback
    {
    public:
        LoopingEffectPlayer (juce::AudioProcessor& p, juce::AudioBuffer<float> source)
            : effect (p), file (std::move (source)),
              ins (p.getTotalNumInputChannels()), outs (p.getTotalNumOutputChannels())
        {
        }

        void audioDeviceAboutToStart (juce::AudioIODevice* device) override
        {
            const int blockSize = juce::jmax (1, device->getCurrentBufferSizeSamples());
            block.setSize (juce::jmax (ins, outs, 1), blockSize);
            effect.setRateAndBufferSizeDetails (device->getCurrentSampleRate(), blockSize);
            effect.prepareToPlay (device->getCurrentSampleRate(), blockSize);
        }

        void audioDeviceStopped() override     { effect.releaseResources(); }

        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            for (int done = 0; done < numSamples;)
            {
                const int n = juce::jmin (numSamples - done, block.getNumSamples());
                juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
                view.clear();

                if (file.getNumSamples() > 0)
                    for (int i = 0; i < n; ++i, position = (position + 1) % file.getNumSamples())
                        for (int c = 0; c < ins; ++c)
                            view.setSample (c, i, file.getSample (c % file.getNumChannels(), position));

                {
                    const juce::ScopedLock sl (effect.getCallbackLock());
                    effect.processBlock (view, midi);
                }

                midi.clear();

                for (int k = 0; k < numOutputs; ++k)
                    if (outputs[k] != nullptr)
                        juce::FloatVectorOperations::copy (outputs[k] + done, view.getReadPointer (outs > 0 ? k % outs : 0), n);

                done += n;
            }
        }

    private:
        juce::AudioProcessor& effect;
        juce::AudioBuffer<float> file, block;
        juce::MidiBuffer midi;
        const int ins, outs;
        int position = 0;
    };

    //==============================================================================
    std::atomic<bool> quitAsked { false };

    extern "C" void askToQuit (int)     { quitAsked = true; }

    /** Ends the message loop once the window is closed or a signal asked (a signal handler can
        only set a flag; this looks at it). */
    class QuitWatch  : private juce::Timer
    {
    public:
        QuitWatch()     { startTimer (50); }

    private:
        void timerCallback() override
        {
            if (quitAsked)
                juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    };

    class EffectWindow  : public juce::DocumentWindow
    {
    public:
        EffectWindow (const juce::String& title, juce::AudioProcessorEditor* editor)
            : DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            setContentNonOwned (editor, true);
            setTopLeftPosition (40, 40);
            setVisible (true);
        }

        void closeButtonPressed() override     { quitAsked = true; }
    };

    /** The toolkit ignores X errors only in applications; a display without a window manager
        gives some (missing atoms) that would end this helper, as the test programs' main knows. */
    void ignoreXErrorsAsTheApplicationDoes()
    {
        using Handler = int (*) (void*, void*);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
            if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
    }

    int window (const juce::StringArray& args)
    {
        if (args.size() != 1 && ! (args.size() == 3 && args[1] == "--input"))
            return usage();

        auto* type = fervaline::PluginTypeBase::findType (args[0]);

        if (type == nullptr)
            return fail (2, "no effect named " + args[0].quoted());

        juce::AudioBuffer<float> file;

        if (args.size() == 3)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            const juce::File inFile (juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));

            if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
                return fail (2, "cannot read " + inFile.getFullPathName());

            file.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&file, 0, file.getNumSamples(), 0, true, true);
        }

        auto instance = type->createInstance();
        auto* effect = dynamic_cast<fervaline::FervalineAudioProcessor*> (instance.get());

        if (effect == nullptr)
            return fail (2, args[0] + " is no suite effect");

        ignoreXErrorsAsTheApplicationDoes();
        std::signal (SIGINT, askToQuit);
        std::signal (SIGTERM, askToQuit);

        LoopingEffectPlayer player (*effect, std::move (file));
        juce::AudioDeviceManager devices;
        devices.addAudioDeviceType (std::make_unique<fervaline_engine::JackAudioDeviceType>());
        const auto deviceError = devices.initialise (2, 2, nullptr, true);

        if (deviceError.isNotEmpty() || devices.getCurrentAudioDevice() == nullptr)
            fail (0, "no JACK device, the editor shows without sound: " + deviceError);
        else
            devices.addAudioCallback (&player);

        std::unique_ptr<juce::AudioProcessorEditor> editor (effect->createEditorIfNeeded());

        if (editor == nullptr)
            return fail (2, args[0] + " has no editor");

        {
            EffectWindow shown (effect->getName(), editor.get());
            QuitWatch watch;
            juce::MessageManager::getInstance()->runDispatchLoop();
        }

        devices.removeAudioCallback (&player);
        devices.closeAudioDevice();
        editor = nullptr;

        auto& parameters = effect->getParameters();

        for (int i = 0; i < parameters.size(); ++i)
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
                std::printf ("%s=%s\n", p->getParameterID().toRawUTF8(),
                             juce::String (p->convertFrom0to1 (p->getValue()), 6).toRawUTF8());

        std::fflush (stdout);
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

    // The suite's own types first, so that the test effect joins after them.
    fervaline::PluginTypeBase::getAllTypes();

    if (args[0] == "--with-test-effect")
    {
        testType = std::make_unique<fervaline::PluginType<fervaline_test::CopyTestEffect>>();
        args.remove (0);
    }

    if (args[0] == "--list" && args.size() == 1)
        return list();

    if (args[0] == "--window")
        return window (juce::StringArray (args.begin() + 1, args.size() - 1));

    if (args[0] == "--render")
        return render (juce::StringArray (args.begin() + 1, args.size() - 1));

    return usage();
}
