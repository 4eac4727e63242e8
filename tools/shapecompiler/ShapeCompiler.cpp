/*
    Turns a list of shapes written as SVG path text into C++ arrays of the toolkit's binary path
    format (juce::Path::writePathToStream), so that the program carries its icon shapes the way it
    loads them while the repository keeps them as text anyone can edit.

    Usage: ShapeCompiler <shape list> <namespace> <output folder>
    Writes <module>.h and <module>.cpp, the module being the namespace with "::" made "_".

    A line "box <size>" says that the paths after it are drawn in a square of that size; they are
    stored scaled into the unit square. Every other line: name, loader ("data" for juce::Path::loadPathFromData, "stream" for
    juce::Path::loadPathFromStream), fill ("nonzero" or "evenodd") and the SVG path text. Empty
    lines and lines starting with '#' are skipped. A malformed line stops the build with its number.
*/
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    struct Shape
    {
        juce::String name;
        bool fromStream = false;
        juce::MemoryBlock data;
    };

    int fail (const juce::String& message)
    {
        std::cerr << "ShapeCompiler: " << message << std::endl;
        return 1;
    }

    juce::String toByteList (const juce::MemoryBlock& block)
    {
        juce::String text;
        auto* bytes = static_cast<const juce::uint8*> (block.getData());

        for (size_t i = 0; i < block.getSize(); ++i)
            text << (i % 16 == 0 ? "\n        " : " ") << (int) bytes[i] << ",";

        return text;
    }

    bool writeIfChanged (const juce::File& file, const juce::String& text)
    {
        if (file.existsAsFile() && file.loadFileAsString() == text)
            return true;

        return file.replaceWithText (text, false, false, "\n");
    }
}

int main (int argc, char* argv[])
{
    if (argc != 4)
        return fail ("usage: ShapeCompiler <shape list> <namespace> <output folder>");

    const juce::File listFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String nameSpace (argv[2]);
    const juce::File outputDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    const auto moduleName = nameSpace.replace ("::", "_");

    juce::StringArray lines;
    listFile.readLines (lines);

    if (lines.isEmpty())
        return fail ("no shapes in " + listFile.getFullPathName());

    juce::Array<Shape> shapes;
    juce::StringArray names;
    float boxSize = 1.0f;

    for (int i = 0; i < lines.size(); ++i)
    {
        auto line = lines[i].trim();

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        auto where = listFile.getFileName() + ":" + juce::String (i + 1) + ": ";
        auto tokens = juce::StringArray::fromTokens (line, " \t", {});
        tokens.removeEmptyStrings();

        if (tokens[0] == "box")
        {
            boxSize = tokens[1].getFloatValue();

            if (tokens.size() != 2 || boxSize <= 0.0f)
                return fail (where + "expected box and a size above 0");

            continue;
        }

        if (tokens.size() < 4)
            return fail (where + "expected a name, a loader, a fill and the path text");

        Shape shape;
        shape.name = tokens[0];
        auto loader = tokens[1], fill = tokens[2];

        if (! shape.name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")
             || juce::CharacterFunctions::isDigit (shape.name[0]) || names.contains (shape.name))
            return fail (where + "the name \"" + shape.name + "\" is not a new C++ name");

        if (loader != "data" && loader != "stream")
            return fail (where + "the loader must be data or stream");

        if (fill != "nonzero" && fill != "evenodd")
            return fail (where + "the fill must be nonzero or evenodd");

        tokens.removeRange (0, 3);
        auto path = juce::Drawable::parseSVGPath (tokens.joinIntoString (" "));

        if (path.isEmpty())
            return fail (where + "the path text of " + shape.name + " makes no shape");

        path.applyTransform (juce::AffineTransform::scale (1.0f / boxSize));
        path.setUsingNonZeroWinding (fill == "nonzero");
        shape.fromStream = loader == "stream";

        juce::MemoryOutputStream out (shape.data, false);
        path.writePathToStream (out);
        out.flush();

        names.add (shape.name);
        shapes.add (shape);
    }

    juce::String header, source, entries;
    auto headerName = moduleName + ".h";
    auto generatedFrom = "// Made by tools/shapecompiler from " + listFile.getFileName() + "; do not edit.\n";

    header << generatedFrom
           << "#pragma once\n\n"
              "/** Icon shapes in the toolkit's binary path format, in the order of their list. Read-only; any\n"
              "    thread. */\n"
              "namespace " << nameSpace << "\n{\n"
              "    struct Shape\n    {\n"
              "        const char* name;\n"
              "        const unsigned char* data;\n"
              "        int size;\n"
              "        /** Whether the shape is read through a stream (juce::Path::loadPathFromStream) rather\n"
              "            than from the block (juce::Path::loadPathFromData); both read the same format. */\n"
              "        bool fromStream;\n"
              "    };\n\n";

    source << generatedFrom
           << "#include \"" << headerName << "\"\n\n"
              "namespace " << nameSpace << "\n{\n"
              "    namespace\n    {\n";

    for (auto& shape : shapes)
    {
        header << "    extern const Shape " << shape.name << ";\n";
        source << "        const unsigned char " << shape.name << "Data[] =\n        {"
               << toByteList (shape.data).replace ("\n        ", "\n            ") << "\n        };\n\n";
        entries << "    const Shape " << shape.name << " { \"" << shape.name << "\", " << shape.name << "Data, "
                << (int) shape.data.getSize() << ", " << (shape.fromStream ? "true" : "false") << " };\n";
    }

    header << "\n    const int numShapes = " << shapes.size() << ";\n\n"
              "    /** Every shape, in list order. */\n"
              "    extern const Shape* const allShapes[numShapes];\n}\n";

    source << "    }\n\n" << entries << "\n    const Shape* const allShapes[numShapes] =\n    {\n";

    for (auto& shape : shapes)
        source << "        &" << shape.name << ",\n";

    source << "    };\n}\n";

    if (! outputDir.createDirectory())
        return fail ("can't make " + outputDir.getFullPathName());

    if (! writeIfChanged (outputDir.getChildFile (headerName), header)
         || ! writeIfChanged (outputDir.getChildFile (moduleName + ".cpp"), source))
        return fail ("can't write into " + outputDir.getFullPathName());

    return 0;
}
