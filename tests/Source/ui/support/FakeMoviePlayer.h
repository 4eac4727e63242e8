#pragma once

#include "ui/edit/MoviePlayer.h"

namespace fervaline_test
{

//==============================================================================
/**
    A MoviePlayer without a movie behind it: it "loads" the files whose name ends with the
    suffix (every file when it is empty), stands still at the position it was sent to and
    records what it was asked, so that tests of the video window judge its rules alone.
*/
struct FakeMoviePlayer  : public MoviePlayer
{
    juce::Result load (const juce::File& f) override
    {
        loaded = suffix.isEmpty() || f.getFileName().endsWith (suffix);
        return loaded ? juce::Result::ok() : juce::Result::fail ("not a movie");
    }

    void close() override                                   { loaded = false; playing = false; }
    juce::Rectangle<int> getMovieSize() const override      { return loaded ? size : juce::Rectangle<int>(); }
    double getDuration() const override                     { return loaded ? duration : 0.0; }
    double getPosition() const override                     { return position; }
    void seek (double t) override                           { seeks.add (t); position = t; }
    void play() override                                    { playing = true; ++plays; }
    void stop() override                                    { playing = false; ++stops; }
    void setVolumeLevel (int l) override                    { level = l; ++volumeCalls; }
    void setFrameSize (juce::Rectangle<int> s) override     { frameSize = s; }
    juce::Image getLatestFrame() override                   { return {}; }

    juce::String suffix = ".mov";
    juce::Rectangle<int> size { 320, 240 }, frameSize;
    double duration = 10.0, position = 0.0;
    juce::Array<double> seeks;
    int level = 1, volumeCalls = 0, plays = 0, stops = 0;
    bool loaded = false, playing = false;
};

} // namespace fervaline_test
