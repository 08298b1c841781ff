/*
 * Gives every panel its shared behaviour: clicks pass through the panel itself but still reach its
 * children, a change in diagnostics visibility lays the controls out again on the taller or
 * shorter canvas, and focus rings are drawn over the children.
 */
#include "ui/panels/EditorPanel.h"

#include "ui/widgets/FocusRing.h"

namespace bopwellui
{

EditorPanel::EditorPanel() { setInterceptsMouseClicks (false, true); }

void EditorPanel::setDiagnosticsShown (bool shown)
{
    if (diagnosticsShown == shown)
        return;
    diagnosticsShown = shown;
    diagnosticsShownChanged();
    // resized is called directly because the panel's bounds can stay the same while the canvas
    // height still changes with diagnosticsShown.
    resized();
}

void EditorPanel::resized()
{
    const auto onCanvas = canvas();
    for (const auto& [control, design] : layout())
        control->setBounds (onCanvas.place (design));
}

// The rings lie around the controls, partly outside them, so the panel draws them over its children.
void EditorPanel::paintOverChildren (juce::Graphics& g) { drawFocusRings (g, *this, canvas().scale()); }

void describeControl (juce::Component& control, const juce::String& id, const juce::String& title, const juce::String& description)
{
    control.setComponentID (id);
    control.setTitle (title);
    control.setDescription (description);
}

void addControls (juce::Component& panel, std::initializer_list<juce::Component*> controls)
{
    for (auto* control : controls)
        panel.addChildComponent (control);
}

} // namespace bopwellui
