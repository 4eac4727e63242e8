/*
 * Binds a title and a body to the plug-in's state through the Edit's undo manager, so changes to
 * either can be undone.
 */
#include "fervaline_TextFilter.h"
#include "../model/edit/fervaline_Edit.h"
#include "../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

TextFilter::TextFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    title.referTo (state, IDs::title, &edit.getUndoManager());
    body.referTo (state, IDs::body, &edit.getUndoManager());
}

TextFilter::~TextFilter() = default;

juce::ValueTree TextFilter::createState()
{
    juce::ValueTree v (IDs::FILTER);
    // Needs no undo manager: the node is new and belongs to no tree yet.
    v.setProperty (IDs::type, getPluginName(), nullptr);
    return v;
}

juce::String TextFilter::getName() const
{
    return title.get().isNotEmpty() ? title.get() : TRANS ("Text Plugin");
}

} // namespace fervaline_engine
