#pragma once
// TFPotrz, the client needs list ("Potrzeby klientów"): the needs by state, client, need and
// operator, with a search column, new, change, delete and the export.
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace trovela {

struct TNeedFilter;

class TFPotrz : public TListWindow {
    Q_OBJECT
  public:
    explicit TFPotrz(QWidget* parent = nullptr);

    QCheckBox* CBtr = nullptr;
    QCheckBox* CBsu = nullptr;
    QCheckBox* CBpo = nullptr;
    QComboBox* CBkl = nullptr;
    QComboBox* CBpot = nullptr;
    QComboBox* CBop = nullptr;
    QComboBox* CBidx = nullptr;
    QCheckBox* CBpocz = nullptr;
    QPlainTextEdit* Mo = nullptr;

    TNeedFilter Filter() const;
    void NewNeed();
    void ChangeNeed();
    void DeleteCurrentNeed();

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;
    void AddClick() override { NewNeed(); }

  private:
    bool clientsFilled_ = false;
};

}  // namespace trovela
