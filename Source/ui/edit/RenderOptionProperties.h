#pragma once

#include "../propertypanels/PropertyCompSet.h"

namespace fervaline_engine
{
    class EditViewState;
    class RenderOptions;
}

//==============================================================================
// The rows of the render settings, shared by the render dialog (GeneralExporter) and the
// Edit clip's property panel, and the accessors that connect a row's key to the options.
// A grid area is (column, row, width, height) of the set's panel. Message thread only.

/** The keys of the render-option rows: the 21 whose change alters the rendered output, then
    the three that only say what happens to the result. */
namespace RenderPropertyIds
{
    inline constexpr const char* file                   = "File";
    inline constexpr const char* format                 = "Format";
    inline constexpr const char* stereo                 = "Stereo";
    inline constexpr const char* sampleRate             = "Sample Rate";
    inline constexpr const char* sampleSize             = "Sample Size";
    inline constexpr const char* quality                = "Quality";
    inline constexpr const char* removeSilence          = "Remove Silence at Start/End";
    inline constexpr const char* normalise              = "Normalise";
    inline constexpr const char* adjustBasedOnRMS       = "Adjust Level Based on RMS";
    inline constexpr const char* rmsLevel               = "RMS Level";
    inline constexpr const char* peakLevel              = "Peak Level";
    inline constexpr const char* dither                 = "Dithering Enabled";
    inline constexpr const char* markedRegion           = "Only Render Marked Region";
    inline constexpr const char* selectedTracks         = "Only Render Selected Tracks";
    inline constexpr const char* selectedClips          = "Only Render Selected Clips";
    inline constexpr const char* tracksToRender         = "Tracks to Render";
    inline constexpr const char* separateFiles          = "Render Each Track to a Separate File";
    inline constexpr const char* realTime               = "Render at 1x Play-Speed";
    inline constexpr const char* passThroughPlugins     = "Pass Through Plugins";
    inline constexpr const char* addMetadata            = "Add ID3/Vorbis Info";
    inline constexpr const char* editMetadata           = "Edit";
    inline constexpr const char* addRenderOptions       = "Add Render Options";
    inline constexpr const char* addToLibrary           = "Add to Library";
    inline constexpr const char* reverse                = "Reverse";

    /** All 24 texts, output keys first. */
    const juce::StringArray& getAll();
}

//==============================================================================
/** Adds the rows for the options' render type into the area: the Edit clip's (type 0), the
    clips' and tracks' (1 and 2) or the export's (3 and 4), then for types 1 to 3 what to do
    with the result. The selected objects are the ones the rows are about (the dialog passes the
    Edit alone; the Edit clip's panel its selection). */
void addRenderOptionProperties (fervaline_engine::EditViewState&, fervaline_engine::RenderOptions&, PropertyCompSet&,
                                const fervaline_engine::SelectableList& selected, juce::Rectangle<int> area);

/** Types 3 and 4: destination, format, rate and size, silence, levels, dither, then the
    region, selection, separate-file, play-speed and tag switches down the left half. */
void addExportProperties (fervaline_engine::EditViewState&, fervaline_engine::RenderOptions&, PropertyCompSet&,
                          const fervaline_engine::SelectableList& selected, juce::Rectangle<int> area);

/** Types 1 and 2: destination, WAV or AIFF with rate and size, marked region and plug-ins. */
void addTrackRenderProperties (fervaline_engine::EditViewState&, fervaline_engine::RenderOptions&, PropertyCompSet&,
                               const fervaline_engine::SelectableList& selected, juce::Rectangle<int> area);

/** Type 0, three columns: rate, size, dither and play speed; the levels and plug-ins; the
    source Edit's tracks. Nothing unless the first selected object is an Edit clip. */
void addEditClipRenderProperties (fervaline_engine::EditViewState&, fervaline_engine::RenderOptions&, PropertyCompSet&,
                                  const fervaline_engine::SelectableList& selected, juce::Rectangle<int> area);

/** Types 1 to 3: "Add Render Options" at the bottom of the area's right half (for type 3 two
    rows up, with "Add to Library" under it and "Reverse" one row below the area). */
void addAfterRenderProperties (fervaline_engine::EditViewState&, fervaline_engine::RenderOptions&, PropertyCompSet&,
                               const fervaline_engine::SelectableList& selected, juce::Rectangle<int> area);

/** The rate and size choices the format offers, after fitting the options to them: a rate
    the format lacks becomes 44100 when offered, else its first rate; a size it lacks 16,
    else its first size. */
void addSampleRateAndSizeProperties (fervaline_engine::RenderOptions&, PropertyCompSet&, juce::AudioFormat&,
                                     juce::Rectangle<int> rateCell, juce::Rectangle<int> sizeCell);

/** The quality choices of the compressed format, with the stored index brought into range
    first (half the number of choices, else the first). */
void addQualityProperty (fervaline_engine::RenderOptions&, PropertyCompSet&, juce::Rectangle<int> cell);

//==============================================================================
/** The value a render-option row shows; void for any other key. */
juce::var getRenderOptionProperty (fervaline_engine::RenderOptions&, const PropertyId&);

/** Applies a row's new value to the options, raises their rebuild flag when the rows no longer
    fit, and recomputes their hash; other keys change nothing. "Edit" opens the tag editor on
    the current Edit of the main window. */
void setRenderOptionProperty (const PropertyId&, fervaline_engine::RenderOptions&, const juce::var& newValue);

/** True for the 21 keys whose change alters the rendered output. */
bool isRenderOutputProperty (const PropertyId&);

/** True for those 21 and the three after-render keys. */
bool isRenderOptionProperty (const PropertyId&);
