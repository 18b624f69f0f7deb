#include "settings/ManualFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
/** Runs a program and returns what it printed, or nothing when it is not there. */
juce::String run (const juce::StringArray& args)
{
    juce::ChildProcess process;
    if (!process.start (args))
        return {};
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    return output;
}

/** The source tree: from the test's environment, else from where this file was compiled. */
juce::File sourceRoot()
{
    auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("PARTIVOX_SOURCE_DIR", {}));
    if (root == juce::File() || !root.isDirectory())
        root = juce::File::getCurrentWorkingDirectory()
                   .getChildFile (__FILE__)
                   .getParentDirectory()
                   .getParentDirectory()
                   .getParentDirectory();
    return root;
}

bool installed (const char* program)
{
    return juce::File ("/usr/bin").getChildFile (program).existsAsFile();
}

/** Pixels of a page that are the window's dark background (the pictures are of the window). */
int darkPixels (const juce::Image& page)
{
    int n = 0;
    for (int y = 0; y < page.getHeight(); ++y)
        for (int x = 0; x < page.getWidth(); ++x)
            n += page.getPixelAt (x, y).getBrightness() < 0.15f ? 1 : 0;
    return n;
}
} // namespace

// The manual that the program carries is a PDF whose pages render, with the pictures of
// the window in it.
TEST (ManualDocument, ItsPagesRenderAndShowThePicturesOfTheWindow)
{
    ASSERT_TRUE (installed ("pdftoppm") && installed ("pdfimages"))
        << "pdftoppm is missing: install the Debian package poppler-utils";
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("partivox-manual-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (folder.createDirectory());
    const auto pdf = folder.getChildFile ("Manual.pdf");
    ASSERT_TRUE (ManualFile::refresh (pdf));

    // One picture for each of the window, the perform page, the settings page, the
    // loopback warning and the remote set-up.
    const auto images = juce::StringArray::fromLines (run ({"pdfimages", "-list", pdf.getFullPathName()}).trim());
    EXPECT_GE (images.size() - 2, 5) << images.joinIntoString ("\n");

    run ({"pdftoppm", "-r", "40", "-png", pdf.getFullPathName(), folder.getChildFile ("page").getFullPathName()});
    const auto pages = folder.findChildFiles (juce::File::findFiles, false, "page*.png");
    EXPECT_GE (pages.size(), 6) << "a manual of several pages";
    int pagesWithPictures = 0;
    for (const auto& page : pages)
    {
        const auto image = juce::ImageFileFormat::loadFrom (page);
        ASSERT_TRUE (image.isValid()) << page.getFileName();
        // A picture of the window fills a good part of its page with the dark background.
        pagesWithPictures += darkPixels (image) > image.getWidth() * image.getHeight() / 20 ? 1 : 0;
    }
    EXPECT_GE (pagesWithPictures, 4);

    // Both remotes are described: the tablet's port, and the browser's address with the key,
    // its port, where the key is kept and how to switch it off.
    const auto text = run ({"pdftotext", "-layout", pdf.getFullPathName(), "-"});
    for (auto* expected : {"45454", "The remote in a browser", "45455", "?key=", "WebRemoteKey", "Browser Remote"})
        EXPECT_TRUE (text.contains (expected)) << expected;
    folder.deleteRecursively();
}

TEST (ManualDocument, TheManPageRenders)
{
    ASSERT_TRUE (installed ("man")) << "man is missing: install the Debian package man-db";
    const auto source = sourceRoot().getChildFile ("docs/partivox.1");
    ASSERT_TRUE (source.existsAsFile()) << source.getFullPathName();
    const auto text =
        run ({"env", "LC_ALL=C", "MANPAGER=cat", "PAGER=cat", "MANWIDTH=200", "man", "-l", source.getFullPathName()});
    // Justified lines have runs of spaces: compare the words.
    auto tokens = juce::StringArray::fromTokens (text, " \t\r\n", "");
    tokens.removeEmptyStrings();
    const auto words = tokens.joinIntoString (" ");
    for (auto* expected :
         {"NAME", "divide what one keyboard plays", "SYNOPSIS", "Partivox Loopback", "GlobalSave.xml", "WebRemoteKey",
          "port 45455", "http://address:45455/?key=key", "Browser Remote", "SEE ALSO"})
        EXPECT_TRUE (words.contains (expected)) << expected << " in:\n" << text;
}

// The build makes the same bytes from the same sources, and those are what the program carries.
TEST (ManualDocument, TheSameSourcesMakeTheSamePdfAsTheOneBuiltIn)
{
    for (auto* tool : {"groff", "img2pdf"})
        ASSERT_TRUE (installed (tool)) << tool << " is missing: install the Debian package " << tool;
    const auto docs = sourceRoot().getChildFile ("docs");
    ASSERT_TRUE (docs.getChildFile ("build-manual.sh").existsAsFile()) << docs.getFullPathName();
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("partivox-manual-build-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    std::vector<juce::MemoryBlock> made;
    for (int i = 0; i < 2; ++i)
    {
        const auto out = folder.getChildFile ("Manual" + juce::String (i) + ".pdf");
        run ({"bash", docs.getChildFile ("build-manual.sh").getFullPathName(), docs.getChildFile ("manual.ms").getFullPathName(),
              docs.getChildFile ("pictures").getFullPathName(), folder.getChildFile ("work" + juce::String (i)).getFullPathName(),
              out.getFullPathName()});
        made.emplace_back();
        ASSERT_TRUE (out.loadFileAsData (made.back())) << "the script made no PDF";
        juce::Thread::sleep (1100); // a date stamp would differ by now
    }
    EXPECT_EQ (made[0], made[1]);
    EXPECT_EQ (made[0], juce::MemoryBlock (ManualFile::getEmbeddedData(), ManualFile::getEmbeddedSize()))
        << "the program carries the manual of these sources";
    folder.deleteRecursively();
}
