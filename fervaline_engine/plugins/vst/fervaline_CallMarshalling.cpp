/*
 * Turns calls on a plug-in that lives in a child process into fixed-offset records and shared
 * memory blocks. Small values travel in the record itself; text, XML, MIDI, audio and state go
 * into pool blocks whose index the record carries. PluginCallSender builds the record, send posts
 * it and waits, and the answer is read from the same record or block before the handles give their
 * blocks back. Value and text calls store a neutral answer first, so a call that fails reads as
 * zero, an empty text or an error text. Sizes and counts found in a block are checked against its
 * capacity before use.
 */
#include "fervaline_CallMarshalling.h"

#include <cstring>

namespace fervaline_engine
{

//==============================================================================
namespace BlockContents
{
    // The size is what a writer asked for and the capacity is what the block has, so the smaller
    // one bounds every read: a size of 300 in a block of 256 gives 256. A missing block and one
    // without data both give 0.
    juce::uint32 getReadableBytes (const PoolBlock* block) noexcept
    {
        if (block == nullptr || block->getData() == nullptr)
            return 0;

        return juce::jmin (block->size, block->capacity);
    }

    void writeString (PoolBlock* block, const juce::String& text) noexcept
    {
        if (block == nullptr)
            return;

        // The extra byte is for the terminating zero: "abc" takes 4 bytes and an empty text takes
        // 1.
        auto numBytes = (juce::uint32) text.getNumBytesAsUTF8() + 1;
        block->setSize (numBytes);

        // The pointer is fetched after setSize, which may have given the block other memory. If
        // the block could not grow, the text is cut to its capacity instead of being dropped.
        if (auto* data = block->getData())
            text.copyToUTF8 (static_cast<char*> (data), (size_t) juce::jmin (numBytes, block->capacity));
    }

    juce::String readString (const PoolBlock* block)
    {
        auto numBytes = getReadableBytes (block);

        if (numBytes == 0)
            return {};

        auto* text = static_cast<const char*> (block->getData());
        auto length = (size_t) numBytes;

        // The text ends at the first zero, or at the readable size if there is none. The 4 bytes
        // of "abc" and its zero give a length of 3.
        if (auto* end = std::memchr (text, 0, length))
            length = (size_t) (static_cast<const char*> (end) - text);

        return juce::String::fromUTF8 (text, (int) length);
    }

    void writeXml (PoolBlock* block, const juce::XmlElement& element)
    {
        if (block == nullptr)
            return;

        juce::MemoryOutputStream stream (256);
        element.writeTo (stream, juce::XmlElement::TextFormat());   // header, "UTF-8", not on one line

        block->setSize ((juce::uint32) stream.getDataSize());

        // Copied whole or not at all, unlike text: an XML document cut short would not parse.
        if (block->getData() != nullptr && block->capacity >= stream.getDataSize())
            std::memcpy (block->getData(), stream.getData(), stream.getDataSize());
    }

    std::unique_ptr<juce::XmlElement> readXml (const PoolBlock* block)
    {
        auto numBytes = getReadableBytes (block);

        if (numBytes == 0)
            return {};

        // The stream reads the block in place, without a copy, and the block must stay held until
        // the string has been made. Text that does not parse gives null, just as an empty block
        // does.
        juce::MemoryInputStream stream (block->getData(), numBytes, false);
        return juce::parseXML (stream.readEntireStreamAsString());
    }

    void writeMidi (PoolBlock* block, const juce::MidiBuffer& midi) noexcept
    {
        if (block == nullptr)
            return;

        // The buffer's own byte layout is sent as it is, so both processes must agree on it. An
        // empty buffer still sets the size to 0, which tells the reader there are no events.
        auto numBytes = (juce::uint32) midi.data.size();
        block->setSize (numBytes);

        if (block->getData() != nullptr && numBytes > 0 && block->capacity >= numBytes)
            std::memcpy (block->getData(), midi.data.begin(), numBytes);
    }

    void readMidi (const PoolBlock* block, juce::MidiBuffer& midi)
    {
        midi.clear();

        auto numBytes = (size_t) getReadableBytes (block);
        auto* bytes = static_cast<const juce::uint8*> (numBytes > 0 ? block->getData() : nullptr);
        // An event is a 4-byte sample position, a 2-byte length and then its MIDI bytes, so a
        // 3-byte note-on takes 9. With 20 readable bytes holding two of them, the scan below stops
        // at 18 and drops the last 2.
        constexpr size_t eventHeader = sizeof (juce::int32) + sizeof (juce::uint16);

        // Only whole events of at least one byte: the buffer's iterator trusts each event's size.
        size_t wholeEvents = 0;

        while (wholeEvents + eventHeader <= numBytes)
        {
            // Copied out with memcpy because events are not aligned: after one 9-byte event the
            // next length field starts at byte 13.
            juce::uint16 eventSize = 0;
            std::memcpy (&eventSize, bytes + wholeEvents + sizeof (juce::int32), sizeof (eventSize));

            if (eventSize == 0 || wholeEvents + eventHeader + eventSize > numBytes)
                break;

            wholeEvents += eventHeader + eventSize;
        }

        // The checked bytes are added in one go, which keeps the events in the order they were
        // written.
        if (wholeEvents > 0)
            midi.data.addArray (bytes, (int) wholeEvents);
    }
}

//==============================================================================
PoolBlockHandle::PoolBlockHandle (Pool* p)  : pool (p)
{
    // A pool with no block to give leaves the handle empty, and then the other methods do nothing
    // or report nothing.
    if (pool != nullptr)
    {
        block = pool->getBlock();
        ownsBlock = block != nullptr;
    }
}

PoolBlockHandle::~PoolBlockHandle()
{
    release();
}

bool PoolBlockHandle::isValid() const noexcept
{
    return block != nullptr && block->getData() != nullptr;
}

int PoolBlockHandle::getIndex() const noexcept
{
    // The calls below also use -1 in a record for no block, so an empty handle can be sent without
    // a special case.
    return block != nullptr ? (int) block->index : -1;
}

void* PoolBlockHandle::getData() const noexcept
{
    return block != nullptr ? block->getData() : nullptr;
}

void PoolBlockHandle::setSize (juce::uint32 numBytes) noexcept
{
    if (block != nullptr)
        block->setSize (numBytes);
}

void PoolBlockHandle::release() noexcept
{
    // Clearing the flag and pointer afterwards makes a second call harmless, so a block released
    // early is not given back again by the destructor.
    if (ownsBlock && block != nullptr && pool != nullptr)
        pool->releaseBlock (*block);

    ownsBlock = false;
    block = nullptr;
}

//==============================================================================
juce::int64 SharedAudioBuffer::getBlockBytesFor (int numChannels, int numSamples) noexcept
{
    // Widened before multiplying so that large counts cannot overflow an int. Two channels of 512
    // samples need 2 * 512 * 4 = 4096 bytes plus the header.
    return (juce::int64) numChannels * (juce::int64) numSamples * (juce::int64) sizeof (float) + headerBytes;
}

SharedAudioBuffer::SharedAudioBuffer (Pool* p, int numChannels, int numSamples)
    : pool (p)
{
    // Counts out of range take no block from the pool at all.
    if (pool != nullptr && numChannels >= 0 && numChannels <= maxChannels && numSamples >= 0)
    {
        block = pool->getBlock();
        ownsBlock = block != nullptr;
        resize (numChannels, numSamples);
    }
}

SharedAudioBuffer::SharedAudioBuffer (PoolBlock* b)  : block (b)
{
    // This view is not told its size: it takes the channel and sample counts from the header that
    // the block's writer left.
    mapChannels();
}

SharedAudioBuffer::~SharedAudioBuffer()
{
    if (ownsBlock && block != nullptr && pool != nullptr)
        pool->releaseBlock (*block);
}

void SharedAudioBuffer::resize (int numChannels, int numSamples) noexcept
{
    if (block == nullptr || numChannels < 0 || numChannels > maxChannels || numSamples < 0)
        return;

    auto numBytes = getBlockBytesFor (numChannels, numSamples);

    // Block sizes are 32-bit, and a larger request would wrap to a small block. It is refused with
    // the present layout untouched.
    if (numBytes > (juce::int64) std::numeric_limits<juce::uint32>::max())
        return;

    // The order matters: setSize may move the data, the header goes to the new place, and
    // mapChannels then reads the counts back from there. If the block could not grow, the counts
    // no longer fit and the buffer ends up empty instead of pointing past the end.
    block->setSize ((juce::uint32) numBytes);
    writeHeader (numChannels, numSamples);
    mapChannels();
}

void SharedAudioBuffer::writeHeader (int numChannels, int numSamples) noexcept
{
    if (block != nullptr && block->getData() != nullptr && block->capacity >= headerBytes)
    {
        const juce::int32 counts[2] { numChannels, numSamples };
        std::memcpy (block->getData(), counts, sizeof (counts));
    }
}

void SharedAudioBuffer::mapChannels() noexcept
{
    // Old pointers are cleared first, so that a header failing the checks below leaves an empty
    // buffer and not the former mapping.
    std::fill (std::begin (channels), std::end (channels), nullptr);
    int numChannels = 0, numSamples = 0;

    if (auto numBytes = BlockContents::getReadableBytes (block); numBytes >= headerBytes)
    {
        // The counts are copied out once, so the values checked are the values used even if the
        // other process writes to the header in between.
        juce::int32 counts[2] {};
        std::memcpy (counts, block->getData(), sizeof (counts));

        if (counts[0] >= 0 && counts[0] <= maxChannels && counts[1] >= 0
             && getBlockBytesFor (counts[0], counts[1]) <= (juce::int64) numBytes)
        {
            numChannels = counts[0];
            numSamples = counts[1];
            // Channels lie one after another behind the header. With 512 samples each, channel 0
            // starts at sample 0 and channel 1 at sample 512.
            auto* samples = reinterpret_cast<float*> (static_cast<char*> (block->getData()) + headerBytes);

            for (int c = 0; c < numChannels; ++c)
                channels[c] = samples + (size_t) c * (size_t) numSamples;
        }
    }

    // Referring to outside data frees what the buffer had allocated itself.
    buffer.setDataToReferTo (channels, numChannels, numSamples);
}

//==============================================================================
PluginCallSender::PluginCallSender (FervalineArgsSharedMemoryManager& m, juce::int64 id)
    : manager (m), pluginID (id)
{
}

// The calls below put their own values from byte 8 onwards. Those offsets are the agreement with
// the receiving side, so changing one means changing both.
FervalineArgs PluginCallSender::makeRecord() const noexcept
{
    FervalineArgs args;
    args.setPluginID (pluginID);
    return args;
}

// Posts one call and brings its answer back into args. It gives false at once for an opcode
// without a layout, or when fewer than two users share the segment; a user count that cannot be
// read is taken as 0. On both paths args is left as it was.
bool PluginCallSender::send (MasterCallOpcode opcode, FervalineArgs& args, std::optional<double> timeoutMs) const
{
    MasterCallLayout layout;

    if (! getMasterCallLayout ((juce::int32) opcode, layout))
        return false;

    // Nobody would ever take a call from a segment no child has opened: it would wait for good.
    if (manager.getUserCount().value_or (0) < 2)
        return false;

    // Only the argument bytes named by the layout go out and come back. A value stored in args
    // beyond that length would never reach the child, so a call that gains an argument needs its
    // layout extended too.
    FervalineArgs posted;
    posted.opcode = (juce::int32) opcode;
    posted.flag = layout.flag;
    std::memcpy (posted.arguments, args.arguments, (size_t) layout.numArgumentBytes);

    // A hung child must not hold the caller for good: the message thread makes most of these.
    auto ok = manager.postToCallQueue (posted, timeoutMs.value_or (defaultCallTimeoutMs));

    // Done whether or not the call succeeded, so callers that ignore the result read back whatever
    // the posted record then holds.
    std::memcpy (args.arguments, posted.arguments, (size_t) layout.numArgumentBytes);
    return ok;
}

// One call with an optional index at byte 8 and a single answer. Without an index the answer is at
// byte 8; with one it has to sit behind those 4 bytes, at 12, as for getParameter. The result of
// send is not passed on, so callers cannot tell a true zero from a call that was never made.
template <typename Result>
Result PluginCallSender::callForValue (MasterCallOpcode opcode, int resultOffset, std::optional<juce::int32> argument) const
{
    auto args = makeRecord();

    if (argument)
        args.set<juce::int32> (8, *argument);

    // Stored beforehand so that a call that could not be sent reads as 0 or false instead of
    // leftover bytes.
    args.set<Result> (resultOffset, Result());
    send (opcode, args);
    return args.get<Result> (resultOffset);
}

// For calls with one integer and no answer; a failure goes unnoticed by the caller.
void PluginCallSender::callWithValue (MasterCallOpcode opcode, juce::int32 argument) const
{
    auto args = makeRecord();
    args.set<juce::int32> (8, argument);
    send (opcode, args);
}

juce::String PluginCallSender::callReturningString (MasterCallOpcode opcode, std::optional<juce::int32> argument) const
{
    auto args = makeRecord();
    // An index fills bytes 8 to 11 and pushes the block's index to 12: getParameterName uses both,
    // while getName has its block at 8.
    const int blockOffset = argument ? 12 : 8;

    if (argument)
        args.set<juce::int32> (8, *argument);

    args.set<juce::int32> (blockOffset, -1);

    auto* pool = manager.getMemoryPool();

    if (pool == nullptr)
        return {};

    PoolBlockHandle text (pool);
    // The child writes at most into what it finds: an empty text for a call it cannot answer.
    text.writeString ({});
    args.set<juce::int32> (blockOffset, text.getIndex());
    send (opcode, args);
    // The string is copied out here, before the handle's destructor gives the block back to the
    // pool.
    return text.readString();
}

//==============================================================================
juce::String PluginCallSender::createPlugin (const juce::PluginDescription& description, double sampleRate, int blockSize) const
{
    // Byte 8 holds the description's block, 16 the sample rate, 24 the block size and 28 the block
    // for the error text. The caller gets whatever text the child leaves in that last block.
    auto args = makeRecord();
    args.set<double> (16, sampleRate);
    args.set<juce::int32> (24, blockSize);
    args.set<juce::int32> (8, -1);
    args.set<juce::int32> (28, -1);

    auto* pool = manager.getMemoryPool();
    std::unique_ptr<juce::XmlElement> xml;

    if (pool != nullptr)
        xml = description.createXml();

    // Covers a missing pool as well as a description that gave no XML, since the XML is only made
    // when there is a pool.
    if (xml == nullptr)
        return "Unable to create plugin";

    PoolBlockHandle descriptionBlock (pool);
    descriptionBlock.writeXml (*xml);
    args.set<juce::int32> (8, descriptionBlock.getIndex());

    PoolBlockHandle errorBlock (pool);
    errorBlock.writeString ("Unable to create plugin");     // what stays when the child does not answer
    args.set<juce::int32> (28, errorBlock.getIndex());

    // After a failed call the block is not read: a child that is late might still be writing to
    // it. The same text is also returned when there was no block to carry an error.
    if (! send (MasterCallOpcode::createPlugin, args) || ! errorBlock.isValid())
        return "Unable to create plugin";

    return errorBlock.readString();
}

bool PluginCallSender::askPlugin() const
{
    // Truth values cross as one byte compared with 0, so any non-zero answer counts as true.
    return callForValue<juce::uint8> (MasterCallOpcode::askPlugin, 8) != 0;
}

void PluginCallSender::deletePlugin() const
{
    auto args = makeRecord();
    send (MasterCallOpcode::deletePlugin, args);
}

// Asks for the description as XML in a block that starts with room for 1024 bytes. No pool, no
// answer, text that does not parse or XML that is not a description all give a default
// description.
juce::PluginDescription PluginCallSender::getPluginDescription() const
{
    constexpr juce::uint32 initialXmlBytes = 1024;

    auto* pool = manager.getMemoryPool();

    if (pool == nullptr)
        return {};

    auto args = makeRecord();
    PoolBlockHandle block (pool);
    block.setSize (initialXmlBytes);    // a fresh block has no data yet, and the child needs some
    // The index is settled while the block has its 1024 bytes; if they could not be had, the child
    // is told there is no block.
    args.set<juce::int32> (8, block.isValid() ? block.getIndex() : -1);
    block.setSize (0);                  // what stays when the child does not answer
    send (MasterCallOpcode::getPluginDescription, args);

    juce::PluginDescription description;

    if (auto xml = block.readXml())
        if (! description.loadFromXml (*xml))
            description = {};

    return description;
}

juce::String PluginCallSender::getName() const
{
    return callReturningString (MasterCallOpcode::getName);
}

void PluginCallSender::prepareToPlay (double sampleRate, int blockSize) const
{
    auto args = makeRecord();
    args.set<double> (8, sampleRate);
    args.set<juce::int32> (16, blockSize);
    send (MasterCallOpcode::prepareToPlay, args);
}

void PluginCallSender::releaseResources() const
{
    auto args = makeRecord();
    send (MasterCallOpcode::releaseResources, args);
}

// Copies audio and MIDI into shared blocks, has the child process them and copies both back. The
// caller supplies the timeout here, in place of the default that the other calls use.
void PluginCallSender::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi, double timeoutMs) const
{
    auto args = makeRecord();
    args.set<juce::int32> (8, -1);
    args.set<juce::int32> (12, -1);

    auto* audioPool = manager.getAudioPool();
    auto* memoryPool = manager.getMemoryPool();

    if (audioPool == nullptr || memoryPool == nullptr)
        return;

    // Audio and MIDI come from separate pools, so the two indices in the record must not be
    // swapped. Both blocks go back when this method returns, on every path.
    SharedAudioBuffer shared (audioPool, audio.getNumChannels(), audio.getNumSamples());
    // Held as a reference, so the new mapping made after the call is seen through it.
    auto& sharedBuffer = shared.getBuffer();
    args.set<juce::int32> (8, shared.getIndex());

    // copyFrom of a source marked clear zeroes the destination unless that is marked clear too.
    auto copyChannels = [] (juce::AudioBuffer<float>& from, juce::AudioBuffer<float>& to)
    {
        // The smaller counts bound both directions. If the shared buffer ends up with fewer
        // channels than the caller's, the caller's remaining channels keep their input on the way
        // back.
        auto numSamples = juce::jmin (from.getNumSamples(), to.getNumSamples());

        if (numSamples > 0)
            for (int c = juce::jmin (from.getNumChannels(), to.getNumChannels()); --c >= 0;)
                to.copyFrom (c, 0, from, c, 0, numSamples);
    };

    copyChannels (audio, sharedBuffer);

    PoolBlockHandle midiBlock (memoryPool);
    BlockContents::writeMidi (midiBlock.getBlock(), midi);
    args.set<juce::int32> (12, midiBlock.getIndex());

    if (! send (MasterCallOpcode::processBlock, args, timeoutMs))
        return;     // a call not run leaves the caller's audio and MIDI as they were

    // The child may have grown the block: its data may have moved.
    shared.mapChannels();
    copyChannels (sharedBuffer, audio);
    // The caller's events are replaced, not added to: a block the child left empty clears the
    // buffer.
    BlockContents::readMidi (midiBlock.getBlock(), midi);
}

// From here on most methods only choose an opcode and an offset. Each one is a full round trip to
// the child, and the numeric ones give 0 when it fails.
int PluginCallSender::getTotalNumInputChannels() const      { return callForValue<juce::int32> (MasterCallOpcode::getTotalNumInputChannels, 8); }
int PluginCallSender::getTotalNumOutputChannels() const     { return callForValue<juce::int32> (MasterCallOpcode::getTotalNumOutputChannels, 8); }
juce::String PluginCallSender::getInputChannelName (int channel) const   { return callReturningString (MasterCallOpcode::getInputChannelName, channel); }
juce::String PluginCallSender::getOutputChannelName (int channel) const  { return callReturningString (MasterCallOpcode::getOutputChannelName, channel); }
int PluginCallSender::getLatencySamples() const             { return callForValue<juce::int32> (MasterCallOpcode::getLatencySamples, 8); }
double PluginCallSender::getTailLengthSeconds() const       { return callForValue<double> (MasterCallOpcode::getTailLengthSeconds, 8); }
bool PluginCallSender::acceptsMidi() const                  { return callForValue<juce::uint8> (MasterCallOpcode::acceptsMidi, 8) != 0; }
// The flag crosses as a 32-bit 1 or 0, since callWithValue carries nothing else.
void PluginCallSender::suspendProcessing (bool shouldSuspend) const { callWithValue (MasterCallOpcode::suspendProcessing, shouldSuspend ? 1 : 0); }
void PluginCallSender::setPluginValue (int value) const     { callWithValue (MasterCallOpcode::setPluginValue, value); }

void PluginCallSender::reset() const
{
    auto args = makeRecord();
    send (MasterCallOpcode::reset, args);
}

int PluginCallSender::getNumParameters() const              { return callForValue<juce::int32> (MasterCallOpcode::getNumParameters, 8); }
juce::String PluginCallSender::getParameterName (int index) const   { return callReturningString (MasterCallOpcode::getParameterName, index); }
// The index goes out at byte 8 and the float comes back at 12. An index that is out of range is
// not caught on this side.
float PluginCallSender::getParameter (int index) const      { return callForValue<float> (MasterCallOpcode::getParameter, 12, index); }
juce::String PluginCallSender::getParameterText (int index) const   { return callReturningString (MasterCallOpcode::getParameterText, index); }
juce::String PluginCallSender::getParameterLabel (int index) const  { return callReturningString (MasterCallOpcode::getParameterLabel, index); }
bool PluginCallSender::isParameterAutomatable (int index) const     { return callForValue<juce::uint8> (MasterCallOpcode::isParameterAutomatable, 12, index) != 0; }
void PluginCallSender::beginParameterChangeGesture (int index) const { callWithValue (MasterCallOpcode::beginParameterChangeGesture, index); }
void PluginCallSender::endParameterChangeGesture (int index) const   { callWithValue (MasterCallOpcode::endParameterChangeGesture, index); }

void PluginCallSender::setParameter (int index, float value) const
{
    // The index and the new value lie next to each other, at 8 and 12, and no answer is read, so a
    // change that was lost is not reported.
    auto args = makeRecord();
    args.set<juce::int32> (8, index);
    args.set<float> (12, value);
    send (MasterCallOpcode::setParameter, args);
}

int PluginCallSender::getNumPrograms() const                { return callForValue<juce::int32> (MasterCallOpcode::getNumPrograms, 8); }
int PluginCallSender::getCurrentProgram() const             { return callForValue<juce::int32> (MasterCallOpcode::getCurrentProgram, 8); }
void PluginCallSender::setCurrentProgram (int index) const  { callWithValue (MasterCallOpcode::setCurrentProgram, index); }
juce::String PluginCallSender::getProgramName (int index) const     { return callReturningString (MasterCallOpcode::getProgramName, index); }

void PluginCallSender::changeProgramName (int index, const juce::String& newName) const
{
    auto args = makeRecord();
    args.set<juce::int32> (8, index);
    args.set<juce::int32> (12, -1);

    auto* pool = manager.getMemoryPool();

    if (pool == nullptr)
        return;

    // The block has to live until send returns, because the record carries only its index and the
    // child reads the name from the block.
    PoolBlockHandle name (pool);
    name.writeString (newName);
    args.set<juce::int32> (12, name.getIndex());
    send (MasterCallOpcode::changeProgramName, args);
}

// If there is no pool or the call fails, the caller's state keeps its former contents. A call that
// was answered with no bytes does empty it.
void PluginCallSender::getStateInformation (juce::MemoryBlock& state) const
{
    auto* pool = manager.getMemoryPool();

    if (pool == nullptr)
        return;

    auto args = makeRecord();
    PoolBlockHandle block (pool);
    block.setSize (0);      // what stays when the child does not answer: no state
    args.set<juce::int32> (8, block.getIndex());

    if (! send (MasterCallOpcode::getStateInformation, args))
        return;

    // Read after the call, since the child sets the size; limiting it to the capacity keeps the
    // copy inside the block.
    const auto numBytes = BlockContents::getReadableBytes (block.getBlock());
    state.replaceAll (block.getData(), numBytes);
}

void PluginCallSender::setStateInformation (const void* data, int numBytes) const
{
    auto* pool = manager.getMemoryPool();

    // An empty state is never sent, so this method cannot be used to clear the plug-in's state.
    if (pool == nullptr || data == nullptr || numBytes <= 0)
        return;

    PoolBlockHandle block (pool);
    // The cast cannot wrap, as numBytes is known to be above 0 here.
    block.setSize ((juce::uint32) numBytes);

    auto* b = block.getBlock();

    if (b == nullptr || b->getData() == nullptr || b->capacity < (juce::uint32) numBytes)
        return;     // a state the segment cannot hold is not sent half

    std::memcpy (b->getData(), data, (size_t) numBytes);

    auto args = makeRecord();
    args.set<juce::int32> (8, block.getIndex());
    send (MasterCallOpcode::setStateInformation, args);
}

} // namespace fervaline_engine
