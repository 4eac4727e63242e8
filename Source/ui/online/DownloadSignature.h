#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    Decides whether a downloaded plug-in may be loaded: it must carry a detached Ed25519
    signature ("<file>.sig" beside it: the 64 raw signature bytes, or their base-64 text) made
    by one of the keys in the setting "trustedDownloadKeys". Without a configured key nothing is
    trusted. Nothing here runs or loads the file.

    Static functions; any thread.
*/
class DownloadSignature
{
public:
    /** The signature file of a download. */
    static juce::File getSignatureFile (const juce::File&);

    /** Ok when the signature file verifies the file's bytes with a trusted key; else the reason. */
    static juce::Result verify (const juce::File&);

    /** The same with the keys given (base-64 of 32 raw bytes each, blanks or ";" between). */
    static juce::Result verify (const juce::File&, const juce::String& trustedKeys);

    /** Signatures and plug-in files larger than this are refused unread. */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 512 * 1024 * 1024;
};
