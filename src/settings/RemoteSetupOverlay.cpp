/*
 * Draws the remote setup panel over a dimmed page and places its two children, the badge button
 * and the address list, at fixed fractions of the panel's height. The panel rectangle is held by
 * reference, so the overlay follows every change to it, and the owner has to lay the panel out
 * before this overlay's resized or paint uses it. open refreshes the addresses before showing the
 * overlay. A mouse release outside the panel hides the overlay again.
 */
#include "settings/RemoteSetupOverlay.h"

#include "looks/Palette.h"

namespace
{
/** Where the parts go inside the panel, as fractions of its height. */
struct Rows
{
    static constexpr float titleTop = 0.025f, titleHeight = 0.065f;
    static constexpr float helpTop = 0.11f, helpHeight = 0.33f;
    static constexpr float badgeTop = 0.45f, badgeHeight = 0.075f;
    static constexpr float headingTop = 0.55f, headingHeight = 0.045f;
    static constexpr float listTop = 0.61f, listHeight = 0.36f;
};
} // namespace

RemoteSetupOverlay::RemoteSetupOverlay (const juce::Rectangle<int>& panel) : panelBounds (panel)
{
    setName ("RemoteSetupOverlay");
    badge.setName ("RemoteBadge");
    badge.setLookAndFeel (&badgeLook);
    // The badge is a button only for its click: its toggle state is never changed, and it takes no
    // keyboard focus.
    badge.setClickingTogglesState (false);
    badge.setWantsKeyboardFocus (false);
    badge.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // onBadgeClicked may be left empty, and a click then does nothing.
    badge.onClick = [this]
    {
        if (onBadgeClicked != nullptr)
            onBadgeClicked();
    };
    addAndMakeVisible (badge);
    addAndMakeVisible (addresses);
}

RemoteSetupOverlay::~RemoteSetupOverlay()
{
    badge.setLookAndFeel (nullptr);
}

void RemoteSetupOverlay::open()
{
    addresses.refresh();
    setVisible (true);
    // Passing false raises the overlay above its siblings without taking the keyboard focus.
    toFront (false);
}

void RemoteSetupOverlay::resized()
{
    const auto p = panelBounds.toFloat();
    const auto h = p.getHeight();
    // The badge keeps its artwork's proportions (135 x 40).
    const auto badgeHeight = Rows::badgeHeight * h;
    // Example: at a panel height of 600 the badge is 0.075 * 600 = 45 high and 45 * 135 / 40 =
    // 151.875 wide, centred across the panel.
    const auto badgeWidth = badgeHeight * 135.0f / 40.0f;
    badge.setBounds (
        juce::Rectangle<float> (p.getCentreX() - 0.5f * badgeWidth, p.getY() + Rows::badgeTop * h, badgeWidth, badgeHeight)
            .toNearestInt());
    // The address list uses the same 7% side margins as the painted text, so it lines up with the
    // help text above it.
    addresses.setBounds (juce::Rectangle<float> (p.getX() + 0.07f * p.getWidth(), p.getY() + Rows::listTop * h,
                                                 0.86f * p.getWidth(), Rows::listHeight * h)
                             .toNearestInt());
}

void RemoteSetupOverlay::paint (juce::Graphics& g)
{
    g.fillAll (Palette::overlay);

    const auto p = panelBounds.toFloat();
    const auto h = p.getHeight();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (p, 0.02f * h);

    const auto margin = 0.07f * p.getWidth();
    const auto inner = [&] (float top, float height)
    { return juce::Rectangle<float> (p.getX() + margin, p.getY() + top * h, p.getWidth() - 2.0f * margin, height * h); };

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (0.05f * h));
    g.drawText (title, inner (Rows::titleTop, Rows::titleHeight), juce::Justification::centred, false);

    g.setColour (Palette::dimText);
    g.setFont (Fonts::regular (0.031f * h));
    // The help text wraps into at most 14 lines and is not squashed sideways.
    g.drawFittedText (helpText, inner (Rows::helpTop, Rows::helpHeight).toNearestInt(), juce::Justification::topLeft, 14, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (0.038f * h));
    g.drawText (addressHeading, inner (Rows::headingTop, Rows::headingHeight), juce::Justification::centred, false);
}

void RemoteSetupOverlay::mouseUp (const juce::MouseEvent& e)
{
    // A release on the panel only repaints, so clicks inside never close the overlay.
    if (panelBounds.contains (e.getPosition()))
        repaint();
    else
        setVisible (false);
}
