/*
 * Keeps one registry from class name to creator, meta-object and the single dialog made from them.
 * RegisterForm fills an entry, EnsureForm runs its creator on the first request and hands out the
 * same dialog afterwards, and DestroyForms deletes the dialogs in reverse order of making, at the
 * latest when the application quits. The field and method helpers work on any QObject through its
 * meta-object, so callers need only names, not the form's header.
 */
#include "shell/FormFactory.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QtDebug>
#include <vector>

namespace trovela {
namespace {

// The QPointer turns null when the dialog is deleted elsewhere, for example by its parent;
// EnsureForm then makes a new one instead of returning a dangling pointer.
struct FormClass {
    FormCreator create;
    const QMetaObject* meta = nullptr;
    QPointer<QDialog> form;
};

struct Registry {
    QHash<QString, FormClass> classes;
    std::vector<QString> madeOrder;  // the order in which the forms were made
    bool quitHooked = false;
};

// A function-local static exists from its first use, so a static FormRegistrar in another source
// file can register before main runs.
Registry& Reg() {
    static Registry r;
    return r;
}

// Finds declared properties, inherited ones included, but not dynamic ones. A null form or an
// unknown name gives an invalid QMetaProperty, which callers test with isValid.
QMetaProperty PropertyOf(const QObject* form, const char* field) {
    if (!form) return {};
    const QMetaObject* mo = form->metaObject();
    const int i = mo->indexOfProperty(field);
    return i < 0 ? QMetaProperty() : mo->property(i);
}

}  // namespace

QString FormClassName(const QMetaObject& meta) {
    // The part after the last "::" is kept: "trovela::TFKontrah" gives "TFKontrah".
    return QString::fromLatin1(meta.className()).section("::", -1);
}

void RegisterForm(const QString& className, FormCreator creator, const QMetaObject* meta) {
    FormClass& c = Reg().classes[className];
    c.create = std::move(creator);
    c.meta = meta;
}

void UnregisterForm(const QString& className) {
    Registry& r = Reg();
    auto it = r.classes.find(className);
    if (it == r.classes.end()) return;
    // Deleted before the entry goes, since the entry holds the pointer. The name may remain in
    // madeOrder; DestroyForms skips names it cannot find.
    delete it->form.data();
    r.classes.erase(it);
}

bool IsFormRegistered(const QString& className) {
    auto it = Reg().classes.constFind(className);
    return it != Reg().classes.cend() && it->create;
}

const QMetaObject* RegisteredMetaObject(const QString& className) {
    auto it = Reg().classes.constFind(className);
    return it == Reg().classes.cend() ? nullptr : it->meta;
}

// The dialog is recorded only after its creator returns, so a form's constructor must not ask for
// its own class: that would call the creator again without end.
QDialog* EnsureForm(const QString& className) {
    Registry& r = Reg();
    auto it = r.classes.find(className);
    if (it == r.classes.end() || !it->create) return nullptr;
    if (it->form) return it->form;
    // The creator may itself ask the factory for other forms; the entry is looked up again after.
    QDialog* form = it->create();
    if (!form) return nullptr;
    if (form->objectName().isEmpty()) form->setObjectName(className);
    r.classes[className].form = form;
    r.madeOrder.push_back(className);
    // Without an application object the hook is left for a form made later; the flag keeps it to
    // one connection.
    if (!r.quitHooked && QCoreApplication::instance()) {
        // The forms belong to the run: they go when the application ends.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [] { DestroyForms(); });
        r.quitHooked = true;
    }
    return form;
}

QDialog* ExistingForm(const QString& className) {
    auto it = Reg().classes.constFind(className);
    return it == Reg().classes.cend() ? nullptr : it->form.data();
}

void DestroyForms() {
    Registry& r = Reg();
    std::vector<QString> order;
    // The swap empties the shared list first, so a form made while others are being destroyed
    // cannot disturb this loop; it lands in the new list.
    order.swap(r.madeOrder);
    for (auto name = order.rbegin(); name != order.rend(); ++name) {
        auto it = r.classes.find(*name);
        if (it != r.classes.end()) delete it->form.data();
    }
}

const QStringList& FactoryFormClasses() {
#define TROVELA_FORM_CLASS_NAME(name) QStringLiteral("T" #name),
    static const QStringList names = {TROVELA_FACTORY_FORMS(TROVELA_FORM_CLASS_NAME)};
#undef TROVELA_FORM_CLASS_NAME
    return names;
}

bool IsFactoryFormClass(const QString& className) {
    static const QSet<QString> names(FactoryFormClasses().cbegin(), FactoryFormClasses().cend());
    return names.contains(className);
}

bool HasField(const QObject* form, const char* field) { return PropertyOf(form, field).isValid(); }

bool SetField(QObject* form, const char* field, const QVariant& value) {
    // Writing through the declared property, not setProperty, means a misspelt name fails here
    // instead of creating a dynamic property. Past this check the form is known not to be null.
    const QMetaProperty p = PropertyOf(form, field);
    if (!p.isValid() || !p.isWritable()) {
        qWarning().noquote() << "form" << (form ? form->objectName() : QString("(none)"))
                             << "has no public field" << field;
        return false;
    }
    if (!p.write(form, value)) {
        qWarning().noquote() << "field" << field << "of" << form->objectName() << "does not take"
                             << value;
        return false;
    }
    return true;
}

bool ClearField(QObject* form, const char* field) {
    const QMetaProperty p = PropertyOf(form, field);
    if (!p.isValid()) return SetField(form, field, {});  // logs the missing field
    // A QVariant built from a type alone holds that type's default value, such as 0 for an int.
    return SetField(form, field, QVariant(p.metaType()));
}

QVariant Field(const QObject* form, const char* field) {
    const QMetaProperty p = PropertyOf(form, field);
    return p.isValid() ? p.read(form) : QVariant();
}

bool HasMethod(const QMetaObject& meta, const char* method, bool withText) {
    // With text, "Reload" is looked up as "Reload(QString)". This also matches a method declared
    // with const QString&, because normalized signatures drop the const reference.
    const QByteArray sig = QByteArray(method) + (withText ? "(QString)" : "()");
    return meta.indexOfMethod(QMetaObject::normalizedSignature(sig.constData())) >= 0;
}

bool CallMethod(QObject* form, const char* method) {
    if (!form || !HasMethod(*form->metaObject(), method, false)) {
        qWarning().noquote() << "form" << (form ? form->objectName() : QString("(none)"))
                             << "has no operation" << method;
        return false;
    }
    // The direct connection runs the method before this returns. The result tells whether the call
    // was made; whatever the method itself returns is dropped.
    return QMetaObject::invokeMethod(form, method, Qt::DirectConnection);
}

bool CallMethod(QObject* form, const char* method, const QString& text) {
    if (!form || !HasMethod(*form->metaObject(), method, true)) {
        qWarning().noquote() << "form" << (form ? form->objectName() : QString("(none)"))
                             << "has no operation" << method << "(text)";
        return false;
    }
    return QMetaObject::invokeMethod(form, method, Qt::DirectConnection, Q_ARG(QString, text));
}

}  // namespace trovela
