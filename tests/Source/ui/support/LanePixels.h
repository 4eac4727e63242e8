#pragma once

#include "EndToEndRunner.h"

namespace fervaline_test
{

/** A screen pixel as EndToEndRunner::readPixels gives it. */
struct Rgb { int r = 0, g = 0, b = 0; };

inline Rgb parseRgb (const juce::String& p)
{
    auto v = juce::StringArray::fromTokens (p.removeCharacters ("()"), ",", {});
    return v.size() == 3 ? Rgb { v[0].getIntValue(), v[1].getIntValue(), v[2].getIntValue() } : Rgb {};
}

/** The example's clips are warm blocks on cool lanes; a fade handle is white. */
inline bool isClipPixel (Rgb c)     { return c.r > c.b + 40; }
inline bool isWhitePixel (Rgb c)    { return c.r > 235 && c.g > 235 && c.b > 235; }

/** The first run of passing pixels at least minLength long: [start, end), or (-1, -1). */
inline std::pair<int, int> firstRun (const juce::StringArray& pixels, int first, bool (*test) (Rgb), int minLength)
{
    int start = -1;

    for (int i = 0; i <= pixels.size(); ++i)
    {
        const bool passes = i < pixels.size() && test (parseRgb (pixels[i]));

        if (passes && start < 0)
            start = i;
        else if (! passes && start >= 0)
        {
            if (i - start >= minLength)
                return { first + start, first + i };

            start = -1;
        }
    }

    return { -1, -1 };
}

/** The first clip of the example Edit's first row, in window coordinates, once it shows (empty
    when none showed): the lanes lie right of the headers, the rows below the ruler. */
inline juce::Rectangle<int> findFirstClip (EndToEndRunner& run, juce::Rectangle<int> window)
{
    constexpr int lanesLeft = 430, lanesRight = 1090;
    auto read = [&] (juce::Rectangle<int> r) { return run.readPixels (r + window.getPosition()); };
    juce::Rectangle<int> clip;

    pumpUntil ([&]
    {
        for (int y = 80; y < 200 && clip.isEmpty(); y += 4)
        {
            auto [x0, x1] = firstRun (read ({ lanesLeft, y, lanesRight - lanesLeft, 1 }), lanesLeft, isClipPixel, 30);

            if (x0 >= 0)
            {
                auto [y0, y1] = firstRun (read ({ (x0 + x1) / 2, 60, 1, 200 }), 60, isClipPixel, 20);

                if (y0 >= 0)
                    clip = { x0, y0, x1 - x0, y1 - y0 };
            }
        }

        return ! clip.isEmpty();
    }, 20000);

    return clip;
}

/** The example Edit's first track made tall enough for its clips to be strips of their own. */
inline bool makeFirstTrackTall (const juce::File& editFile)
{
    auto text = editFile.loadFileAsString();
    return text.contains ("<TRACK ") && editFile.replaceWithText (text.replaceFirstOccurrenceOf ("<TRACK ", "<TRACK height=\"70\" "));
}

} // namespace fervaline_test
