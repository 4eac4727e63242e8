#include "fervaline_KnownPluginListXml.h"

#include <unordered_map>
#include <vector>

namespace fervaline_engine
{

namespace
{
    // The list offers entries one at a time only (addType), each checked against all others.
    // An explicit instantiation may name private members, which gives this file the list's own
    // array and its lock, so that the checked entries go in at once.
    template <typename Tag, typename Tag::Type member>
    struct MemberAccess
    {
        friend typename Tag::Type getMember (Tag)   { return member; }
    };

    struct TypesTag
    {
        using Type = juce::Array<juce::PluginDescription> juce::KnownPluginList::*;
        friend Type getMember (TypesTag);
    };

    struct TypesLockTag
    {
        using Type = juce::CriticalSection juce::KnownPluginList::*;
        friend Type getMember (TypesLockTag);
    };

    struct BlacklistTag
    {
        using Type = juce::StringArray juce::KnownPluginList::*;
        friend Type getMember (BlacklistTag);
    };

    template struct MemberAccess<TypesTag, &juce::KnownPluginList::types>;
    template struct MemberAccess<TypesLockTag, &juce::KnownPluginList::typesArrayLock>;
    template struct MemberAccess<BlacklistTag, &juce::KnownPluginList::blacklist>;

    /** What PluginDescription::isDuplicateOf compares. */
    juce::String getDuplicateKey (const juce::PluginDescription& d)
    {
        return d.fileOrIdentifier + "\n" + juce::String (d.deprecatedUid) + "\n" + juce::String (d.uniqueId);
    }
}

void recreateKnownPluginListFromXml (juce::KnownPluginList& list, const juce::XmlElement& xml)
{
    std::vector<juce::PluginDescription> entries;
    std::unordered_map<juce::String, size_t> indexOfKey;
    juce::StringArray blacklisted;

    if (xml.hasTagName ("KNOWNPLUGINS"))
    {
        for (auto* e : xml.getChildIterator())
        {
            juce::PluginDescription info;

            if (e->hasTagName ("BLACKLISTED"))
            {
                blacklisted.add (e->getStringAttribute ("id"));
            }
            else if (info.loadFromXml (*e))
            {
                // As addType: a duplicate takes the first one's place with its own details.
                auto [it, isNew] = indexOfKey.try_emplace (getDuplicateKey (info), entries.size());

                if (isNew)
                    entries.push_back (std::move (info));
                else
                    entries[it->second] = std::move (info);
            }
        }
    }

    {
        const juce::ScopedLock sl (list.*getMember (TypesLockTag()));
        auto& types = list.*getMember (TypesTag());
        types.clearQuick();
        types.ensureStorageAllocated ((int) entries.size());

        // addType puts each new entry first, so the list ends in the reverse of the file's order.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            types.add (std::move (*it));
    }

    list.*getMember (BlacklistTag()) = std::move (blacklisted);
    list.sendChangeMessage();
}

} // namespace fervaline_engine
