#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace fervaline_engine
{

//==============================================================================
/**
    The texts control surfaces show: names shortened for narrow displays, labels copied into
    the fixed byte buffers of ParameterSetting and MarkerSetting, parameter value texts, and
    the bytes a display receives inside a SysEx message.

    Plain functions on plain data; any thread.
*/
namespace SurfaceText
{
    /** A name of at most maxChars characters: "Track" (translated) becomes its three-letter
        short form, then lower-case vowels are dropped inside words, then the text is cut. Texts
        shorter than maxChars come back as they are. */
    juce::String shortenName (const juce::String& text, int maxChars = 7);

    /** A track name for a display maxChars wide: a longer "Track <n>" shows its number, any other
        longer name is shortened; the result is cut to maxChars. */
    juce::String trackNameForDisplay (const juce::String& name, int maxChars);

    /** A parameter's value text for a display: a long text loses its " dB" or "dB", a text wider
        than labelWidth is shortened, and a short one is centred on 7 characters. */
    juce::String formatValueText (const juce::String& valueText, int labelWidth);

    /** Copies the UTF-8 of the text into dest, at most maxBytes including the terminating NUL,
        never cutting a character in two. maxBytes of 0 or less writes nothing. */
    void copyLabel (char* dest, int maxBytes, const juce::String& text) noexcept;

    /** The bytes a device display gets for the text: printable 7-bit characters stay, every other
        character becomes one '?'. A byte of 0x80 or more inside SysEx would end the message. */
    std::string toDeviceText (const juce::String& text);
}

} // namespace fervaline_engine
