#pragma once

#include "PropertyId.h"

#include <fervaline_engine/selection/fervaline_Selectable.h>

namespace fervaline_engine
{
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

/** What a row asks its panel class for: the value of one key for its selection. */
struct GetPropertyRequest
{
    fervaline_engine::SelectableList selection;
    PropertyId id;
    PropertyContext context;
};

/** What a row hands its panel class: a new value of one key for its selection. */
struct SetPropertyRequest
{
    fervaline_engine::SelectableList selection;
    PropertyId id;
    juce::var value;
    PropertyContext context;
};
