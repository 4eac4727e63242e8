#include "fervaline_ProjectItemID.h"
#include "../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

ProjectItemID::ProjectItemID (int item, int project) noexcept
    : itemNumber (item), projectNumber (project)
{
}

ProjectItemID::ProjectItemID (const juce::String& text) noexcept
{
    juce::uint32 accumulators[2] = { 0, 0 };
    int current = 0;

    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
    {
        auto c = *t;
        int digit = juce::CharacterFunctions::getHexDigitValue (c);

        if (digit >= 0)
        {
            accumulators[current] = (accumulators[current] << 4) | (juce::uint32) digit;
        }
        else if ((c == '/' || c == '_') && current == 0)
        {
            current = 1;
        }
        else
        {
            break;
        }
    }

    projectNumber = (int) accumulators[0];
    itemNumber    = (int) accumulators[1];
}

ProjectItemID ProjectItemID::createNewID (int projectNumber) noexcept
{
    auto next = (juce::uint64) (juce::uint32) juce::Random::getSystemRandom().nextInt();
    auto item = (int) ((next * (juce::uint64) 0x3ffffff) >> 32);

    return { item, projectNumber };
}

ProjectItemID ProjectItemID::fromProperty (juce::ValueTree& tree, const juce::Identifier& property, int projectNumber)
{
    auto text = tree[property].toString();

    if (text.isNotEmpty())
    {
        ProjectItemID id (text);

        if (id.isValid())
            return id;
    }

    auto newID = createNewID (projectNumber);
    tree.setProperty (property, newID.toString(), nullptr);
    return newID;
}

juce::int64 ProjectItemID::getRawID() const noexcept
{
    // The item number's own 32 bits: widened as signed, one with the top bit set would fill the
    // project word, and the same item of two projects would share a key.
    return (juce::int64) (((juce::uint64) (juce::uint32) projectNumber << 32) | (juce::uint32) itemNumber);
}

juce::String ProjectItemID::toString() const
{
    return juce::String::toHexString (projectNumber) + "/" + juce::String::toHexString (itemNumber);
}

juce::String ProjectItemID::toFileNameString() const
{
    return juce::String::toHexString (projectNumber) + "_" + juce::String::toHexString (itemNumber);
}

//==============================================================================
ProjectItemID readProjectItemIDProperty (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return ProjectItemID (tree[property].toString());
}

ProjectItemID readMediaId (const juce::ValueTree& tree)
{
    return readProjectItemIDProperty (tree, IDs::mediaId);
}

ProjectItemID readMediaIdAttribute (const juce::XmlElement* element, int projectNumber)
{
    if (element != nullptr && element->hasAttribute (IDs::mediaId))
    {
        ProjectItemID id (element->getStringAttribute (IDs::mediaId));

        if (id.isValid())
            return id;
    }

    return ProjectItemID::createNewID (projectNumber);
}

juce::StringArray toStringArray (const juce::Array<ProjectItemID>& ids)
{
    juce::StringArray texts;

    for (auto& id : ids)
        texts.add (id.toString());

    return texts;
}

} // namespace fervaline_engine
