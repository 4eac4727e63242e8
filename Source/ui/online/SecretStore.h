#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    Where the marketplace's secrets live (its API key, the user's e-mail, password or token):
    the desktop's secret service through libsecret, never the settings files or the log.

    get() gives the installed store, else the system's one. Tests install an in-memory store.
    Lookups may block briefly on the secret service: call them from background jobs.
*/
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    /** The secret of that name; empty when there is none or the service cannot be reached. */
    virtual juce::String lookup (const juce::String& name) = 0;

    /** Stores (or, with an empty value, removes) a secret; false when the service refused. */
    virtual bool store (const juce::String& name, const juce::String& value) = 0;

    /** The names the marketplace uses. */
    static constexpr const char* marketplaceApiKey = "marketplaceApiKey";
    static constexpr const char* marketplaceEmail = "marketplaceEmail";
    /** The store password (or the enciphered form the store's own page gave), sent only in the
        body of the sign-in post. */
    static constexpr const char* marketplacePassword = "marketplacePassword";

    static SecretStore& get();

    /** Installs a store (null: the system's again); the caller keeps it alive while installed. */
    static SecretStore* setInstance (SecretStore*) noexcept;

    //==============================================================================
    /** The desktop's secret service (libsecret), under this program's own schema. */
    class System;

    /** Secrets in memory only (tests). */
    class InMemory;
};

//==============================================================================
class SecretStore::System  : public SecretStore
{
public:
    juce::String lookup (const juce::String& name) override;
    bool store (const juce::String& name, const juce::String& value) override;
};

//==============================================================================
class SecretStore::InMemory  : public SecretStore
{
public:
    juce::String lookup (const juce::String& name) override;
    bool store (const juce::String& name, const juce::String& value) override;

private:
    juce::CriticalSection lock;
    juce::StringPairArray secrets;
};
