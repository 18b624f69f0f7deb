/*
 * Finds the manual's place in the data folder and writes the built-in PDF bytes there when no file
 * of the same size is present.
 */
#include "settings/ManualFile.h"

#include "PartivoxManual.h"
#include "files/AtomicFile.h"
#include "files/DataFolder.h"

juce::File ManualFile::location()
{
    return DataFolder::get().getChildFile ("Manual.pdf");
}

const void* ManualFile::getEmbeddedData()
{
    return PartivoxManual::Manual_pdf;
}

size_t ManualFile::getEmbeddedSize()
{
    return (size_t) PartivoxManual::Manual_pdfSize;
}

bool ManualFile::refresh (const juce::File& file)
{
    const auto size = (juce::int64) getEmbeddedSize();
    if (file.existsAsFile() && file.getSize() == size)
        return true;
    // If the data folder can't be created, nothing is written and false is returned.
    if (!file.getParentDirectory().createDirectory())
        return false;
    return AtomicFile::write (file, getEmbeddedData(), getEmbeddedSize());
}
