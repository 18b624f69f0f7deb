/*
 * Collects and draws the addresses a remote can reach. refresh fills three parallel arrays with
 * one slot per line: lines, urls and codes. It takes non-loopback IPv4 addresses from
 * findAddresses, then matches browser addresses in by their text. browserEntries switches paint
 * between compact text lines and full-height entries drawn by paintEntry. scrollTo clamps
 * scrollOffset after refresh, resize and wheel turns.
 */
#include "settings/AddressList.h"

#include "looks/Palette.h"

AddressList::AddressList()
{
    setName ("AddressList");
    findAddresses = [] { return juce::IPAddress::getAllAddresses (false); };
}

void AddressList::refresh()
{
    // All three arrays are cleared together so that index i keeps meaning the same address in
    // each.
    lines.clear();
    urls.clear();
    codes.clear();
    // The address text decides duplicates, so an address reported by two interfaces still gives
    // one line.
    if (findAddresses != nullptr)
        for (const auto& address : findAddresses())
            if (!address.isIPv6 && address.address[0] != 127 && !address.isNull())
                lines.addIfNotAlreadyThere (address.toString());
    // One empty URL per tablet line keeps urls as long as lines before browser addresses are
    // matched in.
    for (int i = 0; i < lines.size(); ++i)
        urls.add ({});

    // The browser remote's addresses go with the same address's line; one the tablet list
    // left out gets a line of its own.
    if (findBrowserAddresses != nullptr)
        for (const auto& open : findBrowserAddresses())
        {
            // Matching compares the exact text, so an address written differently from
            // IPAddress::toString gets an extra line.
            auto index = lines.indexOf (open.address);
            if (index < 0)
            {
                lines.add (open.address);
                urls.add ({});
                index = lines.size() - 1;
            }
            // A later browser entry for the same address overwrites an earlier one's URL.
            urls.set (index, open.url);
        }
    // codes is filled in line order, and a line without a URL gets an empty QrCode. One URL
    // anywhere turns every line into a full-height entry.
    browserEntries = false;
    for (const auto& url : urls)
    {
        codes.push_back (url.isNotEmpty() ? QrCode::encode (url) : QrCode());
        browserEntries = browserEntries || url.isNotEmpty();
    }

    // scrollTo does not repaint, hence the explicit repaint.
    scrollTo (0.0f);
    repaint();
}

void AddressList::resized()
{
    // Reclamps the current offset against the new height; a list that now fits drops back to 0.
    scrollTo (scrollOffset);
}

void AddressList::scrollTo (float offset)
{
    // Example: in entry mode with 3 lines on a 100-pixel height, overflow is 3 × 100 − 100 = 200.
    // With 5 compact lines of 18 it is 0, so every offset clamps to 0.
    const auto overflow = juce::jmax (0.0f, (float) lines.size() * getLineHeight() - (float) getHeight());
    scrollOffset = juce::jlimit (0.0f, overflow, offset);
}

void AddressList::paint (juce::Graphics& g)
{
    const auto lineHeight = getLineHeight();
    // Without lines the message fills one compact line's band at the top, 0.18 of the height.
    if (lines.isEmpty())
    {
        g.setFont (Fonts::regular (0.54f * 0.18f * (float) getHeight()));
        g.setColour (Palette::dimText);
        g.drawText (noAddressText, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), 0.18f * (float) getHeight()),
                    juce::Justification::centred, true);
        return;
    }

    g.setFont (Fonts::regular (0.54f * lineHeight));
    g.setColour (juce::Colours::white);
    for (int i = 0; i < lines.size(); ++i)
    {
        const juce::Rectangle<float> area (0.0f, (float) i * lineHeight - scrollOffset, (float) getWidth(), lineHeight);
        // Lines wholly above or below the view are skipped.
        if (area.getBottom() < 0.0f || area.getY() > (float) getHeight())
            continue;
        if (showsBrowserEntries())
            paintEntry (g, i, area);
        else
            g.drawText (lines[i], area, juce::Justification::centred, true);
    }
}

void AddressList::paintEntry (juce::Graphics& g, int line, juce::Rectangle<float> area) const
{
    const auto h = area.getHeight();
    const auto& code = codes[(size_t) line];
    // The QR code is a square as wide as the entry is high. The text starts a gap of 0.08 h after
    // it and is inset 0.06 h top and bottom.
    auto text = area.withTrimmedLeft (h + 0.08f * h).reduced (0.0f, 0.06f * h);
    code.paint (g, area.withWidth (h));

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (0.15f * h));
    g.drawText ("Tablet: " + lines[line], text.removeFromTop (0.22f * h), juce::Justification::centredLeft, true);

    const auto& url = urls[line];
    g.setColour (Palette::dimText);
    g.setFont (Fonts::regular (0.11f * h));
    if (url.isEmpty())
    {
        g.drawText ("No browser remote here", text.removeFromTop (0.18f * h), juce::Justification::centredLeft, true);
        return;
    }
    g.drawText ("Browser: scan the code or open", text.removeFromTop (0.18f * h), juce::Justification::centredLeft, true);

    // The address, then the key on a line of its own: neither is ever cut.
    const auto keyAt = url.indexOfChar ('?');
    g.setColour (juce::Colours::white);
    g.setFont (Fonts::regular (0.12f * h));
    // The split is at the first '?': the part before it, then the rest from '?' on, which is empty
    // without one. Each part may shrink to 0.6 of its font on one line.
    for (const auto& part :
         {url.substring (0, keyAt < 0 ? url.length() : keyAt), keyAt < 0 ? juce::String() : url.substring (keyAt)})
        g.drawFittedText (part, text.removeFromTop (0.17f * h).toNearestInt(), juce::Justification::centredLeft, 1, 0.6f);
}

void AddressList::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One notch of the wheel (about 0.2) moves most of a line; towards the player shows later ones.
    scrollTo (scrollOffset - wheel.deltaY * 4.0f * getLineHeight());
    // scrollTo does not repaint, so the wheel handler does.
    repaint();
}
