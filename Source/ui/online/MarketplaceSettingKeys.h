#pragma once

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

//==============================================================================
/** The settings of the marketplace client that the engine's key table does not hold. They stand
    here so that a marketplace change does not rebuild every engine file; only the marketplace
    code reads them. */
namespace MarketplaceSettingKeys
{
    /** True until the marketplace's one-time first-run step has been run for this user. */
    inline const fervaline_engine::UserSetting marketplaceFirstRun { "marketplaceFirstRun", true };

    /** Whether the store page signs in with the stored credentials (SecretStore). */
    inline const fervaline_engine::UserSetting marketplaceAutologin { "marketplaceAutologin", true };

    /** The addresses the connectivity probe tries, separated by blanks or ";"; empty: the
        application-request server itself. No third party is contacted unless listed here. */
    inline const fervaline_engine::EngineSetting connectivityProbeURLs { "connectivityProbeURLs", juce::String() };

    /** The Ed25519 public keys (base-64 of the 32 raw bytes, separated by blanks or ";") whose
        detached signatures make a downloaded plug-in trusted; empty: no plug-in is trusted. */
    inline const fervaline_engine::EngineSetting trustedDownloadKeys { "trustedDownloadKeys", juce::String() };
}
