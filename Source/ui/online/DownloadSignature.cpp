/*
 * Checks a file against the detached signature beside it. The one-argument verify() fetches the
 * key list from the settings and hands over to the other, which makes the cheap checks first, then
 * loads the file into memory and tries the keys in turn until one matches. Each way out other than
 * a match is a failure with a message.
 */
#include "DownloadSignature.h"
#include "MarketplaceSettingKeys.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <openssl/evp.h>

namespace
{
    constexpr size_t keyBytes = 32, signatureBytes = 64;

    juce::MemoryBlock fromBase64 (const juce::String& text)
    {
        juce::MemoryOutputStream out;

        // Text that does not decode gives an empty block, which the callers' length checks then
        // refuse.
        if (! juce::Base64::convertFromBase64 (out, text.trim()))
            return {};

        return out.getMemoryBlock();
    }

    juce::MemoryBlock readSignature (const juce::File& sigFile)
    {
        juce::MemoryBlock raw;

        // The size is looked at before loading, so an oversized signature file is never read into
        // memory.
        if (sigFile.getSize() > 4096 || ! sigFile.loadFileAsData (raw))
            return {};

        // The length tells the two forms apart: 64 raw bytes take 88 characters as padded base-64.
        if (raw.getSize() == signatureBytes)
            return raw;

        return fromBase64 (raw.toString());
    }

    bool verifyWithKey (const juce::MemoryBlock& key, const juce::MemoryBlock& signature, const juce::MemoryBlock& data)
    {
        std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)> pkey (
            EVP_PKEY_new_raw_public_key (EVP_PKEY_ED25519, nullptr, (const unsigned char*) key.getData(), key.getSize()),
            &EVP_PKEY_free);

        if (pkey == nullptr)
            return false;

        std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> context (EVP_MD_CTX_new(), &EVP_MD_CTX_free);

        // No digest is named because Ed25519 does its own hashing; OpenSSL requires null here.
        if (context == nullptr || EVP_DigestVerifyInit (context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
            return false;

        // Only 1 means a match. A mismatch gives 0 and other errors may be negative, so a test for
        // non-zero would accept errors.
        return EVP_DigestVerify (context.get(), (const unsigned char*) signature.getData(), signature.getSize(),
                                 (const unsigned char*) data.getData(), data.getSize()) == 1;
    }
}

juce::File DownloadSignature::getSignatureFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".sig");
}

juce::Result DownloadSignature::verify (const juce::File& file)
{
    using namespace fervaline_engine;
    return verify (file, GlobalFunctions::getSettingValue (MarketplaceSettingKeys::trustedDownloadKeys).toString());
}

juce::Result DownloadSignature::verify (const juce::File& file, const juce::String& trustedKeys)
{
    const auto keys = juce::StringArray::fromTokens (trustedKeys, " ;\t\r\n", {});

    if (keys.isEmpty())
        return juce::Result::fail (TRANS ("No trusted signing key is configured, so downloaded plugins are not loaded"));

    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return juce::Result::fail (TRANS ("The plugin file cannot be checked"));

    const auto signature = readSignature (getSignatureFile (file));

    if (signature.getSize() != signatureBytes)
        return juce::Result::fail (TRANS ("The plugin carries no valid signature"));

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return juce::Result::fail (TRANS ("The plugin file cannot be checked"));

    // An entry that does not decode to 32 bytes is passed over, and the keys after it are still
    // tried.
    for (auto& keyText : keys)
    {
        const auto key = fromBase64 (keyText);

        if (key.getSize() == keyBytes && verifyWithKey (key, signature, data))
            return juce::Result::ok();
    }

    return juce::Result::fail (TRANS ("The plugin's signature does not match a trusted key"));
}
