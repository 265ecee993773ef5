#pragma once
// TFanal "Analizy": the launcher of the registers, statements and analyses.
#include "shell/LauncherWindow.h"

namespace trovela {

class TFanal : public TLauncherWindow {
    Q_OBJECT
  public:
    explicit TFanal(QWidget* parent = nullptr);
};

}  // namespace trovela
