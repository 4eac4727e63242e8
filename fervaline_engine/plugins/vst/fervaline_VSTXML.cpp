/*
 * Turns parsed XML into a tree of groups and parameters with lists of value types and templates,
 * and answers lookups on the result. createFor finds the structure element, refuses one that nests
 * too deep or has an overlong attribute, then walks its children once in document order. A group
 * that names a template is expanded on the spot from the templates read so far, so a template has
 * to stand before the groups that use it. isWithinNestingLimit works on raw text instead, and is
 * only of use before that text is parsed.
 */
#include "fervaline_VSTXML.h"

namespace fervaline_engine
{

namespace
{
    constexpr const char* structureTag = "VSTParametersStructure";

    // Real files nest a handful of groups and keep attributes short; anything far beyond is a
    // broken or hostile file, and the module then shows its parameters flat.
    constexpr int maxGroupDepth = 64;
    constexpr int maxAttributeLength = 64 * 1024;

    bool isTag (const juce::XmlElement& e, const char* tag)
    {
        return e.getTagName().equalsIgnoreCase (tag);
    }

    bool isWithinLimits (const juce::XmlElement& e, int depth)
    {
        // Tested before descending, so the recursion itself stops one level past the limit however
        // deep the element goes.
        if (depth > maxGroupDepth)
            return false;

        for (int i = 0; i < e.getNumAttributes(); ++i)
            if (e.getAttributeValue (i).length() > maxAttributeLength)
                return false;

        for (auto* child : e.getChildIterator())
            if (! isWithinLimits (*child, depth + 1))
                return false;

        return true;
    }

    void readParamAttributes (const juce::XmlElement& e, VSTXML::Param& p)
    {
        p.name = e.getStringAttribute ("name");
        p.label = e.getStringAttribute ("label");
        p.type = e.getStringAttribute ("type");
        p.numberOfStates = e.getStringAttribute ("numberOfStates").getIntValue();
        p.defaultValue = (float) e.getStringAttribute ("defaultValue").getDoubleValue();

        // "Vol, Volume," gives the two names "Vol" and "Volume"; a missing attribute leaves the
        // list empty.
        p.shortNames.addTokens (e.getStringAttribute ("shortName"), ",", {});
        p.shortNames.trim();
        p.shortNames.removeEmptyStrings();
    }

    std::unique_ptr<VSTXML::Param> readParam (const juce::XmlElement& e, VSTXML::Group* parent)
    {
        auto p = std::make_unique<VSTXML::Param>();
        p->parent = parent;
        // A missing or non-numeric id reads as 0, which is also a real module index.
        p->paramID = e.getStringAttribute ("id").getIntValue();
        readParamAttributes (e, *p);
        return p;
    }

    std::unique_ptr<VSTXML::ValueType> readValueType (const juce::XmlElement& e)
    {
        auto type = std::make_unique<VSTXML::ValueType>();
        type->name = e.getStringAttribute ("name");
        type->label = e.getStringAttribute ("label");

        // Entries without a range share 0..1 by the count of all children, whatever their tag.
        const auto n = e.getNumChildElements();
        int k = 0;

        for (auto* child : e.getChildIterator())
        {
            if (! isTag (*child, "Entry"))
                continue;

            auto entry = std::make_unique<VSTXML::Entry>();
            entry->name = child->getStringAttribute ("name");

            if (child->hasAttribute ("value"))
            {
                entry->range = VSTXML::Range::fromText (child->getStringAttribute ("value"));
            }
            else
            {
                // With four entries and no ranges, the second covers 0.25 up to but not including
                // 0.5. Only the last includes its high end, so that 1.0 belongs to a state and no
                // boundary value belongs to two.
                entry->range.low = (float) k / (float) n;
                entry->range.high = (float) (k + 1) / (float) n;
                entry->range.lowInclusive = true;
                entry->range.highInclusive = (k + 1 == n);
            }

            type->entries.add (entry.release());
            // Entries with a range of their own are counted too, so a later one without a range
            // keeps the share that matches its position.
            ++k;
        }

        return type;
    }

    std::unique_ptr<VSTXML::Template> readTemplate (const juce::XmlElement& e)
    {
        auto t = std::make_unique<VSTXML::Template>();
        t->name = e.getStringAttribute ("name");

        for (auto* child : e.getChildIterator())
        {
            auto p = std::make_unique<VSTXML::Param>();
            // The id stays text here because its number depends on the values of the group that
            // uses the template; paramID is worked out in readTemplateGroup.
            p->expr = child->getStringAttribute ("id");
            readParamAttributes (*child, *p);
            t->params.add (p.release());
        }

        return t;
    }
}

//==============================================================================
bool VSTXML::isWithinNestingLimit (const juce::String& text)
{
    // A rough count of open elements is enough: it only has to stop a parse far too deep.
    int depth = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p == '<')
        {
            const auto next = *(p + 1);

            // The limit of 66 open elements leaves room for an outer element, the structure at
            // depth 0 and the 64 levels below it that isWithinLimits accepts. Declarations and
            // comments open nothing and are not counted.
            if (next == '/')
                --depth;
            else if (next != '?' && next != '!' && ++depth > maxGroupDepth + 2)
                return false;
        }
        else if (*p == '/' && *(p + 1) == '>')
        {
            // A self-closing element was counted at its "<" and has no closing tag to take it off
            // again.
            --depth;
        }
    }

    return true;
}

VSTXML::Range VSTXML::Range::fromText (const juce::String& text)
{
    Range r;
    // The direction of each bracket decides inclusion: "]0.5, 1]" leaves out 0.5 and includes 1.
    // Text without a comma gives the same number for both ends, so "[0.5]" holds just 0.5.
    r.lowInclusive = text.startsWith ("[");
    r.highInclusive = text.endsWith ("]");

    const auto bare = text.removeCharacters ("[]");
    r.low = (float) bare.upToFirstOccurrenceOf (",", false, false).getDoubleValue();
    r.high = (float) bare.fromLastOccurrenceOf (",", false, false).getDoubleValue();
    return r;
}

//==============================================================================
std::unique_ptr<VSTXML> VSTXML::createFor (const juce::XmlElement& element)
{
    auto* structure = isTag (element, structureTag) ? &element : nullptr;

    if (structure == nullptr)
        for (auto* child : element.getChildIterator())
            if (isTag (*child, structureTag))
                { structure = child; break; }

    if (structure == nullptr || ! isWithinLimits (*structure, 0))
        return {};

    std::unique_ptr<VSTXML> xml (new VSTXML());

    for (auto* child : structure->getChildIterator())
    {
        if (isTag (*child, "Param"))
            xml->paramTree.add (readParam (*child, nullptr).release());
        else if (isTag (*child, "ValueType"))
            xml->valueTypes.add (readValueType (*child).release());
        else if (isTag (*child, "Template"))
            xml->templates.add (readTemplate (*child).release());
        else if (isTag (*child, "Group"))
            xml->readGroup (*child, nullptr, xml->paramTree);
    }

    return xml;
}

void VSTXML::readGroup (const juce::XmlElement& e, Group* parent, juce::OwnedArray<Base>& into)
{
    // The array owns the group from the next line on. Children may keep the raw pointer as their
    // parent, since a growing array moves its pointers and not the groups.
    auto* group = new Group();
    into.add (group);
    group->parent = parent;
    group->name = e.getStringAttribute ("name");

    if (e.hasAttribute ("template"))
    {
        // The template supplies the whole content; child elements of such a group are not read.
        readTemplateGroup (e, *group);
        return;
    }

    for (auto* child : e.getChildIterator())
    {
        if (isTag (*child, "Param"))
            group->paramTree.add (readParam (*child, group).release());
        else if (isTag (*child, "Group"))
            readGroup (*child, group, group->paramTree);
    }
}

void VSTXML::readTemplateGroup (const juce::XmlElement& e, Group& group)
{
    const auto templateName = e.getStringAttribute ("template");

    juce::StringArray values;
    values.addTokens (e.getStringAttribute ("values"), ";", {});
    values.trim();

    for (auto* t : templates)
    {
        // Unlike tags, template names must match in case. An unknown name leaves the group empty,
        // and templates sharing a name all add their parameters in order.
        if (t->name != templateName)
            continue;

        for (auto* source : t->params)
        {
            // A copy, because several groups can expand the same template, each with its own
            // parent and indices.
            auto* p = new Param (*source);
            p->parent = &group;
            p->expr = {};
            p->paramID = getParamIDFromTemplate (source->expr, values);
            group.paramTree.add (p);
        }
    }
}

int VSTXML::getParamIDFromTemplate (const juce::String& expression, const juce::StringArray& values)
{
    auto text = expression;

    for (auto& value : values)
    {
        if (! value.containsChar ('='))
            continue;

        const auto name = value.upToFirstOccurrenceOf ("=", false, false);

        // String::replace skips what it inserted, so a name made of digits that shows up in its
        // own number is replaced once, not forever. An empty name would match everywhere.
        if (name.isNotEmpty())
            text = text.replace (name, juce::String (value.fromFirstOccurrenceOf ("=", false, false).getIntValue()));
    }

    // Only digits and signs survive, so a name that no value replaced counts for nothing. The
    // padding makes each sign a token: "offset+2" with offset=16 becomes "16 + 2" and sums to 18.
    text = text.retainCharacters ("01234567890-+").replace ("+", " + ").replace ("-", " - ");

    int result = 0;
    bool negative = false;

    for (auto& piece : juce::StringArray::fromTokens (text, " ", {}))
    {
        if (piece == "+")
            negative = false;
        else if (piece == "-")
            negative = true;
        else
            result += negative ? -piece.getIntValue() : piece.getIntValue();
    }

    return result;
}

//==============================================================================
const VSTXML::Param* VSTXML::getParamForID (int index) const
{
    // Held in a std::function so that the lambda can call itself by name for nested groups. A
    // group is searched to its end before its next sibling, which settles which of two equal
    // indices is found.
    std::function<const Param* (const juce::OwnedArray<Base>&)> search = [&] (const juce::OwnedArray<Base>& tree) -> const Param*
    {
        for (auto* b : tree)
        {
            if (auto* p = dynamic_cast<const Param*> (b))
            {
                if (p->paramID == index)
                    return p;
            }
            else if (auto* g = dynamic_cast<const Group*> (b))
            {
                if (auto* found = search (g->paramTree))
                    return found;
            }
        }

        return nullptr;
    };

    return search (paramTree);
}

// The match is case-sensitive and the first of two equal names wins. The result belongs to this
// object and must not outlive it.
const VSTXML::ValueType* VSTXML::getValueType (const juce::String& name) const
{
    for (auto* t : valueTypes)
        if (t->name == name)
            return t;

    return nullptr;
}

} // namespace fervaline_engine
