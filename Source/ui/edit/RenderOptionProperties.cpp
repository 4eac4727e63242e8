/*
 * Builds the rows of the render settings and reads and writes the RenderOptions values behind
 * them, with a property id linking each row to its value. addRenderOptionProperties() picks a
 * layout by render type, and the layouts place their rows in whole units inside the area they get.
 * Building also changes the options: the rate, size and quality rows first move a stored value
 * that the format doesn't offer to one that it does. setRenderOptionProperty() stores a value,
 * raises the rebuild flag for some ids and then recomputes the options' hash.
 */
#include "RenderOptionProperties.h"
#include "ID3Dialog.h"
#include "TrackSelectionComponent.h"
#include "../propertypanels/PropertyRequests.h"
#include "../propertypanels/SelectedObjects.h"
#include "../StandardButton.h"

#include <fervaline_engine/model/clips/fervaline_EditClip.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

using namespace fervaline_engine;
namespace ids = RenderPropertyIds;

namespace
{
    // Counts the leading entries of getAll(), file to editMetadata, which isRenderOutputProperty()
    // accepts by position. The last three, addRenderOptions, addToLibrary and reverse, stay
    // outside. A key added to or moved in that list must keep this number in step.
    constexpr int numOutputKeys = 21;
    constexpr float levelMinDb = -30.0f, levelMaxDb = 0.0f, levelStepDb = 0.1f;
    constexpr float minusInfinityDb = -100.0f;

    bool is (const PropertyId& id, const char* text)
    {
        return id == PropertyId (text);
    }

    // CachedValue's own assignment also writes when the new value equals a default still in use,
    // which would put the property into the tree. Comparing first leaves an unchanged option
    // untouched.
    template <typename T>
    void setIfDifferent (juce::CachedValue<T>& value, const T& newValue)
    {
        if (value.get() != newValue)
            value = newValue;
    }

    void addToggle (PropertyCompSet& set, const char* id, const juce::String& tooltip, int x, int y, int w)
    {
        set.addButtonPropertyWithTarget (id, tooltip, StandardButton::plainButton, x, y, w, 1, nullptr, 0.4f, nullptr);
    }

    // Adds one row, for either the RMS or the peak level. With both scaling flags set the RMS row
    // wins.
    void addLevelRow (EditViewState& view, RenderOptions& o, PropertyCompSet& set, int x, int y, int w, float labelWidth)
    {
        const bool rms = o.renderAdjustBasedOnRMS.get();
        set.addNumberProperty (rms ? ids::rmsLevel : ids::peakLevel,
                               rms ? TRANS ("Sets the desired level for the RMS of the output file")
                                   : TRANS ("Sets the desired level for the peak of the output file"),
                               x, y, w, 1, true, false, labelWidth, false, nullptr, true, nullptr, 0, &view.edit,
                               levelMinDb, levelMaxDb, levelStepDb, 1.0);
    }

    /** The level row applies only while the options scale the output. The render parameters
        take these flags (and the rate and format the rows read) straight from the options. */
    bool scalesLevel (const RenderOptions& o)
    {
        return o.renderNormalise.get() || o.renderAdjustBasedOnRMS.get();
    }

    bool isCompressed (int format)
    {
        return format == RenderOptions::flacFormat || format == RenderOptions::oggFormat
                || format == RenderOptions::mp3Format;
    }

    bool takesTags (int format)
    {
        return format == RenderOptions::oggFormat || format == RenderOptions::mp3Format;
    }

    // MP3 counts as able to do both whatever the format object reports. Any other format must
    // report mono and stereo, or there is no choice to offer and the toggle is left out.
    bool canWriteMonoAndStereo (juce::AudioFormat& format, int formatNumber)
    {
        return formatNumber == RenderOptions::mp3Format || (format.canDoMono() && format.canDoStereo());
    }

    // The marks may lie in either order: in at 8 and out at 5 give 3, as do in at 5 and out at 8.
    double getMarkedLength (const EditViewState& view)
    {
        return std::abs (view.markOut.get() - view.markIn.get());
    }

    juce::String getPassThroughTooltip()
    {
        return "(" + TRANS ("Note that many plugins will swallow any MIDI data that passes into them") + ")";
    }

    /** "Format", with "Stereo" beside it when the format can write both, then rate and size;
        returns the format the rows were made for (null for MIDI). */
    juce::AudioFormat* addFormatRow (RenderOptions& o, PropertyCompSet& set, int x, int y, int w)
    {
        // The format object is asked for first because that can change renderFormat, as when an
        // MP3 choice falls back. The number read after it then matches the object.
        auto* format = o.getAudioFormat();
        const auto formatNumber = o.renderFormat.get();

        if (format != nullptr && canWriteMonoAndStereo (*format, formatNumber))
        {
            // The two fill the left half exactly, the toggle taking what the division leaves: with
            // w = 20 the list is 6 wide and the toggle 10 - 6 = 4.
            set.addChoiceProperty (ids::format, o.getFormatDisplayNames(), {}, x, y, w / 3, 1, nullptr);
            addToggle (set, ids::stereo, {}, x + w / 3, y, w / 2 - w / 3);
        }
        else
        {
            set.addChoiceProperty (ids::format, o.getFormatDisplayNames(), {}, x, y, w / 2, 1, nullptr);
        }

        if (format != nullptr)
            addSampleRateAndSizeProperties (o, set, *format, { x + w / 2, y, w / 4, 1 }, { x + w / 2 + w / 4, y, w / 4, 1 });

        return format;
    }

    // Reads the number at the front of a text: " 24-bit" gives 24 and "-3 dB" gives -3, while
    // "abc", "-" and an empty text give 0 with found false. The flag tells a real 0 from no
    // number.
    int leadingInteger (const juce::String& text, bool& found)
    {
        auto trimmed = text.trimStart();
        found = trimmed.isNotEmpty() && (juce::CharacterFunctions::isDigit (trimmed[0])
                                          || (trimmed[0] == '-' && juce::CharacterFunctions::isDigit (trimmed[1])));
        return found ? trimmed.getIntValue() : 0;
    }
}

//==============================================================================
const juce::StringArray& RenderPropertyIds::getAll()
{
    static const juce::StringArray all
    {
        file, format, stereo, sampleRate, sampleSize, quality, removeSilence, normalise, adjustBasedOnRMS,
        rmsLevel, peakLevel, dither, markedRegion, selectedTracks, selectedClips, tracksToRender, separateFiles,
        realTime, passThroughPlugins, addMetadata, editMetadata,
        addRenderOptions, addToLibrary, reverse
    };

    return all;
}

bool isRenderOutputProperty (const PropertyId& id)
{
    auto& all = RenderPropertyIds::getAll();

    for (int i = 0; i < numOutputKeys; ++i)
        if (id == PropertyId (all[i]))
            return true;

    return false;
}

// Accepts the after-render keys too, so reverse passes here but not in isRenderOutputProperty().
bool isRenderOptionProperty (const PropertyId& id)
{
    for (auto& text : RenderPropertyIds::getAll())
        if (id == PropertyId (text))
            return true;

    return false;
}

//==============================================================================
void addRenderOptionProperties (EditViewState& view, RenderOptions& o, PropertyCompSet& set,
                                const SelectableList& selected, juce::Rectangle<int> area)
{
    // Clip and track renders share one layout. MIDI notes and edit exports share another, which
    // also serves any type not named here.
    switch (o.getRenderType())
    {
        case RenderOptions::editClipRender:     addEditClipRenderProperties (view, o, set, selected, area); break;
        case RenderOptions::clipRender:
        case RenderOptions::trackRender:        addTrackRenderProperties (view, o, set, selected, area); break;
        case RenderOptions::midiNotesRender:
        case RenderOptions::editExport:
        default:                                addExportProperties (view, o, set, selected, area); break;
    }

    const auto type = o.getRenderType();

    // These types get the after-render rows on top of their layout, in the same area.
    if (type == RenderOptions::clipRender || type == RenderOptions::trackRender || type == RenderOptions::midiNotesRender)
        addAfterRenderProperties (view, o, set, selected, area);
}

void addExportProperties (EditViewState& view, RenderOptions& o, PropertyCompSet& set,
                          const SelectableList& selected, juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth();
    const auto formatNumber = o.renderFormat.get();
    const bool isMidi = formatNumber == RenderOptions::midiFormat;

    set.addFileProperty (ids::file, {}, x, y, w, 1, false, 3.0f);

    if (isMidi)
    {
        // For MIDI the rows that concern audio (rate, size, silence, levels, dither) are left out.
        set.addChoiceProperty (ids::format, o.getFormatDisplayNames(), {}, x, y + 1, w / 2, 1, nullptr);
        addToggle (set, ids::passThroughPlugins, getPassThroughTooltip(), x + w / 2, y + 2, w / 2);
    }
    else
    {
        addFormatRow (o, set, x, y + 1, w);
        addToggle (set, ids::removeSilence, {}, x, y + 2, w / 2);

        // Next free row of the right half. For FLAC with a level row, quality takes y + 2,
        // normalise y + 3, adjustBasedOnRMS y + 4 and the level y + 5; without a quality row the
        // others move up by one.
        int right = y + 2;

        // Read again instead of using formatNumber, since addFormatRow() may have changed it.
        if (isCompressed (o.renderFormat.get()))
            addQualityProperty (o, set, { x + w / 2, right++, w / 2, 1 });

        addToggle (set, ids::normalise, TRANS ("Allows the output level to be scaled based on its peak level"), x + w / 2, right++, w / 2);
        addToggle (set, ids::adjustBasedOnRMS, TRANS ("Allows the output level to be scaled based on its average level"), x + w / 2, right++, w / 2);

        if (scalesLevel (o))
            addLevelRow (view, o, set, x + w / 2, right++, w / 2, 3.0f);

        addToggle (set, ids::dither, TRANS ("Allows the output to be dithered if it is less than 32 bits"), x, y + 3, w / 2);
    }

    // Next free row of the left half. Audio formats have used y + 2 for removeSilence and y + 3
    // for dither; MIDI has used neither, so its rows start two higher.
    int left = isMidi ? y + 2 : y + 4;

    // Marks 0.05 or less apart count as no region. Leaving the toggle out doesn't clear the stored
    // flag.
    if (getMarkedLength (view) > 0.05)
        addToggle (set, ids::markedRegion, {}, x, left++, w / 2);

    // One toggle at most: with tracks and clips both selected, the tracks win.
    if (isAnySelectedObjectOfType<Track> (selected))
        addToggle (set, ids::selectedTracks, {}, x, left++, w / 2);
    else if (isAnySelectedObjectOfType<Clip> (selected))
        addToggle (set, ids::selectedClips, {}, x, left++, w / 2);

    addToggle (set, ids::separateFiles, TRANS ("Renders all tracks to separate files"), x, left++, w / 2);
    addToggle (set, ids::realTime, TRANS ("Slows down rendering (in case some plugins have problems with rendering quickly)"),
               x, left++, w / 2);

    // The format number, not the row's: an MP3 choice without an encoder has fallen back by now.
    if (takesTags (o.renderFormat.get()))
    {
        if (! o.renderAddMetadata.get())
        {
            addToggle (set, ids::addMetadata, TRANS ("Adds ID3 or Vorbis info such as title and artist"), x, left, w / 2);
        }
        else
        {
            // With w = 20 the half is 10, so the toggle gets 10 * 2 / 3 = 6 and the button 10 / 3
            // = 3. The multiplication must come first: 2 / 3 alone is 0 in integers.
            const int toggleWidth = (w / 2) * 2 / 3;
            addToggle (set, ids::addMetadata, TRANS ("Adds ID3 or Vorbis tags such as title and artist"), x, left, toggleWidth);
            set.addButton (ids::editMetadata, TRANS ("Edits ID3 or Vorbis"), StandardButton::plainButton,
                           x + toggleWidth, left, (w / 2) / 3, 1);
        }
    }

    // MIDI notes come through this layout too but get their addToLibrary toggle from
    // addAfterRenderProperties(); adding it here for them as well would give one id two rows. Row
    // y + 8 is clear of the right column, which ends at y + 5 at the latest.
    if (o.getRenderType() == RenderOptions::editExport)
        addToggle (set, ids::addToLibrary, TRANS ("Adds the rendered file to the loop library"), x + (w / 4) * 3, y + 8, w / 4);
}

void addTrackRenderProperties (EditViewState& view, RenderOptions& o, PropertyCompSet& set,
                               const SelectableList&, juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth();

    set.addFileProperty (ids::file, {}, x, y, w, 1, false, 3.0f);
    addFormatRow (o, set, x, y + 1, w);

    if (getMarkedLength (view) > 0.05)
        addToggle (set, ids::markedRegion, {}, x, y + 2, w / 2);

    addToggle (set, ids::passThroughPlugins, getPassThroughTooltip(), x + w / 2, y + 2, w / 2);
}

void addEditClipRenderProperties (EditViewState& view, RenderOptions& o, PropertyCompSet& set,
                                  const SelectableList& selected, juce::Rectangle<int> area)
{
    // Without an edit clip in the selection no rows are added at all.
    if (getFirstSelectedObjectAs<EditClip> (selected) == nullptr)
        return;

    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Widths round down: w = 20 gives three columns of 6 and leaves 2 units free at the right.
    const int column = w / 3;

    if (auto* format = o.getAudioFormat())
    {
        addSampleRateAndSizeProperties (o, set, *format, { x, y, column, 1 }, { x, y + 1, column, 1 });

        // Next free row of the second column. With all rows present pass-through lands on y + 4;
        // without the stereo toggle normalise starts at y and the rest follow.
        int second = y;

        if (canWriteMonoAndStereo (*format, o.renderFormat.get()))
            addToggle (set, ids::stereo, {}, x + column, second++, column);

        addToggle (set, ids::normalise, TRANS ("Allows the output level to be scaled based on its peak level"), x + column, second++, column);
        addToggle (set, ids::adjustBasedOnRMS, TRANS ("Allows the output level to be scaled based on its average level"), x + column, second++, column);

        if (scalesLevel (o))
            addLevelRow (view, o, set, x + column, second++, column, 4.0f);

        addToggle (set, ids::passThroughPlugins, getPassThroughTooltip(), x + column, second, column);
    }

    addToggle (set, ids::dither, TRANS ("Allows the output to be dithered if it is less than 32 bits"), x, y + 2, column);
    addToggle (set, ids::realTime, TRANS ("Slows down rendering (in case some plugins have problems with rendering quickly)"),
               x, y + 3, column);

    set.addComponent (new TrackSelectionComponent (set.getSelection()), x + 2 * column, y, column, h);
}

void addAfterRenderProperties (EditViewState&, RenderOptions& o, PropertyCompSet& set,
                               const SelectableList&, juce::Rectangle<int> area)
{
    const int x = area.getX(), w = area.getWidth();
    const bool forNotes = o.getRenderType() == RenderOptions::midiNotesRender;
    // getBottom() is the row just after the area. For an area of rows 0 to 9 the notes use 8, 9
    // and 10, and the other types put their single list at 10.
    const int stripTop = area.getBottom() - (forNotes ? 2 : 0);

    set.addChoiceProperty (ids::addRenderOptions, o.getAddOptionDisplayNames(), {}, x + w / 2, stripTop, w / 2, 1, nullptr);

    if (forNotes)
    {
        addToggle (set, ids::addToLibrary, TRANS ("Adds the rendered file to the loop library"), x + w / 2, stripTop + 1, w / 2);
        addToggle (set, ids::reverse, TRANS ("Reverses the rendered file"), x + (w / 4) * 3, stripTop + 2, w / 4);
    }
}

void addSampleRateAndSizeProperties (RenderOptions& o, PropertyCompSet& set, juce::AudioFormat& format,
                                     juce::Rectangle<int> rateCell, juce::Rectangle<int> sizeCell)
{
    const auto rates = format.getPossibleSampleRates();
    const auto depths = format.getPossibleBitDepths();

    juce::StringArray rateChoices, sizeChoices;

    for (auto r : rates)
        rateChoices.add (juce::String (r));

    // The number is swapped in after translation, so one translated text serves every depth: 24
    // turns "32-bit" into "24-bit".
    for (auto d : depths)
        sizeChoices.add (TRANS ("32-bit").replace ("32", juce::String (d)));

    // The stored rate is a double and the format's rates are integers, so it is rounded before the
    // search. A rate the format lacks becomes 44100 if that is offered, else the first one listed,
    // else 0: a stored 96000 becomes 44100 with rates of 44100 and 48000, but 8000 with 8000 and
    // 16000.
    auto rate = juce::roundToInt (o.renderSampleRate.get());

    if (! rates.contains (rate))
        rate = rates.contains (44100) ? 44100 : (rates.isEmpty() ? 0 : rates.getFirst());

    o.setSampleRate (rate);
    setRenderOptionProperty (ids::sampleRate, o, rate);

    auto depth = o.renderBitDepth.get();

    // The same rule with 16 preferred: a stored 32 with depths of 16 and 24 becomes 16.
    if (! depths.contains (depth))
        depth = depths.contains (16) ? 16 : (depths.isEmpty() ? 0 : depths.getFirst());

    setIfDifferent (o.renderBitDepth, depth);

    set.addChoiceProperty (ids::sampleRate, rateChoices, {}, rateCell.getX(), rateCell.getY(), rateCell.getWidth(), rateCell.getHeight(), nullptr);
    set.addChoiceProperty (ids::sampleSize, sizeChoices, {}, sizeCell.getX(), sizeCell.getY(), sizeCell.getWidth(), sizeCell.getHeight(), nullptr);
}

void addQualityProperty (RenderOptions& o, PropertyCompSet& set, juce::Rectangle<int> cell)
{
    const auto choices = o.getQualityChoices();

    if (! choices.isEmpty())
    {
        // A text that was not in the list stored -1: that is out of range too.
        auto index = o.renderQualityIndex.get();

        // Falls back to the middle of the list: with 10 choices an index of 12 becomes 5.
        if (! juce::isPositiveAndBelow (index, choices.size()))
            index = choices.size() / 2;

        if (! juce::isPositiveAndBelow (index, choices.size()))
            index = 0;

        // Goes by text, which the setter turns back into the index before it recomputes the hash.
        // The setter raises no rebuild flag for quality or sampleRate, so storing them while the
        // rows are being built doesn't ask for another build.
        setRenderOptionProperty (ids::quality, o, choices[index]);
    }

    set.addChoiceProperty (ids::quality, choices, {}, cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(), nullptr);
}

//==============================================================================
juce::var getRenderOptionProperty (RenderOptions& o, const PropertyId& id)
{
    // An index outside the list, such as the -1 stored for an unknown text, reads as an empty
    // text.
    auto textAt = [] (const juce::StringArray& list, int index) -> juce::var
    {
        return juce::isPositiveAndBelow (index, list.size()) ? list[index] : juce::String();
    };

    if (is (id, ids::file))                 return o.getDestinationFile().getFullPathName();
    if (is (id, ids::format))               return RenderOptions::getFormatDisplayName ((RenderOptions::TargetFileFormat) o.renderFormat.get());
    if (is (id, ids::stereo))               return o.renderStereo.get();
    if (is (id, ids::sampleRate))           return juce::roundToInt (o.renderSampleRate.get());
    // Gives text, not a number: 24 reads as "24-bit", and the setter takes the leading number back
    // out.
    if (is (id, ids::sampleSize))           return juce::String (o.renderBitDepth.get()) + "-bit";
    if (is (id, ids::quality))              return textAt (o.getQualityChoices(), o.renderQualityIndex.get());
    if (is (id, ids::removeSilence))        return o.renderRemoveSilence.get();
    if (is (id, ids::normalise))            return o.renderNormalise.get();
    if (is (id, ids::adjustBasedOnRMS))     return o.renderAdjustBasedOnRMS.get();
    if (is (id, ids::rmsLevel))             return makeDecibelValueVar (2, (float) o.renderRMSLevelDb.get(), minusInfinityDb);
    if (is (id, ids::peakLevel))            return makeDecibelValueVar (2, (float) o.renderPeakLevelDb.get(), minusInfinityDb);
    if (is (id, ids::dither))               return o.renderDither.get();
    if (is (id, ids::markedRegion))         return o.renderMarkedRegion.get();
    if (is (id, ids::selectedTracks))       return o.renderSelectedTracks.get();
    if (is (id, ids::selectedClips))        return o.renderSelectedClips.get();
    if (is (id, ids::tracksToRender))       return o.getTrackListText();
    if (is (id, ids::separateFiles))        return o.renderTracksToSeparateFiles.get();
    if (is (id, ids::realTime))             return o.renderRealTime.get();
    if (is (id, ids::passThroughPlugins))   return o.renderFilter.get();
    if (is (id, ids::addMetadata))          return o.renderAddMetadata.get();
    if (is (id, ids::addRenderOptions))     return textAt (o.getAddOptionDisplayNames(), o.renderOptions.get());
    if (is (id, ids::addToLibrary))         return o.addRenderToLibrary.get();
    if (is (id, ids::reverse))              return o.reverseRender.get();

    // Unknown ids end here, and so does editMetadata, which is an action without a value.
    return {};
}

void setRenderOptionProperty (const PropertyId& id, RenderOptions& o, const juce::var& value)
{
    // The rebuilds flag marks options that can change which rows are needed, as normalise brings
    // in the level row. The table holds references into o, so it has to be made anew for each
    // call.
    struct BoolKey { const char* id; juce::CachedValue<bool>& value; bool rebuilds; };

    const BoolKey bools[] =
    {
        { ids::stereo,              o.renderStereo,                 false },
        { ids::removeSilence,       o.renderRemoveSilence,          false },
        { ids::normalise,           o.renderNormalise,              true },
        { ids::adjustBasedOnRMS,    o.renderAdjustBasedOnRMS,       true },
        { ids::dither,              o.renderDither,                 false },
        { ids::markedRegion,        o.renderMarkedRegion,           false },
        { ids::selectedTracks,      o.renderSelectedTracks,         false },
        { ids::selectedClips,       o.renderSelectedClips,          false },
        { ids::separateFiles,       o.renderTracksToSeparateFiles,  true },
        { ids::realTime,            o.renderRealTime,               false },
        { ids::passThroughPlugins,  o.renderFilter,                 false },
        { ids::addMetadata,         o.renderAddMetadata,            true },
        { ids::addToLibrary,        o.addRenderToLibrary,           false },
        { ids::reverse,             o.reverseRender,                false }
    };

    // Returns whether the id was known. Values are stored in here, so the hash below is worked out
    // from the new state.
    auto handled = [&]
    {
        for (auto& b : bools)
        {
            if (is (id, b.id))
            {
                setIfDifferent (b.value, (bool) value);

                if (b.rebuilds)
                    o.raiseRebuildFlag();

                return true;
            }
        }

        if (is (id, ids::file))
        {
            o.setDestinationPath (value.toString());
        }
        else if (is (id, ids::format))
        {
            // Stereo, rate, size, quality and tag rows depend on the format, so they have to be
            // made again.
            o.setFormatByDisplayName (value.toString());
            o.raiseRebuildFlag();
        }
        else if (is (id, ids::sampleRate))
        {
            setIfDifferent (o.renderSampleRate, (double) value);
        }
        else if (is (id, ids::sampleSize))
        {
            // A text without a leading number ("abc") keeps the depth: 0 bits would write nothing.
            bool found = false;
            auto depth = value.isString() ? leadingInteger (value.toString(), found) : (int) value;

            // Only the text branch sets found, so a plain number needs the second test to be
            // stored.
            if (found || ! value.isString())
                setIfDifferent (o.renderBitDepth, depth);
        }
        else if (is (id, ids::quality))
        {
            setIfDifferent (o.renderQualityIndex, o.getQualityChoices().indexOf (value.toString()));
        }
        else if (is (id, ids::rmsLevel))
        {
            setIfDifferent (o.renderRMSLevelDb, (double) value);
            o.raiseRebuildFlag();
        }
        else if (is (id, ids::peakLevel))
        {
            setIfDifferent (o.renderPeakLevelDb, (double) value);
        }
        else if (is (id, ids::tracksToRender))
        {
            setIfDifferent (o.renderTracks, value.toString());
        }
        else if (is (id, ids::addRenderOptions))
        {
            // A text missing from the list stores -1, which the getter shows as empty.
            setIfDifferent (o.renderOptions, o.getAddOptionDisplayNames().indexOf (value.toString()));
        }
        else if (is (id, ids::editMetadata))
        {
            // The value is ignored here, but the id counts as known and the hash is recomputed.
            ID3Dialog::editTagsOfCurrentEdit();
        }
        else
        {
            return false;
        }

        return true;
    }();

    // An unknown id leaves the options and their hash alone.
    if (handled)
        o.recomputeHash();
}
