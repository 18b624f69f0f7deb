#include "files/SafeFileName.h"

SafeFileName::Verdict SafeFileName::check (const juce::String& name)
{
    if (name.isEmpty())
        return Verdict::empty;
    // Counted in bytes: that is what the file system limits.
    if (name.getNumBytesAsUTF8() > (size_t) maxLength)
        return Verdict::tooLong;
    if (name.containsAnyOf ("/\\"))
        return Verdict::separator;
    if (name.contains ("..") || name.containsOnly ("."))
        return Verdict::parentReference;
    if (name.startsWithChar ('.'))
        return Verdict::hidden;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return Verdict::controlCharacter;

    return Verdict::ok;
}

juce::File SafeFileName::resolve (const juce::File& folder, const juce::String& name, const juce::String& extension,
                                  Verdict& verdict)
{
    verdict = check (name);
    if (verdict != Verdict::ok)
        return {};

    const auto fileName = name.endsWithIgnoreCase (extension) ? name : name + extension;
    const auto file = folder.getChildFile (fileName);

    // getChildFile would follow a path; with the checks above the file must sit directly in the folder.
    if (file.getParentDirectory() != folder)
    {
        verdict = Verdict::separator;
        return {};
    }
    if (file.exists() || file.isSymbolicLink())
    {
        verdict = Verdict::exists;
        return {};
    }
    return file;
}
