#pragma once
// TFInfopyt "Informacje": the information zone of questions, suggestions and problem reports.
#include "shell/LauncherWindow.h"

namespace trovela {

class TFInfopyt : public TLauncherWindow {
    Q_OBJECT
  public:
    explicit TFInfopyt(QWidget* parent = nullptr);
    // Its links send nothing yet: each tells so.
    void LinkClick(const QString& code) override;
};

}  // namespace trovela
