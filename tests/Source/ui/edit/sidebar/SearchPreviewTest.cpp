/*
 * Exercises the strip on the search page that previews a chosen item: what is taken from the item,
 * which of two previews shows it, how a preset goes onto a track, how its chain is drawn and
 * dragged, and how audio and live preview follow their controls. The TEST_F cases open an Edit
 * window through openSearchPage() and pass the strip ValueTrees, directly with setItem() or by way
 * of the results model; the plain TEST cases need no window. Live preview and apply are global
 * settings that outlast a window, so TearDown() switches both off after each TEST_F case. The
 * strip's getter for the preview that is not showing returns null, so pointers are fetched again
 * after a change of kind.
 */
#include "../EditWindowTestFixture.h"
#include "../../support/ComponentTestHelpers.h"
#include "../../support/MouseDriver.h"
#include "support/fervaline_TestSupport.h"
#include "ui/ColourScheme.h"
#include "ui/edit/StripWindowSidePanel.h"
#include "ui/FilePreviewPlayer.h"
#include "ui/PreviewVolComp.h"
#include "ui/PreviewVolumeFilter.h"
#include "ui/edit/sidebar/AudioPreview.h"
#include "ui/edit/sidebar/Thumbnail.h"
#include "ui/edit/sidebar/PresetPreview.h"
#include "ui/edit/sidebar/PresetThumbnail.h"
#include "ui/edit/sidebar/SearchPanel.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;
using PresetPreview = PreviewComponent::PresetPreview;

namespace
{
    // Makes a real, readable file for the previews: mono, 16 bits, 4410 samples at 44100 Hz, so a
    // tenth of a second, and silent. The file is returned whether or not the stream could be
    // opened.
    juce::File writeWav (const juce::File& file)
    {
        juce::AudioBuffer<float> tone (1, 4410);
        // A new AudioBuffer holds undefined samples, so it is cleared before being written.
        tone.clear();
        // A JUCE output stream on an existing file starts at its end, so without this a second
        // call for the same name would append another WAV after the first.
        file.deleteFile();
        juce::WavAudioFormat wav;

        // The stream is released to a raw pointer because createWriterFor() takes ownership only
        // when it succeeds.
        if (auto* out = file.createOutputStream().release())
        {
            // Once made, the writer deletes the stream; if it is null the stream still belongs to
            // this function, hence the delete in the else branch. The writer goes out of scope
            // with the if statement, which completes the header before the file is returned.
            if (std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out, 44100.0, 1, 16, {}, 0)); writer != nullptr)
                writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
            else
                delete out;
        }

        return file;
    }

    // Joins the types in chain order, so one string comparison checks both which plug-ins are
    // there and their order, as in "delay,reverb". An empty chain gives an empty string.
    juce::String previewPluginTypesOf (const AudioTrack& t)
    {
        juce::StringArray types;

        for (auto* f : t.getPluginList().getFilters())
            types.add (f->getPluginType());

        return types.joinIntoString (",");
    }

    class SearchPreviewTest  : public EditWindowTest
    {
    protected:
        // The keys are reset before the base class closes the window. A test that leaves apply or
        // live preview on would otherwise change what the next one sees when it selects a preset.
        void TearDown() override
        {
            for (auto* key : { &PresetPreview::livePreviewSetting, &PresetPreview::applySetting })
                GlobalFunctions::setSettingValue (*key, false);

            EditWindowTest::TearDown();
        }

        // Looks the panel up before showing it, so the first side panel must already hold one. A
        // missing panel throws because gtest's ASSERT macros need a function returning void; gtest
        // reports the exception as a failure of the running test.
        SearchPanel& openSearchPage (const juce::String& editXml = "<EDIT/>")
        {
            auto& w = open (editXml);
            auto* page = w.getSidePanels()[0]->findPanel<SearchPanel>();

            if (page == nullptr)
                throw std::runtime_error ("no search page");

            w.showSearchPanel();
            return *page;
        }
    };
}

//==============================================================================
// What live preview and apply take of an item: a track preset's track, a preset's plug-ins, a
// plug-in or a lone rack in a track of its own; nothing of a clip preset or a library plug-in.
TEST (SearchPreviewContentTest, PresetsGiveTheTrackOrPlugInsTheyHold)
{
    // The expected content is written as the root's type, a space, then the children's types
    // joined by commas. An empty string stands for an invalid tree, meaning there is nothing to
    // preview.
    struct Case { const char* item; const char* content; };
    // Several loose plug-ins keep their PRESET root, while a lone plug-in is wrapped in a TRACK.
    // The rack's item has only an id, yet its content must have a child of type "rack", so the
    // RACKFILTER node is not passed on as it stands.
    const Case cases[] = {
        { "<PRESET><FILTER type=\"delay\"/><FILTER type=\"reverb\"/></PRESET>",    "PRESET delay,reverb" },
        { "<FILTER type=\"delay\"/>",                                                "TRACK delay" },
        { "<PRESET><TRACK name=\"t\"><FILTER type=\"chorus\"/></TRACK></PRESET>",  "TRACK chorus" },
        { "<PRESET><RACKFILTER id=\"7\"/></PRESET>",                                 "TRACK rack" },
        { "<PRESET><CLIP type=\"midi\"/></PRESET>",                                  "" },
        { "<PRESET/>",                                                               "" },
        { "<PLUGIN name=\"Delay\" idString=\"delay\"/>",                             "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        const auto content = PresetPreview::getPreviewContent (juce::ValueTree::fromXml (c.item));
        juce::StringArray types;

        // A child without a type adds an empty entry, so a stray child also fails the comparison:
        // "TRACK delay" would become "TRACK delay,".
        for (const auto& child : content)
            types.add (child["type"].toString());

        // Validity is tested first to tell no content from empty content: a valid PRESET without
        // children would give "PRESET " with a trailing space, not an empty string.
        EXPECT_EQ (content.isValid() ? content.getType().toString() + " " + types.joinIntoString (",") : juce::String(),
                   juce::String (c.content));
    }

    // A description is used as it is; a PLUGIN without one falls back to its name and
    // manufacturer, leaving out whichever is absent. A PRESET's name is no fallback, so the last
    // row expects "No Description".
    struct Text { const char* item; const char* description; };
    const Text texts[] = {
        { "<PRESET description=\"Warm\"/>",                        "Warm" },
        { "<PLUGIN name=\"Delay\" manufacturer=\"Maker\"/>",       "Delay, Maker" },
        { "<PLUGIN manufacturer=\"Maker\"/>",                      "Maker" },
        { "<PLUGIN/>",                                             "No Description" },
        { "<PRESET name=\"Nameless\"/>",                           "No Description" },
    };

    for (auto& t : texts)
        EXPECT_EQ (PresetPreview::getDescription (juce::ValueTree::fromXml (t.item)), juce::String (t.description)) << t.item;

    // The first argument of getInputsWarning() selects the text about four inputs, the second the
    // one about monitoring. With both set, the four-input text comes first and a blank line
    // separates them.
    const juce::String four ("You can only preview using four inputs at a time, only the first four in this list will be active"),
                       silent ("No selected inputs have input monitoring enabled so there will be no audible output");
    EXPECT_EQ (PresetPreview::getInputsWarning (true, false), four);
    EXPECT_EQ (PresetPreview::getInputsWarning (false, true), silent);
    EXPECT_EQ (PresetPreview::getInputsWarning (true, true), four + "\r\n\r\n" + silent);
    EXPECT_EQ (PresetPreview::getInputsWarning (false, false), "");
}

//==============================================================================
// The strip shows a loop in the audio preview (a missing file keeps the one shown) and a preset
// or plug-in in the preset preview, one of the two at a time; a header row empties the preview.
TEST_F (SearchPreviewTest, TheStripShowsEachItemInThePreviewOfItsKind)
{
    auto& page = openSearchPage();
    auto& strip = page.getPreview();
    const auto tone = writeWav (appDataFolder.getChildFile ("tone.wav"));
    const auto loop = [] (const juce::File& f) { return juce::ValueTree::fromXml ("<LOOP path=\"" + f.getFullPathName() + "\"/>"); };
    const auto preset = juce::ValueTree::fromXml ("<PRESET name=\"p\" description=\"Warm\"><FILTER type=\"delay\"/></PRESET>");

    ASSERT_NE (strip.getAudioPreview(), nullptr) << "an empty loop at first";
    EXPECT_EQ (strip.getAudioPreview()->getFile().getFile(), juce::File());

    // The steps run in order on one strip, so what a row expects can depend on the row before it.
    struct Step { juce::ValueTree item; bool audio; const char* file; const char* description; };
    // gone.wav is never written, so the second row still expects tone.wav. The invalid tree then
    // clears the file but leaves the audio preview showing, while MARKER, coming after a plug-in,
    // leaves the preset preview showing without text. The last row checks the way back from preset
    // to audio.
    const Step steps[] = {
        { loop (tone),                                        true,  "tone.wav", "" },
        { loop (appDataFolder.getChildFile ("gone.wav")),     true,  "tone.wav", "" },
        { juce::ValueTree(),                                  true,  "",         "" },
        { preset,                                             false, "",         "Warm" },
        { juce::ValueTree::fromXml ("<PLUGIN name=\"Chorus\"/>"),              false, "",         "Chorus" },
        { juce::ValueTree ("MARKER"),                         false, "",         "" },
        { loop (tone),                                        true,  "tone.wav", "" },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.item.toXmlString());
        strip.setItem (step.item);
        // These two are assertions because the branches below dereference the pointer; together
        // they also prove that exactly one preview exists at each step.
        ASSERT_EQ (strip.getAudioPreview() != nullptr, step.audio);
        ASSERT_EQ (strip.getPresetPreview() != nullptr, ! step.audio);

        if (step.audio)
        {
            EXPECT_EQ (strip.getAudioPreview()->getFile().getFile().getFileName(), juce::String (step.file));
            EXPECT_EQ (strip.getAudioPreview()->getBounds(), strip.getLocalBounds());
        }
        else
        {
            EXPECT_EQ (strip.getPresetPreview()->getDescriptionEditor().getText(), juce::String (step.description));
        }
    }

    // Checked after the last switch of preview: changing the kind of item must not alter the
    // strip's height or its place 6 pixels above the bottom of the page.
    EXPECT_EQ (strip.getBounds().getHeight(), SearchPanel::previewHeight);
    EXPECT_EQ (strip.getBottom(), page.getHeight() - 6);
}

// With apply on, a preset chosen in the results (a click, or Return) goes onto the selected
// track as one undo step: its plug-ins replace the track's, with a volume and a meter added; the
// track takes the preset's colour and inputs but keeps its name, height and id, and what the
// preset does not hold. Stepping onto a result with the keys applies nothing.
TEST_F (SearchPreviewTest, ApplyPutsAChosenPresetOnTheSelectedTrackAndKeepsItsIdentity)
{
    // The track's values each test one rule: the height must survive, the colour must be replaced,
    // and the image, which the preset lacks, must stay.
    auto& page = openSearchPage ("<EDIT>" + track ("a", "<FILTER type=\"compressor\" id=\"1234/50\"/>",
                                                   "height=\"60\" colour=\"ff112233\" imageIdOrData=\"id:Guitar\"") + "</EDIT>");
    auto* a = collectAudioTracks (*edit)[0];
    // ValueTree copies share their data, so only createCopy() keeps the old mediaId for comparison
    // once the track has changed.
    const auto before = a->state.createCopy();
    // Name, mediaId and height differ from the track's on purpose, so taking any of them over
    // would show. The ids 0/7 and 0/8 make it visible whether the plug-ins were copied with new
    // ids.
    const auto preset = juce::ValueTree::fromXml ("<PRESET name=\"Whole\"><TRACK name=\"Other\" mediaId=\"9/9\" height=\"300\" colour=\"ff00ff00\" maxInputs=\"2\">"
                                 "<FILTER type=\"delay\" id=\"0/7\"/><FILTER type=\"reverb\" id=\"0/8\"/></TRACK></PRESET>");
    juce::ValueTree presets ("PRESETS");
    presets.appendChild (preset, nullptr);
    auto& model = page.getModel();
    model.addSection (presets, 0);
    model.setSearchText ("Whole");
    // ValueTree equality means the same underlying node, so the model must hold this very preset
    // and not a copy. That gives weight to the later check that its id is still 0/7. The calls
    // below rely on it being at row 1.
    ASSERT_EQ (model.getTreeForRow (1), preset);

    selection->selectOnly (a);
    GlobalFunctions::setSettingValue (PresetPreview::applySetting, true);
    // Starts a fresh transaction so that the single undo() below takes back the whole apply and
    // nothing earlier. If applying were split over two transactions, one undo would not bring
    // everything back.
    edit->getUndoManager().beginNewTransaction();

    model.selectedRowsChanged (1);      // the keys stepped onto it
    ASSERT_NE (page.getPreview().getPresetPreview(), nullptr);
    EXPECT_EQ (previewPluginTypesOf (*a), "compressor") << "a selection alone applies nothing";

    // Cleared just before Return, so a "Preset applied" bubble found below can only come from the
    // key press.
    services.clearShownItems();
    model.returnKeyPressed (1);
    EXPECT_EQ (previewPluginTypesOf (*a), "delay,reverb,volume,level");
    EXPECT_EQ (a->getName(), "a");
    EXPECT_EQ (a->state["mediaId"].toString(), before["mediaId"].toString());
    EXPECT_EQ ((double) a->state["height"], 60.0);
    EXPECT_EQ (a->state["colour"].toString(), "ff00ff00");
    EXPECT_EQ ((int) a->state["maxInputs"], 2);
    EXPECT_EQ (a->state["imageIdOrData"].toString(), "id:Guitar") << "what the preset lacks stays";
    EXPECT_NE (a->getPluginList().getFilters()[0]->getID().toString(), "0/7") << "the track took a copy with fresh ids";
    EXPECT_EQ (preset.getChild (0).getChild (0)["id"].toString(), "0/7") << "the library's preset is left alone";

    bool bubbled = false;

    for (auto& shown : services.getShownItems())
        bubbled = bubbled || shown.text == "Preset applied";

    EXPECT_TRUE (bubbled);

    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (previewPluginTypesOf (*a), "compressor");
    EXPECT_EQ (a->state["colour"].toString(), "ff112233");
    // The track had no maxInputs at first, so undo has to remove the property, not merely set it
    // to some other number.
    EXPECT_FALSE (a->state.hasProperty ("maxInputs"));

    // Without a selected track nothing is applied.
    selection->deselectAll();
    // The preset is still in the strip and the apply setting still on, so the refusal comes from
    // the empty selection.
    EXPECT_FALSE (page.getPreview().getPresetPreview()->applyToSelectedTrack());
    EXPECT_EQ (previewPluginTypesOf (*a), "compressor");
}

//==============================================================================
// The chain is a block per plug-in across the thumbnail; plug-ins wear a badge, racks none. A
// press on the badge (the square 17 pixels in from a block's right edge) drags a preset of that
// plug-in (VSTDATA), a press elsewhere the plug-in itself; beyond the blocks nothing.
TEST (SearchPreviewThumbnailTest, BlocksShowTheChainAndTheirBadgesDragAPresetOfOnePlugIn)
{
    // The badge is recognised by colour below, so the default scheme has to be in place before the
    // thumbnail is painted.
    applyColourScheme (ColourScheme());
    PresetPreview::PresetThumbnail thumbnail;
    // Three entries in a width of 182 give blocks 60 wide, 180 in all, with 2 pixels to spare.
    thumbnail.setBounds (0, 0, 182, 30);
    thumbnail.setItem (juce::ValueTree::fromXml ("<PRESET><FILTER type=\"delay\" name=\"Echo\"/><RACKFILTER id=\"5\"/><FILTER type=\"reverb\"/></PRESET>"));

    ASSERT_EQ (thumbnail.getEntries().size(), 3);
    EXPECT_EQ (thumbnail.getEntries()[0].name, "Echo");
    EXPECT_EQ (thumbnail.getEntries()[2].name, "reverb") << "a plug-in without a name shows its type";
    EXPECT_TRUE (thumbnail.getEntries()[1].isRack);

    const auto image = fervaline_test::paintToImage (thumbnail);
    // The corner pixel serves as the background colour, so it must lie outside the blocks.
    const auto background = image.getPixelAt (0, 0);

    // The badge is drawn in the scheme's glow (a cyan): its pixels are far greener and bluer than red.
    auto badgePixels = [&] (juce::Rectangle<float> area)
    {
        int n = 0;

        for (int y = (int) area.getY(); y < (int) area.getBottom(); ++y)
            for (int x = (int) area.getX(); x < (int) area.getRight(); ++x)
                if (auto p = image.getPixelAt (x, y); p.getGreen() > p.getRed() + 40 && p.getBlue() > p.getRed() + 40)
                    ++n;

        return n;
    };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto block = thumbnail.getBlockArea (i);
        EXPECT_NEAR (block.getWidth(), 60.0f, 0.01f);
        // Grown by 2 pixels on each side so that drawing at the badge's rim is counted too. Its
        // left edge then lies 19 pixels in from the block's right end; the check below trims 20,
        // so the two areas do not overlap.
        const auto badge = PresetPreview::PresetThumbnail::getBadgeSquare (block).expanded (2.0f);

        if (i == 1)
            EXPECT_EQ (badgePixels (badge), 0) << "racks have no badge";
        else
            EXPECT_GE (badgePixels (badge), 20) << "a plug-in's badge";

        EXPECT_EQ (badgePixels (block.withTrimmedRight (20.0f)), 0) << "the badge stays at the block's right end";
        EXPECT_NE (image.getPixelAt ((int) block.getX() + 10, 4), background) << "the block is drawn";
    }

    const auto block = thumbnail.getBlockArea (0);
    const auto badge = PresetPreview::PresetThumbnail::getBadgeSquare (block);
    EXPECT_EQ (badge.getX(), block.getRight() - 17.0f);

    // The chained lookups need no null checks: getChild() gives an invalid tree for a missing
    // index, and such a tree has no type or properties, so the expectation fails instead of
    // crashing.
    const auto fromBadge = thumbnail.createDraggedPreset (badge.getCentre().toInt());
    EXPECT_TRUE (fromBadge.hasType ("PRESET") && fromBadge.getChild (0).hasType ("VSTDATA")
                 && fromBadge.getChild (0).getChild (0)["type"].toString() == "delay") << fromBadge.toXmlString();

    // In a block 60 wide the badge begins 43 pixels from the left, so x = 20 is on the body of the
    // first block.
    const auto fromBody = thumbnail.createDraggedPreset ({ 20, 15 });
    EXPECT_TRUE (fromBody.getChild (0).hasType ("FILTER") && fromBody.getChild (0)["type"].toString() == "delay");

    // A rack has no badge, so a press where one would be must drag the rack itself and not a
    // VSTDATA preset.
    const auto rackBadge = PresetPreview::PresetThumbnail::getBadgeSquare (thumbnail.getBlockArea (1));
    EXPECT_TRUE (thumbnail.createDraggedPreset (rackBadge.getCentre().toInt()).getChild (0).hasType ("RACKFILTER"));
    // x = 190 is past the thumbnail's width of 182 and so past the last block.
    EXPECT_FALSE (thumbnail.createDraggedPreset ({ 190, 15 }).isValid());

    thumbnail.setItem (juce::ValueTree::fromXml ("<PRESET><CLIP type=\"midi\"/></PRESET>"));
    EXPECT_TRUE (thumbnail.getEntries().isEmpty()) << "a clip preset shows no chain";
}

//==============================================================================
// The audio preview's strip: the meter and the level at the right, play (or stop) and options
// in the bottom row before the waveform, the description above. Play waits for a playable file;
// the options menu switches auto-play (which lets the preview go) and loop, both stored.
TEST_F (SearchPreviewTest, TheAudioPreviewLaysOutItsStripAndSwitchesItsOptions)
{
    auto& page = openSearchPage();
    auto& strip = page.getPreview();
    strip.setBounds (0, 0, 300, 34);
    auto* audio = strip.getAudioPreview();
    ASSERT_NE (audio, nullptr);

    struct Place { const char* name; juce::Component* c; juce::Rectangle<int> bounds; };
    // The layout works in from the right with gaps of 2: the meter starts at 300 - 21 = 279 and
    // the level at 279 - 2 - 21 = 256. The bottom row starts at 34 - 20 = 14; options follow play
    // at 22, and the waveform runs from 44 to 254, 2 short of the level. Play and stop share one
    // place, as only one is visible at a time.
    const Place places[] = {
        { "meter",      &audio->getMeterFrame(),      { 279, 0, 21, 34 } },
        { "level",      &audio->getVolumeControl(),   { 256, 0, 21, 34 } },
        { "play",       &audio->getPlayButton(),      { 0, 14, 20, 20 } },
        { "stop",       &audio->getStopButton(),      { 0, 14, 20, 20 } },
        { "options",    &audio->getOptionsButton(),   { 22, 14, 20, 20 } },
        { "waveform",   &audio->getThumbnail(),       { 44, 14, 210, 20 } },
    };

    for (auto& p : places)
        EXPECT_EQ (p.c->getBounds(), p.bounds) << p.name;

    EXPECT_FALSE (audio->getPlayButton().isEnabled()) << "no file yet";
    EXPECT_TRUE (audio->getPlayButton().isVisible() && ! audio->getStopButton().isVisible());

    // Stored as off before the file is shown, so the menu lists auto-play without a tick and
    // choosing it later turns it on.
    GlobalFunctions::setUserSetting (SettingKeys::audioFileListAutoPlay, false);
    // While a preset is shown there is no audio preview, so the pointer from above must not be
    // used again until it is fetched anew after the loop is set.
    strip.setItem (juce::ValueTree::fromXml ("<PRESET/>"));
    strip.setItem (juce::ValueTree::fromXml ("<LOOP path=\"" + writeWav (appDataFolder.getChildFile ("tone.wav")).getFullPathName() + "\"/>"));
    audio = strip.getAudioPreview();
    ASSERT_NE (audio, nullptr);
    EXPECT_TRUE (audio->getPlayButton().isEnabled()) << "a playable file";
    EXPECT_TRUE (audio->getDescriptionLine (0).getText().isNotEmpty());

    juce::StringArray items;

    const auto options = audio->createOptionsMenu();

    // Each entry reads as id, text and a star when ticked, which lets one string check ids, order
    // and ticks. Separators are skipped.
    for (juce::PopupMenu::MenuItemIterator it (options); it.next();)
        if (! it.getItem().isSeparator)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isTicked ? " *" : ""));

    EXPECT_EQ (items.joinIntoString ("|"), "1 Play all|2 Stop all|3 Re-trigger on play|4 Auto-play|5 Loop *");

    // The result is passed in directly, so no menu has to open. Choosing an item flips it: loop
    // was ticked and goes off, in the stored setting and in the player alike.
    audio->handleOptionsMenuResult (PreviewPlaybackOptions::loopItem);
    EXPECT_FALSE ((bool) GlobalFunctions::getUserSetting (SettingKeys::audioFileListLoopPlay));
    EXPECT_FALSE (audio->getPlayer().isLooping());
    audio->handleOptionsMenuResult (PreviewPlaybackOptions::autoPlayItem);
    EXPECT_TRUE ((bool) GlobalFunctions::getUserSetting (SettingKeys::audioFileListAutoPlay));
    EXPECT_EQ (audio->getPlayer().getCurrentFile(), juce::File());

    strip.setItem ({});
    EXPECT_FALSE (audio->getPlayButton().isEnabled()) << "a header row empties it";
}

//==============================================================================
// Preview on makes the hidden one-track Edit (heard end to end, behind the slot's preview
// level) with the shown preset's plug-ins; each preset selected after rebuilds it with its own;
// Preview off lets it go. Chosen inputs that name no device, or a hundred of them, assign
// nothing and warn of nothing.
TEST_F (SearchPreviewTest, LivePreviewRebuildsTheHiddenEditPerPresetAndPreviewOffFreesIt)
{
    // Installed before the hidden Edit is made, because that Edit's master chain is expected to
    // begin with a PreviewVolume filter.
    services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
    juce::StringArray unknown;

    for (int i = 0; i < 100; ++i)
        unknown.add ("No such input " + juce::String (i));

    // The chosen inputs are kept as one string with names separated by "|". They are stored before
    // live preview starts, so the first hidden Edit already has to cope with them.
    GlobalFunctions::setSettingValue (PresetPreview::inputsSetting, unknown.joinIntoString ("|"));
    GlobalFunctions::setSettingValue (PresetPreview::outputSetting, "No such output");

    auto& page = openSearchPage();
    auto& strip = page.getPreview();
    strip.setItem (juce::ValueTree::fromXml ("<PRESET name=\"A\"><FILTER type=\"delay\"/><FILTER type=\"reverb\"/></PRESET>"));
    // This pointer is used to the end of the test, which relies on the strip keeping the same
    // preset preview from one PRESET item to the next.
    auto* preview = strip.getPresetPreview();
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->getPreviewEdit(), nullptr) << "off at first";

    auto pressPreview = [&]
    {
        fervaline_test::MouseDriver mouse (preview->getPreviewButton(), &services);
        mouse.click ({ 4.0f, 4.0f });
    };

    // Asks for the Edit on each call, because a newly selected preset rebuilds it and a stored
    // pointer could go stale. Without an Edit or a track it gives "(none)" instead of
    // dereferencing null.
    auto previewPlugins = [&]
    {
        auto* e = preview->getPreviewEdit();
        return e != nullptr && e->getFirstAudioTrack() != nullptr ? previewPluginTypesOf (*e->getFirstAudioTrack()) : juce::String ("(none)");
    };

    pressPreview();
    ASSERT_TRUE ((bool) GlobalFunctions::getSettingValue (PresetPreview::livePreviewSetting));
    ASSERT_NE (preview->getPreviewEdit(), nullptr);
    // Only the start is compared, leaving room for plug-ins that follow the preset's own in the
    // track.
    EXPECT_TRUE (previewPlugins().startsWith ("delay,reverb")) << previewPlugins();
    EXPECT_TRUE (preview->getPreviewEdit()->endToEnd.get());
    juce::StringArray master;

    for (auto* f : preview->getPreviewEdit()->getMasterPluginList().getFilters())
        master.add (f->state["type"].toString());

    // Indexing an empty StringArray gives an empty string, so a master chain without filters fails
    // here without a crash.
    EXPECT_EQ (master[0], "PreviewVolume") << master.joinIntoString (",");

    EXPECT_EQ (preview->getPreviewEdit()->getFirstAudioTrack()->getMaxNumOfInputs(), 4);
    // A hundred names are stored, far above the limit of four, yet none matches a device, so the
    // count that leads to the warning must not include them.
    EXPECT_FALSE (preview->getWarning().isVisible()) << preview->getWarning().getWarningText();

    strip.setItem (juce::ValueTree::fromXml ("<PRESET name=\"B\"><TRACK><FILTER type=\"chorus\"/></TRACK></PRESET>"));
    // The first check shows that the new preset's plug-in arrived, the second that those of preset
    // A are gone and were not merely pushed further down the chain.
    EXPECT_TRUE (previewPlugins().startsWith ("chorus")) << previewPlugins();
    EXPECT_FALSE (previewPlugins().contains ("delay"));

    strip.setItem (juce::ValueTree::fromXml ("<PRESET name=\"C\"><CLIP type=\"midi\"/></PRESET>"));
    EXPECT_FALSE (previewPlugins().contains ("chorus")) << "a clip preset gives a fresh Edit and nothing to play";

    pressPreview();
    EXPECT_EQ (preview->getPreviewEdit(), nullptr);
    EXPECT_FALSE ((bool) GlobalFunctions::getSettingValue (PresetPreview::livePreviewSetting));

    // The inputs menu needs the Edit for a moment only while live preview is off.
    EXPECT_EQ (preview->createInputsMenu().getNumItems(), 0) << "no MIDI inputs here";
    // Zero is what a JUCE menu returns when it is dismissed. Even then the Edit made for the menu
    // must be released, which the next line checks.
    preview->handleInputsMenuResult (0);
    EXPECT_EQ (preview->getPreviewEdit(), nullptr);
}
