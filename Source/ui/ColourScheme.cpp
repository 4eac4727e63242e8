/*
 * Builds, names and applies colour schemes, with the row table as the one link between an index,
 * an id, a default and a global colour variable. Loading starts from the defaults and overwrites
 * by id, while capturing and applying copy between a scheme and the variables by index. A scheme's
 * colours must therefore stay in row order. Applying doesn't repaint anything;
 * refreshAllTopLevelWindows does that separately.
 */
#include "ColourScheme.h"

#include <BinaryData.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    const char* const schemeResourceMarker = "_fervalinecolours";

    bool hasDefaultColours (const juce::Array<juce::Colour>& colours)
    {
        const auto& rows = getColourSchemeRows();

        // The size is checked first because getReference below needs valid indices; a shorter or
        // longer list never counts as the default.
        if (colours.size() != (int) rows.size())
            return false;

        for (size_t i = 0; i < rows.size(); ++i)
            if (colours.getReference ((int) i).getARGB() != rows[i].defaultColour.getARGB())
                return false;

        return true;
    }
}

//==============================================================================
ColourScheme::ColourScheme()
{
    initColourSchemeWithDefaults (*this);
}

juce::Colour ColourScheme::getColour (int index) const
{
    return juce::isPositiveAndBelow (index, colours.size()) ? colours.getReference (index) : juce::Colour();
}

//==============================================================================
const std::vector<ColourSchemeRow>& getColourSchemeRows()
{
    // Built on the first call. Each row's last member is a reference to the global itself, so
    // assigning to it changes what paint code reads.
    static const std::vector<ColourSchemeRow> rows
    {
        #define FERVALINE_BASE_COLOUR_ROW(id, label, defaultColour, keepsAlpha) \
            { #id, label, juce::Colour ((juce::uint32) defaultColour), keepsAlpha, id },
        FERVALINE_BASE_COLOURS (FERVALINE_BASE_COLOUR_ROW)
        #undef FERVALINE_BASE_COLOUR_ROW
    };

    return rows;
}

void fillDefaultSchemeColours (ColourScheme& scheme)
{
    for (auto& row : getColourSchemeRows())
        scheme.colours.add (row.defaultColour);
}

void initColourSchemeWithDefaults (ColourScheme& scheme)
{
    scheme.name = {};
    scheme.colours.clear();
    fillDefaultSchemeColours (scheme);
}

void setColourSchemeColourByName (ColourScheme& scheme, const juce::String& id, juce::Colour colour)
{
    const auto& rows = getColourSchemeRows();

    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (id == rows[i].id)
        {
            // For example, 0x80FF4C4C given for "red" is stored as 0xFFFF4C4C, while "muteButton"
            // would keep the 0x80.
            if (! rows[i].keepsAlpha)
                colour = colour.withAlpha (1.0f);

            // Setting past the end of a juce::Array appends, which would put the colour at the
            // wrong index. Padding first keeps the order: with 2 colours and i = 4, three
            // transparent entries are added and the last is replaced.
            while (scheme.colours.size() <= (int) i)
                scheme.colours.add ({});

            scheme.colours.set ((int) i, colour);
            return;
        }
    }
}

ColourScheme loadColourSchemeFromXml (const juce::XmlElement& root)
{
    // Starts with the full default list, so a colour the document leaves out keeps its default.
    ColourScheme scheme;

    for (auto* col : root.getChildIterator())
        if (col->getTagName().equalsIgnoreCase ("COL"))
            setColourSchemeColourByName (scheme, col->getStringAttribute ("name"),
                                         // every hex digit counts and everything else is skipped,
                                         // so "0xff000000" and "ff000000" read alike
                                         juce::Colour ((juce::uint32) col->getStringAttribute ("col").getHexValue32()));

    scheme.name = root.getStringAttribute ("name");
    return scheme;
}

juce::Array<ColourScheme> getColourSchemesFromDocuments (const juce::StringArray& documentTexts)
{
    juce::Array<ColourScheme> schemes;
    // The default goes in first and unconditionally, so index 0 exists even with no documents. A
    // text that fails to parse takes no slot, and later schemes move up by one.
    schemes.add (ColourScheme());

    for (auto& text : documentTexts)
        if (auto root = juce::XmlDocument::parse (text))
            schemes.add (loadColourSchemeFromXml (*root));

    return schemes;
}

juce::Array<ColourScheme> getBuiltInColourSchemes()
{
    juce::StringArray documents;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        auto* name = BinaryData::namedResourceList[i];

        if (! juce::String (name).contains (schemeResourceMarker))
            continue;

        int size = 0;

        if (auto* data = BinaryData::getNamedResource (name, size))
            documents.add (juce::String::fromUTF8 (data));
    }

    return getColourSchemesFromDocuments (documents);
}

juce::String getColourSchemeName (const ColourScheme& scheme)
{
    if (scheme.name.isNotEmpty())
        return scheme.name;

    // The test is on colours alone, so an unnamed scheme that was edited back to the defaults
    // shows as "Default" again.
    return juce::translate (hasDefaultColours (scheme.colours) ? "Default" : "Custom");
}

juce::StringArray getColourSchemeNames()
{
    juce::StringArray names;

    for (auto& scheme : getBuiltInColourSchemes())
        names.add (getColourSchemeName (scheme));

    return names;
}

ColourScheme captureCurrentColourScheme()
{
    ColourScheme scheme;
    // The constructor has already filled in the defaults; without this the captured colours would
    // be appended after them and the list would be twice as long.
    scheme.colours.clear();

    for (auto& row : getColourSchemeRows())
        scheme.colours.add (row.variable);

    if (! hasDefaultColours (scheme.colours))
        scheme.name = juce::translate ("Custom");

    return scheme;
}

void applyColourScheme (const ColourScheme& scheme)
{
    const auto& rows = getColourSchemeRows();

    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].variable = scheme.getColour ((int) i);

    // Must follow the loop, since the derived colours are computed from the base variables just
    // written.
    updateDerivedColours();
}

void refreshAllTopLevelWindows()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
    {
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i))
        {
            // Matched by component name, so an editor window must carry exactly this title to be
            // repainted rather than sent the change.
            if (window->getName() == getColourSchemeEditorTitle())
                window->repaint();
            else
                window->sendLookAndFeelChange();
        }
    }
}

juce::String getColourSchemeEditorTitle()
{
    return "Colour-scheme Editor";
}

bool isLightColourSchemeOn()
{
    return (bool) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::lowContrastUI);
}
