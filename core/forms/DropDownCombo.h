#pragma once
// A combo box that says when its list is about to drop down, so that a list too costly to fill at
// once (towns, clients, aliases) is read then.
#include <QComboBox>
#include <functional>

namespace trovela {

class TDropDownCombo : public QComboBox {
  public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;
    void showPopup() override {
        if (BeforePopup) BeforePopup();
        QComboBox::showPopup();
    }
};

}  // namespace trovela
