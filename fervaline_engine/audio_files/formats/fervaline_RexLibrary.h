#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The REX loop library, seen through our own small C interface: a shared object that exports
    "Open", "Close", "REXCreate", "REXDelete", "REXGetInfo", "REXSetOutputSampleRate",
    "REXGetSliceInfo" and "REXRenderSlice" with the signatures below. No such library exists for
    this platform; the engine loads one from the path in the engine setting "rexLibrary" when it
    is there, and tests load a fake.

    Every operation returns one of the library's result codes (1 is success).

    Made once by the RexSystem, which serialises every call under its lock.
*/
class RexLibrary
{
public:
    virtual ~RexLibrary() = default;

    /** Result codes that this side produces itself. */
    enum ResultCode
    {
        noError         = 1,
        unableToLoad    = 101,
        tooOld          = 102,
        notFound        = 103,
        fileCorrupt     = 106,
        notLoaded       = 200,
        invalidSize     = 203
    };

    /** "REXGetInfo": nine 32-bit fields, 36 bytes. */
    struct Info
    {
        juce::int32 channels = 0, sampleRate = 0, sliceCount = 0;
        juce::int32 tempo = 0;              // beats per minute x 1000
        juce::int32 originalTempo = 0;
        juce::int32 ppqLength = 0;          // 15360 per quarter note
        juce::int32 timeSignatureNumerator = 0, timeSignatureDenominator = 0;
        juce::int32 bitDepth = 0;
    };

    /** "REXGetSliceInfo": two 32-bit fields, 8 bytes. */
    struct SliceInfo
    {
        juce::int32 ppqPosition = 0;
        juce::int32 sampleLength = 0;
    };

    static_assert (sizeof (Info) == 36 && sizeof (SliceInfo) == 8);

    using Handle = void*;

    virtual int create (Handle&, const void* data, int dataSize) = 0;
    virtual int destroy (Handle&) = 0;
    virtual int getInfo (Handle, int infoSize, Info&) = 0;
    virtual int setOutputSampleRate (Handle, int sampleRate) = 0;
    virtual int getSliceInfo (Handle, int sliceIndex, int infoSize, SliceInfo&) = 0;

    /** Renders one slice as float frames into one or two channel buffers of length frames. */
    virtual int renderSlice (Handle, int sliceIndex, int length, float* const* channels) = 0;

    //==============================================================================
    /** Loads and opens ("Open") the library at the path; resultCode says why when it gives null
        (103 for a missing file, 101 when it cannot be loaded, 102 when entries are missing, or
        what "Open" answered). The library is closed ("Close") and unloaded with the object. */
    static std::unique_ptr<RexLibrary> load (const juce::File&, int& resultCode);

    /** The engine setting that names the library's file. */

    /** PPQ units per quarter note. */
    static constexpr int ppqPerQuarterNote = 15360;
};

} // namespace fervaline_engine

/** The C entry points a REX library exports (as declared for the fake in the tests). */
extern "C"
{
    typedef int  (*FervalineRexOpen) ();
    typedef void (*FervalineRexClose) ();
    typedef int  (*FervalineRexCreate) (void** handle, const char* data, int dataSize, void* callback, void* userData);
    typedef int  (*FervalineRexDelete) (void** handle);
    typedef int  (*FervalineRexGetInfo) (void* handle, int infoSize, void* info);
    typedef int  (*FervalineRexSetOutputSampleRate) (void* handle, int sampleRate);
    typedef int  (*FervalineRexGetSliceInfo) (void* handle, int sliceIndex, int infoSize, void* sliceInfo);
    typedef int  (*FervalineRexRenderSlice) (void* handle, int sliceIndex, int length, float** channels);
}
