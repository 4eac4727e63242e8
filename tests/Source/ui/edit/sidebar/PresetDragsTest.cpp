/*
 * Checks which kinds of preset a dragged preset is accepted as, judging by the preset's content.
 * Each content in a table is wrapped as a drag and tried against a list of kinds, so wrong
 * refusals and wrong acceptances both show.
 */
#include "support/fervaline_TestSupport.h"

#include "ui/edit/sidebar/PresetDrags.h"

#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

namespace
{
    // A null argument gives a preset without a child. The returned var shares ownership of the
    // tree object, so nothing has to be deleted.
    juce::var dragOf (const char* firstChildXml)
    {
        juce::ValueTree preset ("PRESET");

        if (firstChildXml != nullptr)
            preset.appendChild (juce::ValueTree::fromXml (firstChildXml), nullptr);

        return juce::var (new fervaline_engine::ReferenceCountedValueTree (preset));
    }
}

TEST (PresetDrags, EachKindAcceptsItsContent)
{
    using K = PresetKind;

    struct Case { const char* content; std::vector<K> kinds; };

    // One content can count as several kinds: a track holding a filter is also a plug-in preset.
    // Input slots count from 0, so inputDevice1 needs maxInputs of at least 2.
    const Case cases[] =
    {
        { "<TRACK/>",                                   { K::track } },
        { "<TRACK><FILTER/></TRACK>",                   { K::track, K::plugins } },
        { "<TRACK inputDevice=\"in\"/>",                { K::track, K::inputs, K::input } },
        { "<TRACK inputDevice1=\"in\"/>",               { K::track } },                         // slot 1 of a one-input track
        { "<TRACK inputDevice1=\"in\" maxInputs=\"2\"/>", { K::track, K::inputs, K::input } },
        { "<OUTPUTDEVICES><DEVICE/></OUTPUTDEVICES>",   { K::track, K::outputs } },
        { "<INPUTS/>",                                  { K::inputs } },
        { "<FILTER/>",                                  { K::plugins } },
        { "<RACKFILTER/>",                              { K::plugins } },
        { "<VSTDATA/>",                                 { K::pluginState } },
        { "<INPUT/>",                                   { K::input } },
        { "<CLIP/>",                                    { K::clip } },
        { "<DEVICE/>",                                  {} },
        { "<MARKER/>",                                  {} },
        { nullptr,                                      {} },                                   // an empty preset
    };

    // Trying 15 contents against these 9 kinds makes 135 checks. No case lists device or other, so
    // both have to be refused throughout.
    const K all[] = { K::track, K::inputs, K::plugins, K::pluginState, K::outputs, K::input, K::device, K::clip, K::other };

    for (auto& c : cases)
    {
        const auto drag = dragOf (c.content);

        for (auto kind : all)
        {
            const bool expected = std::find (c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
            EXPECT_EQ (isPresetDragOfKind (drag, kind), expected) << (c.content != nullptr ? c.content : "(none)") << " kind " << (int) kind;
        }
    }

    // Not a preset: a tree of another type, or no tree at all.
    EXPECT_FALSE (isPresetDragOfKind (juce::var (new fervaline_engine::ReferenceCountedValueTree (juce::ValueTree::fromXml ("<TRACK><FILTER/></TRACK>"))), K::plugins));
    // A var that holds plain text has no tree to look into and must simply be refused.
    EXPECT_FALSE (isPresetDragOfKind (juce::var ("text"), K::track));
}
