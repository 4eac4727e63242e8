/*
 * Checks the help texts from the table of ids to the styled text that is drawn. The table is
 * compared with a fixed list of ids, and lookUpHelpText with one full entry and several ids that
 * have no text. The later tests feed made-up texts to the separate steps: command names become
 * keys, sections for one platform are kept or dropped, and tags become font changes. The steps
 * that need keys get them from Commands, whose manager holds four known commands; a null manager
 * is allowed and gives no keys.
 */
#include "support/fervaline_TestSupport.h"

#include "ui/macros/FervalineCommandManager.h"
#include "ui/PopupHelpText.h"

namespace fervaline_test
{

namespace
{
    /** The help ids in the order the help table must keep. */
    const char* const expectedHelpIds[] =
    {
        "propertiespanel", "projecttab", "settingstab", "edittab", "undoredo", "mediaclip", "mediasourcefile",
        "copyinexternalclipsbutton", "mediaobjcategory", "medialistheader", "clippreviewwindow",
        "previewmarker", "previewmarkermaker", "searchprojectbutton", "searchcategorybutton",
        "searchstartbutton", "numbercontrol", "slidercontrol", "timecodecomponent", "defaultwavebutton",
        "defaultmidibutton", "enabledevicebutton", "previewvolumecontrol", "projecttreeitem",
        "activeprojectsnode", "libraryprojectsnode", "inputdevice", "inputdevicepanel", "newfiltergenerator",
        "masteroutputdevices", "midikeyboardpopup", "midicontrollermutebutton", "mergemidi",
        "pitchchangeselectednotes", "loopline", "fadeinoutdragger", "volumepanplugin", "genericfilter",
        "vstfilter", "levelmeterfilter", "equaliserfilter", "equaliserpoint", "fervalinesampler",
        "samplerrootnote", "samplerrange", "sampleraddbutton", "samplerremovebutton", "sampleropenended",
        "samplergain", "samplerpan", "samplerwaveform", "cpumeter", "timecodemenu", "mastervolume",
        "tempodisplay", "track", "trackadvance", "trackoutputselector", "rendertrackbutton",
        "insertnewclipintotrackbutton", "trackresizer", "muteandsolo", "timebar", "stripwindowbackground",
        "markinout", "clipdraggerbar", "clipdragbuttonstart", "clipdragbuttonstartandcontents",
        "clipdragmoveends", "clipdragslipping", "clipdragbuttonendandcontents", "clipdragbuttonend", "clip",
        "multipletakesbutton", "autosetmasterlevel", "biglevelmeter", "setdelayspeedfromtempo",
        "setphaserfromtempo", "autocrossfade", "cliploopingbutton", "recordsyncadjust", "splitclips",
        "copymarkedarea", "deletemediaclipbutton", "deletemediafiles", "findreferencedmaterialbutton",
        "createeditcopybutton", "exporteditbutton", "importmediatoproject", "findorphans", "freezetracks",
        "shrinkgrowtracks", "normalisemidibutton", "insertprogramchange", "setmidiinputprogramnum",
        "midiinputchannum", "midiinputprognum", "midiinputquantisebutton", "midiinputmergeoption",
        "quantiseselectednotes", "quantiseamount", "midiouttimeadjust", "etoewaveinputoption",
        "waveinputlatency", "recordtriggerlevel", "waveinputlevels", "filenamepattern", "waveoutlatency",
        "waveoutdither", "cliphistory", "launchexternaleditor", "projectsourcefile", "midichannelforclip",
        "showhidemidieditor", "playbutton", "recordbutton", "abortrecording", "restartrecording",
        "looptogglebutton", "punchtogglebutton", "clicktogglebutton", "snaptogglebutton", "masteroutputlevels",
        "timestretchmode", "searchformissingaudiobutton", "fadeshape", "audioclipchannelselector",
        "midinotemodebutton", "midicontrollermodebutton", "keysbutton", "createnewproject", "openproject",
        "saveeditbutton", "clipboard", "restorepluginpresetbutton", "addpluginpresetbutton",
        "deletepluginpresetbutton", "loadusersettings", "saveusersettings", "exportprojectbutton",
        "waveoutchannel", "settingsrealtime", "scrolltogglebutton", "overallposcomponent", "rewirechannel",
        "rewiremidiin", "vstpath", "addnoise", "automationcurve", "automationread", "automationwrite",
        "automationbutton", "tempobar", "rampedtempo", "inserttempo", "showhidefilters", "showhideinputs",
        "showhideproperties", "pertrackinput", "rackconnectionnode", "rackfilter", "rackeditor",
        "midivelbutton", "midicontrollerbutton", "midipencil", "midieraser", "midiselect", "midilinetool",
        "notevelbutton", "notelengthbutton", "midieditorcolour", "midicontrollertype", "stepeditorbutton",
        "midimute", "extmtc", "cliploopl", "filebrowser", "filebrowserbookmarks", "browserautoplay",
        "browserplay", "loopbrowser", "instrumentfilters", "genresfilters", "descriptorfilters", "keyfilter",
        "textfilter", "markerslist", "markerslistadd", "markerslistdelete", "markerclip", "markertrack",
        "globaltrack", "globaltimesignaturechange", "globalpitchchange", "globaltempocurve", "globalshowhide",
        "markershowhide", "autotempo", "autopitch", "clipcolour", "looptimesig", "looproottempo",
        "looprootnote", "loopbeats", "looppitchoffset", "loopaddtolibrary", "loopbeatpoints", "verticalzoomin",
        "verticalzoomout", "verticalzoomtofit", "verticalscrollup", "verticalscrolldown", "horizontalzoomin",
        "horizontalzoomout", "horizontalzoomtofit", "verticalscrollleft", "verticalscrollright",
        "userloopspath", "loopdirectories", "scanforloops", "loopfiletypes", "newloops", "timestretchspeed",
        "timestretchchangespeed", "timestretchpitch", "timestretchchangepitch", "markerstypeselection",
        "vcafilter", "foldertrack", "collectionclip"
    };

    /** A command manager holding a few commands with the keys given. */
    struct Commands
    {
        // The four commands cover the forms that the tests expect: a plain letter comes out as
        // [Shortcut: 'P'], a letter with a modifier as [ctrl + S], two keys as a list in one pair
        // of brackets, and no keys as nothing at all.
        Commands()
        {
            manager.clearCommands();    // the built-in commands would answer first
            add (1, "Start/stop playing", { juce::KeyPress ('p') });
            add (2, "Save the current edit", { juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0) });
            add (3, "Zoom in", { juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress (juce::KeyPress::F5Key) });
            add (4, "Go to edit screen", {});
        }

        // The short name is what a text must have between its %% marks to find the command, and
        // the default key presses are what is put in its place. An empty array registers a command
        // that is found but has no keys to show.
        void add (juce::CommandID id, const juce::String& name, juce::Array<juce::KeyPress> keys)
        {
            juce::ApplicationCommandInfo info (id);
            info.shortName = name;
            info.defaultKeypresses = keys;
            manager.registerCommand (info);
        }

        FervalineCommandManager manager;
    };
}

//==============================================================================
TEST (PopupHelpTextTest, TheHelpTableHoldsEveryIdInOrder)
{
    // This has to stop the test on a mismatch: the loop below runs to the table's own count, and a
    // longer table would make it read past the end of expectedHelpIds.
    ASSERT_EQ (getNumHelpTableEntries(), (int) std::size (expectedHelpIds));

    for (int i = 0; i < getNumHelpTableEntries(); ++i)
        EXPECT_EQ (getHelpTableId (i), expectedHelpIds[i]) << "entry " << i;

    // An index just outside either end gives an empty id. The second call uses the count itself,
    // one past the last valid index.
    EXPECT_EQ (getHelpTableId (-1), "");
    EXPECT_EQ (getHelpTableId (getNumHelpTableEntries()), "");
}

TEST (PopupHelpTextTest, AnEntryIsItsPiecesWithLineBreaksAndMarkupTrimmed)
{
    // The bold and italic tags are still in the looked-up text, since they are turned into fonts
    // at a later step. Paragraphs are separated by a carriage return and two line feeds, and the
    // comparison is exact, so a changed break in the table fails here.
    EXPECT_EQ (lookUpHelpText ("samplerrange", nullptr),
               "<b>Sampled note range</b>\r\n\nThis shows the range of notes over which the <i>currently selected</i> "
               "sample is active. A single key can trigger multiple samples if their ranges overlap.\r\n\n"
               "Drag either the left or right ends to alter this range.");

    // Unknown ids, ids that differ only in case and entries without pieces have no text.
    for (auto* id : { "", "nosuchid", "SamplerRange", "samplerrange ", "rewirechannel", "extmtc" })
        EXPECT_EQ (lookUpHelpText (id, nullptr), "") << id;

    // Entries may be in the table without a text, as "rewirechannel" and "extmtc" are above.
    // Counting them catches a text that gets lost, which the comparison of ids cannot see.
    int entriesWithoutText = 0;

    for (int i = 0; i < getNumHelpTableEntries(); ++i)
        if (lookUpHelpText (getHelpTableId (i), nullptr).isEmpty())
            ++entriesWithoutText;

    EXPECT_EQ (entriesWithoutText, 7);
}

TEST (PopupHelpTextTest, ACommandNameBetweenMarksBecomesItsKeys)
{
    // The manager has to outlive the calls below, which get a pointer to it.
    Commands commands;

    // One call replaces one marked name, the first. In the case with two names the second keeps
    // its marks, and formatPopupHelpText has to call again for later parts of a text. A name that
    // yields no keys is removed with its marks while the spaces around it stay, hence the two
    // spaces in "Go  now". The marks are two literal percent signs, as no printf formatting is
    // involved.
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        { "Press %%Start/stop playing%% to play",      "Press [Shortcut: 'P'] to play" },
        { "Save: %%Save the current edit%%",           "Save: [ctrl + S]" },
        { "%%Zoom in%%",                               "[spacebar, F5]" },
        { "Go %%Go to edit screen%% now",              "Go  now" },           // a command without keys
        { "Go %%No such command%% now",                "Go  now" },
        { "100%% sure",                                "100%% sure" },         // one mark names nothing
        { "%%Start/stop playing%% or %%Zoom in%%",     "[Shortcut: 'P'] or %%Zoom in%%" },
        { "no marks",                                  "no marks" },
        { "%%%%",                                      "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (expandCommandShortcuts (c.text, &commands.manager), c.expected) << c.text;

    // Without a manager the marked name is still taken out, so the reader never sees raw marks;
    // the space before it remains.
    EXPECT_EQ (expandCommandShortcuts ("Press %%Start/stop playing%%.", nullptr), "Press .");
}

TEST (PopupHelpTextTest, OnlyThePcSectionsOfATextAreShown)
{
    Commands commands;

    // The tags of a pc section are removed and its content stays, while a mac section goes with
    // its content. A section without a closing tag runs to the end, so an open mac tag swallows
    // the rest of the text. The sections also limit the shortcuts: the long case has three
    // stretches outside its sections and each gets one replacement, but "%%Zoom in%% %%Zoom in%%"
    // is a single stretch, so its second name stays as it is.
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        { "a<pc>b</pc>c<mac>d</mac>e",                 "abce" },
        { "<mac>Cmd</mac>-<pc>Ctrl</pc>",              "-Ctrl" },
        { "plain",                                     "plain" },
        { "open <pc>to the end",                       "open to the end" },   // no closing tag
        { "open <mac>to the end",                      "open " },
        // One shortcut before the first section and one after each.
        { "%%Start/stop playing%%<pc>x</pc>%%Zoom in%%<mac>y</mac>%%Start/stop playing%%",
          "[Shortcut: 'P']x[spacebar, F5][Shortcut: 'P']" },
        { "%%Zoom in%% %%Zoom in%%",                   "[spacebar, F5] %%Zoom in%%" },
    };

    for (auto& c : cases)
        EXPECT_EQ (formatPopupHelpText (c.text, &commands.manager), c.expected) << c.text;
}

// The font is passed by reference and changed in place, so that a text can be appended in several
// calls without losing its style.
TEST (PopupHelpTextTest, MarkupSwitchesTheFontAndTheChangesCarryOn)
{
    juce::AttributedString text;
    juce::Font font (14.0f);
    // The bold and italic tags overlap instead of nesting: the bold ends while the italic is still
    // open. Each tag must therefore switch its own property and leave the other alone, which makes
    // "both" bold italic and "italic" italic only.
    appendMarkedUpText (text, "plain <b>bold<i>both</b>italic</i><size 20>big<u>x</u> a < b", font, juce::Colours::red);

    // The runs follow each other without gaps: "plain " covers 0 to 6, "bold" 6 to 10, "both" 10
    // to 14, "italic" 14 to 20 and "bigx a < b" 20 to 30. Dropping the unknown tag must not split
    // the last run, as its parts have the same font and colour.
    struct Run { const char* text; bool bold, italic; float height; };
    const Run runs[] = {
        { "plain ", false, false, 14.0f },
        { "bold",   true,  false, 14.0f },
        { "both",   true,  true,  14.0f },
        { "italic", false, true,  14.0f },
        { "bigx a < b", false, false, 20.0f },    // an unknown tag is left out; a "<" with no ">" is text
    };

    // The loop indexes runs by the number of attributes, so an extra attribute has to end the test
    // here.
    ASSERT_EQ (text.getNumAttributes(), (int) std::size (runs));

    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        auto& attribute = text.getAttribute (i);
        SCOPED_TRACE (runs[i].text);
        // The range counts characters in the whole text and its end is exclusive, which matches
        // what substring expects.
        EXPECT_EQ (text.getText().substring (attribute.range.getStart(), attribute.range.getEnd()), runs[i].text);
        EXPECT_EQ (attribute.font.isBold(), runs[i].bold);
        EXPECT_EQ (attribute.font.isItalic(), runs[i].italic);
        EXPECT_FLOAT_EQ (attribute.font.getHeight(), runs[i].height);
        EXPECT_EQ (attribute.colour, juce::Colours::red);
    }

    // The caller's font is left with the last size that was set and not with the 14 it started
    // from.
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);

    // The height stays within its limits; an unclosed bold carries on into what follows.
    appendMarkedUpText (text, "<size 0><b>tiny", font, juce::Colours::red);
    // The requested height of 0 becomes 0.1, the lower limit, and 99999 further down becomes
    // 10000, the upper one.
    EXPECT_FLOAT_EQ (font.getHeight(), 0.1f);
    EXPECT_TRUE (font.isBold());
    // This text is nothing but a tag. It adds no characters, yet it still changes the font for
    // whatever is appended next.
    appendMarkedUpText (text, "<size 99999>", font, juce::Colours::red);
    EXPECT_FLOAT_EQ (font.getHeight(), 10000.0f);
}

} // namespace fervaline_test
