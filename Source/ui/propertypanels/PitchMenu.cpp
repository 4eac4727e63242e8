#include "PitchMenu.h"

#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

namespace PitchMenu
{

namespace
{
    int getItemId (double semitones)      { return juce::roundToInt ((semitones + 256.0) * 256.0); }

    void addSeparatorUnlessLast (juce::PopupMenu& m)
    {
        juce::PopupMenu::MenuItemIterator items (m);
        bool lastIsSeparator = true;

        while (items.next())
            lastIsSeparator = items.getItem().isSeparator;

        if (! lastIsSeparator)
            m.addSeparator();
    }
}

void addPitchMenuItem (juce::PopupMenu& m, int octaves, double semitones)
{
    juce::String text;

    if (octaves != 0)
    {
        semitones = octaves * 12.0;
        text = (octaves > 0 ? "+" : "")
                 + (std::abs (octaves) == 1 ? TRANS ("1 octave").replace ("1", juce::String (octaves))
                                            : TRANS ("33 octaves").replace ("33", juce::String (octaves)));
    }
    else
    {
        text = semitones == 0.0 ? TRANS ("Original pitch") : fervaline_engine::getSemitonesString (semitones);
    }

    m.addItem (getItemId (semitones), text);
}

juce::PopupMenu createPitchMenu()
{
    juce::PopupMenu m;
    addPitchMenuItem (m, 2, 0);
    addPitchMenuItem (m, 1, 0);
    addSeparatorUnlessLast (m);

    for (int s = 11; s >= 1; --s)
        addPitchMenuItem (m, 0, s);

    addSeparatorUnlessLast (m);
    addPitchMenuItem (m, 0, 0);
    addSeparatorUnlessLast (m);

    for (int s = 1; s <= 11; ++s)
        addPitchMenuItem (m, 0, -s);

    addSeparatorUnlessLast (m);
    addPitchMenuItem (m, -1, 0);
    addPitchMenuItem (m, -2, 0);
    return m;
}

std::optional<double> getSemitonesOfItem (int itemId)
{
    if (itemId <= 0)
        return std::nullopt;

    return (itemId - 65536) / 256.0;
}

} // namespace PitchMenu
