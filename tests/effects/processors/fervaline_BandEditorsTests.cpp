/*
 * Opens the Equaliser and Crossover editors on real processors without a window, and checks their
 * layout, panels, menus, solo shading and meters. Gestures are mouse events handed straight to a
 * component, and results are read back from the processor's parameters or the components. Many
 * changes reach the editor through asynchronous messages, so a test has to deliver the pending
 * ones before it looks. Parameter names count bands from 1, while buttons, panels, the selection
 * and soloBand count from 0, with -1 for none.
 */
#include "../support/fervaline_DynamicsTestSupport.h"

#include <effects/editor/fervaline_ResizableAudioProcessorEditor.h>
#include <effects/processors/fervaline_CrossoverAudioProcessorEditor.h>
#include <effects/processors/fervaline_EqualiserAudioProcessorEditor.h>

#include <thread>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    /** An effect with its editor open, closed as a host closes it. */
    template <typename Processor>
    struct Opened
    {
        Opened()    { editor.reset (processor.createEditorIfNeeded()); }
        // The processor has to hear of this while the editor still exists; the editor itself is
        // deleted after this body, with the members.
        ~Opened()   { processor.editorBeingDeleted (editor.get()); }

        // Declared before the editor, so it is destroyed after it: the editor refers to its
        // processor until the end.
        Processor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    // The Equaliser's editor is a resizable wrapper with the real one as its content. Sizes are
    // set on the wrapper, and everything else is asked of the content.
    struct OpenedEqualiser  : public Opened<EqualiserAudioProcessor>
    {
        ResizableAudioProcessorEditor& wrapper()  { return *dynamic_cast<ResizableAudioProcessorEditor*> (editor.get()); }
        EqualiserAudioProcessorEditor& eq()       { return *dynamic_cast<EqualiserAudioProcessorEditor*> (&wrapper().getContent()); }
    };

    // No wrapper here: the processor hands out the Crossover's editor directly.
    struct OpenedCrossover  : public Opened<CrossoverAudioProcessor>
    {
        CrossoverAudioProcessorEditor& xo()       { return *dynamic_cast<CrossoverAudioProcessorEditor*> (editor.get()); }
    };

    /** The menu's items, top level and submenus, as "text" or "text*" when ticked. */
    juce::StringArray itemsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        // The true makes the iterator enter submenus, so a submenu's entries follow right after
        // the item that opens it.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& item = it.getItem();

            if (! item.isSeparator)
                items.add (item.text + (item.isTicked ? "*" : ""));
        }

        return items;
    }

    // The event is given straight to a component's handler, so p is in that component's own
    // coordinates and no pointer moves. A clicks value of 2 marks the second press of a double
    // click.
    juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> p, int clicks = 1)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), clicks, false);
    }

    /** A double click on the band's handle, as the curve editor receives its second click. */
    void doubleClickHandle (MultipleFilterEditor& curve, int band)
    {
        juce::Image image (juce::Image::ARGB, curve.getWidth(), curve.getHeight(), true);
        juce::Graphics g (image);
        curve.paintEntireComponent (g, false);   // the handles are where they were last drawn
        const auto h = curve.getHandlePosition (*curve.getBand (band));
        // Makes sure that the press will hit the intended band and not another handle lying over
        // it.
        EXPECT_EQ (curve.getBandAt (h), curve.getBand (band));
        curve.mouseDown (pressAt (curve, h, 2));
        curve.mouseUp (pressAt (curve, h, 2));
    }

    // Normalised values of all parameters, for comparing a processor before and after a gesture.
    juce::Array<float> valuesOf (FervalineAudioProcessor& p)
    {
        juce::Array<float> values;

        for (auto* parameter : p.getParameters())
            values.add (parameter->getValue());

        return values;
    }

    // The value in the parameter's own units, such as 5000 for a frequency, where getValue would
    // give 0 to 1.
    float plain (FervalineAudioProcessor& p, const char* id)    { return plainValueOf (p, id); }
    void set (FervalineAudioProcessor& p, const char* id, float v) { ParameterBinding (p.getParameterState(), id).setValue (v); }
}

struct EqualiserEditor  : public ScratchAppDataTest {};
struct CrossoverEditor  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (EqualiserEditor, LaysOutAt700By300And1200By800)
{
    OpenedEqualiser o;
    auto& e = o.eq();

    // The two sizes show which edges the parts follow. The right meter stays 17 px from the right
    // edge (700 - 17 = 683, 1200 - 17 = 1183), the display loses 126 px of width, and the 288 px
    // global panel is centred: (700 - 288) / 2 = 206.
    struct Row { int w, h; juce::Rectangle<int> outRight, outLeft, outMarks, inLeft, inMarks, display, scopes, scale, global, band5, globalPanel; };
    const Row rows[] = {
        { 700, 300, { 683, 46, 10, 244 }, { 669, 46, 10, 244 }, { 642, 36, 25, 264 }, { 7, 46, 10, 244 }, { 33, 36, 25, 264 },
          { 63, 36, 574, 264 }, { 63, 36, 574, 244 }, { 597, 38, 40, 260 }, { 272, 37, 26, 26 }, { 402, 37, 26, 26 }, { 206, 185, 288, 90 } },
        { 1200, 800, { 1183, 46, 10, 744 }, { 1169, 46, 10, 744 }, { 1142, 36, 25, 764 }, { 7, 46, 10, 744 }, { 33, 36, 25, 764 },
          { 63, 36, 1074, 764 }, { 63, 36, 1074, 744 }, { 1097, 38, 40, 760 }, { 522, 37, 26, 26 }, { 652, 37, 26, 26 }, { 456, 685, 288, 90 } },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.w) + " x " + juce::String (r.h));
        o.wrapper().setSize (r.w, r.h);
        // Resizing the wrapper must resize the content to fill it, otherwise the bounds below
        // would be those of the old size.
        ASSERT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, r.w, r.h));
        EXPECT_EQ (e.getOutputMeter (1).getBounds(), r.outRight);
        EXPECT_EQ (e.getOutputMeter (0).getBounds(), r.outLeft);
        EXPECT_EQ (e.getGainMarks (1).getBounds(), r.outMarks);
        EXPECT_EQ (e.getInputMeter (0).getBounds(), r.inLeft);
        EXPECT_EQ (e.getGainMarks (0).getBounds(), r.inMarks);
        EXPECT_EQ (e.getCurveEditor().getBounds(), r.display);
        EXPECT_EQ (e.getCurveGrid().getBounds(), r.display);
        EXPECT_EQ (e.getScopes().getBounds(), r.scopes);
        EXPECT_EQ (e.getSpectrumScale().getBounds(), r.scale);
        EXPECT_EQ (e.getGlobalButton().getBounds(), r.global);
        EXPECT_EQ (e.getBandButton (4).getBounds(), r.band5);
        EXPECT_EQ (e.getGlobalPanel().getBounds(), r.globalPanel);
        EXPECT_EQ (e.getBandPanel (0).getWidth(), 380);
    }
}

TEST_F (EqualiserEditor, BandPanelsGoWhereTheirHandlesAllowThem)
{
    const juce::Rectangle<int> display { 63, 36, 574, 264 };

    // The display spans x 63 to 637 and y 36 to 300. A panel is centred on its handle, 350 - 190 =
    // 160, and sits 25 px above the bottom, 300 - 25 - 90 = 185. A handle below y 160 sends it to
    // the top, at 71. At the sides x is held between 63 + 15 = 78 and 637 - 15 - 380 = 242.
    struct Row { const char* name; juce::Point<float> handle; juce::Rectangle<int> expected; };
    const Row rows[] = {
        { "centred under a handle up high", { 350, 100 }, { 160, 185, 380, 90 } },
        { "at the top for a handle in the lowest 140 px", { 350, 170 }, { 160, 71, 380, 90 } },
        { "15 px inside on the left", { 70, 100 }, { 78, 185, 380, 90 } },
        { "15 px inside on the right", { 630, 100 }, { 242, 185, 380, 90 } },
    };

    for (auto& r : rows)
        EXPECT_EQ (placeBandPanel (r.handle, display), r.expected) << r.name;
}

TEST_F (EqualiserEditor, TheBandButtonAddsABandWithItsPanelAndRemovesIt)
{
    OpenedEqualiser o;
    auto& e = o.eq();
    auto& button = e.getBandButton (2);

    // Button index 2 belongs to band3. State 0 is a removed band, 1 an enabled one and 2 a band
    // that is there but off.
    button.mouseDown (pressAt (button, { 5, 5 }));
    deliverPendingMessages();   // the selection's listeners hear of it asynchronously
    EXPECT_EQ (plain (o.processor, "band3State"), 1.0f);
    EXPECT_EQ ((int) e.getSelectedBand().getValue(), 2);
    EXPECT_TRUE (e.getBandPanel (2).isVisible());

    // triggerClick posts its click, so it too takes effect only once messages are delivered.
    e.getGlobalButton().triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (e.getGlobalPanel().isVisible());
    EXPECT_FALSE (e.getBandPanel (2).isVisible());   // the global panel takes the place
    // Closing the global panel brings back the band's panel, as the selection was kept meanwhile.
    e.getGlobalButton().triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (e.getBandPanel (2).isVisible());

    // The same button removes a band that is there, and the selection goes with it, which hides
    // the panel.
    button.mouseDown (pressAt (button, { 5, 5 }));
    deliverPendingMessages();   // the selection's listeners hear of it asynchronously
    EXPECT_EQ (plain (o.processor, "band3State"), 0.0f);
    EXPECT_EQ ((int) e.getSelectedBand().getValue(), -1);
    EXPECT_FALSE (e.getBandPanel (2).isVisible());

    set (o.processor, "band3State", 2);
    button.mouseDown (pressAt (button, { 5, 5 }));
    deliverPendingMessages();   // the selection's listeners hear of it asynchronously
    EXPECT_EQ (plain (o.processor, "band3State"), 0.0f);   // an off band is removed too
}

TEST_F (EqualiserEditor, ThePanelsCloseMarkClosesItAndAPressElsewhereHoldsIt)
{
    OpenedEqualiser o;
    auto& e = o.eq();
    set (o.processor, "band1State", 1);
    e.getSelectedBand() = 0;
    deliverPendingMessages();
    auto& panel = e.getBandPanel (0);
    ASSERT_TRUE (panel.isVisible());

    // A point away from the close mark, so the press takes hold of the panel and leaves it open.
    panel.mouseDown (pressAt (panel, { 200, 50 }));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (e.getBandPanel (0).isBeingDragged());
    const auto held = panel.getBounds();
    set (o.processor, "band1Frequency", 5000);
    deliverPendingMessages();
    EXPECT_EQ (panel.getBounds(), held);   // not following its handle while pressed
    // Release lets the panel go to its handle at 5000 Hz at once, with no messages delivered in
    // between.
    panel.mouseUp (pressAt (panel, { 200, 50 }));
    EXPECT_NE (panel.getBounds(), held);

    // This point lies on the close mark. Closing clears the selection as well as hiding the panel.
    panel.mouseDown (pressAt (panel, { 12, 12 }));
    deliverPendingMessages();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ ((int) e.getSelectedBand().getValue(), -1);
}

TEST_F (EqualiserEditor, TheBandMenuFollowsTheBandsState)
{
    OpenedEqualiser o;
    auto& curve = o.eq().getCurveEditor();
    const juce::StringArray shapes { "Low Pass", "Low Shelf", "Peak Notch*", "Band Pass", "Band Stop", "High Shelf", "High Pass" };

    set (o.processor, "band2State", 2);
    // The order is that of the recursive walk: Shape, then its seven entries, then the rest of the
    // top level. The first entry names what a click would do, so an off band offers Enable.
    auto expected = juce::StringArray ("Enable", "Shape");
    expected.addArray (shapes);
    expected.addArray ({ "Solo", "Remove" });
    EXPECT_EQ (itemsOf (curve.createBandMenu (1)), expected);

    set (o.processor, "band2State", 1);
    // soloBand counts from 0, so 1 is band2, the band whose menu is built below.
    set (o.processor, "soloBand", 1);
    expected.set (0, "Disable");
    expected.set (expected.indexOf ("Solo"), "Solo*");
    EXPECT_EQ (itemsOf (curve.createBandMenu (1)), expected);

    curve.handleBandMenuResult (1, 10);   // High Shelf
    EXPECT_EQ (plain (o.processor, "band2Shape"), 5.0f);
    // Result 4 toggles: band2 was soloed, so solo goes to none, which is -1.
    curve.handleBandMenuResult (1, 4);
    EXPECT_EQ (plain (o.processor, "soloBand"), -1.0f);
    // Result 3 is Remove and sets the state to 0, not to 2 as for a band merely switched off.
    curve.handleBandMenuResult (1, 3);
    EXPECT_EQ (plain (o.processor, "band2State"), 0.0f);
}

TEST_F (EqualiserEditor, SoloShadingIsTheProcessorsRangeAfterTheUpdate)
{
    OpenedEqualiser o;
    auto& curve = o.eq().getCurveEditor();
    // The curve needs a size before frequencies can be mapped to x positions and an image made for
    // it.
    o.wrapper().setSize (700, 300);
    set (o.processor, "band1State", 1);
    set (o.processor, "band1Frequency", 1000);
    EXPECT_FALSE (curve.isSoloActive());

    curve.toggleSolo (0);   // what a double click on the handle does
    EXPECT_FALSE (curve.isSoloActive());   // only after the asynchronous update
    deliverPendingMessages();
    ASSERT_TRUE (curve.isSoloActive());

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    o.processor.processBlock (block, midi);   // the stored settings follow the parameters
    // Starts fully transparent, so an alpha of 0 later means that nothing was drawn at that point.
    juce::Image image (juce::Image::ARGB, curve.getWidth(), curve.getHeight(), true);
    {
        juce::Graphics g (image);
        curve.paintEntireComponent (g, false);
    }

    const auto range = o.processor.getSoloDisplayRange();
    EXPECT_EQ (curve.getSoloDisplayRange(), range);
    // The lower edge for 1000 Hz at the Q the band starts with: 1000 / sqrt (2) = 707.1.
    EXPECT_NEAR (range.first, 707.1f, 0.1f);

    // Inside the shading the picture is lighter than outside it, where nothing else is drawn.
    const auto inside = (int) curve.getScale().frequencyToX (range.first) + 5, outside = (int) curve.getScale().frequencyToX (range.first) - 40;
    // Samples 5 px inside the lower edge and 40 px outside it, both near the top of the display.
    EXPECT_GT (image.getPixelAt (inside, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (outside, 20).getAlpha(), 0);

    // A higher Q narrows the range, so its lower edge climbs from 707.1 to above 900. The curve is
    // asked again after another block and another paint, as the range it reports has to follow the
    // processor's.
    set (o.processor, "band1Q", 4);
    o.processor.processBlock (block, midi);
    deliverPendingMessages();
    {
        juce::Graphics g (image);
        curve.paintEntireComponent (g, false);
    }
    EXPECT_GT (curve.getSoloDisplayRange().first, 900.0f);

    // A second toggle on the soloed band ends the solo, again only after the update.
    curve.toggleSolo (0);
    deliverPendingMessages();
    EXPECT_FALSE (curve.isSoloActive());
}

TEST_F (EqualiserEditor, AnalyserModesChooseTheSpectraShown)
{
    OpenedEqualiser o;
    auto& e = o.eq();
    auto& scopes = e.getScopes();

    struct Row { float mode; bool pre, post; };
    // The mode works like two switches: 1 shows the spectrum before processing, 2 the one after,
    // and 3 = 1 + 2 both.
    const Row rows[] = { { 0, false, false }, { 1, true, false }, { 2, false, true }, { 3, true, true } };

    for (auto& r : rows)
    {
        set (o.processor, "analyserMode", r.mode);
        deliverPendingMessages();
        EXPECT_EQ (scopes.getChildComponent (0)->isVisible(), r.pre) << r.mode;
        EXPECT_EQ (scopes.getChildComponent (1)->isVisible(), r.post) << r.mode;
    }
}

TEST_F (EqualiserEditor, ThePreparedRateReachesTheCurvesOnTheMessageThread)
{
    OpenedEqualiser o;
    auto& collection = o.eq().getFilterCollection();
    ASSERT_EQ (collection.getSampleRate(), 44100.0);

    // Joined before the check, so the preparing has surely finished. The old rate seen next is
    // then due to the message still waiting, not to a thread still running.
    std::thread audio ([&o] { o.processor.prepareToPlay (96000.0, 256); });
    audio.join();
    EXPECT_EQ (collection.getSampleRate(), 44100.0);   // not from the preparing thread

    deliverPendingMessages();
    EXPECT_EQ (collection.getSampleRate(), 96000.0);

    o.processor.prepareToPlay (0.0, 256);
    deliverPendingMessages();
    EXPECT_EQ (collection.getSampleRate(), 44100.0);   // no rate: drawn at 44.1 kHz
}

TEST_F (EqualiserEditor, AMonoInputHasOneInputMeterWithItsMarks)
{
    EqualiserAudioProcessor p;
    // The layout has to change before an editor exists, because the editor is built for the
    // channels it finds. That is why this test doesn't use OpenedEqualiser.
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout (layout));

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    auto& e = *dynamic_cast<EqualiserAudioProcessorEditor*> (&dynamic_cast<ResizableAudioProcessorEditor*> (editor.get())->getContent());
    EXPECT_EQ (e.getNumInputMeters(), 1);
    EXPECT_EQ (e.getInputMeter (0).getBounds(), juce::Rectangle<int> (7, 46, 10, 244));
    // The marks start at 19 and not at 33 as in stereo: one meter less takes away its 14 px step.
    EXPECT_EQ (e.getGainMarks (0).getBounds(), juce::Rectangle<int> (19, 36, 25, 264));
    p.editorBeingDeleted (editor.get());
}

TEST_F (EqualiserEditor, TheStoredSizeOpensTheEditorWithinItsLimits)
{
    struct Row { int storedWidth, storedHeight, width, height; };
    // Width and height are limited separately, to 670 to 1200 and, at the low end, 270. Nothing
    // stored (0, 0) opens at the minimum, and 5000 x 100 becomes 1200 x 270.
    const Row rows[] = { { 0, 0, 670, 270 }, { 1200, 800, 1200, 800 }, { 5000, 100, 1200, 270 } };

    for (auto& r : rows)
    {
        EqualiserAudioProcessor p;
        p.getParameterState().state.setProperty ("uiWidth", r.storedWidth, nullptr);
        p.getParameterState().state.setProperty ("uiHeight", r.storedHeight, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        EXPECT_EQ (editor->getWidth(), r.width) << r.storedWidth;
        EXPECT_EQ (editor->getHeight(), r.height) << r.storedHeight;
        p.editorBeingDeleted (editor.get());
    }

    // A resize is stored for the next opening.
    EqualiserAudioProcessor p;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        editor->setSize (1100, 700);
        p.editorBeingDeleted (editor.get());
    }
    // A second editor on the same processor, so the size can only have come through what the
    // processor kept.
    std::unique_ptr<juce::AudioProcessorEditor> reopened (p.createEditorIfNeeded());
    EXPECT_EQ (reopened->getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));
    p.editorBeingDeleted (reopened.get());
}

//==============================================================================
TEST_F (CrossoverEditor, LaysOutItsMetersInPairsAndItsButtonRow)
{
    OpenedCrossover o;
    auto& e = o.xo();
    ASSERT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1000, 600));
    ASSERT_EQ (e.getNumOutputMeters(), 6);

    // Three bands with a left and a right meter each. The pairs are stacked 178 px high with a 4
    // px gap, so their tops lie 182 px apart: 46, 228, 410.
    const juce::Rectangle<int> meters[] = { { 969, 46, 10, 178 }, { 983, 46, 10, 178 }, { 969, 228, 10, 178 },
                                            { 983, 228, 10, 178 }, { 969, 410, 10, 178 }, { 983, 410, 10, 178 } };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (e.getOutputMeter (i).getBounds(), meters[i]) << i;

    ASSERT_EQ (e.getNumGainMarks(), 4);

    // Index 0 marks the inputs. The marks from 1 to 3 share one strip beside the output meters.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (e.getGainMarks (i).getBounds(), juce::Rectangle<int> (942, 36, 25, 564));

    EXPECT_EQ (e.getInputMeter (1).getBounds(), juce::Rectangle<int> (21, 46, 10, 544));
    EXPECT_EQ (e.getGainMarks (0).getBounds(), juce::Rectangle<int> (33, 36, 25, 564));
    EXPECT_EQ (e.getCurveEditor().getBounds(), juce::Rectangle<int> (63, 36, 874, 564));
    EXPECT_EQ (e.getScopes().getBounds(), juce::Rectangle<int> (63, 36, 874, 564));
    // The row is the global button and three band buttons, 4 * 26 = 104 px centred in 1000, so it
    // starts at 500 - 52 = 448 and band 3's button is at 448 + 3 * 26 = 526.
    EXPECT_EQ (e.getGlobalButton().getBounds(), juce::Rectangle<int> (448, 37, 26, 26));
    EXPECT_EQ (e.getBandButton (2).getBounds(), juce::Rectangle<int> (526, 37, 26, 26));
    EXPECT_EQ (e.getGlobalPanel().getBounds(), juce::Rectangle<int> (400, 485, 200, 90));
    EXPECT_EQ (e.getBandPanel (1).getWidth(), 380);
    // This curve editor has no summed curve, and callers must expect the null.
    EXPECT_EQ (e.getCurveEditor().getTotalCurve(), nullptr);
}

TEST_F (CrossoverEditor, SelectingABandChoosesThePostSpectrum)
{
    OpenedCrossover o;
    auto& e = o.xo();
    EXPECT_EQ (o.processor.analysedBand.load(), 0);

    e.getSelectedBand() = 2;
    deliverPendingMessages();
    EXPECT_EQ (o.processor.analysedBand.load(), 2);
    EXPECT_TRUE (e.getBandPanel (2).isVisible());

    // Clears the selection, but -1 must not reach analysedBand: the spectrum needs a band to show.
    e.closePanels();
    deliverPendingMessages();
    EXPECT_EQ ((int) e.getSelectedBand().getValue(), -1);
    EXPECT_EQ (o.processor.analysedBand.load(), 2);   // kept on the last band selected
}

TEST_F (CrossoverEditor, ARemovedBandComesBackOffThenOnWithItsPanel)
{
    OpenedCrossover o;
    auto& e = o.xo();
    auto& curve = e.getCurveEditor();

    curve.handleBandMenuResult (1, 3);
    EXPECT_EQ (plain (o.processor, "band2State"), 0.0f);

    auto& button = e.getBandButton (1);
    // The first press on a removed band brings it back switched off and selects nothing, the next
    // one turns it on and opens its panel. On the Equaliser a press on an off band removes it
    // instead.
    button.mouseDown (pressAt (button, { 5, 5 }));
    deliverPendingMessages();   // the selection's listeners hear of it asynchronously
    EXPECT_EQ (plain (o.processor, "band2State"), 2.0f);
    EXPECT_EQ ((int) e.getSelectedBand().getValue(), -1);

    button.mouseDown (pressAt (button, { 5, 5 }));
    deliverPendingMessages();   // the selection's listeners hear of it asynchronously
    EXPECT_EQ (plain (o.processor, "band2State"), 1.0f);
    EXPECT_EQ ((int) e.getSelectedBand().getValue(), 1);
    EXPECT_TRUE (e.getBandPanel (1).isVisible());
}

TEST_F (CrossoverEditor, TheBandMenuOffersSlopesAndNoSoloOrShape)
{
    OpenedCrossover o;
    auto& curve = o.xo().getCurveEditor();

    EXPECT_EQ (itemsOf (curve.createBandMenu (0)),
               juce::StringArray ({ "Disable", "Slope", "12dB/Octave", "24dB/Octave*", "36dB/Octave", "48dB/Octave", "60dB/Octave", "Remove" }));

    // Each order adds 6 dB per octave, so 36dB/Octave, the third slope, is order 6.
    curve.handleBandMenuResult (0, 14);
    EXPECT_EQ (plain (o.processor, "band1Slope"), 6.0f);
    EXPECT_TRUE (itemsOf (curve.createBandMenu (0)).contains ("36dB/Octave*"));
    deliverPendingMessages();
    EXPECT_EQ (o.xo().getSlopeBox (0).getSelectedItemIndex(), 2);

    // The box holds even orders from 2: index 4 is (4 + 1) * 2 = 10, or 60 dB per octave. The
    // synchronous notification sets the parameter before the next line reads it.
    o.xo().getSlopeBox (0).setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (plain (o.processor, "band1Slope"), 10.0f);
}

TEST_F (CrossoverEditor, ADoubleClickOnAHandleChangesNothingWhereTheEqualisersSolos)
{
    OpenedCrossover x;
    x.xo().setSize (1000, 600);
    // Taken after opening and sizing, so anything those steps changed can't be mistaken for the
    // click's doing.
    const auto before = valuesOf (x.processor);
    doubleClickHandle (x.xo().getCurveEditor(), 1);
    deliverPendingMessages();
    EXPECT_EQ (valuesOf (x.processor), before);

    // The control: the same gesture on the Equaliser's handle solos its band.
    OpenedEqualiser e;
    set (e.processor, "band2State", 1);
    e.wrapper().setSize (700, 300);
    deliverPendingMessages();
    doubleClickHandle (e.eq().getCurveEditor(), 1);
    // Band index 1 soloed. This shows that the made-up gesture does work, so the unchanged
    // Crossover above isn't just a press that missed.
    EXPECT_EQ (plain (e.processor, "soloBand"), 1.0f);
}

TEST_F (CrossoverEditor, AnOddHostSlopeBecomesEvenOnlyWhileTheEditorIsOpen)
{
    {
        OpenedCrossover o;
        // Order 7 has no entry in the slope box. The open editor brings it down to the even order
        // below, 6.
        set (o.processor, "band2Slope", 7);
        deliverPendingMessages();
        deliverPendingMessages();
        EXPECT_EQ (plain (o.processor, "band2Slope"), 6.0f);
        EXPECT_EQ (plain (o.processor, "band1Slope"), 4.0f);   // even orders stay
    }

    // With no editor there is nothing to correct the value, so the processor keeps the host's 7.
    CrossoverAudioProcessor closed;
    set (closed, "band2Slope", 7);
    deliverPendingMessages();
    EXPECT_EQ (plain (closed, "band2Slope"), 7.0f);
}

} // namespace fervaline_test
