#pragma once

#include "fervaline_SharedMemoryManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace fervaline_engine
{

//==============================================================================
/**
    What travels in a pool block, read and written the same way by both processes. A block comes
    from the other process, so every read keeps within its capacity: a text ends at the first
    zero or at the bound, whichever comes first, and MIDI events that do not fit are dropped.

    Contents by kind (the block's size counts the valid bytes):
    - text: UTF-8 and one zero byte;
    - XML: a UTF-8 document with its header line, no zero;
    - MIDI: the byte image of a juce::MidiBuffer;
    - audio (audio pool): int32 channels, int32 samples, then each channel's floats in turn.
*/
namespace BlockContents
{
    using PoolBlock = SharedMemoryManager::PoolBlock;

    /** The bytes of a block that are both valid and inside it: min (size, capacity), 0 without data. */
    juce::uint32 getReadableBytes (const PoolBlock*) noexcept;

    void writeString (PoolBlock*, const juce::String&) noexcept;
    juce::String readString (const PoolBlock*);

    void writeXml (PoolBlock*, const juce::XmlElement&);
    /** Null for no block, no data or text that is not XML. */
    std::unique_ptr<juce::XmlElement> readXml (const PoolBlock*);

    /** Without allocating once the block is large enough. */
    void writeMidi (PoolBlock*, const juce::MidiBuffer&) noexcept;
    /** Empties the buffer, then appends the block's whole events (none without a block). */
    void readMidi (const PoolBlock*, juce::MidiBuffer&);
}

//==============================================================================
/**
    One block of a pool, held for one call: taken by the constructor, given back by the
    destructor (or release). The handle may hold none (pool exhausted, or no pool); every
    operation then does nothing or gives the empty result, and the call carries index -1.
*/
class PoolBlockHandle
{
public:
    using Pool = SharedMemoryManager::MemoryBlockPool;
    using PoolBlock = SharedMemoryManager::PoolBlock;

    explicit PoolBlockHandle (Pool*);
    ~PoolBlockHandle();

    /** A block with data. */
    bool isValid() const noexcept;
    /** 0-31, or -1 without a block. */
    int getIndex() const noexcept;
    void* getData() const noexcept;
    PoolBlock* getBlock() const noexcept            { return block; }

    void setSize (juce::uint32 numBytes) noexcept;

    void writeString (const juce::String& s) noexcept   { BlockContents::writeString (block, s); }
    juce::String readString() const                     { return BlockContents::readString (block); }
    void writeXml (const juce::XmlElement& e)           { BlockContents::writeXml (block, e); }
    std::unique_ptr<juce::XmlElement> readXml() const   { return BlockContents::readXml (block); }

    void release() noexcept;

private:
    Pool* pool;
    PoolBlock* block = nullptr;
    bool ownsBlock = false;

    JUCE_DECLARE_NON_COPYABLE (PoolBlockHandle)
};

//==============================================================================
/**
    An audio buffer whose channels live in an audio-pool block: channel count and sample count in
    an 8-byte header, then the channels one after the other.

    Made by the sender with a pool (it holds the block for the call) or by the receiver with the
    block the call names (it never gives that back). The channels are mapped from the header, and
    must be mapped again after anything that may have grown the block (a call: the other side may
    resize it). A header above 31 channels, with negative counts, or reaching past the block maps
    nothing (0 channels, 0 samples).
*/
class SharedAudioBuffer
{
public:
    using Pool = SharedMemoryManager::MemoryBlockPool;
    using PoolBlock = SharedMemoryManager::PoolBlock;

    static constexpr int maxChannels = 31;
    static constexpr int headerBytes = 8;

    /** The block's size for a header of these counts. */
    static juce::int64 getBlockBytesFor (int numChannels, int numSamples) noexcept;

    /** Takes a block, sizes it, writes the header and maps it. More than 31 channels takes none. */
    SharedAudioBuffer (Pool*, int numChannels, int numSamples);

    /** The receiving side: maps a block of the other process's call (null maps nothing). */
    explicit SharedAudioBuffer (PoolBlock*);

    ~SharedAudioBuffer();

    juce::AudioBuffer<float>& getBuffer() noexcept      { return buffer; }
    int getIndex() const noexcept                       { return block != nullptr ? (int) block->index : -1; }
    PoolBlock* getBlock() const noexcept                { return block; }

    /** Rewrites the header; the receiver uses it when its output has a different shape. */
    void resize (int numChannels, int numSamples) noexcept;

    /** Points the buffer's channels at the block's data as its header says. */
    void mapChannels() noexcept;

private:
    Pool* pool = nullptr;
    PoolBlock* block = nullptr;
    bool ownsBlock = false;
    float* channels[maxChannels + 1] {};
    juce::AudioBuffer<float> buffer;

    void writeHeader (int numChannels, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE (SharedAudioBuffer)
};

//==============================================================================
/**
    The main process's side of every call it makes of a hosting child for one plug-in instance:
    fills the record as the opcode lays it out, holds the blocks of the call and reads the results
    back. A call that could not be made (no pool, no child, a time-out) gives the empty result:
    0, false, an empty text or description, "Unable to create plugin", audio left as it was.
*/
class PluginCallSender
{
public:
    PluginCallSender (FervalineArgsSharedMemoryManager&, juce::int64 pluginID);

    /** How long a call without a time-out of its own waits for the child (a plug-in's slow
        creation included) before it gives its empty result. */
    static constexpr double defaultCallTimeoutMs = 60000.0;

    /** Sets the opcode and flag, copies the opcode's argument bytes from the record into the one
        posted and back; false when the call was not run (no child attached, the opcode has no
        layout, or the time-out, defaultCallTimeoutMs without one, passed). */
    bool send (MasterCallOpcode, FervalineArgs&, std::optional<double> timeoutMs = {}) const;

    //==============================================================================
    /** Empty on success, else what went wrong. */
    juce::String createPlugin (const juce::PluginDescription&, double sampleRate, int blockSize) const;
    bool askPlugin() const;
    void deletePlugin() const;
    juce::PluginDescription getPluginDescription() const;
    juce::String getName() const;
    void prepareToPlay (double sampleRate, int blockSize) const;
    void releaseResources() const;

    /** From the audio thread, so always with a time-out (the block's length); a late child leaves
        the audio as it was. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&, double timeoutMs) const;

    int getTotalNumInputChannels() const;
    int getTotalNumOutputChannels() const;
    juce::String getInputChannelName (int channel) const;
    juce::String getOutputChannelName (int channel) const;
    int getLatencySamples() const;
    double getTailLengthSeconds() const;
    bool acceptsMidi() const;
    void suspendProcessing (bool shouldSuspend) const;
    void reset() const;
    void setPluginValue (int value) const;

    int getNumParameters() const;
    juce::String getParameterName (int index) const;
    float getParameter (int index) const;
    juce::String getParameterText (int index) const;
    juce::String getParameterLabel (int index) const;
    void setParameter (int index, float value) const;
    bool isParameterAutomatable (int index) const;
    void beginParameterChangeGesture (int index) const;
    void endParameterChangeGesture (int index) const;

    int getNumPrograms() const;
    int getCurrentProgram() const;
    void setCurrentProgram (int index) const;
    juce::String getProgramName (int index) const;
    void changeProgramName (int index, const juce::String& newName) const;

    /** The instance's state; the block is left as it was when the call is not run. */
    void getStateInformation (juce::MemoryBlock&) const;
    void setStateInformation (const void* data, int numBytes) const;

private:
    FervalineArgsSharedMemoryManager& manager;
    const juce::int64 pluginID;

    FervalineArgs makeRecord() const noexcept;

    /** Sends the id and an int32 at +8; the result of the given type at the given offset. */
    template <typename Result>
    Result callForValue (MasterCallOpcode, int resultOffset, std::optional<juce::int32> argument = {}) const;

    void callWithValue (MasterCallOpcode, juce::int32 argument) const;

    /** The text the child writes into the block at +8 (opcode 4) or +12 (with an int32 at +8). */
    juce::String callReturningString (MasterCallOpcode, std::optional<juce::int32> argument = {}) const;
};

} // namespace fervaline_engine
