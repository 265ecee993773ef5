#pragma once
// A combo box that says when its list is about to drop down, so that a list too costly to fill at
// once (towns, clients, aliases) is read then.
#include <QComboBox>
#include <functional>

namespace trovela {

class TDropDownCombo : public QComboBox {
  public:
    using QComboBox::QComboBox;
    // Called each time the list is about to drop down.
    std::function<void()> BeforePopup;
    // Called once, when the user first comes to the combo: its focus, the wheel over it, its list
    // dropped down (before BeforePopup). The list can be chosen from by keys or the wheel only
    // after it, so a list read here is there for every way of choosing.
    std::function<void()> AtFirstUse;
    void showPopup() override {
        FirstUse();
        if (BeforePopup) BeforePopup();
        QComboBox::showPopup();
    }

  protected:
    void focusInEvent(QFocusEvent* e) override {
        FirstUse();
        QComboBox::focusInEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        FirstUse();
        QComboBox::wheelEvent(e);
    }

  private:
    void FirstUse() {
        if (used_ || !AtFirstUse) return;
        used_ = true;
        AtFirstUse();
    }
    bool used_ = false;
};

}  // namespace trovela
