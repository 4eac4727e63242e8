// The macro script reader: any text is read, or refused with a message, without exhausting the
// stack and in bounded time. Scripts are only read here, never run.

#include "fervaline_FuzzTarget.h"

#include "ui/macros/ScriptEngine.h"

#include <fervaline_engine/utilities/fervaline_OutsideText.h>

namespace
{
    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        return {
            bytesOf ("Fervaline.startPlayback();"),
            bytesOf ("var cursorPos = Fervaline.getPosition ('cursor');\r\nvar numSeconds = 5.0;\r\n"
                     "Fervaline.setViewBounds (cursorPos - numSeconds, cursorPos + numSeconds);"),
            bytesOf ("function f (n) { if (n <= 1) return 1; return n * f (n - 1); }\n"
                     "var tracks = Fervaline.getSelectedEditElements ('track');\n"
                     "for (var i = 0; i < tracks.length; ++i) { Fervaline.setName (tracks[i], 'Track ' + i); }\n"
                     "var o = { a: [1, 2, { b: \"x\" }], c: typeof f }; o.a[2].b += 'y'; var t = o.c == 'function' ? 1 : 0;"),
            bytesOf ("while (x < 10 && !(y >= 2) || z != 3) { x = x << 1; y >>= 1; z = -z % 4; do { --x; } while (x > 0); }"),
        };
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        // Scripts reach the reader as text (typed, or read from XML): invalid bytes read as Latin-1.
        auto text = fervaline_engine::OutsideText::fromBytes (data, size);
        auto result = ScriptEngine::checkSyntax (text);
        fervaline_fuzz::require (result.wasOk() || result.getErrorMessage().isNotEmpty(), "a refusal without a message");
    }
}

FERVALINE_FUZZ_TARGET ("MacroScript", makeSeeds, runOne)
