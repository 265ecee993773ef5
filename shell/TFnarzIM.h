#pragma once
// TFnarzIM "Narzedzia": the imports from files and other programs, and the card clean-ups.
#include "shell/LauncherWindow.h"

namespace trovela {

class TFnarzIM : public TLauncherWindow {
    Q_OBJECT
  public:
    explicit TFnarzIM(QWidget* parent = nullptr);
};

}  // namespace trovela
