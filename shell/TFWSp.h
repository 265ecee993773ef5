#pragma once
// TFWSp "Przeglądaj": the lists of issued documents. Its links name lists: "VAT" here opens
// the sales list, never a new invoice.
#include "shell/LauncherWindow.h"

namespace trovela {

class TFWSp : public TLauncherWindow {
    Q_OBJECT
  public:
    explicit TFWSp(QWidget* parent = nullptr);
    // The link's list: the dispatcher code whose screen it opens.
    static QString ListCode(const QString& link);
    void LinkClick(const QString& code) override;
};

}  // namespace trovela
