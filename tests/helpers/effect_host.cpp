// A small host of the suite's effects, for tests and for listening:
//   effect_host --list                              one line per registered effect: name, inputs, outputs
//   effect_host --render NAME in.wav out.wav [id=value ...]
//                                                  renders the file through the effect in blocks of 512,
//                                                  its parameters set to those plain values first; writes
//                                                  a 32-bit float WAV of the effect's outputs
//   effect_host --window NAME [--input in.wav] [id=value ...]
//                                                  shows the effect's editor in a window titled NAME (the
//                                                  file, when given, playing through the effect in a loop
//                                                  on the JACK server's device when one answers, else at
//                                                  its own pace, unheard); prints "id=value" for each
//                                                  parameter change, and every parameter when the window
//                                                  is closed or the program gets SIGINT or SIGTERM; first
//                                                  "editor at X Y W H", its place on the screen
// With --with-test-effect first, the copy test effect ("#FCopy Test") joins the list.
// Exit codes: 0 done, 1 bad arguments, 2 a file, effect or parameter that is not there.

#include "../effects/support/fervaline_CopyTestEffect.h"

#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/framework/fervaline_PluginType.h>
#include <effects/processors/fervaline_CrossoverAudioProcessor.h>
#include <fervaline_engine/playback/devices/fervaline_JackAudioDeviceType.h>

#include <csignal>
#include <cstdio>

namespace
{
    // Prints one line to stderr and hands the code straight back, so a caller can report and leave
    // in one statement: return fail (2, ...). Stdout stays free for the output a test parses.
    int fail (int code, const juce::String& message)
    {
        std::fprintf (stderr, "*** ERROR: %s\n", message.toRawUTF8());
        return code;
    }

    // Always yields 1, the code for bad arguments, so each caller can return it as its own result.
    int usage()
    {
        return fail (1, "usage: effect_host [--with-test-effect] --list | --render NAME in.wav out.wav [id=value ...]"
                             " | --window NAME [--input in.wav] [id=value ...]");
    }

    // One tab-separated line per type, read from its description, so no effect is instantiated
    // here.
    int list()
    {
        for (auto* type : fervaline::PluginTypeBase::getAllTypes())
        {
            auto d = type->createPluginDescription();
            std::printf ("%s\t%d\t%d\n", d.name.toRawUTF8(), d.numInputChannels, d.numOutputChannels);
        }

        return 0;
    }

    /** Sets the "id=value" arguments from the index on; 0, or the exit code of the first bad one. */
    int setParameters (fervaline::FervalineAudioProcessor& effect, const juce::StringArray& args, int first)
    {
        for (int i = first; i < args.size(); ++i)
        {
            // Both halves split at the first "=": "gain=-12.5" gives id "gain" and text "-12.5".
            // Without any "=", text would be empty, but the check below has already turned the
            // argument down by then.
            auto id = args[i].upToFirstOccurrenceOf ("=", false, false);
            auto text = args[i].fromFirstOccurrenceOf ("=", false, false).trim();
            // Looks the parameter up by id in the effect's state; an unknown id shows as a null
            // binding.parameter, which must be ruled out before setValue.
            fervaline::ParameterBinding binding (effect.getParameterState(), id);

            if (! args[i].containsChar ('=') || binding.parameter == nullptr)
                return fail (2, effect.getName() + " has no parameter " + id.quoted());

            // Checks characters only, so that words such as "on" are refused rather than read as 0
            // by getFloatValue. Arguments before the bad one have been applied by this point.
            if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
                return fail (1, "not a number for " + id + ": " + text.quoted());

            binding.setValue (text.getFloatValue());
        }

        return 0;
    }

    // Takes the arguments after "--render": the name, the two files, then the parameters from
    // index 3. Everything that can be checked is checked before the output file is touched, so a
    // wrong name or parameter leaves an existing output as it was.
    int render (const juce::StringArray& args)
    {
        if (args.size() < 3)
            return usage();

        auto* type = fervaline::PluginTypeBase::findType (args[0]);

        if (type == nullptr)
            return fail (2, "no effect named " + args[0].quoted());

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // Resolved against the working directory; getChildFile takes an absolute path as it is.
        const juce::File inFile (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
        const juce::File outFile (juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));

        if (reader == nullptr)
            return fail (2, "cannot read " + inFile.getFullPathName());

        auto instance = type->createInstance();
        // The parameter state belongs to the suite's own base class, so the plain plug-in instance
        // has to be cast; instance keeps the ownership.
        auto* effect = dynamic_cast<fervaline::FervalineAudioProcessor*> (instance.get());

        if (effect == nullptr)
            return fail (2, args[0] + " is no suite effect");

        // A non-zero result is already the exit code, its message printed.
        if (auto code = setParameters (*effect, args, 3))
            return code;

        const double rate = reader->sampleRate;
        constexpr int blockSize = 512;
        const int ins = effect->getTotalNumInputChannels(), outs = effect->getTotalNumOutputChannels();
        const int fileChannels = (int) reader->numChannels;

        // A JUCE file stream opens an existing file for appending, so an old render has to go
        // first or the new WAV would land behind it.
        outFile.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (outFile.createOutputStream());
        juce::WavAudioFormat wav;
        // Passing stream.get() leaves ownership here until the writer exists: createWriterFor
        // takes the stream over only when it succeeds, so on failure the unique_ptr still deletes
        // it.
        std::unique_ptr<juce::AudioFormatWriter> writer (stream != nullptr ? wav.createWriterFor (stream.get(), rate, (unsigned int) outs, 32, {}, 0)
                                                                           : nullptr);

        if (writer == nullptr)
            return fail (2, "cannot write " + outFile.getFullPathName());

        stream.release();   // the writer owns it now

        effect->prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> in (fileChannels, blockSize);
        // processBlock works in place, inputs and outputs sharing channels, so the buffer is as
        // wide as the larger side: 1 in and 2 out needs 2 channels. The floor of 1 keeps it from
        // being empty.
        juce::AudioBuffer<float> block (juce::jmax (ins, outs, 1), blockSize);
        juce::MidiBuffer midi;

        // The output is as long as the input: the loop ends with the file's last sample and runs
        // no extra blocks for a tail.
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += blockSize)
        {
            // The last block is cut to what is left: 1200 samples go as 512, 512 and 176. The
            // minimum is taken in 64 bits, before the cast to int.
            const int n = (int) juce::jmin ((juce::int64) blockSize, reader->lengthInSamples - start);
            reader->read (&in, 0, n, start, true, true);
            // The final true avoids a reallocation when the last block shrinks. The clear matters
            // because the block still holds the previous output, and channels beyond the inputs
            // are not overwritten below.
            block.setSize (block.getNumChannels(), n, false, false, true);
            block.clear();

            for (int c = 0; c < ins; ++c)
                block.copyFrom (c, 0, in, c % fileChannels, 0, n);   // a mono file feeds every input

            effect->processBlock (block, midi);
            // An effect may leave MIDI in the buffer; it must not come back as input to the next
            // block.
            midi.clear();

            // The writer was made for outs channels, so it takes just the first outs of the block,
            // even when the effect has more inputs than that.
            if (! writer->writeFromAudioSampleBuffer (block, 0, n))
                return fail (2, "cannot write " + outFile.getFullPathName());
        }

        // The WAV header gets its final lengths when the writer is destroyed, as this function
        // returns.
        effect->releaseResources();
        return 0;
    }

    //==============================================================================
    std::atomic<bool> stopRequested { false };

    // A signal handler may do very little, so it only sets the flag; EffectWindowApp's timer reads
    // it on the message thread and quits there.
    void requestStop (int)    { stopRequested = true; }

    // Reads the value from the parameter state, which holds it in plain units, and prints nothing
    // for an id the state does not know. The flush lets a reader on a pipe see each change at once
    // rather than when the buffer fills.
    void printParameter (fervaline::FervalineAudioProcessor& effect, int index)
    {
        const juce::String id (effect.getParameterIDText (index));

        if (auto* value = effect.getParameterState().getRawParameterValue (id))
            std::printf ("%s=%s\n", id.toRawUTF8(), juce::String (value->load()).toRawUTF8());

        std::fflush (stdout);
    }

    //==============================================================================
    /** Loops the file through the effect into the device's outputs (an effect's output channel
        k % outputs goes to device output k); the file's channel c % channels feeds input c. */
    class LoopingEffectPlayer  : public juce::AudioIODeviceCallback
    {
    public:
        // Takes the audio by value, so the caller can move it in and the player then owns the
        // samples it loops. The processor is only referenced and must outlive the player.
        LoopingEffectPlayer (juce::AudioProcessor& p, juce::AudioBuffer<float> source)
            : effect (p), file (std::move (source)),
              ins (p.getTotalNumInputChannels()), outs (p.getTotalNumOutputChannels())
        {
        }

        // Called before the callbacks begin. It prepares the effect again, since the device's rate
        // and block size replace those used in EffectWindowApp::open, and allocates the block here
        // so that the callback need not.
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
            // A callback may ask for more samples than the block holds. With a block of 256, a
            // request for 600 is served as 256, 256 and 88, each piece written at offset done.
            for (int done = 0; done < numSamples;)
            {
                const int n = juce::jmin (numSamples - done, block.getNumSamples());
                // A view onto the block's own memory, n samples long, so a short piece needs no
                // resizing or copying.
                juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
                view.clear();

                // position advances once per sample and wraps: a file of 3 samples is read 0, 1,
                // 2, 0 and so on, across pieces and callbacks alike. The guard keeps an empty file
                // from causing a modulo by zero.
                if (file.getNumSamples() > 0)
                    for (int i = 0; i < n; ++i, position = (position + 1) % file.getNumSamples())
                        for (int c = 0; c < ins; ++c)
                            view.setSample (c, i, file.getSample (c % file.getNumChannels(), position));

                {
                    // Held for processBlock alone, so code that takes the same lock to change the
                    // processor waits for this block to finish.
                    const juce::ScopedLock sl (effect.getCallbackLock());
                    effect.processBlock (view, midi);
                }

                midi.clear();

                // Each output the device passes must be filled. A mono effect reaches both sides,
                // as k % 1 is 0, and an effect without outputs falls back to channel 0, which
                // exists because the block has at least one channel. Null entries are inactive
                // channels.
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

    /** Plays the file through the effect in a loop, block by block at the file's own pace, when
        no JACK server answers. */
    class FilePlayer  : public juce::Thread
    {
    public:
        FilePlayer (juce::AudioProcessor& p, juce::AudioBuffer<float> audio, double r)
            : juce::Thread ("effect_host player"), processor (p), file (std::move (audio)), rate (r)
        {
        }

        // The thread uses the members, so it has to end before they are destroyed. stopThread
        // raises the exit flag and wakes a waiting thread, then allows it up to five seconds.
        ~FilePlayer() override      { stopThread (5000); }

        void run() override
        {
            // Must not exceed the 512 that EffectWindowApp::open passes to prepareToPlay before
            // starting this thread.
            constexpr int blockSize = 512;
            const int ins = processor.getTotalNumInputChannels(), outs = processor.getTotalNumOutputChannels();
            juce::AudioBuffer<float> block (juce::jmax (ins, outs, 1), blockSize);
            juce::MidiBuffer midi;
            int position = 0;
            auto next = juce::Time::getMillisecondCounterHiRes();

            while (! threadShouldExit() && file.getNumSamples() > 0)
            {
                block.clear();
                // Near the end only the remainder is copied, and the cleared block supplies
                // silence after it. For 1200 samples the pieces are 512, 512 and 176, after which
                // position is back at 0.
                const int n = juce::jmin (blockSize, file.getNumSamples() - position);

                for (int c = 0; c < ins; ++c)
                    block.copyFrom (c, 0, file, c % file.getNumChannels(), position, n);

                processor.processBlock (block, midi);
                midi.clear();
                position = (position + n) % file.getNumSamples();
                // The deadline moves on by one block's duration, about 10.67 ms at 48 kHz, from
                // the previous deadline and not from now. Cutting the wait to whole milliseconds
                // therefore adds up to no drift, and a late block is caught up without waiting.
                next += 1000.0 * blockSize / rate;
                const auto early = next - juce::Time::getMillisecondCounterHiRes();

                if (early > 0)
                    wait ((int) early);
            }
        }

    private:
        juce::AudioProcessor& processor;
        juce::AudioBuffer<float> file;
        double rate;
    };

    /** Prints each change; the host's listener callbacks come from whichever thread set it. */
    struct ChangePrinter  : public juce::AudioProcessorListener
    {
        explicit ChangePrinter (fervaline::FervalineAudioProcessor& e) : effect (e)  {}

        // The float passed in is the normalised value, so it is ignored and printParameter reads
        // the plain one.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override   { printParameter (effect, index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override         {}

        fervaline::FervalineAudioProcessor& effect;
    };

    class EditorWindow  : public juce::DocumentWindow
    {
    public:
        EditorWindow (const juce::String& title, juce::AudioProcessorEditor* editor)
            : DocumentWindow (title, juce::Colours::black, DocumentWindow::closeButton)
        {
            // The window deletes the editor with itself, and the true makes it follow the editor's
            // size.
            setContentOwned (editor, true);
            setTopLeftPosition (40, 40);
            setVisible (true);
        }

        // Only asks the application to quit; the window itself is taken down in shutdown, in the
        // order needed there.
        void closeButtonPressed() override      { juce::JUCEApplication::quit(); }
    };

    /** The window mode: the toolkit's application gives the window its X properties and turns
        Ctrl+C (SIGINT) into a quit; SIGTERM is watched here. */
    class EffectWindowApp  : public juce::JUCEApplication,
                             private juce::Timer
    {
    public:
        const juce::String getApplicationName() override        { return "effect_host"; }
        const juce::String getApplicationVersion() override     { return "1"; }
        bool moreThanOneInstanceAllowed() override              { return true; }

        void initialise (const juce::String&) override
        {
            auto args = getCommandLineParameterArray();

            // The application sees the whole command line, including a leading
            // "--with-test-effect". Dropping everything up to and including "--window" leaves the
            // name first, as open expects.
            while (! args.isEmpty() && args[0] != "--window")
                args.remove (0);

            args.remove (0);

            if (auto code = open (args))
            {
                // The code must be set before the quit, as it becomes the program's exit code;
                // open has printed the message.
                setApplicationReturnValue (code);
                quit();
                return;
            }

            // Watched only once the window is up. The timer looks at the flag every 50 ms, which
            // bounds how long a SIGTERM goes unnoticed while the message loop runs.
            std::signal (SIGTERM, requestStop);
            startTimer (50);
        }

        // Takes things down against the direction of use: sound first, then the editor, then the
        // listener, and the processor last, since all of them refer to it. The null checks cover
        // whichever of the two players was not made.
        void shutdown() override
        {
            stopTimer();
            player.reset();

            if (devices != nullptr)
            {
                // Once this returns the device no longer calls the player, so the player can be
                // deleted after the manager has gone.
                devices->removeAudioCallback (jackPlayer.get());
                devices->closeAudioDevice();
            }

            devices.reset();
            jackPlayer.reset();

            // A host tells the processor before its editor goes.
            if (window != nullptr && effect != nullptr)
                if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (window->getContentComponent()))
                    effect->editorBeingDeleted (editor);

            // Deletes the editor, which must happen while the processor it was made for still
            // exists.
            window.reset();

            if (effect != nullptr)
            {
                // Detached before the final listing, so that the lines below come from this loop
                // alone and the printer is no longer called.
                effect->removeListener (printer.get());

                for (int i = 0; i < effect->getParameters().size(); ++i)
                    printParameter (*effect, i);

                // The Crossover's post-spectrum band is the editor's to set and no parameter.
                if (auto* crossover = dynamic_cast<fervaline::CrossoverAudioProcessor*> (effect))
                    std::printf ("analysedBand=%d\n", crossover->analysedBand.load());

                effect->releaseResources();
            }

            instance.reset();
        }

    private:
        std::unique_ptr<juce::AudioPluginInstance> instance;
        // Points into instance, which owns the object; valid only as long as that is.
        fervaline::FervalineAudioProcessor* effect = nullptr;
        std::unique_ptr<ChangePrinter> printer;
        std::unique_ptr<FilePlayer> player;
        std::unique_ptr<LoopingEffectPlayer> jackPlayer;
        std::unique_ptr<juce::AudioDeviceManager> devices;
        std::unique_ptr<EditorWindow> window;

        void timerCallback() override
        {
            if (stopRequested)
                quit();
        }

        // Builds the processor, the player and the window from the arguments after "--window";
        // returns 0, or an exit code whose message is already printed.
        int open (const juce::StringArray& args)
        {
            if (args.isEmpty())
                return usage();

            auto* type = fervaline::PluginTypeBase::findType (args[0]);

            if (type == nullptr)
                return fail (2, "no effect named " + args[0].quoted());

            instance = type->createInstance();
            effect = dynamic_cast<fervaline::FervalineAudioProcessor*> (instance.get());

            if (effect == nullptr)
                return fail (2, args[0] + " is no suite effect");

            int first = 1;
            juce::AudioBuffer<float> audio;
            double rate = 48000.0;

            // With the name alone, args[1] is out of range; StringArray then gives an empty
            // string, so the comparison is simply false.
            if (args[1] == "--input" && args.size() < 3)
                return usage();

            if (args[1] == "--input")
            {
                juce::AudioFormatManager formats;
                formats.registerBasicFormats();
                const juce::File inFile (juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));
                std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));

                if (reader == nullptr)
                    return fail (2, "cannot read " + inFile.getFullPathName());

                // Caps what is held in memory at 11,520,000 samples per channel: one minute at 192
                // kHz, four at 48 kHz. Only the part up to the cap is looped. The limit also keeps
                // the length within an int.
                audio.setSize ((int) reader->numChannels, (int) juce::jmin ((juce::int64) 60 * 192000, reader->lengthInSamples));
                reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
                rate = reader->sampleRate;
                // Parameters start after the file name: for NAME --input in.wav gain=3 that is
                // index 3, and without a file it is 1.
                first = 3;
            }

            if (auto code = setParameters (*effect, args, first))
                return code;

            // Needed even without a file, at the default 48 kHz, so that the editor opens on a
            // prepared processor, and always before a player can call processBlock. The command
            // line's values were set before the printer began to listen.
            effect->prepareToPlay (rate, 512);
            printer = std::make_unique<ChangePrinter> (*effect);
            effect->addListener (printer.get());

            if (audio.getNumSamples() > 0)
            {
                // Heard on the JACK server's device (the dummy one in tests) when it answers.
                devices = std::make_unique<juce::AudioDeviceManager>();
                // Added before initialise, which would otherwise fill the empty list with the
                // platform's own device types; this way JACK is the only one tried.
                devices->addAudioDeviceType (std::make_unique<fervaline_engine::JackAudioDeviceType>());
                // No inputs, two outputs, no saved setup, and a default device allowed. An empty
                // error does not prove that a device was opened, hence the second test below.
                const auto deviceError = devices->initialise (0, 2, nullptr, true);

                if (deviceError.isEmpty() && devices->getCurrentAudioDevice() != nullptr)
                {
                    jackPlayer = std::make_unique<LoopingEffectPlayer> (*effect, std::move (audio));
                    // If the device is already running, this calls audioDeviceAboutToStart at
                    // once, so the player must be complete by now.
                    devices->addAudioCallback (jackPlayer.get());
                }
                else
                {
                    // Resetting the manager also tells shutdown that there is no callback to
                    // remove.
                    devices.reset();
                    player = std::make_unique<FilePlayer> (*effect, std::move (audio), rate);
                    player->startThread();
                }
            }

            window = std::make_unique<EditorWindow> (effect->getName(), effect->createEditorIfNeeded());

            // Where the editor is on the screen, for a test that drives it.
            if (auto* content = window->getContentComponent())
            {
                // Read after the window has been placed and shown, so these are the editor's
                // screen coordinates without the title bar and border.
                auto r = content->getScreenBounds();
                std::printf ("editor at %d %d %d %d\n", r.getX(), r.getY(), r.getWidth(), r.getHeight());
                std::fflush (stdout);
            }

            return 0;
        }
    };

    // Has the signature that JUCEApplicationBase::createInstance expects; JUCE calls it to make
    // the application and deletes the object itself.
    juce::JUCEApplicationBase* createEffectWindowApp()      { return new EffectWindowApp(); }
}

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    // Lives until main ends, because the list refers to the test type for as long as effects are
    // looked up. Constructing it is what enters it in the list.
    std::unique_ptr<fervaline::PluginTypeBase> testType;

    if (args[0] == "--with-test-effect")
    {
        fervaline::PluginTypeBase::getAllTypes();   // the suite's own first, so the test effect comes last
        testType = std::make_unique<fervaline::PluginType<fervaline_test::CopyTestEffect>>();
        args.remove (0);
    }

    if (args[0] == "--window")
    {
        // Set by hand, in place of the START_JUCE_APPLICATION macro, because only this mode runs
        // as an application. It gets the untouched argv, which is why initialise skips the leading
        // options again.
        juce::JUCEApplicationBase::createInstance = &createEffectWindowApp;
        return juce::JUCEApplicationBase::main (argc, (const char**) argv);
    }

    // The modes below run without an application object, so JUCE is started here; the window mode
    // has returned by now, and its own main does this itself.
    juce::ScopedJuceInitialiser_GUI init;

    if (args[0] == "--list" && args.size() == 1)
        return list();

    // Passes on everything after the flag; render checks the count. With no arguments at all,
    // args[0] is an empty string and control falls through to usage.
    if (args[0] == "--render")
        return render (juce::StringArray (args.begin() + 1, args.size() - 1));

    return usage();
}
