#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce
{
    /** Lets a CachedValue<Colour> bind to a property holding the colour's hex text ("ff112233").
        A missing or empty property gives transparent black. */
    template <>
    struct VariantConverter<Colour>
    {
        static Colour fromVar (const var& v)
        {
            if (v.isInt() || v.isInt64())
                return Colour ((uint32) (int64) v);

            return Colour::fromString (v.toString());
        }

        static var toVar (const Colour& c)     { return c.toString(); }
    };
}
