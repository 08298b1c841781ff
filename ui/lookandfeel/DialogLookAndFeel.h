#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// Every place text is drawn in the handwritten face, each with its own size and weight.
enum class DialogFont
{
    textButton,
    alertTitle,
    alertMessage,
    alertText, // an alert window's other text: names over its text boxes and combo boxes
    comboBox,
    label,
    popupMenu,
    calibrationStatus,
    knobValue,
    dropBoxAndHelp,
    dialogTitle,
    dialogSubtitle, // also the guard badge's caption
};

juce::Font dialogFont (DialogFont use);

// The notebook look of the dialogs and of every JUCE widget the app shows: crayon colours, the
// handwritten font and key-cap buttons. One instance serves the whole process: hold it through
// juce::SharedResourcePointer<DialogLookAndFeel>, so it lives while anything still draws with it.
class DialogLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    DialogLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getPopupMenuFont() override;

    int getAlertWindowButtonHeight() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;
};

} // namespace bopwellui
