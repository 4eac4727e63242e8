/*
 * Loads a shared object, looks up its entry points and forwards each virtual call to the matching
 * C function. RexLibrary::load hands out an object only after open() answered noError, so the
 * forwarding methods call their pointers without null tests. A failed load drops the object, which
 * unloads whatever was loaded.
 */
#include "fervaline_RexLibrary.h"

namespace fervaline_engine
{

namespace
{
    /** A library loaded with dlopen (through the toolkit's DynamicLibrary). */
    class SharedRexLibrary  : public RexLibrary
    {
    public:
        SharedRexLibrary() = default;

        ~SharedRexLibrary() override
        {
            // Close is sent only after a successful Open, and must run before the library is
            // unloaded, since its code lives there.
            if (opened && closeFunction != nullptr)
                closeFunction();

            library.close();
        }

        int open (const juce::File& file)
        {
            if (! file.existsAsFile())
                return notFound;

            if (! library.open (file.getFullPathName()))
                return unableToLoad;

            // getFunction gives null for a name that is not exported. The casts must match the C
            // signatures, as nothing checks them at run time.
            openFunction            = (FervalineRexOpen) library.getFunction ("Open");
            closeFunction           = (FervalineRexClose) library.getFunction ("Close");
            createFunction          = (FervalineRexCreate) library.getFunction ("REXCreate");
            deleteFunction          = (FervalineRexDelete) library.getFunction ("REXDelete");
            getInfoFunction         = (FervalineRexGetInfo) library.getFunction ("REXGetInfo");
            setSampleRateFunction   = (FervalineRexSetOutputSampleRate) library.getFunction ("REXSetOutputSampleRate");
            getSliceInfoFunction    = (FervalineRexGetSliceInfo) library.getFunction ("REXGetSliceInfo");
            renderSliceFunction     = (FervalineRexRenderSlice) library.getFunction ("REXRenderSlice");

            // Nothing in the library is called until all entry points are found, so an incomplete
            // one is refused before its Open runs.
            if (openFunction == nullptr || closeFunction == nullptr || createFunction == nullptr
                 || deleteFunction == nullptr || getInfoFunction == nullptr || setSampleRateFunction == nullptr
                 || getSliceInfoFunction == nullptr || renderSliceFunction == nullptr)
                return tooOld;

            auto code = openFunction();
            opened = code == noError;
            return code;
        }

        int create (Handle& h, const void* data, int size) override
        {
            // The two nulls are the callback and its user data, neither of which is used here.
            return createFunction (&h, static_cast<const char*> (data), size, nullptr, nullptr);
        }

        // Passes the address of the caller's handle, so the library can change it.
        int destroy (Handle& h) override                                   { return deleteFunction (&h); }
        int getInfo (Handle h, int size, Info& info) override              { return getInfoFunction (h, size, &info); }
        int setOutputSampleRate (Handle h, int rate) override              { return setSampleRateFunction (h, rate); }
        int getSliceInfo (Handle h, int i, int size, SliceInfo& s) override { return getSliceInfoFunction (h, i, size, &s); }

        int renderSlice (Handle h, int i, int length, float* const* channels) override
        {
            // The C signature lacks the inner const; only the constness of the pointer array is
            // dropped, as the frames are writable anyway.
            return renderSliceFunction (h, i, length, const_cast<float**> (channels));
        }

    private:
        juce::DynamicLibrary library;
        bool opened = false;
        FervalineRexOpen openFunction = nullptr;
        FervalineRexClose closeFunction = nullptr;
        FervalineRexCreate createFunction = nullptr;
        FervalineRexDelete deleteFunction = nullptr;
        FervalineRexGetInfo getInfoFunction = nullptr;
        FervalineRexSetOutputSampleRate setSampleRateFunction = nullptr;
        FervalineRexGetSliceInfo getSliceInfoFunction = nullptr;
        FervalineRexRenderSlice renderSliceFunction = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedRexLibrary)
    };
}

// An empty File is answered with notFound without trying to load anything. resultCode is set on
// both outcomes and is noError exactly when the result is not null.
std::unique_ptr<RexLibrary> RexLibrary::load (const juce::File& file, int& resultCode)
{
    auto library = std::make_unique<SharedRexLibrary>();
    resultCode = file == juce::File() ? (int) notFound : library->open (file);

    if (resultCode != noError)
        return {};

    return library;
}

} // namespace fervaline_engine
