#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace fervaline_engine
{

//==============================================================================
/**
    Text that comes from outside (binary files, audio metadata) is checked before it becomes a
    juce::String: the toolkit trusts its UTF-8 and walks past the end of a string whose sequences
    are broken. Valid UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF)
    is kept as it is; anything else is read as Latin-1, one character per byte, so no byte is lost
    and the result is always valid.

    Free functions; any thread.
*/
namespace OutsideText
{
    /** True when the bytes are strict UTF-8 (a zero byte counts as text). */
    bool isValidUTF8 (const void* data, size_t numBytes) noexcept;

    /** The bytes with every sequence that is not strict UTF-8 (an overlong form, a surrogate, a value
        above U+10FFFF, a stray byte) replaced by U+FFFD, so that they read as characters that write
        back the same. */
    std::string withMalformedSequencesReplaced (const void* data, size_t numBytes);

    /** The bytes as text: UTF-8 when valid, otherwise Latin-1. Stops at the first zero byte. */
    juce::String fromBytes (const void* data, size_t numBytes);

    /** Reads a zero-terminated string from the stream (as InputStream::readString does), checked. */
    juce::String readString (juce::InputStream&);

    /** A string already made by the toolkit from outside bytes, checked again (its bytes as they are). */
    juce::String sanitise (const juce::String&);
}

} // namespace fervaline_engine
