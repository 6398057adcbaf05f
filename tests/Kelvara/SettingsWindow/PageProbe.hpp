#pragma once
// Finds a page's controls the way a screen reader names them.

#include "Kelvara/SettingsWindow/SettingsView.hpp"

#include <QWidget>

namespace kelvara::app::testing {

template <typename Control> Control* controlNamed(SettingsView& view, const QString& name)
{
    for (Control* control : view.pageWidget()->findChildren<Control*>())
        if (control->accessibleName() == name)
            return control;
    return nullptr;
}

} // namespace kelvara::app::testing
