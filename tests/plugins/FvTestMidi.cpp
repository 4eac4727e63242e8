// "FvTest Midi": a small synth that keeps every MIDI message it is given (up to a fixed number) in
// its state, so that a test reads what reached it from the saved state, and echoes each message
// to its MIDI output. It sounds a sine for the notes it holds.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{

constexpr int maxLoggedMessages = 8192;

// Three bytes hold any MIDI channel message; `size` tells how many of them are in use.
struct LoggedMessage
{
    juce::uint8 bytes[3] {};
    int size = 0;
};

// The log is shared between processBlock() and the two state methods, and logLock guards both the
// entries and numLogged. The synth fields, such as heldNote and phase, are not covered by that
// lock.
class MidiLogProcessor  : public juce::AudioProcessor
{
public:
    MidiLogProcessor()
        : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        // All the entries exist from the start and numLogged marks how many are filled, so logging
        // a message while processing never resizes the vector.
        log.resize (maxLoggedMessages);
    }

    const juce::String getName() const override             { return "FvTest Midi"; }
    bool acceptsMidi() const override                       { return true; }
    bool producesMidi() const override                      { return true; }
    double getTailLengthSeconds() const override            { return 0.0; }
    bool hasEditor() const override                         { return false; }
    juce::AudioProcessorEditor* createEditor() override     { return nullptr; }
    int getNumPrograms() override                           { return 1; }
    int getCurrentProgram() override                        { return 0; }
    void setCurrentProgram (int) override                   {}
    const juce::String getProgramName (int) override        { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void prepareToPlay (double sampleRate, int) override    { rate = sampleRate; }
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // render() writes nothing while no note is held, so the buffer has to start out silent.
        buffer.clear();

        {
            // The lock covers just the copying into the log; the sine is rendered after it is
            // released.
            const juce::SpinLock::ScopedLockType sl (logLock);

            for (const auto metadata : midi)
            {
                // Once the log is full, the earliest messages are kept and later ones are not
                // recorded. Messages longer than three bytes, such as most system exclusive ones,
                // are left out too, but still pass to the output.
                if (numLogged < maxLoggedMessages && metadata.numBytes <= 3)
                {
                    auto& entry = log[(size_t) numLogged++];
                    entry.size = metadata.numBytes;
                    std::memcpy (entry.bytes, metadata.data, (size_t) metadata.numBytes);
                }
            }
        }

        // Audio is rendered up to each message before the message takes effect, which makes notes
        // start and stop on their exact sample. In a block of 512 with a note on at 100 and its
        // note off at 300, only samples 100 to 299 sound.
        int pos = 0;

        for (const auto metadata : midi)
        {
            render (buffer, pos, metadata.samplePosition);
            pos = juce::jmax (pos, metadata.samplePosition);
            const auto message = metadata.getMessage();

            // One note sounds at a time and the latest wins. After 60 on and 64 on, a note off for
            // 60 changes nothing and 64 sounds on. JUCE treats a note on with velocity 0 as a note
            // off.
            if (message.isNoteOn())
                heldNote = message.getNoteNumber();
            else if ((message.isNoteOff() && message.getNoteNumber() == heldNote) || message.isAllNotesOff())
                heldNote = -1;
        }

        // Fills the rest of the block after the last message, or the whole block when there were
        // none.
        render (buffer, pos, buffer.getNumSamples());
        // The messages stay in the buffer: the host gets them back as this plug-in's output.
    }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        juce::XmlElement xml ("FVTESTMIDI");

        // Held while the entries are read, so that processBlock() cannot add to the log halfway
        // through.
        const juce::SpinLock::ScopedLockType sl (logLock);

        for (int i = 0; i < numLogged; ++i)
        {
            const auto& entry = log[(size_t) i];
            // The bytes are written as spaced hex: a note on for note 60 at velocity 127 on
            // channel 1 is stored as "90 3c 7f".
            xml.createNewChildElement ("MESSAGE")->setAttribute ("bytes", juce::String::toHexString (entry.bytes, entry.size));
        }

        copyXmlToBinary (xml, destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        auto xml = getXmlFromBinary (data, sizeInBytes);

        if (xml == nullptr || ! xml->hasTagName ("FVTESTMIDI"))
            return;

        const juce::SpinLock::ScopedLockType sl (logLock);
        // A restored state replaces the log instead of adding to it; messages processed later are
        // appended after the restored ones.
        numLogged = 0;

        for (auto* e : xml->getChildWithTagNameIterator ("MESSAGE"))
        {
            if (numLogged >= maxLoggedMessages)
                break;

            juce::MemoryBlock bytes;
            bytes.loadFromHexString (e->getStringAttribute ("bytes"));
            auto& entry = log[(size_t) numLogged++];
            // Longer data is cut to the three bytes an entry can hold. A MESSAGE without bytes
            // still takes up an entry, with size 0.
            entry.size = (int) juce::jmin ((size_t) 3, bytes.getSize());
            std::memcpy (entry.bytes, bytes.getData(), (size_t) entry.size);
        }
    }

private:
    std::vector<LoggedMessage> log;
    int numLogged = 0;
    juce::SpinLock logLock;
    double rate = 44100.0;
    // Carried over from one render() call to the next, so a held sine runs on smoothly across
    // messages and blocks.
    double phase = 0.0;
    // -1 stands for no note, as 0 is a valid note number.
    int heldNote = -1;

    // Writes the samples from `start` up to but not including `end`, so two messages at the same
    // position render nothing between them.
    void render (juce::AudioBuffer<float>& buffer, int start, int end)
    {
        if (heldNote < 0)
            return;

        // The phase advance per sample in radians: note 69 is 440 Hz, which at 48000 Hz gives
        // about 0.0576.
        const auto step = juce::MathConstants<double>::twoPi * juce::MidiMessage::getMidiNoteInHertz (heldNote) / rate;

        for (int i = start; i < end; ++i)
        {
            const auto sample = (float) (0.25 * std::sin (phase));
            phase += step;

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, sample);
        }
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLogProcessor)
};

} // namespace

// Whoever calls this owns the returned processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MidiLogProcessor();
}
