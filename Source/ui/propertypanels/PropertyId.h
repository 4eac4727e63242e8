#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The key of a property row: an English interface text ("Name", "Set Program<p>") with its
    64-bit hash, which alone decides equality. A text ending in "<p>" labels a button that opens
    a menu; the mark survives translation.

    A small value type; any thread.
*/
class PropertyId
{
public:
    PropertyId() = default;
    PropertyId (const char* text);
    PropertyId (const juce::String& text);

    bool operator== (const PropertyId& other) const noexcept    { return hash == other.hash; }
    bool operator!= (const PropertyId& other) const noexcept    { return hash != other.hash; }

    const juce::String& getText() const noexcept                 { return text; }
    juce::uint64 getHash() const noexcept                        { return hash; }
    bool endsWithMenuMark() const noexcept                       { return endsWithP; }

    /** The text translated for display; a trailing "<p>" is kept out of the translation and
        appended again. Message thread (the translations). */
    juce::String getDisplayText() const;

    //==============================================================================
    /** The texts of the keys the framework's own rows use; the panels' keys join the table in
        PropertyId.cpp. Checked once (debug builds) for two texts of one hash. */
    static const juce::StringArray& getFixedKeyTexts();

    /** Pairs of different texts with the same hash, as "first | second"; empty when none. */
    static juce::StringArray findHashClashes (const juce::StringArray& texts);

private:
    juce::String text;
    juce::uint64 hash = 0;
    bool endsWithP = false;
};

/** True when a row's name, as its panel shows it, is the key's display text. Message thread. */
inline bool isRow (const juce::String& name, const PropertyId& row)
{
    return name == row.getDisplayText();
}

inline bool isRow (const juce::String& name, const char* id)
{
    return isRow (name, PropertyId (id));
}
