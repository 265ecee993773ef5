#pragma once
// TFWyst "Wystaw dokument": the launcher of every document the program issues.
#include "shell/LauncherWindow.h"

namespace trovela {

class TFWyst : public TLauncherWindow {
    Q_OBJECT
  public:
    explicit TFWyst(QWidget* parent = nullptr);
};

}  // namespace trovela
