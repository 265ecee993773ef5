#pragma once
// The simplified firm data editor: the firm's names, address, tax number, telephone, e-mail and
// bank account only. Opened with OpenMode "N" by the first-start welcome to enter a firm; it
// saves as the firm data editor does (a new firm gets its own tables and becomes the open firm).
#include "shell/TFfirmyAdd.h"

namespace trovela {

class TFfirmyAddN : public TFfirmyAdd {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER Mode)
    Q_PROPERTY(QString FirmAlias MEMBER FirmAlias)
  public:
    explicit TFfirmyAddN(QWidget* parent = nullptr);
};

}  // namespace trovela
