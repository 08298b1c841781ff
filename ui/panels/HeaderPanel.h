#pragma once

#include "ui/EditorServices.h"
#include "ui/OptionsMenu.h"
#include "ui/lookandfeel/BopwellPopupMenu.h"
#include "ui/panels/EditorPanel.h"
#include "ui/widgets/GuardAlert.h"
#include "ui/widgets/KeycapButton.h"

#include <functional>
#include <memory>

namespace bopwellui
{

// The keys along the top: Power, Stop and Options with its menu, and the output guard's badge that
// says why Power went off.
class HeaderPanel final : public EditorPanel
{
public:
    explicit HeaderPanel (EditorServices& services);

    void show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts, double nowMs) override;

    // Where the options menu's choices go.
    std::function<void (BopwellOptionAction)> onOptionChosen;
    bool isOptionsMenuOpen() const noexcept { return optionsMenu != nullptr && optionsMenu->isVisible(); }

private:
    std::vector<Placement> layout() override;

    void powerPressed();
    void stopPressed();
    void optionsPressed();
    void showPower (bool on);

    EditorServices& services;
    KeycapButton powerButton { KeycapButton::Kind::power };
    GuardAlert guardBadge;
    KeycapButton stopKey { KeycapButton::Kind::stop };
    KeycapButton optionsKey { KeycapButton::Kind::options };
    std::unique_ptr<BopwellPopupMenu> optionsMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderPanel)
};

} // namespace bopwellui
