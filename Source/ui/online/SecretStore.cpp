/*
 * Reads and writes named secrets through libsecret's blocking calls, or in a locked map in memory.
 * Callers reach a store through get(), which prefers one put in by setInstance() and otherwise
 * makes the libsecret one on first use. Both stores share a convention: an unknown name reads as
 * empty, and storing an empty value removes the entry.
 */
#include "SecretStore.h"

#include <atomic>

#include <libsecret/secret.h>

namespace
{
    // Not owned: nothing here deletes it. Atomic because background jobs may read it while another
    // thread swaps the store.
    std::atomic<SecretStore*> installedStore { nullptr };

    const SecretSchema* getSchema()
    {
        // Matched by the attribute alone, so that a secret an administrator stored with
        // secret-tool ("secret-tool store --label=... fervaline marketplaceApiKey") is found.
        static const SecretSchema schema { "org.fervaline.Secret", SECRET_SCHEMA_DONT_MATCH_NAME,
                                           { { "fervaline", SECRET_SCHEMA_ATTRIBUTE_STRING }, { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
                                           0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
        return &schema;
    }

    void logError (const char* what, GError* error)
    {
        // The message names the service's trouble, never the secret.
        juce::Logger::writeToLog (juce::String ("*** ERROR: Secret service ") + what + ": "
                                  + (error != nullptr ? juce::String::fromUTF8 (error->message) : juce::String ("no answer")));
        // Takes ownership of the error, so callers must not touch it afterwards.
        if (error != nullptr)
            g_error_free (error);
    }
}

SecretStore& SecretStore::get()
{
    if (auto* store = installedStore.load())
        return *store;

    static System system;
    return system;
}

SecretStore* SecretStore::setInstance (SecretStore* store) noexcept
{
    // Hands back the store installed before, or null, so that a test can restore it.
    return installedStore.exchange (store);
}

//==============================================================================
juce::String SecretStore::System::lookup (const juce::String& name)
{
    GError* error = nullptr;
    gchar* value = secret_password_lookup_sync (getSchema(), nullptr, &error, "fervaline", name.toRawUTF8(), nullptr);

    // Checked before the value, since a null value without an error just means that no such secret
    // exists.
    if (error != nullptr)
    {
        logError ("lookup failed", error);
        return {};
    }

    if (value == nullptr)
        return {};

    const auto result = juce::String::fromUTF8 (value);
    secret_password_free (value);
    return result;
}

bool SecretStore::System::store (const juce::String& name, const juce::String& value)
{
    GError* error = nullptr;

    if (value.isEmpty())
    {
        // Removing a name that isn't there sets no error, so it counts as success.
        secret_password_clear_sync (getSchema(), nullptr, &error, "fervaline", name.toRawUTF8(), nullptr);
    }
    else
    {
        const auto label = "Fervaline " + name;
        secret_password_store_sync (getSchema(), SECRET_COLLECTION_DEFAULT, label.toRawUTF8(), value.toRawUTF8(),
                                    nullptr, &error, "fervaline", name.toRawUTF8(), nullptr);
    }

    if (error != nullptr)
    {
        logError ("refused to store", error);
        return false;
    }

    return true;
}

//==============================================================================
juce::String SecretStore::InMemory::lookup (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    return secrets[name];
}

bool SecretStore::InMemory::store (const juce::String& name, const juce::String& value)
{
    // The same lock guards lookup(), which may run on another thread.
    const juce::ScopedLock sl (lock);

    if (value.isEmpty())
        secrets.remove (juce::StringRef (name));
    else
        secrets.set (name, value);

    return true;
}
