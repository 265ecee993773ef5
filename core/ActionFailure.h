#pragma once
// An action that ended in an exception (a screen of another folder, a check over the network) is
// reported where the user started it: the error box names what failed and why, and the window
// that started it stays usable.
#include <QString>
#include <exception>

#include "core/Ui.h"

namespace trovela {

// Call inside a catch block: `what` is the action as the user knows it ("Wybór klienta").
inline void ShowActionFailure(const QString& what) {
    QString why = "nieznany błąd";
    try {
        throw;
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    } catch (...) {
    }
    ShowErrorBox("Błąd", what + ": wystąpił błąd (" + why + ")");
}

}  // namespace trovela
