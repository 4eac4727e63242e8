#pragma once

#include "projects/TaggedLibrary.h"

namespace fervaline_test
{

/** A library of items of one type that lives in memory only, for the tag tests. */
class TagTestLibrary  : public TaggedLibrary
{
public:
    explicit TagTestLibrary (juce::Identifier type = "ITEM")
        : itemType (type)
    {
        setLibraryTree (juce::ValueTree ("ITEMS"));
    }

    juce::File getLibraryFile() override        { return {}; }

    bool isTagProperty (const juce::ValueTree& tree, const juce::Identifier& property) override
    {
        return property == juce::Identifier ("tags") && tree.hasType (itemType);
    }

    bool isTaggedItem (const juce::ValueTree&, const juce::ValueTree& child) override
    {
        return child.hasType (itemType) && child["tags"].toString().isNotEmpty();
    }

    /** Appends an item with that stored tag text (none when empty) and returns it. */
    juce::ValueTree add (const juce::String& tagText)
    {
        juce::ValueTree item (itemType);

        if (tagText.isNotEmpty())
            item.setProperty ("tags", tagText, nullptr);

        state.appendChild (item, nullptr);
        return item;
    }

    const juce::Identifier itemType;
};

} // namespace fervaline_test
