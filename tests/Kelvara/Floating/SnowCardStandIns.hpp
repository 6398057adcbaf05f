#pragma once
// What a snow card test puts in place of the user: the beep it counts and the save chooser whose
// answer the test gives later through `chosen`.

#include "Kelvara/Cards/SnowCardForm.hpp"
#include "Kelvara/Floating/SnowCardController.hpp"

#include <functional>
#include <optional>

namespace kelvara::app::testing {

struct SnowCardStandIns {
    int beeps = 0;
    QString proposedPath;
    std::function<void(std::optional<QString>)> chosen;

    // Plain forms in place of the editor, so the tests need no pictures.
    void standIn(SnowCardController& controller)
    {
        controller.setEditorFactory(
            [](SnowCardModel& model, CardPictures&) { return new SnowCardForm(model, nullptr); });
        controller.setBeep([this] { ++beeps; });
        controller.setSaveChooser(
            [this](const QString& proposed, std::function<void(std::optional<QString>)> done) {
                proposedPath = proposed;
                chosen = std::move(done);
            });
    }
};

} // namespace kelvara::app::testing
