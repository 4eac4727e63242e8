#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <type_traits>

namespace fervaline_engine
{

//==============================================================================
/**
    The record of one call between the main process and a hosting child: what crosses in a call
    queue's slot. 40 bytes, the same in both processes: the opcode, the flag, and 32 bytes of
    arguments in and results out whose layout each opcode fixes (the tables below).

    Plain data: it holds no pointer, so it means the same wherever the segment is mapped.
*/
struct FervalineArgs
{
    /** Whether the receiver may run the call on the call thread that took it (1), or must run it
        on its message thread while that call thread waits (0). */
    enum Flag : juce::int32
    {
        runOnMessageThread = 0,
        runOnCallThread    = 1
    };

    static constexpr int argumentBytes = 32;

    juce::int32 opcode = 0;
    juce::int32 flag = runOnMessageThread;
    unsigned char arguments[argumentBytes] {};

    //==============================================================================
    /** A value of the argument area at a byte offset; an offset that leaves the area gives T(). */
    template <typename T>
    T get (int offset) const noexcept
    {
        static_assert (std::is_trivially_copyable_v<T>);
        T value {};

        if (fits<T> (offset))
            std::memcpy (&value, arguments + offset, sizeof (T));

        return value;
    }

    /** Stores a value at a byte offset of the argument area; an offset that leaves it is ignored. */
    template <typename T>
    void set (int offset, T value) noexcept
    {
        static_assert (std::is_trivially_copyable_v<T>);

        if (fits<T> (offset))
            std::memcpy (arguments + offset, &value, sizeof (T));
    }

    /** The 64-bit plug-in instance id every per-instance opcode carries at +0. */
    juce::int64 getPluginID() const noexcept            { return get<juce::int64> (0); }
    void setPluginID (juce::int64 pluginID) noexcept    { set (0, pluginID); }

private:
    template <typename T>
    static constexpr bool fits (int offset) noexcept
    {
        return offset >= 0 && offset + (int) sizeof (T) <= argumentBytes;
    }
};

static_assert (sizeof (FervalineArgs) == 40, "the call record is fixed at 40 bytes in both processes");
static_assert (std::is_trivially_copyable_v<FervalineArgs>);

//==============================================================================
/** Calls the main process makes of the hosting child (its "MasterCallQueue"). */
enum class MasterCallOpcode : juce::int32
{
    createPlugin                = 0,
    askPlugin                   = 1,    // a yes/no question about an instance; the child gives it meaning
    deletePlugin                = 2,
    getPluginDescription        = 3,
    getName                     = 4,
    prepareToPlay               = 5,
    releaseResources            = 6,
    processBlock                = 7,
    getTotalNumInputChannels    = 8,
    getTotalNumOutputChannels   = 9,
    getInputChannelName         = 10,
    getOutputChannelName        = 11,
    getLatencySamples           = 12,
    getTailLengthSeconds        = 13,
    acceptsMidi                 = 14,
    suspendProcessing           = 15,
    reset                       = 16,
    setPluginValue              = 17,   // an int32 setting of an instance; the child gives it meaning
    getNumParameters            = 18,
    getParameterName            = 19,
    getParameter                = 20,
    getParameterText            = 21,
    getParameterLabel           = 23,
    setParameter                = 24,
    isParameterAutomatable      = 25,
    getNumPrograms              = 26,
    getCurrentProgram           = 27,
    setCurrentProgram           = 28,
    getProgramName              = 29,
    changeProgramName           = 30,
    getStateInformation         = 31,   // +8 block that receives the state's bytes
    setStateInformation         = 32,   // +8 block holding the state's bytes
    beginParameterChangeGesture = 33,
    endParameterChangeGesture   = 34,

    firstOpcode = 0,
    lastOpcode  = 37    // 22 and 35-37 are reserved and unused
};

/** Calls the hosting child makes of the main process (its "SlaveCallQueue"). */
enum class SlaveCallOpcode : juce::int32
{
    parameterChanged    = 38,
    getPlayHeadPosition = 39,
    getTempoAt          = 40,
    getAutomationState  = 41,
    // 42-48 are reserved: the main process returns them as posted
    getWindowBounds     = 49,
    setWindowBounds     = 50,
    closeWindow         = 51,
    keyPressed          = 52,
    keyStateChanged     = 53,
    isEditShowing       = 54,
    setWindowLocked     = 55,
    isWindowLocked      = 56,

    firstOpcode = 38,
    lastOpcode  = 56
};

/** How a sender of a main-process call fills the record: the flag to set and how many bytes of
    the argument area the opcode uses (8, 16, 24 or 32). */
struct MasterCallLayout
{
    FervalineArgs::Flag flag;
    int numArgumentBytes;
};

/** The layout of a main-process opcode; false for the unused and out-of-range ones. */
bool getMasterCallLayout (juce::int32 opcode, MasterCallLayout& result) noexcept;

} // namespace fervaline_engine
