#pragma once
// Widgets made with their object names, by which the screens, their tests and the screen walk
// find them.
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace trovela::named {

// The widget with its object name.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

// A push button that never acts as its dialog's default button (Enter moves on in the entry
// forms instead of pressing it).
inline QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

inline QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

}  // namespace trovela::named
