/*
 * Builds a two-button dialog with index 0 for "No" and index 1 for "Yes". The constructor routes a
 * "Yes" choice to onYes, resized places the buttons, and ask runs the dialog modally and reports
 * whether "Yes" won.
 */
#include "looks/YesNoDialog.h"

#include "looks/Palette.h"

YesNoDialog::YesNoDialog() : ButtonDialog ({ "No", "Yes" }, yesButton)
{
    onChoice = [this] (int index) {
        if (index == yesButton && onYes != nullptr)
            onYes();
    };
}

void YesNoDialog::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Both buttons share the bottom third, split at the middle, each padded by about 21% of the
    // band; sizes clamp at zero for tiny dialogs.
    const auto band = h * 0.333f;
    const auto half = w * 0.5f;
    const auto pad = band * 0.2118543f;

    const auto y = h - band + pad;
    const auto areaHeight = juce::jmax (0.0f, band - 2.0f * pad);
    setButtonArea (noButton, { pad, y, juce::jmax (0.0f, half - 2.0f * pad), areaHeight });
    setButtonArea (yesButton, { half + pad, y, juce::jmax (0.0f, w - half - 2.0f * pad), areaHeight });
}

void YesNoDialog::paintMessage (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    paintQuestion (g);
}

bool YesNoDialog::ask (std::unique_ptr<YesNoDialog> dialog, const juce::String& title, juce::Component* centreAround)
{
    // A dialog that has not been sized yet gets 300 by 150.
    if (dialog->getWidth() == 0)
        dialog->setSize (300, 150);
    return runModal (std::move (dialog), title, centreAround, Palette::background) == yesButton;
}
