#pragma once

#include "../utilities/fervaline_StretchModes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The engine's one entry to time-stretching and pitch-shifting: owns one Stretcher made for
    a Mode, and names the modes and the options that audio clips and the pitch shifter store.

    Belongs to one user at a time (a proxy job's thread, a preview node's audio thread or a
    plug-in's processing thread) and has no lock. initialise allocates; after it, the
    processing members do not. Every forwarding member does nothing (or gives 0 or false) when
    there is no stretcher, so that callers copy or skip their audio.
*/
class TimeStretcher
{
public:
    /** The stretch modes (StretchMode), stored as their numbers in clips and plug-ins. 1 to 4
        were older modes and are read as 6. */
    using Mode = StretchMode;
    using enum StretchMode;

    /** Options of mode 6, stored in clips and plug-ins as the text "1/m/s/f/o" (1 is the
        version of the form). */
    struct ElastiqueProOptions
    {
        ElastiqueProOptions() = default;

        /** Reads the text form; an empty, unknown or malformed text gives the defaults. */
        explicit ElastiqueProOptions (const juce::String& text);

        juce::String toString() const;

        bool operator== (const ElastiqueProOptions&) const noexcept;
        bool operator!= (const ElastiqueProOptions& other) const noexcept  { return ! operator== (other); }

        bool midSide = false;           // stereo input as mid/side instead of left/right
        bool synchronise = false;       // time-stretch and pitch-shift change together
        bool preserveFormants = false;
        int peakPitchOrder = 64;        // the envelope order used when formants are preserved
    };

    //==============================================================================
    /** The interface of a stretcher: each processData turns getFramesNeeded input frames into
        one block of samplesPerBlock output frames. */
    class Stretcher
    {
    public:
        virtual ~Stretcher() = default;

        virtual bool isOk() const = 0;
        virtual void reset() = 0;
        virtual bool setSpeedAndPitch (float speedRatio, float semitones) = 0;

        /** Input frames needed for the next output block; negative when the input is used up
            and the rest must be flushed. */
        virtual int getFramesNeeded() = 0;
        virtual int getMaxFramesNeeded() = 0;

        /** Writes one block of samplesPerBlock output frames. */
        virtual void processData (const float* const* inputs, int numInputFrames, float* const* outputs) = 0;

        /** Writes the next block of the remaining output. */
        virtual void flush (float* const* outputs) = 0;
    };

    //==============================================================================
    TimeStretcher();
    ~TimeStretcher();

    /** Makes a stretcher for modes 6 to 9, replacing the current one; other modes keep the
        current one. A stretcher that cannot work (see StretchKit::create for the limits) is
        dropped, which logs an error. */
    void initialise (int samplesPerBlock, int numChannels, Mode, bool realtime, double sampleRate, ElastiqueProOptions);

    bool isInitialised() const noexcept             { return stretcher != nullptr; }
    int getSamplesPerBlock() const noexcept         { return samplesPerBlock; }

    void reset();

    /** Speed 1 plays as recorded, 0.5 lasts twice as long. Refused (false, nothing changed) for
        speeds the stretcher cannot reach and for a semitone value that is not a number. */
    bool setSpeedAndPitch (float speedRatio, float semitones);

    int getFramesNeeded();
    int getMaxFramesNeeded();

    void processData (const float* const* inputs, int numInputFrames, float* const* outputs);
    void flush (float* const* outputs);

    /** Reads numInputFrames from the input FIFO, stretches them into one block and appends the
        block to the output FIFO. The FIFOs offer bool read (AudioBuffer<float>&, int start,
        int numSamples) and bool write (const AudioBuffer<float>&, int start, int numSamples);
        when the input FIFO has too few frames nothing is read or written. */
    template <typename InputFifo, typename OutputFifo>
    void processData (InputFifo& inputFifo, int numInputFrames, OutputFifo& outputFifo)
    {
        if (stretcher == nullptr || numInputFrames < 0 || numInputFrames > inputScratch.getNumSamples())
            return;

        if (! inputFifo.read (inputScratch, 0, numInputFrames))
            return;

        stretcher->processData (inputScratch.getArrayOfReadPointers(), numInputFrames,
                                outputScratch.getArrayOfWritePointers());
        outputFifo.write (outputScratch, 0, samplesPerBlock);
    }

    //==============================================================================
    /** The shown name of a mode: empty for 0 and 1 to 4. */
    static juce::String getNameOfMode (Mode);

    /** The shown names of modes 6, 7, 8 and 9, then that of mode 5 when it is not excluded and
        an ARA plug-in that can stretch is known. */
    static juce::StringArray getPossibleModes (bool excludeMelodyne);

    /** The mode whose shown name this is (see getPossibleModes); an unknown name gives 0. */
    static Mode getModeFromName (const juce::String&);

    static bool isMelodyne (Mode m) noexcept        { return m == melodyne; }
    static bool canProcessFor (Mode m) noexcept     { return m != disabled; }

    /** 6 for the older modes 1 to 4, else the mode itself. */
    static Mode checkModeAvailable (Mode) noexcept;

    /** Installed by the plug-in manager: whether its list of known plug-ins holds one that can
        stretch clips through ARA. Without it mode 5 is never offered. */
    static void setAraStretchPluginCheck (std::function<bool()>);

private:
    //==============================================================================
    std::unique_ptr<Stretcher> stretcher;
    int samplesPerBlock = 0;
    juce::AudioBuffer<float> inputScratch, outputScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeStretcher)
};

} // namespace fervaline_engine

//==============================================================================
namespace juce
{
    /** Lets a CachedValue hold the options in their text form; a missing property gives the defaults. */
    template <>
    struct VariantConverter<fervaline_engine::TimeStretcher::ElastiqueProOptions>
    {
        static fervaline_engine::TimeStretcher::ElastiqueProOptions fromVar (const var& v)
        {
            return fervaline_engine::TimeStretcher::ElastiqueProOptions (v.toString());
        }

        static var toVar (const fervaline_engine::TimeStretcher::ElastiqueProOptions& o)   { return o.toString(); }
    };

    /** Lets a CachedValue hold a mode as its number. */
    template <>
    struct VariantConverter<fervaline_engine::TimeStretcher::Mode>
    {
        static fervaline_engine::TimeStretcher::Mode fromVar (const var& v)
        {
            return (fervaline_engine::TimeStretcher::Mode) static_cast<int> (v);
        }

        static var toVar (fervaline_engine::TimeStretcher::Mode m)     { return (int) m; }
    };
}
