/*
 * Reads the suite's shared icon shapes and pictures once, in the constructor, into two arrays that
 * the getters then look up by position, so the order of the source lists decides which number
 * gives which picture.
 */
#include "fervaline_PluginIconSet.h"

#include <fervaline_SuiteData.h>
#include <fervaline_SuiteShapeData.h>

namespace fervaline
{

PluginIconSet::PluginIconSet()
{
    static_assert (SuiteShapeData::numShapes == numShapes, "the shape list must hold every numbered shape");

    for (auto* shape : SuiteShapeData::allShapes)
    {
        juce::MemoryInputStream in (shape->data, (size_t) shape->size, false);
        juce::Path path;
        path.loadPathFromStream (in);
        shapes.add (path);
    }

    const char* const pictures[numDrawables] = { "suite_logo_light_svg", "suite_knob_light_svg", "suite_thumb_light_svg",
                                                 "suite_logo_dark_svg",  "suite_knob_dark_svg",  "suite_thumb_dark_svg" };

    for (auto* name : pictures)
    {
        int size = 0;
        auto* data = SuiteData::getNamedResource (name, size);
        // A picture that is missing or does not parse still adds a null, so the ones after it keep
        // their numbers.
        drawables.add (data != nullptr ? juce::Drawable::createFromImageData (data, (size_t) size).release() : nullptr);
    }
}

const juce::Path& PluginIconSet::getShape (int index) const
{
    // Static because the method returns a reference, which must outlive the call.
    static const juce::Path none;
    return juce::isPositiveAndBelow (index, shapes.size()) ? shapes.getReference (index) : none;
}

juce::Drawable* PluginIconSet::getDrawable (int index) const
{
    return drawables[index];
}

} // namespace fervaline
