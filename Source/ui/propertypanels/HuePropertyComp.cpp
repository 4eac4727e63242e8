/*
 * Builds a property row whose editor is a strip of hue swatches, handing the strip this row to
 * send picks to.
 */
#include "HuePropertyComp.h"
#include "HueComp.h"

HuePropertyComp::HuePropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                                  bool withNoneCell, float labelWidth)
    : LabeledPropertyComp (id, tooltip, selection, labelWidth),
      hueComp (new HueComp (*this, withNoneCell))
{
    setEditor (hueComp);
}

HuePropertyComp::~HuePropertyComp() = default;
