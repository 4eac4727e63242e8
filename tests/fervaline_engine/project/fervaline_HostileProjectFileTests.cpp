#include "fervaline_ProjectTestFixture.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectFiles.h>

using namespace fervaline_engine;

namespace
{
    class HostileProjectFile  : public fervaline_test::ProjectTest {};

    /** A project file written byte by byte as the reader expects it: header, properties, one
        item record per (name, type, description, path) and its index. */
    juce::MemoryBlock projectBytes (const std::vector<std::pair<std::string, std::string>>& properties,
                                    const std::vector<std::array<std::string, 4>>& items)
    {
        juce::MemoryOutputStream out;
        out.write ("FP01", 4);
        out.writeInt (4242);
        out.writeInt (0);   // index offset, filled in below
        out.writeInt (0);   // search index offset
        out.writeInt ((int) properties.size());

        for (auto& [name, value] : properties)
        {
            out.write (name.c_str(), name.size() + 1);
            out.writeInt ((int) value.size() + 1);
            out.write (value.c_str(), value.size() + 1);
        }

        std::vector<int> offsets;

        for (auto& item : items)
        {
            offsets.push_back ((int) out.getPosition());

            for (auto& text : item)
                out.write (text.c_str(), text.size() + 1);

            out.writeDouble (1.5);
        }

        auto indexOffset = (int) out.getPosition();
        out.writeInt ((int) items.size());

        for (size_t i = 0; i < items.size(); ++i)
        {
            out.writeInt ((int) i + 1);
            out.writeInt (offsets[i]);
        }

        auto searchOffset = (int) out.getPosition();
        out.writeInt (0);

        juce::MemoryBlock b (out.getData(), out.getDataSize());
        std::memcpy (static_cast<char*> (b.getData()) + 8, &indexOffset, 4);
        std::memcpy (static_cast<char*> (b.getData()) + 12, &searchOffset, 4);
        return b;
    }

    /** The bytes read as Latin-1 (built as UTF-8 in one go: a character at a time is slow). */
    juce::String latin1 (const std::string& bytes)
    {
        std::string utf8;

        for (auto c : bytes)
        {
            auto b = (unsigned char) c;

            if (b < 0x80)
            {
                utf8 += (char) b;
            }
            else
            {
                utf8 += (char) (0xc0 | (b >> 6));
                utf8 += (char) (0x80 | (b & 0x3f));
            }
        }

        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }
}

// Texts that are not UTF-8 are read as Latin-1: the project saves, reopens and searches with the
// same texts (before, a save searched past the end of such a string).
TEST_F (HostileProjectFile, TextsThatAreNotUTF8AreReadAsLatin1AndSurviveASave)
{
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        { "overlong",           "kick \xc0\xaf" "drum" },
        { "surrogate",          "snare \xed\xa0\x80" },
        { "cut short",          "hat \xe2\x82" },
        { "lone continuation",  "\x80\x81\x82 tom" },
        // Just under the property limit once read: each byte becomes two in UTF-8.
        { "half a MB of Latin-1", std::string (((size_t) 1 << 19) - 8, '\xe9') },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = folder.getChildFile (juce::String ("p_") + juce::String (&c - cases) + ".fervaline");
        auto bytes = projectBytes ({ { "name", c.text } }, { { c.text, "wave", c.text + "|key|" + c.text, "Audio/a.wav" } });
        f.replaceWithData (bytes.getData(), bytes.getSize());

        const auto expected = latin1 (c.text);

        {
            auto start = fervaline_test::getThreadCpuMilliseconds();
            Project::Ptr p = new Project (f);
            ASSERT_TRUE (p->isValid());
            // A generous bound of the thread's processor time: the old reading took 13.7 s.
            EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 5000.0);
            EXPECT_EQ (p->getName(), expected);
            ASSERT_TRUE (p->loadAllProjectItems());
            EXPECT_EQ (p->getProjectItemAt (0)->getName(), expected);
            EXPECT_EQ (p->getProjectItemAt (0)->getNamedProperty ("key"), expected);
            p->markChanged();
            ASSERT_TRUE (p->save());
        }

        Project::Ptr again = new Project (f);
        ASSERT_TRUE (again->isValid());
        EXPECT_EQ (again->getName(), expected);
        ASSERT_TRUE (again->loadAllProjectItems());
        EXPECT_EQ (again->getProjectItemAt (0)->getName(), expected);
    }
}

// A project at the reader's property limit takes no further property, so its saved file still
// opens with its items; and a file the reader would refuse never replaces the old one.
TEST_F (HostileProjectFile, ASaveNeverWritesWhatTheReaderRefuses)
{
    fervaline_test::LogCapture log;
    std::vector<std::pair<std::string, std::string>> properties;

    for (int i = 0; i < 10000; ++i)
        properties.emplace_back ("p" + std::to_string (i), "v");

    auto f = folder.getChildFile ("full.fervaline");
    auto bytes = projectBytes (properties, { { "take", "wave", "", "Audio/a.wav" } });
    f.replaceWithData (bytes.getData(), bytes.getSize());

    {
        Project::Ptr p = new Project (f);
        ASSERT_TRUE (p->isValid());
        p->setProjectProperty ("oneMore", "x");
        EXPECT_TRUE (log.hasError());
        EXPECT_EQ (p->getProjectProperty ("oneMore"), juce::String());

        p->setProjectProperty ("p5", "changed");   // an existing name still changes
        p->markChanged();
        ASSERT_TRUE (p->save());
    }

    Project::Ptr again = new Project (f);
    ASSERT_TRUE (again->isValid());
    EXPECT_EQ (again->getNumItems(), 1);
    EXPECT_EQ (again->getProjectProperty ("p5"), "changed");

    // A value over the reader's 1 MiB is refused when set, and the file stays as it was.
    juce::MemoryBlock before;
    f.loadFileAsData (before);
    again->setProjectProperty ("p6", juce::String::repeatedString ("x", 1024 * 1024 + 1));
    again->markChanged();
    again->save();
    again = nullptr;

    Project::Ptr third = new Project (f);
    ASSERT_TRUE (third->isValid());
    EXPECT_EQ (third->getProjectProperty ("p6"), "v");
}

// The folder test is one comparison: a stored path 50000 levels deep resolves in a moment (the
// toolkit's isAChildOf climbs one level per call), and ".." steps never lead out.
TEST_F (HostileProjectFile, InsideFolderIsLinearAndRefusesClimbingOut)
{
    const juce::File root ("/work/project");
    juce::String deep;

    for (int i = 0; i < 50000; ++i)
        deep << "d/";

    struct Case { const char* name; juce::File file; bool inside; };
    const Case cases[] = {
        { "child",                root.getChildFile ("Audio/a.wav"),    true },
        { "the folder itself",    root,                                 false },
        { "sibling with prefix",  juce::File ("/work/projectX/a.wav"),  false },
        { "parent",               juce::File ("/work"),                 false },
        { "climbs out",           juce::File ("/work/project/a/../../b"), false },
        { "50000 levels deep",    juce::File ("/work/project/" + deep + "a.wav"), true },
        { "root folder",          juce::File ("/a"),                    false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto start = fervaline_test::getThreadCpuMilliseconds();
        EXPECT_EQ (isInsideFolder (c.file, root), c.inside);
        EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 500.0);
    }

    EXPECT_TRUE (isInsideFolder (juce::File ("/a"), juce::File ("/")));
}
