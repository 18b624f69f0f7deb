#include "settings/AddressList.h"

#include "looks/Palette.h"

AddressList::AddressList()
{
    setName ("AddressList");
    findAddresses = [] { return juce::IPAddress::getAllAddresses (false); };
}

void AddressList::refresh()
{
    lines.clear();
    if (findAddresses != nullptr)
        for (const auto& address : findAddresses())
            if (!address.isIPv6 && address.address[0] != 127 && !address.isNull())
                lines.addIfNotAlreadyThere (address.toString());
    scrollTo (scrollOffset);
    repaint();
}

void AddressList::resized()
{
    scrollTo (scrollOffset);
}

void AddressList::scrollTo (float offset)
{
    const auto overflow = juce::jmax (0.0f, (float) lines.size() * getLineHeight() - (float) getHeight());
    scrollOffset = juce::jlimit (0.0f, overflow, offset);
}

void AddressList::paint (juce::Graphics& g)
{
    const auto lineHeight = getLineHeight();
    g.setFont (Fonts::regular (0.54f * lineHeight));

    if (lines.isEmpty())
    {
        g.setColour (Palette::dimText);
        g.drawText (noAddressText, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), lineHeight),
                    juce::Justification::centred, true);
        return;
    }

    g.setColour (juce::Colours::white);
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto y = (float) i * lineHeight - scrollOffset;
        if (y + lineHeight < 0.0f || y > (float) getHeight())
            continue;
        g.drawText (lines[i], juce::Rectangle<float> (0.0f, y, (float) getWidth(), lineHeight), juce::Justification::centred,
                    true);
    }
}

void AddressList::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One notch of the wheel (about 0.2) moves most of a line; towards the player shows later ones.
    scrollTo (scrollOffset - wheel.deltaY * 4.0f * getLineHeight());
    repaint();
}
