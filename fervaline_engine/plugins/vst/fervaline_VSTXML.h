#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A module's parameter-structure file ("VSTParametersStructure"), read once: the groups that
    arrange the module's parameters, their display and short names, and the value types that
    make a parameter discrete with named states. Templates are expanded into the groups that
    name them while reading, so the tree holds only real parameter indices.

    Owned by the VSTPlugin whose module shipped the file; its parameters keep pointers into it.
    Read-only after createFor, any thread.
*/
class VSTXML
{
public:
    struct Group;

    struct Base
    {
        virtual ~Base() = default;
        Group* parent = nullptr;
    };

    /** A value v is inside when it is above (or at) low and below (or at) high. */
    struct Range
    {
        /** "[0, 0.5[" is 0 to 0.5 with only the low end included. */
        static Range fromText (const juce::String&);

        bool contains (float v) const noexcept
        {
            return (lowInclusive ? v >= low : v > low) && (highInclusive ? v <= high : v < high);
        }

        float low = 0.0f, high = 1.0f;
        bool lowInclusive = true, highInclusive = false;
    };

    struct Param  : public Base
    {
        int paramID = 0;            // the module's index (0 inside a template)
        juce::String expr;          // inside a template: the id text, over the group's values
        juce::String name, label, type;
        juce::StringArray shortNames;
        int numberOfStates = 0;
        float defaultValue = 0.0f;
    };

    struct Group  : public Base
    {
        juce::String name;
        juce::OwnedArray<Base> paramTree;
    };

    struct Entry
    {
        juce::String name;
        Range range;
    };

    struct ValueType
    {
        juce::String name, label;
        juce::OwnedArray<Entry> entries;
    };

    struct Template
    {
        juce::String name;
        juce::OwnedArray<Param> params;
    };

    //==============================================================================
    /** The structure in the element (or its first "VSTParametersStructure" child); null when it
        holds none. */
    static std::unique_ptr<VSTXML> createFor (const juce::XmlElement&);

    /** False for text whose elements nest deeper than any structure file may: the toolkit's
        parser recurses per level, so such text is not parsed at all. */
    static bool isWithinNestingLimit (const juce::String& xmlText);

    /** The first parameter with that index, depth first in document order; null when none. */
    const Param* getParamForID (int index) const;

    /** The value type of exactly that name; null when none. */
    const ValueType* getValueType (const juce::String& name) const;

    /** A template id such as "offset+2" evaluated with values such as "offset=16" (gives 18).
        Each replacement acts only on the text as it stood before it, so a value whose name
        appears in another value's number never loops. */
    static int getParamIDFromTemplate (const juce::String& expression, const juce::StringArray& values);

    juce::OwnedArray<Base> paramTree;
    juce::OwnedArray<ValueType> valueTypes;
    juce::OwnedArray<Template> templates;

private:
    //==============================================================================
    VSTXML() = default;

    void readGroup (const juce::XmlElement&, Group* parent, juce::OwnedArray<Base>& into);
    void readTemplateGroup (const juce::XmlElement&, Group&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSTXML)
};

} // namespace fervaline_engine
