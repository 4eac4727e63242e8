#pragma once

#include "ColourVariables.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A colour scheme: a name and one colour per base colour, in the order of
    FERVALINE_BASE_COLOURS. The built-in default scheme is made in code; the others come from the
    embedded scheme documents (XML `COLOURS` with `COL` children). Applying one sets the colour
    variables that every paint routine reads.

    A value, copied freely. Message thread (applying one writes the colour variables).
*/
class ColourScheme
{
public:
    /** The default scheme: an empty name and the default colours. */
    ColourScheme();

    /** The colour at that index, or transparent black beyond the list. */
    juce::Colour getColour (int index) const;

    /** The colours in base-colour order. */
    juce::Array<juce::Colour> colours;

    /** Empty for the default scheme and for a captured scheme equal to it. */
    juce::String name;
};

//==============================================================================
/** One base colour of a scheme, as the scheme code and a scheme editor see it. */
struct ColourSchemeRow
{
    const char* id;
    const char* label;
    juce::Colour defaultColour;

    /** When clear, a colour read for this row is made opaque. */
    bool keepsAlpha;

    juce::Colour& variable;
};

/** The base colours in scheme order (numBaseColours rows). */
const std::vector<ColourSchemeRow>& getColourSchemeRows();

/** Appends the default colours, in order, to the scheme's list. */
void fillDefaultSchemeColours (ColourScheme&);

/** Makes the scheme the default one: an empty name and the default colours. */
void initColourSchemeWithDefaults (ColourScheme&);

/** The scheme a document describes: the defaults, changed by every `COL` child (tag in any case)
    whose "name" is a base colour id, in document order, named by the root's "name". */
ColourScheme loadColourSchemeFromXml (const juce::XmlElement& root);

/** Sets the colour of that id (exact id; made opaque unless its row keeps alpha); an unknown id
    changes nothing. */
void setColourSchemeColourByName (ColourScheme&, const juce::String& id, juce::Colour);

/** The default scheme, then one scheme per embedded scheme document, in resource order. */
juce::Array<ColourScheme> getBuiltInColourSchemes();

/** The default scheme followed by the scheme of each document text that parses (the others are
    left out): what getBuiltInColourSchemes makes of the embedded documents. */
juce::Array<ColourScheme> getColourSchemesFromDocuments (const juce::StringArray& documentTexts);

/** The name to show: the scheme's own, else "Default" when its colours are the defaults and
    "Custom" when they are not (translated). */
juce::String getColourSchemeName (const ColourScheme&);

/** getColourSchemeName of every built-in scheme, in the same order. */
juce::StringArray getColourSchemeNames();

/** The base colours in force, named "Custom" when they differ from the defaults. */
ColourScheme captureCurrentColourScheme();

/** Makes the scheme's colours the base colours (transparent black where the scheme has none)
    and computes the derived ones. */
void applyColourScheme (const ColourScheme&);

/** Lets every top-level window pick up changed colours: each gets a look-and-feel change, except
    a scheme editor window, which is only repainted. */
void refreshAllTopLevelWindows();

/** "Colour-scheme Editor": the component name a scheme editor window takes. */
juce::String getColourSchemeEditorTitle();

/** The stored light/dark switch (the user setting "lowContrastUI"): true for "Light Scheme". */
bool isLightColourSchemeOn();
