#pragma once

#include "fervaline_Renderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_engine
{

class Clip;

//==============================================================================
/**
    Everything one render is asked to do, filled by the render options or by the caller, and the
    two levels the render measures.

    A plain value copied freely (a copy takes every field); the caller keeps the Edit, the clips
    and the format alive while a render uses the record.
*/
struct Renderer::Parameters
{
    Edit* edit = nullptr;

    /** Bits of the tracks to render, by index in the Edit's visit order. */
    juce::BigInteger tracksToRender;

    /** When not empty, only these clips sound. */
    juce::Array<Clip*> clipsToRender;

    /** The file to write; an empty file renders and measures without writing. */
    juce::File outputFile;

    /** Null for a MIDI render. */
    juce::AudioFormat* outputFormat = nullptr;

    int bitDepth = 16;
    int blockSize = 44100;
    double sampleRate = 44100.0;
    juce::Range<double> timeRange;

    /** Seconds the render may run past the range's end while the sound dies away. */
    double tailAllowance = 0.0;

    bool writeMidiFile = false;
    bool trimSilentEnds = false;
    bool normaliseResult = false;
    bool normaliseByRms = false;
    float normaliseLevelDb = 0.0f;
    bool monoIfSourceIsMono = true;
    bool forceMono = false;
    bool processPlugins = true;
    bool processMasterPlugins = false;
    bool renderInRealTime = false;
    bool ditherOutput = false;
    bool fileForEachTrack = false;
    bool antiDenormalNoise = false;
    int qualityIndex = 0;

    /** Written into the file (case-insensitive keys). */
    juce::StringPairArray metadata { true };

    /** The media category of the project item to make; 0 makes none. */
    int itemCategory = 0;

    //==============================================================================
    /** Written by the render: the peak level and the average RMS level, linear. */
    float measuredPeak = 0.0f;
    float measuredRms = 0.0f;
};

} // namespace fervaline_engine
