// A stand-in for the REX library, built as a shared object and loaded by the REX reader's tests
// with dlopen. Its "files" are tiny scripts that say what it answers:
//   "FREX", then int32 channels, sample rate, tempo (bpm x 1000), loop length (PPQ), numerator,
//   denominator, bit depth, slice count, the slice whose rendering fails (-1: none), the code that
//   fails it, the code REXGetInfo answers, then per slice int32 PPQ position and length in frames.
// Slice i renders the constant (i + 1) / 8 on every channel.

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    struct Script
    {
        int32_t channels, sampleRate, tempo, ppqLength, numerator, denominator, bits, sliceCount,
                failingSlice, failCode, infoCode;
        std::vector<int32_t> slices;
    };

    constexpr int headerInts = 11;
    int openCount = 0;
}

extern "C"
{
    __attribute__ ((visibility ("default"))) int Open()     { ++openCount; return 1; }
    __attribute__ ((visibility ("default"))) void Close()   { --openCount; }

    __attribute__ ((visibility ("default")))
    int REXCreate (void** handle, const char* data, int size, void*, void*)
    {
        if (openCount <= 0)
            return 200;

        if (data == nullptr || size < 4 + 4 * headerInts || std::memcmp (data, "FREX", 4) != 0)
            return 106;

        auto* s = new Script();
        std::memcpy (s, data + 4, 4 * headerInts);

        if (s->sliceCount > 0 && (size_t) size >= 4 + 4 * headerInts + 8 * (size_t) s->sliceCount)
        {
            s->slices.resize (2 * (size_t) s->sliceCount);
            std::memcpy (s->slices.data(), data + 4 + 4 * headerInts, 8 * (size_t) s->sliceCount);
        }

        *handle = s;
        return 1;
    }

    __attribute__ ((visibility ("default")))
    int REXDelete (void** handle)
    {
        delete static_cast<Script*> (*handle);
        *handle = nullptr;
        return 1;
    }

    __attribute__ ((visibility ("default")))
    int REXGetInfo (void* handle, int infoSize, void* info)
    {
        auto* s = static_cast<Script*> (handle);

        if (infoSize != 36)
            return 203;

        if (s->infoCode != 1)
            return s->infoCode;

        int32_t fields[9] = { s->channels, s->sampleRate, s->sliceCount, s->tempo, s->tempo,
                              s->ppqLength, s->numerator, s->denominator, s->bits };
        std::memcpy (info, fields, sizeof (fields));
        return 1;
    }

    __attribute__ ((visibility ("default")))
    int REXSetOutputSampleRate (void* handle, int rate)
    {
        return static_cast<Script*> (handle)->sampleRate == rate ? 1 : 206;
    }

    __attribute__ ((visibility ("default")))
    int REXGetSliceInfo (void* handle, int index, int infoSize, void* sliceInfo)
    {
        auto* s = static_cast<Script*> (handle);

        if (infoSize != 8)
            return 203;

        if (index < 0 || (size_t) index * 2 + 1 >= s->slices.size())
            return 205;

        std::memcpy (sliceInfo, s->slices.data() + 2 * index, 8);
        return 1;
    }

    __attribute__ ((visibility ("default")))
    int REXRenderSlice (void* handle, int index, int length, float** channels)
    {
        auto* s = static_cast<Script*> (handle);

        if (index == s->failingSlice)
            return s->failCode;

        if (index < 0 || (size_t) index * 2 + 1 >= s->slices.size() || length != s->slices[2 * (size_t) index + 1])
            return 205;

        for (int ch = 0; ch < s->channels; ++ch)
            for (int i = 0; i < length; ++i)
                channels[ch][i] = (float) (index + 1) / 8.0f;

        return 1;
    }
}
