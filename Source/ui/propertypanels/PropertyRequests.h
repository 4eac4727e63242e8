#pragma once

#include "PropertyId.h"

#include <fervaline_engine/selection/fervaline_Selectable.h>

namespace fervaline_engine
{
    class AutomatableParameter;
    class Edit;
    class EditViewState;
}

//==============================================================================
/** The Edit a row's selection belongs to and its view state; either may be null. */
struct PropertyContext
{
    fervaline_engine::Edit* edit = nullptr;
    fervaline_engine::EditViewState* viewState = nullptr;
};

namespace juce { class Component; }
namespace fervaline_engine { class SelectionManager; }

/** What a row asks its panel class for: the value of one key for its selection. */
struct GetPropertyRequest
{
    fervaline_engine::SelectableList selection;
    PropertyId id;
    PropertyContext context;

    /** The manager whose selection holds the first selected object, or null. */
    fervaline_engine::SelectionManager* getSelectionManager() const;

    /** Takes the context of a row inside that component (PropertyComp::findPropertyContext). */
    void setContextFrom (juce::Component&);
};

/** What a row hands its panel class: a new value of one key for its selection. */
struct SetPropertyRequest
{
    fervaline_engine::SelectableList selection;
    PropertyId id;
    juce::var value;
    PropertyContext context;

    /** The manager whose selection holds the first selected object, or null. */
    fervaline_engine::SelectionManager* getSelectionManager() const;

    /** Takes the context of a row inside that component (PropertyComp::findPropertyContext). */
    void setContextFrom (juce::Component&);
};

//==============================================================================
// The value form of numeric rows: the number, then the text to show in double quotes
// (-6.02"-6.02 dB"). Readers split it at the first double quote.

/** The number (as juce::String (float) writes it) followed by the quoted text; a text that
    already starts or ends with a quote gets no second one there. */
juce::var makeQuotedTextAndValueVar (const juce::String& text, float number);

/** The parameter's current value with its own text. */
juce::var makeParameterValueVar (const fervaline_engine::AutomatableParameter&);

/** A level in decibels with its text ("-6.02 dB", "+3.0 dB"; "-INF dB" at or below the floor). */
juce::var makeDecibelValueVar (int decimals, float decibels, float minusInfinityDb);
