#pragma once
// TFbok, the service-desk list ("Biuro Obsługi Klientów"): the live cases with their state, the
// text of the current one, new, change, delete and the export.
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace trovela {

class TFbok : public TListWindow {
    Q_OBJECT
  public:
    explicit TFbok(QWidget* parent = nullptr);

    QPlainTextEdit* Mo = nullptr;
    QLineEdit* Ealias = nullptr;
    QComboBox* CBou = nullptr;
    QComboBox* CBstan = nullptr;
    QCheckBox* CBwa = nullptr;

    void NewCase();
    void ChangeCase();
    void DeleteCase();

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;
    void AddClick() override { NewCase(); }
};

}  // namespace trovela
