#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The small vector images held inside the program.

    Each image is parsed once, on first use, into a drawable that is kept until the
    framework shuts down. Only the message thread paints, so only the message thread
    may ask for an image. */
class EmbeddedImages
{
public:
    enum class Id
    {
        checkbox,
        checkboxSelectedGreen,
        checkboxSelected,
        checkboxDisabled,
        radioButtonOff,
        radioButtonOn,
        iconDropdownArrow,
        iconBypassOff,
        iconBypassOn,
        iconPower,
        iconSettings,
        remoteAppBadge,
        iconDelete,
        iconDropdownArrows,
        iconPopoverClose,
        iconTransposeMinus,
        iconTransposePlus,
        remoteHelpText
    };

    static constexpr std::array<Id, 18> allIds { Id::checkbox,          Id::checkboxSelectedGreen, Id::checkboxSelected,
                                                 Id::checkboxDisabled,  Id::radioButtonOff,        Id::radioButtonOn,
                                                 Id::iconDropdownArrow, Id::iconBypassOff,         Id::iconBypassOn,
                                                 Id::iconPower,         Id::iconSettings,          Id::remoteAppBadge,
                                                 Id::iconDelete,        Id::iconDropdownArrows,    Id::iconPopoverClose,
                                                 Id::iconTransposeMinus, Id::iconTransposePlus,    Id::remoteHelpText };

    /** The parsed image, or nullptr if its data does not parse or the framework has shut down. */
    static const juce::Drawable* get (Id);

    /** The name of the image's embedded resource, for messages. */
    static const char* getResourceName (Id);

    /** The area the image's artwork was drawn in (its own units), margins included. */
    static juce::Rectangle<float> getArtworkArea (const juce::Drawable&);

    /** Draws the image as large as fits in the box, keeping its proportions, centred.
        The image's own margins are kept, so images of the same size line up. */
    static void drawFitted (juce::Graphics&, Id, juce::Rectangle<float> box, float opacity);
    static void drawFitted (juce::Graphics&, const juce::Drawable&, juce::Rectangle<float> box, float opacity);

private:
    EmbeddedImages() = delete;
};
