#include "../model/edit/fervaline_EditFileTestFixture.h"

#include <fervaline_engine/utilities/fervaline_OutsideXml.h>
#include <support/fervaline_TestSupport.h>
#include <support/fervaline_LogCapture.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackInsertPoint.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

using namespace fervaline_engine;

namespace
{
    /** ValueTree::fromXml drops text elements (asserting on each): dropped here first. */
    void removeTextElements (juce::XmlElement& e)
    {
        e.deleteAllTextElements();

        for (auto* c : e.getChildIterator())
            removeTextElements (*c);
    }

    /** The old way: the toolkit's document parser, then the tree made from its element. */
    struct ToolkitReading
    {
        explicit ToolkitReading (const juce::String& text)
        {
            juce::XmlDocument doc (text);
            xml = doc.getDocumentElement();

            if (xml != nullptr)
            {
                auto copy = *xml;
                removeTextElements (copy);
                tree = juce::ValueTree::fromXml (copy);
            }
        }

        std::unique_ptr<juce::XmlElement> xml;
        juce::ValueTree tree;
    };

    /** Empty when both readers agree on the text; what differs otherwise. Whatever the toolkit
        accepted must be accepted, as the same tree and the same element. */
    juce::String compareReaders (const juce::String& text, bool compareElements = true)
    {
        ToolkitReading old (text);
        juce::String treeError, xmlError;
        auto tree = OutsideXml::parseTree (text, treeError);
        auto xml = OutsideXml::parseXml (text, xmlError);

        if (tree.isValid() != (xml != nullptr))
            return "the tree and the element readings disagree: " + treeError + " / " + xmlError;

        if (old.xml == nullptr)
            return {};

        if (! tree.isValid())
            return "refused what the toolkit accepted: " + treeError;

        if (! tree.isEquivalentTo (old.tree) || tree.toXmlString() != old.tree.toXmlString())
            return "another tree:\n" + tree.toXmlString() + "\nversus the toolkit's\n" + old.tree.toXmlString();

        if (compareElements && ! xml->isEquivalentTo (old.xml.get(), false))
            return "another element:\n" + xml->toString() + "\nversus the toolkit's\n" + old.xml->toString();

        return {};
    }

    juce::String repeated (const juce::String& s, int n)
    {
        juce::MemoryOutputStream out;

        for (int i = 0; i < n; ++i)
            out << s;

        return out.toString();
    }

    class OutsideXmlEdits  : public fervaline_test::EditFileTest {};
}

//==============================================================================
// The comparison must be able to fail: a tree that differs in one value is caught.
TEST (OutsideXml, TheReaderComparisonCatchesADifference)
{
    juce::String e1, e2;
    auto a = OutsideXml::parseTree ("<A x=\"1\"><B/></A>", e1);
    auto b = OutsideXml::parseTree ("<A x=\"2\"><B/></A>", e2);
    ASSERT_TRUE (a.isValid() && b.isValid());
    EXPECT_FALSE (a.isEquivalentTo (b));
    EXPECT_EQ (compareReaders ("<A x=\"1\"><B/></A>"), juce::String());
}

// The toolkit's leniencies that stored files may rely on, and its refusals, shape by shape.
TEST (OutsideXml, ReadsEveryShapeAsTheToolkitDoes)
{
    juce::String manyAttributes;

    for (int i = 0; i < 40; ++i)
        manyAttributes << " a" << i << "=\"" << (i % 7) << "\"";

    struct Case { const char* name; juce::String text; bool toolkitAccepts; };
    const Case cases[] = {
        { "elements of one shape, other values and orders", "<EDIT><T a=\"1\" b=\"x\"/><T a=\"2\" b=\"y\"><T a=\"1\" b=\"x\"/></T>"
                                                            "<T b=\"z\" a=\"3\"/><T a=\"1\" b=\"x\" c=\"q\"/><T/></EDIT>", true },
        { "names that begin other names, spaces around '='", "<EDIT><T a=\"1\" ab=\"2\"/><T ab=\"3\" a=\"4\"/><T a =\"5\" ab= \"6\"/>"
                                                             "<T a=\"7\" ab=\"8\"/><T a=x/></EDIT>", true },
        { "many attributes on one element", "<EDIT" + manyAttributes + "><T" + manyAttributes + " base64:b=\"AAEC\"/></EDIT>", true },
        { "header, entities, character references",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<EDIT a=\"1\" b=\"&amp;&lt;&gt;&quot;&apos;\"><TRACK name=\"T&#233;&#x20AC;\"/></EDIT>\r\n", true },
        { "entities in any case", "<A b=\"&AMP;&Lt;\"/>", true },
        { "cut short after the root's attributes", "<EDIT a=\"1\" b=\"2\"", true },
        { "cut short after an equals sign", "<EDIT a=\"1\" b=", true },
        { "close tags that do not match", "<EDIT a=\"1\"><T/></WRONG>", true },
        { "a close tag without its end", "<EDIT><T></T></ED", true },
        { "an unquoted value ends the element", "<EDIT x=5><T/></EDIT>", true },
        { "comments inside tags and between", "<EDIT><!-- c --><T a='1' <!-- in tag --> b=\"2\"/></EDIT>", true },
        { "text, unknown entities, CDATA", "<EDIT><T>text &unknown; more</T><![CDATA[ raw <> ]]></EDIT>", true },
        { "binary values", "<EDIT base64:data=\"AAEC\" base64:bad=\"%%%\"/>", true },
        { "a DTD entity", "<!DOCTYPE x [ <!ENTITY who \"World\"> ]><EDIT a=\"Hello &who;\"/>", true },
        { "a byte-order mark (the toolkit skips it only in files)", juce::String::fromUTF8 ("\xef\xbb\xbf<EDIT/>"), false },
        { "line ends in text", "<EDIT>\r\n<T>line1\r\nline2\rline3</T></EDIT>", true },
        { "a space after the bracket", "< EDIT/>", true },
        { "trailing garbage", "<EDIT/>trailing <<< garbage", true },
        { "instructions anywhere", "<?app x?><EDIT><?inner?><T/></EDIT>", true },
        { "odd numeric references", "<EDIT a=\"&#0;b\" c=\"&#xZZ;\" d=\"&#12a;\" e=\"&#;\"/>", true },
        { "an entity name up to the next semicolon", "<EDIT a=\"x&y;z\" b=\"<&lt;>\"/>", true },
        { "a predefined entity without its semicolon", "<EDIT b=\"&lt\"/>", false },
        { "names beyond ASCII (no letters to the toolkit)", juce::String::fromUTF8 ("<\xc3\x89""DIT \xc3\xa9=\"1\"><T\xc3\xa9/></\xc3\x89""DIT>"), false },
        { "whitespace-only text is dropped", "<EDIT>  \n <T/>   </EDIT>", true },
        { "an unterminated comment inside the root tag", "<EDIT a=\"1\" <!-- never ends", true },
        { "an attribute after an unterminated comment is named, empty", "<EDIT<!--a=\"&e;\"><T/></EDIT>", true },
        { "an attribute after an unterminated instruction is named, empty", "<EDIT <?b='&x'>", true },
        { "an ampersand with no semicolon after it", "<EDIT a=\"x&y\"/>", false },
        { "a child cut short", "<EDIT><T a=\"1\"", false },
        { "a value cut short", "<EDIT><T a=\"x", false },
        { "an unterminated header", "<?xml version=\"1.0\"", false },
        { "no equals sign", "<EDIT a/>", false },
        { "an illegal character", "<EDIT ,/>", false },
        { "an unterminated CDATA section", "<EDIT><![CDATA[ never", false },
        { "an unterminated comment in text", "<EDIT>text <!-- never", false },
        { "a missing tag name", "<EDIT><!foo></EDIT>", false },
        { "text before the root", "text <EDIT/>", false },
        { "nothing", "", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (compareReaders (c.text), juce::String());
        EXPECT_EQ (ToolkitReading (c.text).xml != nullptr, c.toolkitAccepts);
    }
}

// Asked for whole documents, the reader refuses what ends inside a start tag (which the
// toolkit reads as a whole element) and still reads every whole document as before.
TEST (OutsideXml, WholeDocumentsOnlyRefusesATextThatEndsInsideATag)
{
    fervaline_engine::OutsideXml::Limits whole;
    whole.wholeDocumentsOnly = true;

    struct Case { const char* text; bool wholeReads; };
    const Case cases[] = {
        { "<EDIT a=\"1\" b=\"2\"", false },
        { "<EDIT a=\"1\" b=", false },
        { "<EDIT a=\"1\" ", false },
        { "<EDIT", false },
        { "<EDIT a=\"1\" <!-- never ends", false },
        { "<EDIT a=\"1\" b=\"2\"/>", true },
        { "<EDIT a=\"1\"><T b=\"2\"/></EDIT>", true },
        { "<EDIT x=5><T/></EDIT>", true },
        { "<EDIT/>trailing <<< garbage", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::String lenientWhy, wholeWhy;
        EXPECT_NE (fervaline_engine::OutsideXml::parseXml (juce::String (c.text), lenientWhy), nullptr) << lenientWhy;
        EXPECT_EQ (fervaline_engine::OutsideXml::parseXml (juce::String (c.text), wholeWhy, whole) != nullptr, c.wholeReads) << wholeWhy;
        EXPECT_EQ (wholeWhy.isEmpty(), c.wholeReads);
    }
}

// The toolkit's tree keeps a name given twice twice, and answers with the first value: so does
// the tree read here, which holds the name once.
TEST (OutsideXml, ANameGivenTwiceAnswersWithItsFirstValue)
{
    juce::String error;
    const char* text = "<EDIT a=\"1\" b=\"x\" a=\"2\"/>";
    auto tree = OutsideXml::parseTree (text, error);
    ToolkitReading old (text);

    ASSERT_TRUE (tree.isValid() && old.tree.isValid());
    EXPECT_EQ (old.tree.getNumProperties(), 3);
    EXPECT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree["a"], old.tree["a"]);
    EXPECT_EQ (tree["a"].toString(), "1");
    EXPECT_EQ (OutsideXml::parseXml (text, error)->getStringAttribute ("a"), old.xml->getStringAttribute ("a"));
}

// A reference to no character puts broken UTF-8 into the toolkit's string; here it reads as U+FFFD.
TEST (OutsideXml, ReferencesToNoCharacterReadAsTheReplacementCharacter)
{
    juce::String error;
    // Twelve digits overflow into the top bit of a 32-bit character.
    auto tree = OutsideXml::parseTree ("<EDIT f=\"&#x110000;\" g=\"&#xD800;\" h=\"&#9731;\" j=\"&#999999999999;\"/>", error);
    ASSERT_TRUE (tree.isValid()) << error;
    EXPECT_EQ (tree["f"].toString(), juce::String::charToString (0xfffd));
    EXPECT_EQ (tree["g"].toString(), juce::String::charToString (0xfffd));
    EXPECT_EQ (tree["h"].toString(), juce::String::charToString (9731));
    EXPECT_EQ (tree["j"].toString(), juce::String::charToString (0xfffd));
}

// The toolkit's check of the bytes lets surrogates and overlong forms through, and its strings then
// hold what writes out as something else (or ends a name at an overlong zero). They read as U+FFFD,
// so that what was read writes and reads back the same; a real character beside them stays.
TEST (OutsideXml, SurrogatesAndOverlongFormsReadAsTheReplacementCharacter)
{
    const auto replacement = juce::String::charToString (0xfffd);
    struct Case { const char* bytes; juce::String expected; };
    const Case cases[] = { { "a\xed\xa0\x80z", "a" + replacement + "z" },                 // a surrogate
                           { "Pian\xe0\x80\x80os", "Pian" + replacement + "os" },          // an overlong zero
                           { "\xc0\xaf", replacement },                                      // an overlong '/'
                           { "\xe2\x82\xac\xed\xbf\xbf", juce::String::charToString (0x20ac) + replacement } };

    for (auto& c : cases)
    {
        auto text = std::string ("<EDIT name=\"") + c.bytes + "\"><T n=\"" + c.bytes + "\"/></EDIT>";
        SCOPED_TRACE (juce::String::toHexString (text.data(), (int) text.size()).toStdString());

        juce::String error;
        auto tree = OutsideXml::parseTree (text.data(), text.size(), error);
        ASSERT_TRUE (tree.isValid()) << error;
        EXPECT_EQ (tree["name"].toString(), c.expected);
        EXPECT_EQ (tree.getChild (0)["n"].toString(), c.expected);
        EXPECT_EQ (OutsideXml::parseXml (text.data(), text.size(), error)->getStringAttribute ("name"), c.expected);

        auto again = OutsideXml::parseTree (tree.toXmlString(), error);
        EXPECT_TRUE (again.isEquivalentTo (tree)) << again.toXmlString();
    }
}

TEST (OutsideXml, ReadsUTF16WithItsByteOrderMark)
{
    auto text = juce::String::fromUTF8 ("<EDIT a=\"caf\xc3\xa9\"><T/></EDIT>");
    juce::MemoryBlock bytes;
    bytes.append ("\xff\xfe", 2);

    for (auto c : text)
    {
        auto unit = (juce::uint16) c;
        bytes.append (&unit, 2);
    }

    juce::String error;
    auto tree = OutsideXml::parseTree (bytes.getData(), bytes.getSize(), error);
    ASSERT_TRUE (tree.isValid()) << error;
    EXPECT_TRUE (tree.isEquivalentTo (ToolkitReading (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize())).tree));

    // Bytes that are not UTF-8 are refused, as the Edit reader refused them.
    EXPECT_FALSE (OutsideXml::parseTree ("<A b=\"\xff\"/>", 9, error).isValid());
    EXPECT_EQ (error, "not UTF-8 text");
}

// The check of the bytes steps over plain ASCII a word at a time: it must refuse what the
// toolkit's check refuses, wherever the odd byte falls, and never read past the bytes (they end
// at an unreadable page here).
TEST (OutsideXml, TellsUTF8FromOtherBytesAsTheToolkitDoes)
{
    const auto pageSize = (size_t) ::sysconf (_SC_PAGESIZE);
    auto* pages = static_cast<char*> (::mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE (pages, MAP_FAILED);
    ASSERT_EQ (::mprotect (pages + pageSize, pageSize, PROT_NONE), 0);

    using namespace std::string_view_literals;
    const std::string_view tails[] = { ""sv, "\xc3\xa9"sv, "\xe2\x82\xac"sv, "\xf0\x9f\x8e\xb5"sv, "\xc3"sv, "\xe2\x82"sv, "\xf0\x9f\x8e"sv,
                                       "\x80"sv, "\xff"sv, "\xf8\x88\x80\x80\x80"sv, "\xf4\x90\x80\x80"sv, "\xc3\x28"sv, "\xc3\xa9\xe2"sv,
                                       "\xc3\0\xff"sv, "\0\xff"sv };
    int numRefused = 0, numCases = 0;

    for (auto tail : tails)
    {
        for (size_t numBefore = 0; numBefore < 20; ++numBefore)
        {
            for (size_t numAfter : { (size_t) 0, (size_t) 1, (size_t) 9 })
            {
                auto bytes = "<A b=\"" + std::string (numBefore, 'x') + std::string (tail) + std::string (numAfter, 'y') + "\"/>";
                auto* text = pages + pageSize - bytes.size();
                std::memcpy (text, bytes.data(), bytes.size());

                juce::String error;
                auto tree = OutsideXml::parseTree (text, bytes.size(), error);
                auto toolkitAccepts = juce::CharPointer_UTF8::isValidString (text, (int) bytes.size());
                SCOPED_TRACE (juce::String::toHexString (text, (int) bytes.size()).toStdString());
                EXPECT_EQ (error == "not UTF-8 text", ! toolkitAccepts) << error;
                numRefused += toolkitAccepts ? 0 : 1;
                ++numCases;
            }
        }
    }

    EXPECT_GT (numRefused, 0);
    EXPECT_LT (numRefused, numCases);
    ::munmap (pages, 2 * pageSize);
}

// Every file in the tests' folder, whatever it holds, reads the same with both readers; so do
// the files of a folder named by FERVALINE_COMPARE_XML_IN (e.g. every Edit a test run wrote).
TEST (OutsideXml, EveryFileOfTheTestsReadsAsTheToolkitReadsIt)
{
    int numFiles = 0;
    juce::Array<juce::File> files;

    // The fuzz targets' kept inputs are hostile on purpose; their own target decides where the
    // readers may differ (a value claiming gigabytes would make the toolkit allocate them).
    const auto fuzzInputs = fervaline_test::getTestSourceFolder().getChildFile ("fuzz").getChildFile ("corpus");

    for (const auto& entry : juce::RangedDirectoryIterator (fervaline_test::getTestSourceFolder(), true, "*", juce::File::findFiles))
        if (! entry.getFile().isAChildOf (fuzzInputs))
            files.add (entry.getFile());

    if (auto* extra = ::getenv ("FERVALINE_COMPARE_XML_IN"))
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File (extra), true, "*", juce::File::findFiles))
            files.add (entry.getFile());

    for (auto& file : files)
    {
        auto text = file.loadFileAsString();
        SCOPED_TRACE (file.getFullPathName().toStdString());
        EXPECT_EQ (compareReaders (text), juce::String());
        ++numFiles;
    }

    EXPECT_GT (numFiles, 100);
}

// Edits as the engine writes them read back as the toolkit read them.
TEST_F (OutsideXmlEdits, SavedEditsReadAsTheToolkitReadsThem)
{
    auto file = writeFile (sampleEditText());
    auto edit = open (file);

    for (int i = 0; i < 3; ++i)
        edit->insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, edit->getTopLevelTracks().getLast()));

    collectAudioTracks (*edit).getFirst()->state.setProperty (IDs::name, juce::String::fromUTF8 ("D\xc3\xbc\x6e\x67 <&> \"q\"\n\t"), nullptr);
    edit->state.setProperty ("blob", juce::var (juce::MemoryBlock ("\0\1\2\3", 4)), nullptr);
    ASSERT_TRUE (quietSave (*edit, true));

    auto text = file.loadFileAsString();
    EXPECT_EQ (compareReaders (text), juce::String());

    auto read = EditFileReader::read (file);
    ASSERT_EQ (read.outcome, EditFileReader::Outcome::read) << read.error;
    EXPECT_TRUE (read.state.isEquivalentTo (ToolkitReading (text).tree));
    EXPECT_FALSE (log.hasError());
}

//==============================================================================
// Hostile texts of under 1 MB: each is read or refused with a reason, quickly, and never crashes.
TEST (OutsideXml, HostileTextsAreAnsweredQuickly)
{
    juce::String lol = "<!DOCTYPE x [ <!ENTITY l0 \"lol\">";

    for (int i = 1; i < 10; ++i)
        lol << " <!ENTITY l" << i << " \"" << repeated ("&l" + juce::String (i - 1) + ";", 10) << "\">";

    lol << " ]><EDIT a=\"&l9;\">&l9;</EDIT>";

    struct Case { const char* name; juce::String text; bool readable; };
    const Case cases[] = {
        { "deep", repeated ("<a>", 100000) + repeated ("</a>", 100000), false },
        { "deep and unclosed", repeated ("<a>", 300000), false },
        { "at the depth limit", "<EDIT>" + repeated ("<a>", 255) + repeated ("</a>", 255) + "</EDIT>", true },
        { "one past the depth limit", "<EDIT>" + repeated ("<a>", 256) + repeated ("</a>", 256) + "</EDIT>", false },
        { "entities inside entities", lol, true },
        { "ampersands without a semicolon", "<EDIT>" + repeated ("&", 500000) + "</EDIT>", false },
        { "close tags without an end", "<EDIT>" + repeated ("<a>", 200) + repeated ("</", 300000), true },
        { "a huge attribute", "<EDIT a=\"" + repeated ("x", 900000) + "\"/>", true },
        { "many attributes on one element", "<EDIT" + repeated (" a=\"1\"", 1) + [] { juce::String s; for (int i = 0; i < 5000; ++i) s << " n" << i << "=\"\""; return s; }() + "/>", false },
        { "many different names", "<EDIT>" + [] { juce::String s; for (int i = 0; i < 20000; ++i) s << "<e" << i << "/>"; return s; }() + "</EDIT>", false },
        { "a value that never ends", "<EDIT a=\"" + repeated ("x", 900000), false },
        { "a comment that never ends", "<EDIT>" + repeated ("<!--", 200000), false },
        { "many unknown entities", "<EDIT>" + repeated ("&x;", 300000) + "</EDIT>", true },
        { "many elements", "<EDIT>" + repeated ("<T a=\"1\" b=\"two\"/>", 50000) + "</EDIT>", true },
        { "an instruction before text (the toolkit's reader never ends)", "<EDIT><?x?>a</EDIT>", true },
        { "instructions among text", "<EDIT> x <?a?> <?b?>y<T/>z<?c?></EDIT>", true },
        { "many instructions before text", "<EDIT>" + repeated ("<?p?>", 100000) + "a</EDIT>", true },
        { "an instruction before text that never ends", "<EDIT><?x?>a", false },
        { "an unterminated instruction after text", "<EDIT>a<?x", false },
        { "base64 with no name after it", "<EDIT base64:=\"AAEC\"/>", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_LT (c.text.getNumBytesAsUTF8(), (size_t) 1 << 20);

        juce::String error;
        auto start = fervaline_test::getThreadCpuMilliseconds();
        auto tree = OutsideXml::parseTree (c.text, error);
        auto xml = OutsideXml::parseXml (c.text, error);
        auto elapsed = fervaline_test::getThreadCpuMilliseconds() - start;

        EXPECT_EQ (tree.isValid(), c.readable) << error;
        EXPECT_EQ (xml != nullptr, c.readable) << error;
        EXPECT_TRUE (c.readable || error.isNotEmpty());
        EXPECT_LT (elapsed, 1000.0);
    }
}

// The entry points that take outside XML answer a hostile text with an error line, not a crash.
TEST_F (OutsideXmlEdits, HostileSettingsAndEditsAreRefusedWithAnErrorLine)
{
    auto deep = repeated ("<a>", 100000) + repeated ("</a>", 100000);

    GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "hostileXml" }, deep);
    EXPECT_EQ (GlobalFunctions::getXmlSettingValue (fervaline_engine::EngineSetting { "hostileXml" }), nullptr);
    EXPECT_TRUE (log.contains ("*** ERROR: Can't read the setting \"hostileXml\""));

    log.clear();
    auto start = fervaline_test::getThreadCpuMilliseconds();
    auto edit = open (writeFile ("<EDIT>" + deep + "</EDIT>"));
    EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 1000.0);
    EXPECT_TRUE (log.contains ("*** ERROR: Edit file is not a readable Edit (elements nested more than 256 deep)"));
    EXPECT_EQ (collectAudioTracks (*edit).size(), 8);
}

// Texts the toolkit's reader takes badly: an instruction followed by text loops it for ever, and
// "base64:" alone would name a property with no name. Read here with a sensible reading.
TEST (OutsideXml, InstructionsBeforeTextAndNamelessBinaryValuesReadSoundly)
{
    juce::String error;
    auto tree = OutsideXml::parseTree ("<EDIT a=\"1\"><?x?>text<T b=\"2\"/><?y?>more</EDIT>", error);
    ASSERT_TRUE (tree.isValid()) << error;
    EXPECT_EQ (tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), "<EDIT a=\"1\"><T b=\"2\"/></EDIT>");

    auto xml = OutsideXml::parseXml ("<EDIT><?x?>text<T/><?y?> more</EDIT>", error);
    ASSERT_NE (xml, nullptr) << error;
    EXPECT_EQ (xml->getAllSubText(), "text more");

    // The control: an instruction before an element is read as the toolkit reads it.
    EXPECT_EQ (compareReaders ("<EDIT><?x?><T/> <?y?> </EDIT>"), juce::String());

    const auto encoded = juce::MemoryBlock ("\x00\x01\x02", 3).toBase64Encoding();
    auto binary = OutsideXml::parseTree ("<EDIT base64:=\"" + encoded + "\" base64:d=\"" + encoded + "\"/>", error);
    ASSERT_TRUE (binary.isValid()) << error;
    ASSERT_EQ (binary.getNumProperties(), 2);

    for (int i = 0; i < binary.getNumProperties(); ++i)
        EXPECT_TRUE (binary.getPropertyName (i).isValid());

    EXPECT_EQ (binary["base64:"].toString(), encoded);
    EXPECT_NE (binary["d"].getBinaryData(), nullptr);
    EXPECT_TRUE (binary.toXmlString().isNotEmpty());

    // The toolkit makes a block of the size a value claims before it decodes: a few bytes could ask
    // for gigabytes, or a negative size. Such a value stays text; one its text fills is binary.
    const auto text = encoded.fromFirstOccurrenceOf (".", false, false);
    struct Case { juce::String value; bool binary; };
    const Case cases[] = { { encoded, true }, { "2." + text, true }, { "4." + text, false }, { "999999999999." + text, false },
                           { "-1." + text, false } };

    for (auto& c : cases)
    {
        auto t = OutsideXml::parseTree ("<EDIT base64:d=\"" + c.value + "\"/>", error);
        ASSERT_TRUE (t.isValid()) << error;
        EXPECT_EQ (t["d"].isBinaryData(), c.binary) << c.value;
        EXPECT_EQ (t["base64:d"].isString(), ! c.binary) << c.value;
    }
}

// An attribute without a quoted value ends its element there, as in the toolkit, and leaves no
// property without a name behind (the next writer or lookup would crash on it), also where the
// same element type was seen before with that attribute (the reader's template of its names).
TEST (OutsideXml, AnAttributeWithoutAQuotedValueLeavesNoNamelessProperty)
{
    const char* texts[] = {
        "<r r=>",
        "<r r= />",
        "<r r=></r>",
        "<a><r r=\"1\"/><r r=></a>",
        "<a><r r=\"1\" s=\"2\"/><r r=\"1\" s=><x/></r></a>",
        "<a><r base64:=\"AAEC\"/><r base64:=></a>",
        "<r r=\"1\" s=",
    };

    std::function<juce::String (const juce::ValueTree&)> namelessIn = [&] (const juce::ValueTree& t)
    {
        for (int i = 0; i < t.getNumProperties(); ++i)
            if (! t.getPropertyName (i).isValid() || t.getPropertyName (i).toString().isEmpty())
                return t.getType().toString();

        for (const auto& c : t)
            if (auto found = namelessIn (c); found.isNotEmpty())
                return found;

        return juce::String();
    };

    for (auto* text : texts)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (compareReaders (text), juce::String());

        juce::String error;
        auto tree = OutsideXml::parseTree (text, error);
        ASSERT_TRUE (tree.isValid()) << error;
        EXPECT_EQ (namelessIn (tree), juce::String());
        EXPECT_TRUE (tree.toXmlString().isNotEmpty());

        auto xml = OutsideXml::parseXml (text, error);
        ASSERT_NE (xml, nullptr) << error;

        for (int i = 0; i < xml->getNumAttributes(); ++i)
            EXPECT_TRUE (xml->getAttributeName (i).isNotEmpty());
    }

    // The control: the toolkit's own tree of "base64:" alone holds a property without a name.
    const auto encoded = juce::MemoryBlock ("\x00\x01\x02", 3).toBase64Encoding();
    EXPECT_EQ (namelessIn (ToolkitReading ("<a><r base64:d=\"" + encoded + "\"/></a>").tree), juce::String());
    EXPECT_EQ (namelessIn (ToolkitReading ("<a><r base64:=\"" + encoded + "\"/></a>").tree), "r");
}

// Names the toolkit's reader takes but its writer cannot write ("1", "-x": its element asserts on
// them and writes a text no other XML reader accepts): an attribute so named is left out with an
// error line, an element so named refuses the text, as one without a name does. Names XML allows
// stay, without a line.
TEST (OutsideXml, NamesThatAreNotXmlNamesAreLeftOutWithAnErrorLine)
{
    struct Case { const char* name; juce::String text; const char* read; bool logged; };
    const Case cases[] = {
        { "XML names (the control)", "<M a1=\"1\" _b=\"2\" :c=\"3\" d-e.f=\"4\"/>", "<M a1=\"1\" _b=\"2\" :c=\"3\" d-e.f=\"4\"/>", false },
        { "a digit first", "<FILTERMAPPINGPRESETS><filter 1=\"x\"/></FILTERMAPPINGPRESETS>", "<FILTERMAPPINGPRESETS><filter/></FILTERMAPPINGPRESETS>", true },
        { "a dash first, beside a good one", "<M a=\"1\" -=\"2\" b=\"3\"/>", "<M a=\"1\" b=\"3\"/>", true },
        { "a dot first, on a child", "<M><r .x=\"1\"/></M>", "<M><r/></M>", true },
        { "the same bad name on every row", "<M><r 9=\"1\"/><r 9=\"2\"/></M>", "<M><r/><r/></M>", true },
        { "an element named by a digit", "<M><1/></M>", nullptr, false },
        { "a root named by a dash", "<-M a=\"1\"/>", nullptr, false },
        { "no name at all, after a good one", "<M a=\"1\" =\"2\"/>", nullptr, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (bool asTree : { false, true })
        {
            fervaline_test::LogCapture log;
            juce::String error, written;

            if (asTree)
            {
                auto tree = OutsideXml::parseTree (c.text, error);

                if (tree.isValid())
                    written = tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
            }
            else if (auto xml = OutsideXml::parseXml (c.text, error))
            {
                written = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
            }

            if (c.read == nullptr)
            {
                EXPECT_EQ (written, juce::String());
                EXPECT_TRUE (error.contains ("not an XML name") || error.startsWith ("illegal character")) << error;
                continue;
            }

            EXPECT_EQ (written, juce::String::fromUTF8 (c.read)) << error;
            EXPECT_EQ (log.contains ("*** ERROR: XML text with "), c.logged);
        }
    }
}

namespace
{
    /** A short WAV file with an extra chunk after its sample data. */
    juce::File writeWavWithChunkBytes (const juce::File& file, const char* chunkType, std::string_view text)
    {
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> buffer (1, 100);
            buffer.clear();
            writer->writeFromAudioSampleBuffer (buffer, 0, 100);
        }

        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        juce::MemoryOutputStream out (bytes, true);
        out.write (chunkType, 4);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());

        if (text.size() % 2 != 0)
            out.writeByte (0);

        out.flush();
        auto riffSize = (juce::uint32) (bytes.getSize() - 8);
        std::memcpy (static_cast<char*> (bytes.getData()) + 4, &riffSize, 4);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    juce::File writeWavWithChunk (const juce::File& file, const char* chunkType, const juce::String& text)
    {
        return writeWavWithChunkBytes (file, chunkType, std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }
}

// The toolkit's WAV reader parses iXML and aXML itself: a chunk that would overflow its stack
// refuses the file first; an ordinary one reads as before.
TEST_F (OutsideXmlEdits, AWavFileWithHostileXmlMetadataIsRefused)
{
    auto readerFor = [] (const juce::File& f)
    {
        juce::AudioFormat* format = nullptr;
        return std::unique_ptr<juce::AudioFormatReader> (AudioFileUtils::createReaderFor (f, format));
    };

    auto ordinary = writeWavWithChunk (folder.getChildFile ("ordinary.wav"), "iXML", "<BWFXML><PROJECT>p</PROJECT></BWFXML>");
    EXPECT_NE (readerFor (ordinary), nullptr);
    EXPECT_FALSE (log.hasError());

    for (auto* type : { "iXML", "axml" })
    {
        SCOPED_TRACE (type);
        log.clear();
        auto deep = writeWavWithChunk (folder.getChildFile (juce::String (type) + ".wav"), type,
                                       repeated ("<a>", 100000) + repeated ("</a>", 100000));
        EXPECT_EQ (readerFor (deep), nullptr);
        EXPECT_TRUE (log.contains ("chunk cannot be read safely: its elements nested more than 256 deep"));

        // The toolkit's reader would never get past this one.
        log.clear();
        auto looping = writeWavWithChunk (folder.getChildFile (juce::String (type) + "-pi.wav"), type, "<BWFXML><?x?>a</BWFXML>");
        EXPECT_EQ (readerFor (looping), nullptr);
        EXPECT_TRUE (log.contains ("a processing instruction followed by text"));

        // It walks its text by the lead bytes, past the end of this one.
        log.clear();
        auto broken = writeWavWithChunkBytes (folder.getChildFile (juce::String (type) + "-bytes.wav"), type, std::string_view ("<BWFXML>\x92x\xe2", 11));
        EXPECT_EQ (readerFor (broken), nullptr);
        EXPECT_TRUE (log.contains ("chunk cannot be read safely: it is not UTF-8 text"));

        // The toolkit reads an entity that stands for markup as elements, where this instruction
        // before text would hold it for ever.
        log.clear();
        auto markup = writeWavWithChunk (folder.getChildFile (juce::String (type) + "-markup.wav"), type,
                                         "<BWFXML>t &<a><?x?>b</a; u</BWFXML>");
        EXPECT_EQ (readerFor (markup), nullptr);
        EXPECT_TRUE (log.contains ("chunk cannot be read safely: it holds an entity that stands for markup"));

        // The toolkit expands entities declared in any case: each spelling is refused.
        for (auto* keyword : { "ENTITY", "entity", "ENTITy" })
        {
            SCOPED_TRACE (keyword);
            log.clear();
            auto declaring = writeWavWithChunk (folder.getChildFile (juce::String (type) + "-" + keyword + ".wav"), type,
                                                "<!DOCTYPE x [ <!" + juce::String (keyword) + " a \"b\"> ]><BWFXML>&a;</BWFXML>");
            EXPECT_EQ (readerFor (declaring), nullptr);
            EXPECT_TRUE (log.contains ("chunk cannot be read safely: it declares entities"));
        }
    }
}

// Every reader of outside XML meets the text that loops the toolkit's reader, and reads it.
TEST_F (OutsideXmlEdits, EveryEntryPointReadsAnInstructionBeforeText)
{
    const juce::String inner = "<?x?>a";
    auto start = fervaline_test::getThreadCpuMilliseconds();

    auto edit = open (writeFile ("<EDIT><TRACK mediaId=\"1234/1\" name=\"Drums\">" + inner + "</TRACK></EDIT>"));
    ASSERT_EQ (collectAudioTracks (*edit).size(), 1);
    EXPECT_EQ (collectAudioTracks (*edit)[0]->getName(), "Drums");

    const EngineSetting piSetting { "piSetting" };
    GlobalFunctions::setSettingValue (piSetting, "<LIST>" + inner + "<ITEM/></LIST>");
    auto setting = GlobalFunctions::getXmlSettingValue (piSetting);
    ASSERT_NE (setting, nullptr);
    EXPECT_NE (setting->getChildByName ("ITEM"), nullptr);

    services.setUserSetting ("piUserSetting", "<LIST>" + inner + "<ITEM/></LIST>");
    auto userSetting = GlobalFunctions::getUserSettingNode (UserSetting { "piUserSetting" });
    ASSERT_NE (userSetting, nullptr);
    EXPECT_NE (userSetting->getChildByName ("ITEM"), nullptr);

    auto wav = writeWavWithChunk (folder.getChildFile ("loop.wav"), "fvli", "<LOOPINFO numBeats=\"4\">" + inner + "</LOOPINFO>");
    EXPECT_EQ (LoopInfo (wav).getNumBeats(), 4.0);

    EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 5000.0);
    EXPECT_FALSE (log.hasError()) << log.getLines().joinIntoString ("\n");
}

// An element read from outside and changed before it becomes a tree (an old Edit's conversion, a
// paste) gives the tree its text would have given; the toolkit's conversion differs where a value
// claims more than its text holds (it makes the block first) and where a name is given twice.
TEST (OutsideXml, AnElementBecomesTheTreeItsTextWouldHaveGiven)
{
    const auto encoded = juce::MemoryBlock ("\x00\x01\x02", 3).toBase64Encoding();
    const auto overclaimed = "4." + encoded.fromFirstOccurrenceOf (".", false, false);
    const juce::String texts[] = {
        "<EDIT a=\"1\"><TRACK name=\"T\"><CLIP/></TRACK>text<T/></EDIT>",
        "<EDIT base64:d=\"" + encoded + "\" base64:=\"" + encoded + "\"/>",
        "<EDIT base64:d=\"" + overclaimed + "\"/>",
        "<EDIT a=\"1\" a=\"2\"><T b=\"x\" b=\"y\"/></EDIT>",
    };

    int toolkitDiffers = 0;

    for (auto& text : texts)
    {
        SCOPED_TRACE (text);
        juce::String error;
        auto xml = OutsideXml::parseXml (text, error);
        ASSERT_NE (xml, nullptr) << error;
        auto expected = OutsideXml::parseTree (text, error);

        EXPECT_TRUE (OutsideXml::treeFromElement (*xml).isEquivalentTo (expected)) << OutsideXml::treeFromElement (*xml).toXmlString();

        xml->deleteAllTextElements();
        toolkitDiffers += juce::ValueTree::fromXml (*xml).isEquivalentTo (expected) ? 0 : 1;
    }

    EXPECT_GE (toolkitDiffers, 2) << "the control: the toolkit's own conversion differs on the last two";
}

// Lists read only an Edit file's outer element: from the file's start, by the bounded reader, so
// that whatever follows (cut short, nested without end, not XML) is never read.
TEST (OutsideXml, TheOuterElementIsReadFromTheFileStartAlone)
{
    juce::TemporaryFile temp (".fvlnedit");
    const auto deepRest = juce::String::repeatedString ("<TRACK>", 100000);

    struct Case { const char* name; juce::String text; const char* tag; const char* creationTime; };
    const Case cases[] =
    {
        { "a saved Edit",            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- x -->\n<EDIT creationTime=\"123\" appVersion=\"1\">\n  <TRACK/>\n</EDIT>\n", "EDIT", "123" },
        { "the rest nested deep",    "<EDIT creationTime=\"5\">" + deepRest,                                  "EDIT", "5" },
        { "the rest not XML",        "<EDIT creationTime=\"6\">{{{ </ <<",                                  "EDIT", "6" },
        { "a '>' inside a value",    "<EDIT name=\"a>b\" creationTime=\"7\"/>",                               "EDIT", "7" },
        { "a DOCTYPE first",         "<!DOCTYPE EDIT>\n<EDIT creationTime=\"8\">",                            "EDIT", "8" },
        { "a value without quotes",  "<EDIT creationTime=9 other=\"1\">",                                    "EDIT", nullptr },
        { "another root",            "<PROJECT creationTime=\"1\"/>",                                          "PROJECT", "1" },
        { "no element",              "just text",                                                              nullptr, nullptr },
        { "cut in the start tag",    "<EDIT creationTime=\"12",                                                nullptr, nullptr },
        { "empty",                   "",                                                                       nullptr, nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (temp.getFile().replaceWithText (c.text) || c.text.isEmpty());

        if (c.text.isEmpty())
            temp.getFile().create();

        juce::String error;
        auto outer = OutsideXml::parseOuterElement (temp.getFile(), error);

        if (c.tag == nullptr)
        {
            EXPECT_EQ (outer, nullptr);
            EXPECT_TRUE (error.isNotEmpty());
            continue;
        }

        ASSERT_NE (outer, nullptr) << error;
        EXPECT_EQ (outer->getTagName(), c.tag);
        EXPECT_EQ (outer->getNumChildElements(), 0);
        EXPECT_EQ (outer->hasAttribute ("creationTime"), c.creationTime != nullptr);

        if (c.creationTime != nullptr)
            EXPECT_EQ (outer->getStringAttribute ("creationTime"), c.creationTime);
    }
}
