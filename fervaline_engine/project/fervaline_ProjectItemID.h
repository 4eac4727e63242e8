#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Names a project item (an Edit, a media file, a render): the number of the project that owns
    it and the item's number inside that project. 0/0 means "no item".

    Text form "project/item" in lower-case hexadecimal (stored in trees, XML and clipboards);
    file-name form "project_item". A plain value type, usable on any thread.
*/
class ProjectItemID
{
public:
    ProjectItemID() noexcept = default;
    ProjectItemID (int itemNumber, int projectNumber) noexcept;

    /** Parses either text form; never fails (text with no hex digits gives 0/0). */
    explicit ProjectItemID (const juce::String& text) noexcept;

    /** A new random item number (0 <= n < 0x3ffffff) in the given project. */
    static ProjectItemID createNewID (int projectNumber) noexcept;

    /** Reads the property; when it is missing, empty or invalid, writes a new ID into it (no undo). */
    static ProjectItemID fromProperty (juce::ValueTree& tree, const juce::Identifier& property, int projectNumber);

    //==============================================================================
    int getItemNumber() const noexcept          { return itemNumber; }
    int getProjectNumber() const noexcept       { return projectNumber; }

    /** The project number in the high word, the item number's own 32 bits in the low one. */
    juce::int64 getRawID() const noexcept;

    bool isValid() const noexcept               { return getRawID() != 0; }
    bool isInvalid() const noexcept             { return ! isValid(); }

    juce::String toString() const;
    juce::String toFileNameString() const;

    bool operator== (const ProjectItemID& other) const noexcept   { return itemNumber == other.itemNumber && projectNumber == other.projectNumber; }
    bool operator!= (const ProjectItemID& other) const noexcept   { return ! operator== (other); }

    /** An ordering for sorted containers only; it means nothing to the user. */
    bool operator< (const ProjectItemID& other) const noexcept     { return getRawID() < other.getRawID(); }

private:
    int itemNumber = 0, projectNumber = 0;
};

/** The ID in a property's text; a missing property gives 0/0. */
ProjectItemID readProjectItemIDProperty (const juce::ValueTree&, const juce::Identifier&);

/** The ID in the "mediaId" property. */
ProjectItemID readMediaId (const juce::ValueTree&);

/** The element's valid "mediaId" attribute, or a new ID in the given project (nothing written back). */
ProjectItemID readMediaIdAttribute (const juce::XmlElement*, int projectNumber);

/** The toString texts of a list of IDs, in order. */
juce::StringArray toStringArray (const juce::Array<ProjectItemID>&);

} // namespace fervaline_engine

namespace juce
{
    /** Lets a CachedValue<ProjectItemID> bind to a tree property holding the text form. */
    template <>
    struct VariantConverter<fervaline_engine::ProjectItemID>
    {
        static fervaline_engine::ProjectItemID fromVar (const var& v)    { return fervaline_engine::ProjectItemID (v.toString()); }
        static var toVar (const fervaline_engine::ProjectItemID& id)      { return id.toString(); }
    };
}
