#pragma once
// TFnarzBD "Narzedzia": the database tools.
#include "shell/LauncherWindow.h"

namespace trovela {

class TFnarzBD : public TLauncherWindow {
    Q_OBJECT
  public:
    explicit TFnarzBD(QWidget* parent = nullptr);
};

}  // namespace trovela
