#include "PropertyId.h"

namespace
{
    const juce::String menuMark ("<p>");
}

PropertyId::PropertyId (const char* t)
    : PropertyId (juce::String (t))
{
}

PropertyId::PropertyId (const juce::String& t)
    : text (t),
      hash ((juce::uint64) t.hashCode64()),
      endsWithP (t.endsWith (menuMark))
{
}

juce::String PropertyId::getDisplayText() const
{
    if (endsWithP)
        return juce::translate (text.replace (menuMark, {})) + menuMark;

    return juce::translate (text);
}
